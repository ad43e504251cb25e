/*
 * Draws a set of value trends against one time axis and turns mouse input into changes of the
 * scales, the cursor and the overlays. DrawFrame lays out the plot, builds the X transform and the
 * Y transforms of the trends, then paints axes and curves; Compose starts from that frame layer
 * and adds overlays, cursor, confirmation mark and titles. Both share m_layout, the transforms and
 * m_timeTitle, so composing and most mouse input do nothing until transforms exist. The mouse
 * handlers alter the state and ask the owner for stage 4 or 5 to have the change shown.
 */
#include "graph/StaticCanvas.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/AxisFormat.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/IGraphWnd.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/Renderers.h"
#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"
#include "graph/TrendCurve.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QCoreApplication>
#include <QPainter>

#include <algorithm>
#include <cmath>

CGraphStatic::CGraphStatic(IGraphWnd* owner, int canvasId) : IGraphStatic(owner, canvasId) {}

ITrendCurve* CGraphStatic::Curve(int i) const
{
    // The range test lets callers pass the result of GetActiveTrend unchecked: -1 for no trend
    // gives null here.
    if (!m_trends || i < 0 || i >= static_cast<int>(m_trends->size()))
        return nullptr;
    // The cast gives null for a line that is not an ITrendCurve, so a valid index alone does not
    // promise a curve and callers test the pointer.
    return dynamic_cast<ITrendCurve*>((*m_trends)[static_cast<size_t>(i)]);
}

IProviderTrendPoints* CGraphStatic::CursorLine(int i) const
{
    if (!m_trends || i < 0 || i >= static_cast<int>(m_trends->size()))
        return nullptr;
    return dynamic_cast<IProviderTrendPoints*>((*m_trends)[static_cast<size_t>(i)]);
}

bool CGraphStatic::IsTrendCurrent(int i)
{
    ITrendCurve* curve = Curve(i);
    return curve && curve->IsCurrent();
}

double CGraphStatic::GetTrendFloor(int i)
{
    ITrendCurve* curve = Curve(i);
    return curve ? curve->GetUnit().GetDbReference() : 0.0;
}

bool CGraphStatic::GetTrendUnit(int i, UnitDesc& unit)
{
    ITrendCurve* curve = Curve(i);
    // On failure unit is left as the caller passed it, so it may be read only after a true result.
    if (!curve)
        return false;
    unit = curve->GetUnit();
    return true;
}

// The cast has no run-time check: m_dataObject must be null or a CCursorStatic on this canvas.
CCursorStatic* CGraphStatic::GetCursor() const { return static_cast<CCursorStatic*>(m_dataObject); }

int CGraphStatic::GetLimitView() const
{
    // The view's own choice wins when it is 1 or 2; otherwise the user setting decides, and 2 is
    // the last resort. A view value of 0 with a user value of 3 gives 2.
    if (m_view && (m_view->LimitViewType == 1 || m_view->LimitViewType == 2))
        return m_view->LimitViewType;
    const int user = GetUserSettings().LimitView;
    return user == 1 || user == 2 ? user : 2;
}

bool CGraphStatic::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    const int kind = m_owner->GetGraphWndKind();
    if (kind != kGraphWndStatic && kind != kGraphWndSpec)
        return false;
    const int active = GetActiveTrend();
    if (active < 0)
        return false;
    m_owner->GetCanvasItems((*m_trends)[static_cast<size_t>(active)], movables);
    return !movables->empty();
}

bool CGraphStatic::VisiblePoints(const TrendPoint* points, int count, double tMin, double tMax, int& first,
                                 int& last)
{
    int a = -1;
    int b = -1;
    if (!FindNearestTrendPoint(points, count, tMin, a) || !FindNearestTrendPoint(points, count, tMax, b))
        return false;
    // Widening by one point on each side lets the line run on to the plot's edges instead of
    // stopping at the outermost nearest points. With 100 points and nearest indexes 10 and 20 the
    // range is 9 to 21; with 0 and 99 the clamps keep it at 0 to 99.
    first = std::max(std::min(a, b) - 1, 0);
    last = std::min(std::max(a, b) + 1, count - 1);
    return true;
}

