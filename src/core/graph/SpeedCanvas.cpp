/*
 * Draws several trend curves over one X scale, each through the Y transform of its unit, and turns
 * mouse input into zoom, pan and cursor moves. DrawFrame builds the layout and the transforms from
 * the owner's scales, then draws axes and curves; Compose later lays overlays, zoom rectangle,
 * cross-hair and titles over that frame. Input handlers change the scales or the cursor and then
 * ask the owner for a stage: 4 where the scales changed, 5 where the data layer is enough. Curves,
 * scales, view and cursor are plain pointers that this class does not delete.
 */
#include "graph/SpeedCanvas.h"

#include "common/NumericHelpers.h"
#include "graph/AxisFormat.h"
#include "graph/CanvasKinds.h"
#include "graph/ColorScheme.h"
#include "graph/Cursors.h"
#include "graph/GraphLayout.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/PolarCursors.h"
#include "graph/Renderers.h"
#include "graph/Ticks.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

CGraphNStatic::CGraphNStatic(IGraphWnd* owner, int canvasId) : IGraph(owner, canvasId) {}

// The position in the list also selects the curve's palette colour in DrawCurves, so the order of
// the calls decides the colours. Duplicates are not filtered.
bool CGraphNStatic::AddProvider(ISpeedCurve* line)
{
    if (!line)
        return false;
    m_curves.push_back(line);
    return true;
}

// A refused call leaves the former scales in place. The time range may be null, which means no
// limit by time.
void CGraphNStatic::SetScales(CScale* xScale, CNUnitScales* unitScales, CScale* timeRange)
{
    if (!xScale || !unitScales)
        return;
    m_xScale = xScale;
    m_unitScales = unitScales;
    m_timeRange = timeRange;
}

ISpeedCurve* CGraphNStatic::GetActiveLine() const
{
    for (ISpeedCurve* c : m_curves)
        if (c && c->IsCurrent())
            return c;
    return nullptr;
}

// Looks for the first curve that is its generator's active line and falls back to the first curve
// in the list. The result is null when the unit of the chosen curve has no transform.
const ITransform* CGraphNStatic::ActiveYTransform() const
{
    if (m_curves.empty())
        return nullptr;
    for (ISpeedCurve* c : m_curves)
        if (c && c->IsActiveLine())
            return m_unitTransforms.Find(c->GetUnit());
    return m_curves.front() ? m_unitTransforms.Find(m_curves.front()->GetUnit()) : nullptr;
}

// Null without a current curve, without unit scales or when its unit has no scale; callers test it
// before they zoom or draw the Y axis.
CScale* CGraphNStatic::ActiveYScale() const
{
    ISpeedCurve* active = GetActiveLine();
    return active && m_unitScales ? m_unitScales->Find(active->GetUnit()) : nullptr;
}

// Either argument may be null when the caller needs just the other. The outputs are written even
// when the result is false, so one of them can be set while the other is null.
bool CGraphNStatic::GetTransforms(const ITransform** x, const ITransform** y)
{
    const ITransform* ty = ActiveYTransform();
    if (x)
        *x = m_xTransform.get();
    if (y)
        *y = ty;
    return m_xTransform && ty;
}

bool CGraphNStatic::GetXRange(CScale* scale) { return CopyWholeScale(m_xScale, scale); }

bool CGraphNStatic::GetYRange(CScale* scale) { return CopyWholeScale(ActiveYScale(), scale); }

bool CGraphNStatic::PixelToValues(QPoint point, double* x, double* y)
{
    return ValuesThroughTransforms(point, x, y);
}

// The cast to CCursorStatic comes before the conversion to void*, which drops the type: a receiver
// has to cast back to exactly that class to get a valid pointer.
void* CGraphNStatic::GetData() { return m_cursor ? static_cast<CCursorStatic*>(m_cursor) : nullptr; }

bool CGraphNStatic::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner)
        return false;
    const int kind = m_owner->GetGraphWndKind();
    // Overlays exist for these three window kinds; for others the list is left as it was given.
    if (kind != kGraphWndAPS && kind != kGraphWndCentLine && kind != kGraphWndPShift)
        return false;
    ISpeedCurve* active = GetActiveLine();
    if (!active)
        return false;
    // A curve that wraps a line hands over the line itself (its plane points
    // are the line), so the window knows whose overlays are asked for.
    auto* line = dynamic_cast<IDataProvider*>(active);
    // A curve that is no IDataProvider itself is asked for its plane points, and that object is
    // tried instead. If this fails too, line stays null and the owner is still asked.
    if (!line)
        line = dynamic_cast<IDataProvider*>(active->GetPolarData());
    m_owner->GetCanvasItems(line, movables);
    return !movables->empty();
}

