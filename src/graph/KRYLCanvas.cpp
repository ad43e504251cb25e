#include "graph/KRYLCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableBand.h"
#include "graph/Renderers.h"
#include "graph/SpecCanvas.h"
#include "graph/Ticks.h"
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

CGraphKRYL::CGraphKRYL(IGraphWnd* owner, int canvasId) : IGraphKRYL(owner, canvasId), m_mouse(this, KRYLRules())
{
    m_mouse.SetSources([this] { return static_cast<IProviderLine*>(m_line); },
                       [this] { return static_cast<CCursorDynamic*>(GetCursor()); });
}

CCursorKRYL* CGraphKRYL::GetCursor() const { return static_cast<CCursorKRYL*>(m_dataObject); }

bool CGraphKRYL::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner || m_owner->GetGraphWndKind() != kGraphWndKRYL)
        return false;
    m_owner->GetCanvasItems(m_line, movables);
    return !movables->empty();
}

void CGraphKRYL::BarRange(double xMin, double xMax, double step, int count, int& first, int& last)
{
    first = 0;
    last = count - 1;
    if (count <= 0 || !(step > 0.0))
        return;
    const double from = RoundHalfAway(xMin / step) - 1.0;
    const double to = RoundHalfAway(xMax / step) + 1.0;
    // Compared in double, so a range far past the record cannot overflow an int.
    first = from <= 0.0 ? 0 : (from >= count - 1 ? count - 1 : int(from));
    last = to >= count - 1 ? count - 1 : (to <= 0.0 ? 0 : int(to));
}

bool CGraphKRYL::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!m_xScale || !m_yScale || !m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    m_layout.Layout(rect, dc, false, 1);
    if (!(std::abs(m_xScale->max - m_xScale->min) > 0.0) || !(std::abs(m_yScale->max - m_yScale->min) > 0.0))
        return false;
    const PixelRect& plot = m_layout.plot;
    if (!MakeTransform(m_xTransform, 1, m_xScale->min, m_xScale->max, plot.left, plot.right, 1.0) ||
        !MakeTransform(m_yTransform, 1, m_yScale->min, m_yScale->max, plot.bottom, plot.top, 1.0))
        return false;
    if (IsCancelled())
        return false;
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    const bool bars = DrawBars(dc);
    return axes && bars && !IsCancelled();
}

bool CGraphKRYL::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    if (!m_view)
        return false;
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(m_xScale->min, m_xScale->max, 0.0, m.width(), m.height(), m_xTransform.get());
    xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(m_yScale->min, m_yScale->max, 0.0, m.width(), m.height(), m_yTransform.get());
    yt.MakeYTicks();
    const int grid = GetViewGrid(m_view);
    const PixelRect& plot = m_layout.plot;
    if (grid == 3 || grid == 4)
        DrawGridX(dc, plot, xt.labels, &scheme->Pen(SchemeEntry::grid));
    if (grid == 2 || grid == 4)
        DrawGridY(dc, plot, yt.labels, &scheme->Pen(SchemeEntry::grid));
    const QPen& pen = scheme->Pen(SchemeEntry::axe);
    DrawAxisX(dc, plot, xt.labels, font, &pen, m_layout.area.left, m_layout.area.right, m_layout.xStrip.Height() > 0);
    DrawAxisY(dc, plot, yt.labels, font, &pen, m_layout.area.top, m_layout.area.bottom, m_layout.yStrip.Width() > 0);
    return true;
}

bool CGraphKRYL::DrawBars(QPainter* dc)
{
    std::vector<float> lower;
    std::vector<float> upper;
    if (!m_line->GetChannels(lower, upper) || lower.empty() || upper.size() < lower.size())
        return true;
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

bool CGraphKRYL::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphKRYL::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphKRYL::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    if (!m_xTransform || !m_yTransform)
        return true;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        CClipRegion clip(dc, plot);
        for (IMovable* movable : movables)
        {
            if (!movable || movable->GetKind() != IMovable::kKindBand || !movable->IsHot())
                continue;
            if (auto* band = dynamic_cast<CMovableBand*>(movable))
                band->DrawDimension(dc, tx, ty, plot);
        }
        DrawRecordLabels(dc, movables, tx, ty, plot, m_xScale);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        CCursorKRYL* cursor = GetCursor();
        if (cursor && cursor->GetType() != kCursorNone)
            cursor->DrawKRYL(dc, m_line, tx, ty, plot.Inclusive());
        clip.Restore();
    }
    DrawRecordLineTitles(this, dc, m_line);
    if (m_owner && m_owner->IsStackedView() && m_line && m_line->IsCurrentRecord())
        DrawRectOutlineColor(dc, &m_layout, GetGraphColorScheme()->Color(SchemeEntry::graphHighlight));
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
