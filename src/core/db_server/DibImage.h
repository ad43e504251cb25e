#pragma once

#include <QImage>

#include <memory>

// Device-independent bitmaps as the previous generation stored its type
// pictures: with the 14-byte file header ("BM") or starting at the info header.
// The bytes come from an old database, so every offset, size and colour table
// is checked against them; nothing past size is read.

// Colour-table entries of an info header (its first 32-bit field is its size):
// a 40-byte header gives its colours-used count when that is not 0, else 2,
// 16 or 256 for 1, 4 or 8 bits per pixel and 0 for others; any other header
// size gives 2, 16 or 256 for 1, 4 or 8 bits and 0 for others. -1 when the
// header does not fit in size bytes.
int DibColorTableSize(const unsigned char* header, int size);

// The picture of the bitmap bytes, or null when they are not a bitmap this
// reader takes (uncompressed 1, 4, 8, 16, 24 or 32 bits per pixel) or do not
// hold what their headers promise.
std::unique_ptr<QImage> CreateBitmapFromDib(const unsigned char* data, int size);