// The width is set against the intervals between points, one fewer than the points themselves: the
// range 9 to 21 has 12 intervals and needs 60 pixels.
bool CGraphStatic::MarkersFit(int plotWidth, int first, int last) { return plotWidth >= 5 * (last - first); }

std::vector<std::pair<int, int>> CGraphStatic::AxisGroups(int active)
{
    std::vector<std::pair<int, int>> groups;
    const int count = m_owner ? m_owner->GetScaleGroupCount() : 0;
    const int trends = m_trends ? static_cast<int>(m_trends->size()) : 0;
    // An active trend without a scale group gives a negative number, which is raised to 0 so that
    // the walk starts at the first group.
    const int start = m_owner ? std::max(m_owner->GetScaleGroup(active), 0) : 0;
    for (int k = 0; k < count; ++k)
    {
        // The modulo wraps the walk: with 3 groups and the active trend in group 2 the order is 2,
        // 0, 1. A group that holds no trend adds no entry, so the result can be shorter than the
        // group count.
        const int group = (start + k) % count;
        for (int i = 0; i < trends; ++i)
        {
            if (m_owner->GetScaleGroup(i) == group)
            {
                groups.push_back({group, i});
                break;
            }
        }
    }
    return groups;
}

bool CGraphStatic::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    const int active = GetActiveTrend();
    if (!m_trends || m_trends->empty() || active < 0)
    {
        // Having nothing to show counts as a finished frame, so the result is true, unlike a
        // missing painter or an empty rectangle.
        DrawNoDataText(dc, rect);
        return true;
    }
    const bool multi = UseMultipleYAxes();
    const int groups = m_owner ? m_owner->GetScaleGroupCount() : 0;
    // The user's limit caps the number of axes, and the layout gets at least one. A limit of 4
    // with 6 groups gives 4 axes; no groups gives 0 here and 1 in the layout call.
    const int axes = multi ? std::min(GetUserSettings().MultiAxeYMaxCount, groups) : 1;
    m_layout.Layout(rect, dc, true, std::max(axes, 1));
    if (!m_xScale || !m_yScales)
        return false;
    const PixelRect& plot = m_layout.plot;
    if (!MakeTransform(m_xTransform, 1, m_xScale->min, m_xScale->max, plot.left, plot.right, 1.0))
        return false;
    const int yKind = GetViewSpecAxeTypeY(m_view) == 2 ? 2 : 1;
    // The lower end of the scale maps to plot.bottom and the upper end to plot.top, because pixel
    // rows count downwards while values grow upwards. A yKind of 2 means a logarithmic axis, as
    // the choice of ticks in DrawAxes shows.
    BuildTrendTransforms(yKind, plot.bottom, plot.top);
    if (IsCancelled())
        return false;
    const bool axesOk = DrawAxes(dc, rect, multi);
    if (IsCancelled())
        return false;
    const bool curves = DrawCurves(dc);
    // A cancel that arrives during the last curve still makes the frame fail, so a frame that was
    // interrupted is not reported as complete.
    return axesOk && curves && !IsCancelled();
}

