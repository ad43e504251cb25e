/*
 * Loads, encodes, scales, crops and draws QImage pictures, and computes the size at which one fits
 * a box. The functions that fill a slot or buffer build their result in a local variable and move
 * it over only on success, so callers never receive a half-made picture. The drawing functions
 * save and restore the painter, which keeps their render hint from leaking into later drawing.
 */
#include "graph/ImageHelpers.h"

#include "common/NumericHelpers.h"

#include <QBuffer>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QRect>

#include <cstdint>

bool LoadPngResource(std::unique_ptr<QImage>& slot, int number)
{
    if (slot)
        return false;
    QImageReader reader(QStringLiteral(":/png/%1.png").arg(number), "png");
    QImage image = reader.read();
    if (image.isNull())
        return false;
    slot = std::make_unique<QImage>(std::move(image));
    return true;
}

bool SaveImageToPngBuffer(const QImage* image, QByteArray& buffer)
{
    if (!buffer.isEmpty() || !image || image->isNull())
        return false;
    QByteArray bytes;
    QBuffer device(&bytes);
    if (!device.open(QIODevice::WriteOnly))
        return false;
    QImageWriter writer(&device, "png");
    if (!writer.write(*image) || bytes.isEmpty())
        return false;
    buffer = std::move(bytes);
    return true;
}

bool LoadImageFromBuffer(const unsigned char* bytes, int size, std::unique_ptr<QImage>& slot)
{
    if (slot || !bytes || size <= 0)
        return false;
    // Qt's own limit is process-wide; it is set once to ours, and the header's
    // size is checked against ours before anything is decoded, also for
    // formats that decode into fewer bits per pixel.
    static const bool limited = [] {
        // Inside a static initialiser, so it runs once even when several threads decode their
        // first picture together.
        QImageReader::setAllocationLimit(kPictureAllocationLimitMiB);
        return true;
    }();
    (void)limited;
    // Wraps the caller's bytes without copying them; they must stay valid until read() below has
    // finished.
    QByteArray data = QByteArray::fromRawData(reinterpret_cast<const char*>(bytes), size);
    QBuffer device(&data);
    if (!device.open(QIODevice::ReadOnly))
        return false;
    QImageReader reader(&device);
    const QSize header = reader.size();
    // Some formats do not give their size in advance; for those only the reader's own limit
    // applies.
    if (header.isValid()) {
        // Computed in 64 bits because the product can exceed an int. 8192 x 8192 x 4 is exactly
        // 256 MiB and passes; one more column is refused.
        const std::int64_t need = std::int64_t(header.width()) * header.height() * 4;
        if (need > std::int64_t(kPictureAllocationLimitMiB) * 1024 * 1024)
            return false;
    }
    QImage image = reader.read();
    if (image.isNull())
        return false;
    slot = std::make_unique<QImage>(std::move(image));
    return true;
}

bool ResizeBitmap(std::unique_ptr<QImage>& slot, int width, int height)
{
    if (!slot || width <= 0 || height <= 0)
        return false;
    QImage scaled = slot->scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (scaled.isNull())
        return false;
    // Smooth scaling may return another pixel format, for example for a palette image, so the
    // result is converted back.
    if (scaled.format() != slot->format())
        scaled = scaled.convertToFormat(slot->format());
    slot = std::make_unique<QImage>(std::move(scaled));
    return true;
}

bool CropBitmap(const QImage* image, std::unique_ptr<QImage>& slot, int left, int top, int right, int bottom)
{
    // Frees the old picture before image is read, so image must not point to the picture this slot
    // owns.
    slot.reset();
    if (!image || image->isNull())
        return false;
    const QRect wanted(left, top, right - left, bottom - top);
    if (!wanted.isValid() || !image->rect().intersects(wanted))
        return false;
    // A rectangle reaching past the edge keeps its full size: (90, 90)-(110, 110) of a 100 x 100
    // image gives 20 x 20, of which 10 x 10 come from the image and the rest is blank.
    QImage copy = image->copy(wanted);
    if (copy.isNull())
        return false;
    slot = std::make_unique<QImage>(std::move(copy));
    return true;
}

void DrawImageStretched(QPainter* dc, const QImage* image, int left, int top, int right, int bottom)
{
    if (!dc || !image || image->isNull() || right <= left || bottom <= top)
        return;
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc->drawImage(QRect(left, top, right - left, bottom - top), *image);
    dc->restore();
}

bool FitSizeKeepAspect(int boxWidth, int boxHeight, int imageWidth, int imageHeight, int& width, int& height)
{
    if (imageWidth <= 0 || imageHeight <= 0)
        return false;
    // wf is the width at full box height, hf the height at full box width. For a 200 x 100 box, a
    // 400 x 300 image gives wf 133 and hf 150; 150 is too high, so the result is 133 x 100. A 400
    // x 100 image gives 400 and 50, so the result is 200 x 50.
    const double wf = RoundHalfAway(double(imageWidth) / imageHeight * boxHeight);
    const double hf = RoundHalfAway(double(imageHeight) / imageWidth * boxWidth);
    if (hf > boxHeight) {
        if (wf > boxWidth)
            return false;
        width = int(wf);
        height = boxHeight;
        return true;
    }
    // Reached with both candidates fitting when the proportions match the box up to rounding; a
    // square or upright image then takes the full height.
    if (wf <= boxWidth && imageHeight >= imageWidth) {
        width = int(wf);
        height = boxHeight;
        return true;
    }
    width = boxWidth;
    height = int(hf);
    return true;
}

bool StretchDCRegion(QPainter* dc, const QImage& source, const QRect& destination, const QRect& sourceRect)
{
    if (!dc || source.isNull())
        return false;
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, false);
    dc->drawImage(destination, source, sourceRect);
    dc->restore();
    return true;
}

QImage MakeMagentaTransparent(const QImage& image)
{
    // ARGB32 gives each pixel as an unpremultiplied 32-bit value, so the key can be compared
    // exactly; (255, 0, 254) or a half-transparent magenta stays as it is.
    QImage keyed = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < keyed.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
        for (int x = 0; x < keyed.width(); ++x) {
            if (row[x] == qRgba(255, 0, 255, 255))
                row[x] = qRgba(0, 0, 0, 0);
        }
    }
    return keyed;
}