// The order is fixed: the layout gives the plot's pixels, the transforms need those pixels, and
// axes and curves need the transforms. False means there is no usable frame or the pass was
// cancelled.
bool CGraphNStatic::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (m_curves.empty() || !m_xScale || !m_unitScales)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    // One Y strip per unit up to the user's maximum, but at least one: with 5 units a maximum of 3
    // gives 3, and a maximum of 0 gives 1.
    const int strips = std::max(1, std::min(GetUserSettings().MultiAxeYMaxCount, m_unitScales->GetCount()));
    m_layout.Layout(rect, dc, true, strips);
    if (!GetActiveLine())
        return false;
    const PixelRect& plot = m_layout.plot;
    if (!MakeTransform(m_xTransform, 1, m_xScale->min, m_xScale->max, plot.left, plot.right, 1.0))
        return false;
    if (!m_unitTransforms.Build(plot.bottom, plot.top, m_unitScales) || IsCancelled() || !ActiveYTransform())
        return false;
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    // Curves are drawn even if the axes reported a failure; the two results are joined afterwards.
    const bool curves = DrawCurves(dc);
    return axes && curves && !IsCancelled();
}

bool CGraphNStatic::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    // The range 0 to 1 remains in use when a scale cannot be copied, so the ticks still have
    // something to work on.
    CScale xRange(0.0, 1.0);
    CScale yRange(0.0, 1.0);
    GetXRange(&xRange);
    GetYRange(&yRange);
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    // The size of an M in the axis font tells both tick setups how much room a label takes.
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    ISpeedCurve* active = GetActiveLine();
    const bool combined = active && active->GetLineForm() == ISpeedCurve::kFormCombined;
    AxisTicks xt;
    xt.Setup(xRange.min, xRange.max, 0.0, m.width(), m.height(), m_xTransform.get());
    // Combined lines have speed on X and bring their own unit text. Value lines have time there,
    // and the tick maker returns the title that suits its labels. Compose reads m_xTitle later, so
    // this must run first.
    if (combined)
    {
        xt.MakeXTicks();
        m_xTitle = active->GetUnitTextX();
    }
    else
        m_xTitle = xt.MakeTimeTicks();
    const ITransform* ty = ActiveYTransform();
    AxisTicks yt;
    yt.Setup(yRange.min, yRange.max, 0.0, m.width(), m.height(), ty);
    yt.MakeYTicks();
    const int grid = GetViewGrid(m_view);
    const PixelRect& plot = m_layout.plot;
    const QPen& gridPen = scheme->Pen(SchemeEntry::grid);
    // Grid mode 2 is horizontal lines, 3 vertical, 4 both. Vertical lines stand at the X labels
    // and horizontal ones at the Y labels, hence the ticks are made before the grid.
    if (grid == 3 || grid == 4)
        DrawGridX(dc, plot, xt.labels, &gridPen);
    if (grid == 2 || grid == 4)
        DrawGridY(dc, plot, yt.labels, &gridPen);
    const QPen& pen = scheme->Pen(SchemeEntry::axe);
    DrawAxisX(dc, plot, xt.labels, font, &pen, m_layout.area.left, m_layout.area.right, m_layout.xStrip.Height() > 0);
    if (!active || !ActiveYScale())
        return false;
    DrawAxisYOfArea(dc, m_layout, yt.labels, font, &pen, 0);
    // With room for a second row, the two ends of the time range are written at the bottom corners
    // of the X strip. Combined lines are left out since their X values are not times.
    if (m_layout.HasTwoRowTimeLabels() && !combined)
    {
        CAxisDateFormat format;
        QString caption;
        format.Setup(-1.0, caption, 0);
        const COLORREF colour = scheme->Color(SchemeEntry::axe);
        const PixelRect& strip = m_layout.xStrip;
        DrawTextTransparent(dc, format.Format(xRange.min), QPoint(strip.left, strip.bottom), TA_BOTTOM | TA_LEFT,
                            font, colour);
        DrawTextTransparent(dc, format.Format(xRange.max), QPoint(strip.right, strip.bottom), TA_BOTTOM | TA_RIGHT,
                            font, colour);
    }
    return true;
}

