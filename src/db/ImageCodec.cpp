/*
 * Converts pictures between QImage and encoded bytes in memory; failure yields an empty array or
 * null.
 */
#include "db/ImageCodec.h"

#include <QBuffer>
#include <QImage>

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

// Qt detects the format from the bytes, so not only PNG loads; the caller owns the result.
QImage* DecodePicture(const void* bytes, int length)
{
    auto picture = std::make_unique<QImage>();
    if (!picture->loadFromData(static_cast<const uchar*>(bytes), length))
        return nullptr;
    return picture.release();
}