bool CGraphStatic::DrawAxes(QPainter* dc, const PixelRect& rect, bool multi)
{
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    const int active = GetActiveTrend();
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = nullptr;
    GetTransforms(nullptr, &ty);
    const PixelRect& plot = m_layout.plot;
    CScale xRange;
    CScale yRange;
    GetXRange(&xRange);
    GetYRange(&yRange);
    // The zones are filled after the background but before grid, axes and curves, so they lie
    // beneath all of these.
    if (GetLimitView() == 1 && ty)
    {
        ITrendCurve* curve = Curve(active);
        std::vector<ValueZone> zones;
        if (curve && curve->GetLimitZones(zones) && !zones.empty())
            FillValueZones(dc, tx, ty, plot, zones, yRange);
    }
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    const QPen& axePen = scheme->Pen(SchemeEntry::axe);
    const QPen& gridPen = scheme->Pen(SchemeEntry::grid);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(xRange.min, xRange.max, 0.0, m.width(), m.height(), tx);
    // The caption is kept in a member because Compose draws it later as the X title, in a separate
    // pass from this one.
    m_timeTitle = xt.MakeTimeTicks();
    // Grid value 3 draws the lines at the time ticks, 2 those at the Y ticks and 4 both; other
    // values draw none.
    const int grid = GetViewGrid(m_view);
    if (grid == 3 || grid == 4)
        DrawGridX(dc, plot, xt.labels, &gridPen);
    const int yKind = GetViewSpecAxeTypeY(m_view) == 2 ? 2 : 1;
    auto makeY = [&](const CScale& range, const ITransform* t) {
        AxisTicks yt;
        yt.Setup(range.min, range.max, 0.0, m.width(), m.height(), t);
        if (yKind == 2)
            yt.MakeLogYTicks();
        else
            yt.MakeYTicks();
        return yt;
    };
    if (multi)
    {
        int strip = 0;
        for (const auto& [group, first] : AxisGroups(active))
        {
            // The layout may hold fewer strips than there are groups, because the user's limit
            // caps them. AxisGroups lists the active trend's group first, so the groups that drop
            // out come from the end of the cycle.
            if (strip >= static_cast<int>(m_layout.yAxisStrips.size()))
                break;
            const CScale* scale = (*m_yScales)[static_cast<size_t>(first)];
            const ITransform* t = m_yTransforms[static_cast<size_t>(first)].get();
            if (scale && t)
            {
                const AxisTicks yt = makeY(*scale, t);
                // Several axes with different ticks would cover the plot with clashing lines, so
                // group 0 alone supplies the horizontal grid, whichever strip it lands in.
                if (group == 0 && (grid == 2 || grid == 4))
                    DrawGridY(dc, plot, yt.labels, &gridPen);
                DrawAxisYOfArea(dc, m_layout, yt.labels, font, &axePen, strip);
            }
            // The strip is counted even when its scale or transform is missing. This keeps the
            // strips in step with the unit names, which Compose builds from the same AxisGroups
            // order.
            ++strip;
        }
    }
    else if (ty)
    {
        const AxisTicks yt = makeY(yRange, ty);
        if (grid == 2 || grid == 4)
            DrawGridY(dc, plot, yt.labels, &gridPen);
        DrawAxisY(dc, plot, yt.labels, font, &axePen, m_layout.area.top, m_layout.area.bottom,
                  m_layout.yStrip.Width() > 0);
    }
    DrawAxisX(dc, plot, xt.labels, font, &axePen, m_layout.area.left, m_layout.area.right,
              m_layout.xStrip.Height() > 0);
    if (m_layout.HasTwoRowTimeLabels())
    {
        CAxisDateFormat format;
        QString caption;
        // The label type found while making the ticks is passed on, so the start and end dates in
        // the bottom corners are formatted to match the tick labels above them.
        format.Setup(-1.0, caption, xt.timeLabelType);
        const COLORREF colour = scheme->Color(SchemeEntry::axe);
        const PixelRect& strip = m_layout.xStrip;
        DrawTextTransparent(dc, format.Format(xRange.min), QPoint(strip.left, strip.bottom), TA_BOTTOM | TA_LEFT,
                            font, colour);
        DrawTextTransparent(dc, format.Format(xRange.max), QPoint(strip.right, strip.bottom), TA_BOTTOM | TA_RIGHT,
                            font, colour);
    }
    return true;
}