// A single curve gets the signal colour. With several, the current one is moved to the end of the
// order so that it lies on top: of three curves with index 1 current, the order is 0, 2, 1.
bool CGraphNStatic::DrawCurves(QPainter* dc)
{
    if (!m_unitTransforms.GetCount() || m_curves.empty() || !m_xScale || !m_unitScales || !m_xTransform)
        return false;
    const COLORREF signal = GetGraphColorScheme()->Color(SchemeEntry::signal);
    if (m_curves.size() == 1)
        return DrawOne(dc, m_curves.front(), signal, false);
    ISpeedCurve* active = GetActiveLine();
    std::vector<size_t> order;
    size_t activeIndex = m_curves.size();
    for (size_t i = 0; i < m_curves.size(); ++i)
    {
        // The second condition takes the first match alone; should the same curve be listed twice,
        // its other entry keeps its normal place.
        if (m_curves[i] == active && activeIndex == m_curves.size())
            activeIndex = i;
        else
            order.push_back(i);
    }
    if (activeIndex < m_curves.size())
        order.push_back(activeIndex);
    for (size_t i : order)
    {
        if (IsCancelled())
            return false;
        ISpeedCurve* c = m_curves[i];
        if (!c || !m_unitTransforms.Find(c->GetUnit()) || !m_unitScales->Find(c->GetUnit()))
            continue;
        // The colour follows the index in the list, not the drawing order, so a curve keeps its
        // colour when another one becomes current.
        DrawOne(dc, c, m_palette.GetColor(static_cast<int>(i)), c->IsCurrent());
    }
    return true;
}

// A curve with no points, transform or scale counts as drawn and gives true, so it does not spoil
// the frame for the others.
bool CGraphNStatic::DrawOne(QPainter* dc, ISpeedCurve* line, COLORREF colour, bool emphasised)
{
    if (!line)
        return true;
    const ITransform* ty = m_unitTransforms.Find(line->GetUnit());
    if (!ty || !m_unitScales->Find(line->GetUnit()))
        return true;
    std::vector<TrendPoint> points;
    if (!line->GetCurvePoints(points, m_timeRange) || points.empty())
        return true;
    const int count = static_cast<int>(points.size());
    int first = 0;
    int last = count - 1;
    // Value lines are cut to the visible part. Combined lines are drawn whole: their X is a speed,
    // which need not rise from point to point, so two nearest indices would not enclose the
    // visible points.
    if (line->GetLineForm() != ISpeedCurve::kFormCombined)
    {
        double x = 0.0;
        int a = 0;
        int b = 0;
        FindNearestX(points.data(), count, x, a, m_xScale->min);
        FindNearestX(points.data(), count, x, b, m_xScale->max);
        // One point more on each side lets the curve run on to the plot's edges: nearest points 10
        // and 50 of 200 give 9 to 51. The clamps keep the indices inside the array.
        first = std::max(std::min(a, b) - 1, 0);
        last = std::min(std::max(a, b) + 1, count - 1);
    }
    const PixelRect& plot = m_layout.plot;
    // Markers need at least 5 pixels per interval: 100 intervals show them from a plot width of
    // 500.
    const bool markers = m_markers != 0 && plot.Width() >= 5 * (last - first);
    // The view's own choice counts if it is 1 or 2, otherwise the user setting; if that is
    // neither, 2 is taken.
    int limitView = m_view && (m_view->LimitViewType == 1 || m_view->LimitViewType == 2) ? m_view->LimitViewType
                                                                                          : GetUserSettings().LimitView;
    if (limitView != 1 && limitView != 2)
        limitView = 2;
    const QPen& pen = GetGraphColorScheme()->Pen(SchemeEntry::signal);
    if (GetUserSettings().AntiAliasing)
        DrawPointCurveAA(dc, m_xTransform.get(), ty, plot, points.data(), count, &pen, first, last, markers,
                         limitView == 1);
    else
        DrawPointCurve(dc, m_xTransform.get(), ty, plot, points.data(), count, &pen, first, last, markers, colour,
                       emphasised, limitView == 1);
    return true;
}

bool CGraphNStatic::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphNStatic::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

