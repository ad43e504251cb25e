#pragma once

#include <QByteArray>

class QImage;

// The stored form of the pictures of Tbl_Images, the same for every back end.
// PNG file bytes of the picture; empty when there is none or it cannot be encoded.
QByteArray EncodePng(const QImage* picture);
// A new picture, or null when the bytes hold no picture the image readers know
// or one that would take more memory than the decoder may.
QImage* DecodePicture(const void* bytes, int length);