bool CGraphStatic::DrawCurves(QPainter* dc)
{
    if (!m_trends || !m_xScale || !m_yScales)
        return false;
    const auto scheme = GetGraphColorScheme();
    const COLORREF signal = scheme->Color(SchemeEntry::signal);
    const int count = static_cast<int>(m_trends->size());
    const int active = GetActiveTrend();
    // A chosen trend is drawn alone, in the signal colour and without emphasis; the palette is
    // used when several trends share the plot.
    if (m_selectedTrend >= 0 && m_selectedTrend < count)
        return DrawCurve(dc, m_selectedTrend, signal, false);
    std::vector<int> order;
    for (int i = 0; i < count; ++i)
        if (i != active)
            order.push_back(i);
    // The active trend goes last so that it is painted over the others. With 4 trends and trend 1
    // active the order is 0, 2, 3, 1.
    order.push_back(active);
    for (int i : order)
    {
        if (IsCancelled())
            return false;
        const COLORREF colour = count == 1 ? signal : m_palette.GetColor(i);
        if (!DrawCurve(dc, i, colour, count > 1 && IsTrendCurrent(i)))
            return false;
    }
    return true;
}

bool CGraphStatic::DrawCurve(QPainter* dc, int i, COLORREF colour, bool emphasised)
{
    ITrendCurve* curve = Curve(i);
    const size_t k = static_cast<size_t>(i);
    if (!curve || k >= m_yScales->size() || k >= m_yTransforms.size() || !(*m_yScales)[k] || !m_xTransform ||
        !m_yTransforms[k])
        return false;
    std::vector<TrendPoint> points;
    // A trend without points is an empty curve, not an error: returning false here would stop
    // DrawCurves and fail the whole frame.
    if (!curve->GetPoints(points) || points.empty())
        return true;
    int first = 0;
    int last = 0;
    // The result can be ignored: on failure both indexes keep their starting value of 0, which is
    // valid because the list is known not to be empty.
    VisiblePoints(points.data(), static_cast<int>(points.size()), m_xScale->min, m_xScale->max, first, last);
    const PixelRect& plot = m_layout.plot;
    const bool markers = m_flag != 0 && MarkersFit(plot.Width(), first, last);
    const auto scheme = GetGraphColorScheme();
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    const ITransform* ty = m_yTransforms[k].get();
    if (GetUserSettings().AntiAliasing)
        DrawPointCurveAA(dc, m_xTransform.get(), ty, plot, points.data(), static_cast<int>(points.size()), &pen,
                         first, last, markers, GetLimitView() != 2);
    else
        DrawPointCurve(dc, m_xTransform.get(), ty, plot, points.data(), static_cast<int>(points.size()), &pen, first,
                       last, markers, colour, emphasised, GetLimitView() != 2);
    return true;
}

bool CGraphStatic::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphStatic::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