// Paints the complete data layer for both DrawData and RedrawData, so the two give the same
// picture. Before the first frame there are no transforms; it then paints nothing and still
// returns true.
bool CGraphNStatic::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!GetTransforms(&tx, &ty))
        return true;
    ISpeedCurve* active = GetActiveLine();
    {
        // Held while the frame layer is copied and the overlays are painted on it. The mutex is
        // recursive, so a function called from here may lock it again on the same thread.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        DrawFrameLayer(dc);
        const PixelRect& plot = m_layout.plot;
        std::vector<IMovable*> movables;
        GetMovables(&movables);
        {
            CClipRegion clip(dc, plot);
            DrawTrendOverlays(dc, movables, tx, ty, m_layout, m_view);
            if (m_zoomRect.IsSet())
                m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
            if (m_cursor && m_cursor->GetType() != kCursorNone && active)
                m_cursor->DrawCrosshair(dc, active->GetPolarData(), tx, ty, plot.Inclusive());
            // The clip ends here because the titles below are placed by the whole layout, not just
            // the plot.
            clip.Restore();
        }
        if (active)
        {
            const bool combined = active->GetLineForm() == ISpeedCurve::kFormCombined;
            // Combined lines show their X unit regardless of the setting; the time title obeys
            // DisplayUnitX.
            const QString xTitle =
                combined ? active->GetUnitTextX() : (GetUserSettings().DisplayUnitX ? m_xTitle : QString());
            QString info2 = active->GetTitleText2();
            if (!info2.isEmpty())
                info2 = QLatin1Char('[') + info2 + QLatin1Char(']');
            DrawTitlesMulti(dc, &m_layout, xTitle, {active->GetUnitTextY()}, active->GetTitleText1(), info2,
                            QString());
        }
    }
    if (m_owner && m_owner->IsStackedView() && m_owner->IsCanvasSelected(this))
        DrawRectOutlineColor(dc, &m_layout, GetGraphColorScheme()->Color(SchemeEntry::graphHighlight));
    return true;
}

// Over the plot both scales zoom, over a strip just that axis, and elsewhere the wheel is passed
// to the owner with no redraw requested here.
void CGraphNStatic::OnWheelZoom(unsigned flags, int delta, int x, int y)
{
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CScale* yScale = ActiveYScale();
    if (!yScale || !m_xScale || !GetTransforms(&tx, &ty))
        return;
    const QPoint point(x, y);
    // The cast reads the low 16 bits as a signed number, and the integer division counts whole
    // notches of 120: 240 gives 0.2 and -120 gives -0.1.
    const double t = (static_cast<int16_t>(delta) / 120) * 0.1;
    // The values under the pointer are the centres of the zoom, read before either scale changes.
    const double x0 = tx->ToValue(x);
    const double y0 = ty->ToValue(y);
    if (IsPointInRect(&m_layout.plot, &point))
    {
        ZoomScaleAbout(*m_xScale, x0, t);
        ZoomScaleAbout(*yScale, y0, t);
    }
    else if (IsPointInRect(&m_layout.xStrip, &point))
        ZoomScaleAbout(*m_xScale, x0, t);
    else if (IsPointInRect(&m_layout.yStrip, &point))
        ZoomScaleAbout(*yScale, y0, t);
    else
    {
        if (m_owner)
            m_owner->OnCanvasWheel(flags, delta, x, y, this);
        return;
    }
    // The scales have changed, so the frame with its transforms must be built anew, not just the
    // data layer.
    if (m_owner)
        m_owner->RequestStage(4);
}

// A combined line is searched on its plane points within the time range, a value line along its
// trend points. Does nothing without a cursor, a current curve or both transforms.
void CGraphNStatic::MoveCursor(const QPoint& point)
{
    ISpeedCurve* active = GetActiveLine();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!m_cursor || !active || !GetTransforms(&tx, &ty))
        return;
    if (active->GetLineForm() == ISpeedCurve::kFormCombined)
        m_cursor->MoveTo(active->GetPolarData(), tx, ty, m_timeRange, m_layout.plot.Inclusive(), point);
    else
        m_cursor->MoveToSpeedTrend(active, tx, ty, point);
}

