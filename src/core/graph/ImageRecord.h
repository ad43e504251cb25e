#pragma once

#include "common/TimeValue.h"

#include <QImage>
#include <QString>

#include <memory>
#include <mutex>

class QPainter;
struct PixelRect;

// One stored picture of an image cell: its database id, the decoded picture
// (none until first drawn), the time of the picture and a name. The picture is
// decoded on the graph worker and drawn there; the lock guards it.
class CImgRec
{
public:
    CImgRec(int id, TimeValue time);
    virtual ~CImgRec();
    CImgRec(const CImgRec&) = delete;
    CImgRec& operator=(const CImgRec&) = delete;

    // Decodes the file when no picture is held yet; false when it is no picture
    // (the record then stays without one).
    bool LoadFile(const QString& path);
    // The same for stored bytes (LoadImageFromBuffer, with its size limit).
    bool LoadBytes(const unsigned char* bytes, int size);
    bool HasPicture();
    QSize GetPictureSize();
    // The picture fitted into the rectangle with its aspect ratio kept and
    // centred; opaque magenta pixels stay transparent. False without painter,
    // for an empty rectangle or without a picture.
    bool Draw(QPainter* dc, const PixelRect& rect);

    int m_id = -1;
    TimeValue m_time = 0.0;
    QString m_name;

private:
    // Keys the decoded picture and keeps it.
    void Keep(std::unique_ptr<QImage> decoded);

    std::mutex m_lock;
    std::unique_ptr<QImage> m_picture;
};

// What the image canvas asks of a stored picture: its record with the picture
// decoded (on first use), or null when it cannot be read or decoded.
class IImageProvider
{
public:
    virtual ~IImageProvider() = default;
    virtual CImgRec* GetImage() = 0;
};
