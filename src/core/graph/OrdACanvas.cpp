/*
 * Draws one order spectrum as bars inside the shared linear frame and supplies the record canvas
 * base with the line, cursor and labels it needs. DrawFrame passes the bar drawing as a callback
 * to the base's frame routine, while labels and cursor come through separate overrides. The line
 * and view are plain pointers set from outside, so they must stay unchanged while a pass is
 * drawing.
 */
#include "graph/OrdACanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableLabel.h"
#include "graph/Renderers.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

MouseProtocolRules OrderRules()
{
    MouseProtocolRules rules;
    rules.commitWithCanvas = true;
    return rules;
}

} // namespace

CGraphOrdA::CGraphOrdA(IGraphWnd* owner, int canvasId) : TRecordCanvas(owner, canvasId, OrderRules())
{
    // Both sources are looked up at each call, so a line or cursor bound later takes effect
    // without registering again.
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); }, [this] { return GetCursor(); });
}

// The cast is unchecked: the data object of this canvas has to be a CCursorDynamic or null.
CCursorDynamic* CGraphOrdA::GetCursor() const { return static_cast<CCursorDynamic*>(m_dataObject); }

int CGraphOrdA::GetGridMode() const { return GetViewGrid(m_view); }

int CGraphOrdA::BarHalfWidth(double pixelsOfFifthOrder)
{
    const double rounded = RoundHalfAway(pixelsOfFifthOrder);
    // The range is tested before the conversion to int, so huge widths cannot overflow. A width of
    // 24.6 becomes 25 and gives 12; 7 gives 5 and 100 gives 15.
    const int width = rounded > 30.0 ? 30 : rounded < 10.0 ? 10 : int(rounded);
    return width / 2;
}

bool CGraphOrdA::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

bool CGraphOrdA::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!m_line) {
        DrawNoDataText(dc, rect);
        return true;
    }
    if (IsCancelled())
        return false;
    return DrawLinearFrame(dc, rect, true, GetGridMode(), [this, dc] { return DrawOrderBars(dc); });
}

bool CGraphOrdA::DrawOrderBars(QPainter* dc)
{
    std::vector<std::pair<float, float>> points;
    // A line without points still counts as drawn, so the frame stays as an empty plot.
    if (!m_line->GetOrderPoints(points) || points.empty())
        return true;
    std::vector<BarPoint> bars(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        bars[i] = BarPoint{points[i].first, points[i].second};
    const auto scheme = GetGraphColorScheme();
    CClipRegion clip(dc, m_layout.plot);
    const COLORREF colour = scheme->Color(SchemeEntry::signal);
    DrawBars(dc, m_xTransform.get(), m_yTransform.get(), bars.data(), int(bars.size()), int(bars.size()) - 1,
             &scheme->Pen(SchemeEntry::signal), colour, colour, false);
    clip.Restore();
    return true;
}

IProviderLine* CGraphOrdA::RecordLine() const { return m_line; }

void CGraphOrdA::DrawLineOverlays(QPainter* dc, const std::vector<IMovable*>& movables, const ITransform* tx,
                                  const ITransform* ty, const PixelRect& plot)
{
    DrawLabelsHotLast(dc, movables, tx, ty, plot, false);
}

void CGraphOrdA::DrawLineCursor(QPainter* dc, const ITransform* tx, const ITransform* ty, const QRect& plot)
{
    CCursorDynamic* cursor = GetCursor();
    if (cursor && cursor->GetType() != kCursorNone)
        cursor->Draw(dc, m_line, tx, ty, plot);
}