bool CGraphStatic::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    // Without transforms there is no frame to build on, so this returns true with nothing painted,
    // not even the frame layer.
    if (!tx || !ty)
        return true;
    const int active = GetActiveTrend();
    ITrendCurve* curve = Curve(active);
    bool highlight = false;
    {
        // The lock covers the frame layer, layout, overlays and cursor, which the worker and the
        // user-interface thread both reach. It is recursive, so a callee on the same thread may
        // take it again.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        DrawFrameLayer(dc);
        const PixelRect& plot = m_layout.plot;
        std::vector<IMovable*> movables;
        GetMovables(&movables);
        {
            // Overlays, zoom rectangle and cursor are held inside the plot by the clip. It is
            // restored before the time marker and the titles, since titles belong outside the
            // plot.
            CClipRegion clip(dc, plot);
            DrawTrendOverlays(dc, movables, tx, ty, m_layout, m_view);
            if (m_zoomRect.IsSet())
                m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
            CCursorStatic* cursor = GetCursor();
            if (cursor && cursor->GetType() != kCursorNone)
            {
                // The limit zones the frame shows under the cursor.
                std::vector<ValueZone> zones;
                if (GetLimitView() != 1 || !curve || !curve->GetLimitZones(zones))
                    zones.clear();
                cursor->DrawOnTrend(dc, CursorLine(active), tx, ty, plot.Inclusive(), zones);
            }
            clip.Restore();
        }
        const int count = m_trends ? static_cast<int>(m_trends->size()) : 0;
        const bool chosen = m_selectedTrend >= 0 && m_selectedTrend < count;
        double confirm = 0.0;
        // The confirmation time belongs to one trend, so it is marked only when a single trend is
        // on show, either chosen or the only one.
        if ((chosen || count == 1) && curve && curve->GetConfirmTime(confirm))
        {
            const auto scheme = GetGraphColorScheme();
            DrawTimeMarker(plot, dc, tx, scheme->Color(SchemeEntry::label), scheme->Color(SchemeEntry::grph_bg),
                           QCoreApplication::translate("Common", "Confirmation"), &scheme->Font(SchemeEntry::axe),
                           confirm);
        }
        if (curve)
        {
            QString unit = curve->GetValueUnitText();
            if (!unit.isEmpty())
                unit = QLatin1Char('[') + unit + QLatin1Char(']');
            const QString xTitle = GetUserSettings().DisplayUnitX ? m_timeTitle : QString();
            std::vector<QString> names;
            if (UseMultipleYAxes())
            {
                // Walking AxisGroups as DrawAxes does puts each unit above its own axis. An empty
                // unit still adds an entry, without brackets, so that later names do not move up
                // by one strip.
                for (const auto& entry : AxisGroups(active))
                {
                    ITrendCurve* first = Curve(entry.second);
                    QString text = first ? first->GetValueUnitText() : QString();
                    names.push_back(text.isEmpty() ? text : QLatin1Char('[') + text + QLatin1Char(']'));
                }
            }
            else
                names.push_back(unit);
            DrawTitlesMulti(dc, &m_layout, xTitle, names, curve->GetName(), QString(), QString());
        }
        highlight = m_owner && m_owner->IsStackedView() && curve && curve->IsCurrent();
    }
    if (highlight)
        DrawRectOutlineColor(dc, &m_layout, GetGraphColorScheme()->Color(SchemeEntry::graphHighlight));
    return true;
}

void CGraphStatic::CopyActiveScaleToGroup()
{
    const int active = GetActiveTrend();
    // The active trend's Y scale is the one that zooming and panning change; handing it to the
    // owner brings the other trends of its group into line. A negative group means there is
    // nothing to share with.
    if (!m_owner || !m_yScales || active < 0 || active >= static_cast<int>(m_yScales->size()))
        return;
    const int group = m_owner->GetScaleGroup(active);
    if (group >= 0 && (*m_yScales)[static_cast<size_t>(active)])
        m_owner->ApplyGroupScale(group, *(*m_yScales)[static_cast<size_t>(active)]);
}

void CGraphStatic::OnLButtonDown(unsigned flags, int x, int y)
{
    m_pressTime = Now();
    const QPoint point(x, y);
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    if (!tx || !ty)
        return;
    const int active = GetActiveTrend();
    // In a stacked view a press first makes this canvas's curve the current one, then carries on
    // below, so the same press can also grab an overlay or start a zoom.
    if (m_owner && m_owner->IsStackedView())
    {
        if (ITrendCurve* curve = Curve(active))
        {
            curve->SetCurrent();
            m_owner->RefreshCursorBar(0);
            m_owner->PostScalesReady();
            m_owner->SyncDataList(flags, point);
        }
        m_owner->RequestStage(5);
    }
    if (!IsPointInRect(&m_layout.plot, &point))
    {
        m_zoomRect.Start(point);
        return;
    }
    // Ctrl skips both overlays and cursor, so a zoom rectangle can be started even where one of
    // them would otherwise take the press.
    const bool ctrl = (flags & kFlagCtrl) != 0;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    const QRect plot = m_layout.plot.Inclusive();
    if (hot && !ctrl)
    {
        hot->Select();
        hot->Press(tx, ty, plot, point);
        return;
    }
    CCursorStatic* cursor = GetCursor();
    if (cursor && cursor->GetType() != kCursorNone && !ctrl)
    {
        cursor->SetHot(1);
        cursor->Select();
        cursor->MoveToTrend(CursorLine(active), tx, ty, point);
        if (m_owner)
            m_owner->RequestStage(5);
        return;
    }
    m_zoomRect.Start(point);
}

