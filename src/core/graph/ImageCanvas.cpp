/*
 * Paints an image cell: DrawFrame puts the background and the first listed picture into the frame,
 * and Compose copies that frame layer into the data layer, as there is no data to add. Compose and
 * Resize take the same lock, so buffers are not replaced in the middle of a composition. The axis,
 * cursor and mouse operations decline or do nothing.
 */
#include "graph/ImageCanvas.h"

#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/ImageRecord.h"

#include <QPainter>

namespace {

// Written when the list holds no image, and while a resized canvas waits for
// the worker.
const QString kNoImagesText = QStringLiteral("#NO IMAGE..");
const QString kWaitingText = QStringLiteral("NO IMAGE..");

void FillWithText(QPainter* dc, const PixelRect& rect, const QString& text)
{
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    // The anchor is the middle of the rectangle and the text stands on it: for 0 to 799 by 0 to
    // 599 it is (399, 299).
    DrawTextTransparent(dc, text, QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2),
                        TA_CENTER | TA_BOTTOM, &scheme->Font(SchemeEntry::axe), scheme->Color(SchemeEntry::axe));
}

} // namespace

bool CGraphImage::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    // An empty list still counts as a drawn frame: the text is the finished result, so true is
    // returned.
    if (m_images.empty())
    {
        FillWithText(dc, rect, kNoImagesText);
        return true;
    }
    // Sets m_layout.plot, the area the picture is drawn into below, so it has to run first.
    m_layout.LayoutPlain(rect);
    if (IsCancelled())
        return false;
    bool background = false;
    if (m_imageSource)
    {
        FillRectColor(dc, rect, GetGraphColorScheme()->Color(SchemeEntry::grph_bg));
        background = true;
    }
    bool picture = false;
    if (!IsCancelled())
    {
        IImageProvider* first = m_images.front();
        // A null provider or one without a record leaves picture false, and the frame is reported
        // as not drawn.
        CImgRec* record = first ? first->GetImage() : nullptr;
        picture = record && record->Draw(dc, m_layout.plot);
    }
    // The cancel flag is read once more because drawing can take long; a frame cancelled meanwhile
    // is not reported as complete.
    return background && picture && !IsCancelled();
}

bool CGraphImage::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    return true;
}

bool CGraphImage::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphImage::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

void CGraphImage::Resize(int width, int height)
{
    m_client = QSize(width, height);
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // Right and bottom are inclusive here: 800 x 600 gives {0, 0, 799, 599}.
    const PixelRect rect{0, 0, width - 1, height - 1};
    CreateBuffers(rect);
    // A painter cannot work on a null image, so the text is skipped when no buffer exists.
    if (!m_data.isNull())
    {
        QPainter dc(&m_data);
        FillWithText(&dc, rect, kWaitingText);
    }
}

bool CGraphImage::GetTransforms(const ITransform**, const ITransform**) { return false; }
bool CGraphImage::PixelToValues(QPoint, double*, double*) { return false; }
bool CGraphImage::GetXRange(CScale*) { return false; }
bool CGraphImage::GetYRange(CScale*) { return false; }
bool CGraphImage::GetMovables(std::vector<IMovable*>*) { return false; }
void CGraphImage::ShowContextMenu(unsigned, int, int) {}
void CGraphImage::OnWheelZoom(unsigned, int, int, int) {}
void CGraphImage::OnLButtonDown(unsigned, int, int) {}
void CGraphImage::OnLButtonUp(unsigned, int, int) {}
void CGraphImage::OnMButtonDown(unsigned, int, int) {}
void CGraphImage::OnMButtonUp(unsigned, int, int) {}
void CGraphImage::OnMouseMove(unsigned, int, int) {}
void CGraphImage::OnRButtonUp(unsigned, int, int) {}
