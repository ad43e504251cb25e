#include "db/ImageCodec.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>

#include <memory>

QByteArray EncodePng(const QImage* picture)
{
    QByteArray png;
    if (!picture || picture->isNull())
        return png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !picture->save(&buffer, "PNG"))
        png.clear();
    return png;
}

namespace {

// Stored pictures come from other installations and imports: the decoder may
// take this much memory at most, so a forged header cannot exhaust it.
constexpr int kPictureAllocationLimitMb = 256;

} // namespace

QImage* DecodePicture(const void* bytes, int length)
{
    QByteArray data = QByteArray::fromRawData(static_cast<const char*>(bytes), length);
    QBuffer buffer(&data);
    if (!buffer.open(QIODevice::ReadOnly))
        return nullptr;
    QImageReader reader(&buffer);
    reader.setAllocationLimit(kPictureAllocationLimitMb);
    auto picture = std::make_unique<QImage>();
    if (!reader.read(picture.get()) || picture->isNull())
        return nullptr;
    return picture.release();
}
