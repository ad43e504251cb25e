/*
 * Draws a record as vertical range bars between two channels and connects its line and cursor to
 * the shared mouse protocol. DrawFrame settles whether there is anything to plot, then hands
 * DrawBars as a callback to DrawLinearFrame. The line, scales, view and cursor are plain pointers
 * set from outside, so they are read afresh in each call.
 */
#include "graph/KRYLCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/Renderers.h"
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

CGraphKRYL::CGraphKRYL(IGraphWnd* owner, int canvasId) : TRecordCanvas(owner, canvasId, KRYLRules())
{
    // The lambdas read the members when called, so a line or cursor exchanged after construction
    // is picked up at the next mouse event.
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); },
                       [this] { return static_cast<CCursorDynamic*>(GetCursor()); });
}

// The cast is unchecked: the data object must be a CCursorKRYL or null.
CCursorKRYL* CGraphKRYL::GetCursor() const { return static_cast<CCursorKRYL*>(m_dataObject); }

bool CGraphKRYL::GetMovables(std::vector<IMovable*>* movables)
{
    // An empty collection is answered with false as well, just like a window of another kind.
    if (!movables || !m_owner || m_owner->GetGraphWndKind() != kGraphWndKRYL)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

void CGraphKRYL::BarRange(double xMin, double xMax, double step, int count, int& first, int& last)
{
    VisibleSampleRange(xMin, xMax, step, count, first, last);
}

bool CGraphKRYL::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    // The placeholder text counts as a drawn frame, hence true; false is kept for a missing
    // painter or an empty rectangle.
    if (!m_xScale || !m_yScale || !m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    return DrawLinearFrame(dc, rect, m_view != nullptr, GetViewGrid(m_view), [this, dc] { return DrawBars(dc); });
}

bool CGraphKRYL::DrawBars(QPainter* dc)
{
    std::vector<float> lower;
    std::vector<float> upper;
    // Unusable channels leave a frame without bars but still count as drawn. The lower channel
    // sets the count: 3 lower and 4 upper values give 3 bars, 3 lower and 2 upper values give
    // none.
    if (!m_line->GetChannels(lower, upper) || lower.empty() || upper.size() < lower.size())
        return true;
    // Preset to 0, so a line that supplies no step gets the full sample range from BarRange.
    double step = 0.0;
    m_line->GetStepX(step);
    const int count = int(lower.size());
    int first = 0;
    int last = count - 1;
    BarRange(m_xScale->min, m_xScale->max, step, count, first, last);
    const auto scheme = GetGraphColorScheme();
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

IProviderLine* CGraphKRYL::RecordLine() const { return m_line; }

void CGraphKRYL::DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                                  const ITransform* ty, const PixelRect& plot)
{
    DrawHotBandDimensions(dc, movables, tx, ty, plot);
    DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
}

void CGraphKRYL::DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot)
{
    CCursorKRYL* cursor = GetCursor();
    if (cursor && cursor->GetType() != kCursorNone)
        cursor->DrawKRYL(dc, m_line, tx, ty, plot);
}

void CGraphKRYL::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
