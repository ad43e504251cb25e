/*
 * Draws one record in two passes and passes mouse input on to a shared protocol object. The frame
 * pass lays out the plot and draws axes and bars; the data pass puts that frame layer down first
 * and adds overlays, zoom rectangle, cursor and titles on top. The second pass needs the
 * transforms and layout of the first and draws nothing without transforms. Line, view and cursor
 * are looked up at the time of use, so the owner can exchange them between passes.
 */
#include "graph/KRYLCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Renderers.h"
#include "graph/SpecCanvas.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <cmath>

namespace {

MouseProtocolRules KRYLRules()
{
    MouseProtocolRules rules;
    rules.wheelKeepsZeroMin = false;
    rules.bandsIgnoreHoverWhenBusy = false;
    rules.commitWithCanvas = true;
    return rules;
}

} // namespace

// The two sources are functions and not stored pointers, so the mouse protocol sees a new line or
// cursor without being told.
CGraphKRYL::CGraphKRYL(IGraphWnd* owner, int canvasId) : IGraphKRYL(owner, canvasId), m_mouse(this, KRYLRules())
{
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); },
                       [this] { return static_cast<CCursorDynamic*>(GetCursor()); });
}

// The cast is unchecked: the owner must store nothing but a CCursorKRYL, or null, as this canvas's
// data object.
CCursorKRYL* CGraphKRYL::GetCursor() const { return static_cast<CCursorKRYL*>(m_dataObject); }

// False also means an empty list. Compose and the context menu ignore the result and work with the
// vector, which then holds no items.
bool CGraphKRYL::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner || m_owner->GetGraphWndKind() != kGraphWndKRYL)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

void CGraphKRYL::BarRange(double xMin, double xMax, double step, int count, int& first, int& last)
{
    VisibleSampleRange(xMin, xMax, step, count, first, last);
}

// False reports a frame that must not be used: bad arguments, failed layout or a cancelled pass.
// Missing data is a valid frame with a message and gives true.
bool CGraphKRYL::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!m_xScale || !m_yScale || !m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    if (!LayoutLinearPlot(dc, rect))
        return false;
    // Cancellation is tested between the costly steps, so an outdated pass ends early.
    if (IsCancelled())
        return false;
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    // Bars are drawn even if the axes failed; the results are combined only at the end.
    const bool bars = DrawBars(dc);
    return axes && bars && !IsCancelled();
}

bool CGraphKRYL::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    if (!m_view)
        return false;
    DrawLinearAxes(dc, rect, GetViewGrid(m_view));
    return true;
}

bool CGraphKRYL::DrawBars(QPainter* dc)
{
    std::vector<float> lower;
    std::vector<float> upper;
    // The shorter requirement comes from lower: 100 lower and 120 upper values give 100 bars,
    // while 100 and 99 give none. Having no bars is still a success, leaving axes alone.
    if (!m_line->GetChannels(lower, upper) || lower.empty() || upper.size() < lower.size())
        return true;
    // Remains 0 if the line sets no step, and BarRange then takes all samples.
    double step = 0.0;
    m_line->GetStepX(step);
    const int count = int(lower.size());
    int first = 0;
    int last = count - 1;
    BarRange(m_xScale->min, m_xScale->max, step, count, first, last);
    const auto scheme = GetGraphColorScheme();
    // The pen belongs to the scheme, which is held in a local until drawing is done.
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    const PixelRect& plot = m_layout.plot;
    if (GetUserSettings().AntiAliasing)
        DrawRangeBarsAA(dc, plot, m_xTransform.get(), m_yTransform.get(), lower.data(), upper.data(), count, &pen,
                        first, last, step);
    else
        DrawRangeBars(dc, plot, m_xTransform.get(), m_yTransform.get(), lower.data(), upper.data(), count, &pen,
                      first, last, step);
    return true;
}

bool CGraphKRYL::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

// The rectangle is ignored; Compose uses the layout of the last frame pass.
bool CGraphKRYL::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphKRYL::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    if (!m_xTransform || !m_yTransform)
        return true;
    // Held until the end, so layout and frame layer stay consistent under m_lock. It is recursive,
    // so a helper on this thread may take it again.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        // Overlays must not paint over the axes. The order sets what covers what: bands, labels,
        // zoom rectangle, then the cursor on top.
        CClipRegion clip(dc, plot);
        DrawHotBandDimensions(dc, movables, tx, ty, plot);
        DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        CCursorKRYL* cursor = GetCursor();
        if (cursor && cursor->GetType() != kCursorNone)
            cursor->DrawKRYL(dc, m_line, tx, ty, plot.Inclusive());
        clip.Restore();
    }
    // Titles and outline come after the clip is lifted, as they may lie outside the plot.
    DrawRecordLineTitles(this, dc, m_line);
    DrawCurrentRecordOutline(this, dc, m_line);
    return true;
}

void CGraphKRYL::OnLButtonDown(unsigned flags, int x, int y) { m_mouse.LeftPress(flags, QPoint(x, y)); }
void CGraphKRYL::OnLButtonUp(unsigned flags, int x, int y) { m_mouse.LeftRelease(flags, QPoint(x, y)); }
// The pan start of the other record canvases, so that a middle drag pans.
void CGraphKRYL::OnMButtonDown(unsigned flags, int x, int y) { m_mouse.MiddlePress(flags, QPoint(x, y)); }
void CGraphKRYL::OnMButtonUp(unsigned flags, int x, int y) { m_mouse.MiddleRelease(flags, QPoint(x, y)); }
void CGraphKRYL::OnMouseMove(unsigned flags, int x, int y) { m_mouse.Move(flags, QPoint(x, y)); }
void CGraphKRYL::OnWheelZoom(unsigned flags, int delta, int x, int y) { m_mouse.Wheel(flags, delta, QPoint(x, y)); }

void CGraphKRYL::ShowContextMenu(unsigned flags, int x, int y)
{
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    if (m_owner)
        m_owner->OpenContextMenu(flags, x, y, this, hot);
}