// In the plot the press goes to the first taker: a hot overlay, then the cursor, then a new zoom
// rectangle. Ctrl skips the first two, which allows zooming where an overlay or the cursor would
// otherwise take the press.
void CGraphNStatic::OnLButtonDown(unsigned flags, int x, int y)
{
    m_pressTime = Now();
    const QPoint point(x, y);
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    if (GetCursorKind() == kCursorOpenHand)
        SetCursorKind(kCursorClosedHand);
    if (m_owner && m_owner->IsStackedView() && !m_curves.empty())
    {
        // The canvas is selected first, so that the calls after it find the new selection in the
        // owner.
        m_owner->SelectCanvas(this);
        m_owner->RefreshCursorBar(0);
        m_owner->PostScalesReady();
        m_owner->SyncDataList(flags, point);
        m_owner->RequestStage(5);
    }
    if (!IsPointInRect(&m_layout.plot, &point))
    {
        // A press outside the plot also starts the rectangle; OnLButtonUp hands it to
        // ApplyZoomRect with the layout's scales.
        m_zoomRect.Start(point);
        return;
    }
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    const bool transforms = GetTransforms(&tx, &ty);
    const bool ctrl = (flags & kFlagCtrl) != 0;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    if (hot && !ctrl)
    {
        // Without transforms the overlay cannot be placed, but the press still ends here and
        // starts no zoom.
        if (transforms)
        {
            hot->Select();
            hot->Press(tx, ty, m_layout.plot.Inclusive(), point);
        }
        return;
    }
    if (m_cursor && m_cursor->GetType() != kCursorNone && !ctrl && transforms)
    {
        // The cursor need not be hit: a press anywhere in the plot grabs it and moves it to that
        // point at once.
        m_cursor->SetHot(1);
        m_cursor->Select();
        m_cursor->PickElement();
        MoveCursor(point);
        if (m_owner)
            m_owner->RequestStage(5);
        return;
    }
    m_zoomRect.Start(point);
}

// Moves are dropped while the worker state is above 1, before the owner hears of them. After that
// the held button decides: left drags, middle pans, none hovers.
void CGraphNStatic::OnMouseMove(unsigned flags, int x, int y)
{
    if (m_owner && m_owner->GetWorkerState() > 1)
        return;
    if (m_owner)
        m_owner->OnCanvasMouseMove(flags, x, y);
    if ((flags & kFlagMiddleButton) != 0 && (flags & kFlagShift) != 0)
        return;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!GetTransforms(&tx, &ty))
        return;
    const QPoint point(x, y);
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    if ((flags & kFlagLeftButton) != 0)
    {
        // The lambda refers to the local point and is meant for use during this call.
        DragOnLeftButton(movables, tx, ty, point, m_cursor, [&] { MoveCursor(point); });
        return;
    }
    if ((flags & kFlagMiddleButton) != 0)
    {
        // Stage 4 is requested just when Move reports a change, since panning shifts the scales
        // and the frame depends on them.
        if (m_pan.active && m_pan.Move(&point, tx, ty, m_xScale, ActiveYScale()) && m_owner)
            m_owner->RequestStage(4);
        return;
    }
    HoverMovables(movables, tx, ty, point);
}

// Undoes what the press began, in the same priority: a grabbed cursor ends the call at once, then
// the overlays, and last the zoom rectangle. The worker is cancelled after the cursor test, so
// letting go of the cursor does not stop a running pass here.
void CGraphNStatic::OnLButtonUp(unsigned flags, int x, int y)
{
    if (GetCursorKind() == kCursorClosedHand)
        SetCursorKind(kCursorOpenHand);
    // Taken before the early returns, so it is evaluated on every release.
    const bool click = TakeClick();
    if (ReleaseGrabbedCursor(m_cursor))
        return;
    if (m_owner)
        m_owner->CancelWorker();
    if (ReleaseOverlays(click, nullptr, false))
        return;
    if (!m_zoomRect.IsSet())
        return;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    // ApplyZoomRect works on the scales directly and returns the stage that its change calls for.
    const int stage = ApplyZoomRect(QPoint(x, y), tx, ty, m_xScale, ActiveYScale());
    if (m_owner)
        m_owner->RequestStage(stage);
}

void CGraphNStatic::OnMButtonDown(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    const QPoint point(x, y);
    // Panning needs a Y scale to shift; without one no pan begins, and the owner has still been
    // told of the press.
    if (CScale* yScale = ActiveYScale())
        m_pan.Begin(m_xScale, yScale, &point, &m_layout);
}

void CGraphNStatic::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