void CGraphStatic::OnMouseMove(unsigned flags, int x, int y)
{
    // Moves are dropped while the worker state is above 1, before the owner or any overlay hears
    // of them.
    if (m_owner && m_owner->GetWorkerState() > 1)
        return;
    if (m_owner)
        m_owner->OnCanvasMouseMove(flags, x, y);
    const QPoint point(x, y);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    if (!tx || !ty)
        return;
    const int active = GetActiveTrend();
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    if ((flags & kFlagLeftButton) != 0)
    {
        CCursorStatic* cursor = GetCursor();
        DragOnLeftButton(movables, tx, ty, point, cursor,
                         [&] { cursor->MoveToTrend(CursorLine(active), tx, ty, point); });
        return;
    }
    if ((flags & kFlagMiddleButton) != 0)
    {
        if ((flags & kFlagShift) != 0 || !m_pan.active || !m_yScales || active < 0)
            return;
        CScale* yScale = (*m_yScales)[static_cast<size_t>(active)];
        // Move works on the active trend's scale alone, so a change has to be copied to the group
        // or its trends would no longer share one axis.
        if (m_pan.Move(&point, tx, ty, m_xScale, yScale))
            CopyActiveScaleToGroup();
        if (m_owner)
            m_owner->RequestStage(4);
        return;
    }
    HoverMovables(movables, tx, ty, point);
}

void CGraphStatic::OnLButtonUp(unsigned flags, int x, int y)
{
    const bool click = TakeClick();
    const QPoint point(x, y);
    auto request = [this](int stage) {
        if (m_owner)
            m_owner->RequestStage(stage);
    };
    // The order decides who owns the release: first a grabbed cursor, then the overlays, and only
    // then the zoom rectangle. The first to claim it ends the handling.
    if (ReleaseGrabbedCursor(GetCursor()))
        return;
    if (ReleaseOverlays(click, this, true))
        return;
    if (!m_zoomRect.IsSet())
        return;
    const int active = GetActiveTrend();
    if (active < 0 || !m_yScales)
    {
        m_zoomRect.Clear();
        request(4);
        return;
    }
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    const int stage = ApplyZoomRect(point, tx, ty, m_xScale, (*m_yScales)[static_cast<size_t>(active)]);
    // Stage 5 redraws the data layer alone, so the scales are not passed on to the group; any
    // other stage comes with a copy of the active Y scale.
    if (stage != 5)
        CopyActiveScaleToGroup();
    request(stage);
}

void CGraphStatic::OnMButtonDown(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    const int active = GetActiveTrend();
    if (m_owner && m_owner->IsStackedView())
    {
        if (ITrendCurve* curve = Curve(active))
        {
            curve->SetCurrent();
            m_owner->RefreshCursorBar(0);
            m_owner->PostScalesReady();
            m_owner->SyncDataList(flags, QPoint(x, y));
        }
        m_owner->RequestStage(5);
    }
    if (!m_yScales || active < 0 || active >= static_cast<int>(m_yScales->size()))
        return;
    const QPoint point(x, y);
    // This records the starting scales and position; OnMouseMove pans only while m_pan is active,
    // so a drag has to begin here.
    m_pan.Begin(m_xScale, (*m_yScales)[static_cast<size_t>(active)], &point, &m_layout);
}

void CGraphStatic::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
