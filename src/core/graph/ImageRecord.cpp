/*
 * Decodes a picture once, from a file or from a byte buffer, and paints it fitted and centred into
 * a rectangle. Both loaders hand the decoded image to Keep, and from then on the record answers
 * from memory. The loaders, the queries and Draw take the same mutex, so a load on one thread
 * cannot swap the picture under a draw on another.
 */
#include "graph/ImageRecord.h"

#include "graph/DrawPrimitives.h"
#include "graph/ImageHelpers.h"

#include <QFile>
#include <QPainter>

CImgRec::CImgRec(int id, TimeValue time) : m_id(id), m_time(time) {}

CImgRec::~CImgRec() = default;

// Expects m_lock to be held by the caller: std::mutex is not recursive, so locking again here
// would deadlock.
void CImgRec::Keep(std::unique_ptr<QImage> decoded)
{
    // Keyed once here, so every later drawing shows the key as transparent.
    m_picture = std::make_unique<QImage>(MakeMagentaTransparent(*decoded));
}

bool CImgRec::LoadFile(const QString& path)
{
    std::lock_guard<std::mutex> guard(m_lock);
    // The first picture wins; a later load answers true without looking at its argument.
    if (m_picture)
        return true;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = file.readAll();
    std::unique_ptr<QImage> decoded;
    if (!LoadImageFromBuffer(reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()), decoded))
        return false;
    Keep(std::move(decoded));
    return true;
}

bool CImgRec::LoadBytes(const unsigned char* bytes, int size)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_picture)
        return true;
    std::unique_ptr<QImage> decoded;
    if (!LoadImageFromBuffer(bytes, size, decoded))
        return false;
    Keep(std::move(decoded));
    return true;
}

bool CImgRec::HasPicture()
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_picture != nullptr;
}

QSize CImgRec::GetPictureSize()
{
    std::lock_guard<std::mutex> guard(m_lock);
    // Without a picture the size is the invalid QSize, -1 by -1.
    return m_picture ? m_picture->size() : QSize();
}

bool CImgRec::Draw(QPainter* dc, const PixelRect& rect)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!dc || rect.IsEmpty() || !m_picture)
        return false;
    int width = 0;
    int height = 0;
    if (!FitSizeKeepAspect(rect.Width(), rect.Height(), m_picture->width(), m_picture->height(), width, height))
        return false;
    // Centres the fitted size: edges 10 and 110 with a width of 50 give 60 - 25 = 35.
    const int left = (rect.left + rect.right) / 2 - width / 2;
    const int top = (rect.top + rect.bottom) / 2 - height / 2;
    dc->save();
    dc->setRenderHint(QPainter::SmoothPixmapTransform, true);
    dc->drawImage(QRect(left, top, width, height), *m_picture);
    dc->restore();
    return true;
}
