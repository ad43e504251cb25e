#pragma once

#include <QByteArray>
#include <QImage>

#include <memory>

class QPainter;
class QRect;

// Pictures as QImage, owned by the caller through a slot. The functions run on
// any thread (QImage needs no display): the image cells decode on the graph
// worker.

// A decoded picture may hold at most this much (its 32-bit image), so that a
// stored picture cannot make us allocate without bound.
inline constexpr int kPictureAllocationLimitMiB = 256;

// The program's picture of that number (":/png/<number>.png"). False when the
// slot already holds a picture (it is left alone) or there is no such picture.
bool LoadPngResource(std::unique_ptr<QImage>& slot, int number);
// The image as PNG bytes into an empty buffer. False when the buffer is not
// empty, without an image, or when encoding fails.
bool SaveImageToPngBuffer(const QImage* image, QByteArray& buffer);
// Decodes size bytes (any format Qt reads) into an empty slot. False when the
// slot already holds a picture, for bytes that are no picture and for pictures
// over kPictureAllocationLimitMiB; the slot then stays empty.
bool LoadImageFromBuffer(const unsigned char* bytes, int size, std::unique_ptr<QImage>& slot);
// The picture scaled to width x height in its own format (bilinear). False for
// an empty slot or a size that is not positive.
bool ResizeBitmap(std::unique_ptr<QImage>& slot, int width, int height);
// The slot receives a copy of (left, top)-(right, bottom) of the image (right
// and bottom outside); it is cleared first. False without image or for a
// rectangle without pixels inside the image.
bool CropBitmap(const QImage* image, std::unique_ptr<QImage>& slot, int left, int top, int right, int bottom);
// The whole image into (left, top)-(right, bottom) with nearest-neighbour
// scaling, so that enlarged pixels keep sharp edges.
void DrawImageStretched(QPainter* dc, const QImage* image, int left, int top, int right, int bottom);
// The largest size with the image's aspect ratio that fits the box (sides
// rounded half away from zero). False for image sides of 0 or below, or when
// no such size fits.
bool FitSizeKeepAspect(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int& width, int& height);
// The source rectangle of source stretched into the destination rectangle of dc.
bool StretchDCRegion(QPainter* dc, const QImage& source, const QRect& destination, const QRect& sourceRect);
// A copy in which every opaque magenta pixel (255, 0, 255) is transparent: the
// colour key of stored pictures.
QImage MakeMagentaTransparent(const QImage& image);
