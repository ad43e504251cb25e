/*
 * Draws x/y curves with their axes, cursor and overlays, and turns mouse input into zoom, pan and
 * cursor moves. DrawFrame lays out the plot, adjusts the scales, builds the transforms and draws
 * axes and curves; Compose then paints the frame layer with the overlays on top, using the
 * transforms DrawFrame left behind. The input handlers map pixels through those same transforms,
 * then ask the owner for stage 4 after a wheel zoom or pan, or stage 5 after a cursor press. The
 * current line decides which units, and so which scales and transforms, apply throughout.
 */
#include "graph/XYCanvas.h"

#include "common/NumericHelpers.h"
#include "graph/CanvasKinds.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/MovableLabel.h"
#include "graph/MovableOverlays.h"
#include "graph/PolarCanvas.h"
#include "graph/PolarCursors.h"
#include "graph/Renderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr COLORREF kFirstValueFill = 0x0000FFFF; // yellow

// Both bounds count as inside and the range may be reversed: with min 10 and max 2, a value of 5
// is accepted. NaN is rejected.
bool Contains(const CScale& range, double v)
{
    return v >= std::min(range.min, range.max) && v <= std::max(range.min, range.max);
}

} // namespace

CGraphXY::CGraphXY(IGraphWnd* owner, int canvasId) : IGraph(owner, canvasId) {}

CGraphXY::~CGraphXY() = default;

// The first line that reports itself current wins and null entries are passed over. Without one
// there are no active scales or transforms, so drawing and zooming stop early.
IXYLine* CGraphXY::GetActiveLine() const
{
    for (IXYLine* line : m_lines)
        if (line && line->IsCurrent())
            return line;
    return nullptr;
}

// Looked up by the current line's x unit; null without a current line, a unit table or a matching
// entry. Callers write through the pointer to zoom and pan, so it must not be treated as a copy.
CScale* CGraphXY::ActiveXScale() const
{
    IXYLine* line = GetActiveLine();
    return line && m_xUnits ? m_xUnits->Find(line->GetUnitX()) : nullptr;
}

CScale* CGraphXY::ActiveYScale() const
{
    IXYLine* line = GetActiveLine();
    return line && m_yUnits ? m_yUnits->Find(line->GetUnit()) : nullptr;
}

// Outputs are cleared first, so a failed call leaves no stale pointer. Either argument may be
// null, as when DrawFrame only asks whether both transforms exist. If just one is found it is
// still handed out, so test the result before using either.
bool CGraphXY::GetTransforms(const ITransform** x, const ITransform** y)
{
    if (x)
        *x = nullptr;
    if (y)
        *y = nullptr;
    IXYLine* line = GetActiveLine();
    if (!line)
        return false;
    const ITransform* tx = m_xTransforms.Find(line->GetUnitX());
    const ITransform* ty = m_yTransforms.Find(line->GetUnit());
    if (x)
        *x = tx;
    if (y)
        *y = ty;
    return tx && ty;
}

// On a failed lookup the scale is left at 0..1 and the result is false, so a caller that ignores
// the result still gets a defined span.
bool CGraphXY::GetXRange(CScale* scale)
{
    if (!scale)
        return false;
    scale->min = 0.0;
    scale->max = 1.0;
    CScale* x = ActiveXScale();
    if (!x)
        return false;
    *scale = *x;
    return true;
}

bool CGraphXY::GetYRange(CScale* scale)
{
    if (!scale)
        return false;
    scale->min = 0.0;
    scale->max = 1.0;
    CScale* y = ActiveYScale();
    if (!y)
        return false;
    *scale = *y;
    return true;
}

bool CGraphXY::PixelToValues(QPoint point, double* x, double* y) { return ValuesThroughTransforms(point, x, y); }

void* CGraphXY::GetData() { return m_cursor ? m_cursor->GetCursor() : nullptr; }

// Overlays exist only in a kGraphWndCentLine window. Callers here ignore the result and work on
// the list, where empty simply means nothing to draw, drag or hover. The result tells whether the
// list holds anything, including entries it had on entry.
bool CGraphXY::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner || m_owner->GetGraphWndKind() != kGraphWndCentLine)
        return false;
    IXYLine* line = GetActiveLine();
    if (!line)
        return false;
    m_owner->GetCanvasItems(dynamic_cast<IDataProvider*>(line), movables);
    return !movables->empty();
}

// One null line, or one whose x or y unit has no scale, makes the whole canvas count as empty, and
// so does the lack of a current line. DrawFrame then shows the no-data text and still reports
// success.
bool CGraphXY::HasData() const
{
    if (m_lines.empty() || !m_xUnits || !m_yUnits || m_xUnits->GetCount() == 0 || m_yUnits->GetCount() == 0)
        return false;
    for (IXYLine* line : m_lines)
        if (!line || !m_xUnits->Find(line->GetUnitX()) || !m_yUnits->Find(line->GetUnit()))
            return false;
    return GetActiveLine() != nullptr;
}

bool CGraphXY::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    if (!HasData())
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    m_layout.Layout(rect, dc, false, 1);
    CScale* x = ActiveXScale();
    CScale* y = ActiveYScale();
    if (!x || !y)
        return false;
    const PixelRect& plot = m_layout.plot;
    // The order matters: the plot's pixel size is known only after Layout, and the transforms are
    // built last so that they take the scales as EqualiseScales leaves them.
    CGraphPolar::EqualiseScales(*x, *y, plot.right - plot.left, plot.bottom - plot.top);
    m_xTransforms.Build(plot.left, plot.right, m_xUnits);
    // Bottom goes first because pixel y grows downwards while values grow upwards.
    m_yTransforms.Build(plot.bottom, plot.top, m_yUnits);
    if (IsCancelled())
        return false;
    if (!GetTransforms(nullptr, nullptr))
        return false;
    // Axes come first because they fill the background, which would otherwise wipe out the curves.
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    const bool curves = DrawCurves(dc);
    return axes && curves && !IsCancelled();
}

bool CGraphXY::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    if (!m_view)
        return false;
    const auto scheme = GetGraphColorScheme();
    FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    CScale xRange(-DBL_MAX, DBL_MAX);
    CScale yRange(-DBL_MAX, DBL_MAX);
    GetXRange(&xRange);
    GetYRange(&yRange);
    // A lower bound at -DBL_MAX or an upper bound at DBL_MAX gives no usable span for ticks, so
    // DrawAxes fails after filling the background.
    const auto finite = [](const CScale& s) { return s.min > -DBL_MAX && s.max < DBL_MAX; };
    if (!finite(xRange) || !finite(yRange))
        return false;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    GetTransforms(&tx, &ty);
    AxisTicks xt;
    xt.Setup(xRange.min, xRange.max, 0.0, m.width(), m.height(), tx);
    xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(yRange.min, yRange.max, 0.0, m.width(), m.height(), ty);
    yt.MakeYTicks();
    const int grid = GetViewGrid(m_view);
    const PixelRect& plot = m_layout.plot;
    const QPen& gridPen = scheme->Pen(SchemeEntry::grid);
    // Grid value 3 draws the lines of the x ticks, 2 those of the y ticks and 4 both; other values
    // draw none. The grid precedes the axes so that they lie over it.
    if (grid == 3 || grid == 4)
        DrawGridX(dc, plot, xt.labels, &gridPen);
    if (grid == 2 || grid == 4)
        DrawGridY(dc, plot, yt.labels, &gridPen);
    const QPen& pen = scheme->Pen(SchemeEntry::axe);
    DrawAxisX(dc, plot, xt.labels, font, &pen, m_layout.area.left, m_layout.area.right, m_layout.xStrip.Height() > 0);
    DrawAxisY(dc, plot, yt.labels, font, &pen, m_layout.area.top, m_layout.area.bottom, m_layout.yStrip.Width() > 0);
    return true;
}

// Every line is drawn through the current line's transforms, whatever its own units. A line that
// cannot deliver its points ends the pass with false, leaving the earlier ones drawn, while a line
// with no points is just skipped.
bool CGraphXY::DrawCurves(QPainter* dc)
{
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!GetTransforms(&tx, &ty) || m_lines.empty() || !m_timeRange)
        return false;
    const auto scheme = GetGraphColorScheme();
    const COLORREF signal = scheme->Color(SchemeEntry::signal);
    const QPen& pen = scheme->Pen(SchemeEntry::signal);
    CClipRegion clip(dc, m_layout.plot);
    for (size_t i = 0; i < m_lines.size(); ++i)
    {
        IXYLine* line = m_lines[i];
        // Emphasis tells the current line from others, so a single line is drawn plain.
        const bool emphasised = m_lines.size() >= 2 && line->IsCurrent();
        std::vector<QPointF> points;
        if (!line->GetPolarPoints(points, m_timeRange))
        {
            clip.Restore();
            return false;
        }
        if (points.empty())
            continue;
        const COLORREF colour = m_lines.size() == 1 ? signal : m_palette.GetColor(static_cast<int>(i));
        const int count = static_cast<int>(points.size());
        if (GetUserSettings().AntiAliasing)
            DrawPolylineAA(dc, tx, ty, points.data(), count, signal);
        else
            DrawPolylinePen(dc, tx, ty, points.data(), count, &pen, count - 1, colour, emphasised);
    }
    // The clip is lifted before the mark, so a mark close to the plot's edge is not cut off.
    clip.Restore();
    DrawFirstValueMark(dc);
    return true;
}

// Marks point 0 of the current line, not the first point inside the time range: if the range
// starts after that point's time, no mark appears. A point that falls outside the plot, for
// example after zooming in, is left out too.
void CGraphXY::DrawFirstValueMark(QPainter* dc)
{
    IXYLine* line = GetActiveLine();
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!m_timeRange || !line || !GetTransforms(&tx, &ty))
        return;
    double x = 0.0;
    double y = 0.0;
    double time = 0.0;
    if (!line->GetPoint(0, x, y, time) || !Contains(*m_timeRange, time))
        return;
    const QPoint p(static_cast<int>(RoundHalfAway(tx->ToPixel(x))), static_cast<int>(RoundHalfAway(ty->ToPixel(y))));
    if (!IsPointInRect(&m_layout.plot, &p))
        return;
    DrawMarker(dc, 12, p, 8, GetGraphColorScheme()->Color(SchemeEntry::axe), kFirstValueFill);
}

bool CGraphXY::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphXY::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

// Shown for a single line only. The legend is made once the line first supplies probe angles and
// is then kept; later calls write only changed angles, so its position and sizes survive redraws.
void CGraphXY::DrawSensorLegend(QPainter* dc)
{
    IXYLine* line = GetActiveLine();
    if (m_lines.size() != 1 || !line)
        return;
    double a = 0.0;
    double b = 90.0;
    const bool angles = line->GetProbeAngles(a, b);
    if (!m_sensorLegend)
    {
        if (!angles)
            return;
        m_sensorLegend = std::make_unique<CMovableSensorLegend>();
        m_sensorLegend->m_angleA = a;
        m_sensorLegend->m_angleB = b;
        // The top-right corner of the plot: the legend hangs left of and below
        // its reference point, so a point at the bottom would put it outside.
        m_sensorLegend->m_posX = 1.0;
        m_sensorLegend->m_posY = 0.0;
        m_sensorLegend->m_fullSize = 150;
        m_sensorLegend->m_compactSize = 75;
    }
    else if (angles && (m_sensorLegend->m_angleA != a || m_sensorLegend->m_angleB != b))
    {
        m_sensorLegend->m_angleA = a;
        m_sensorLegend->m_angleB = b;
    }
    m_sensorLegend->Draw(dc, m_layout);
}

// Paints from back to front: frame layer, labels with the hot one last, zoom rectangle, legends,
// then the crosshair. Without transforms nothing is painted and the result is false.
bool CGraphXY::Compose(QPainter* dc)
{
    if (!dc)
        return false;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    if (!GetTransforms(&tx, &ty))
        return false;
    // A recursive mutex, so code called below may lock it again on the same thread.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    DrawFrameLayer(dc);
    IXYLine* line = GetActiveLine();
    const PixelRect& plot = m_layout.plot;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    {
        CClipRegion clip(dc, plot);
        DrawLabelsHotLast(dc, movables, tx, ty, plot, true);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        for (IMovable* m : movables)
            if (m && m->GetKind() == IMovable::kKindLegend)
                static_cast<CMovableLegend*>(m)->Draw(dc, m_layout, m_view);
        ICCursor* cursor = m_cursor ? m_cursor->GetCursor() : nullptr;
        // The cursor's x is compared with the time range, not with the plot's x scale: it is a
        // time, and the crosshair disappears while that time is outside the range shown.
        if (cursor && cursor->GetType() != kCursorNone && m_timeRange && Contains(*m_timeRange, cursor->GetX()))
            m_cursor->DrawCrosshair(dc, line, tx, ty, plot.Inclusive());
        clip.Restore();
    }
    // Drawn after the clip ends, as are the titles, so both may reach into the margins around the
    // plot.
    DrawSensorLegend(dc);
    if (line)
        DrawTitles(dc, &m_layout, GetUnitText(line->GetUnitX()), GetUnitText(line->GetUnit()), line->GetTitleText1(),
                   QString(), QString());
    return true;
}

void CGraphXY::OnWheelZoom(unsigned, int delta, int x, int y)
{
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CScale* xs = ActiveXScale();
    CScale* ys = ActiveYScale();
    const QPoint point(x, y);
    if (!GetTransforms(&tx, &ty) || !xs || !ys || !IsPointInRect(&m_layout.plot, &point))
        return;
    // Each full 120 units count as 0.1 and the integer division drops the rest: 240 gives 0.2, 60
    // gives 0. The cast restores the sign of a delta held in the low 16 bits, so 65416 is -120 and
    // gives -0.1.
    const double t = (static_cast<int16_t>(delta) / 120) * 0.1;
    // Both scales get the same factor and the value under the pointer as centre.
    ZoomScaleAbout(*xs, tx->ToValue(x), t);
    ZoomScaleAbout(*ys, ty->ToValue(y), t);
    if (m_owner)
        m_owner->RequestStage(4);
}

// A press in the plot goes to the first taker: a hot overlay, then the cursor, then a new zoom
// rectangle. Ctrl skips the first two, so a rectangle can be started even over an overlay or with
// a cursor shown.
void CGraphXY::OnLButtonDown(unsigned flags, int x, int y)
{
    m_pressTime = Now();
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    if (GetCursorKind() == kCursorOpenHand)
        SetCursorKind(kCursorClosedHand);
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    const QPoint point(x, y);
    if (!GetTransforms(&tx, &ty) || !IsPointInRect(&m_layout.plot, &point))
        return;
    const bool ctrl = (flags & kFlagCtrl) != 0;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    if (hot && !ctrl)
        return; // a hot overlay is dragged by the move, not pressed
    ICCursor* cursor = m_cursor ? m_cursor->GetCursor() : nullptr;
    if (cursor && cursor->GetType() != kCursorNone && !ctrl)
    {
        // The press need not hit the cursor: anywhere in the plot it is grabbed and moved to the
        // pointer. Only the composition changes, hence stage 5.
        cursor->SetHot(1);
        cursor->Select();
        m_cursor->PickElement();
        m_cursor->MoveTo(GetActiveLine(), tx, ty, m_timeRange, m_layout.plot.Inclusive(), point);
        if (m_owner)
            m_owner->RequestStage(5);
        return;
    }
    m_zoomRect.Start(point);
}

void CGraphXY::OnMouseMove(unsigned flags, int x, int y)
{
    // While the worker state is above 1 the move is dropped entirely, before even the owner hears
    // of it.
    if (m_owner && m_owner->GetWorkerState() > 1)
        return;
    if (m_owner)
        m_owner->OnCanvasMouseMove(flags, x, y);
    if (IsEmpty() || !GetActiveLine())
        return;
    if ((flags & kFlagMiddleButton) != 0 && (flags & kFlagShift) != 0)
        return;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CScale* xs = ActiveXScale();
    CScale* ys = ActiveYScale();
    if (!GetTransforms(&tx, &ty) || !xs || !ys)
        return;
    const QPoint point(x, y);
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    // Left is tested before middle, so with both held the drag wins over the pan. Hovering is
    // handled only when neither is down.
    if ((flags & kFlagLeftButton) != 0)
    {
        DragOnLeftButton(movables, tx, ty, point, m_cursor ? m_cursor->GetCursor() : nullptr, [&] {
            m_cursor->MoveTo(GetActiveLine(), tx, ty, m_timeRange, m_layout.plot.Inclusive(), point);
        });
        return;
    }
    if ((flags & kFlagMiddleButton) != 0)
    {
        // A redraw is requested only if the pan was begun by a middle press and Move reports true.
        if (m_pan.active && m_pan.Move(&point, tx, ty, xs, ys) && m_owner)
            m_owner->RequestStage(4);
        return;
    }
    HoverMovables(movables, tx, ty, point);
}

// Mirrors the press order: grabbed cursor, overlays, zoom rectangle, each ending the release if it
// applies. The worker is cancelled only after the cursor case, so letting go of a cursor does not
// stop a running pass.
void CGraphXY::OnLButtonUp(unsigned flags, int x, int y)
{
    if (GetCursorKind() == kCursorClosedHand)
        SetCursorKind(kCursorOpenHand);
    const bool click = TakeClick();
    if (ReleaseGrabbedCursor(m_cursor ? m_cursor->GetCursor() : nullptr))
        return;
    if (m_owner)
        m_owner->CancelWorker();
    if (ReleaseOverlays(click, this, false))
        return;
    if (!m_zoomRect.IsSet())
        return;
    const ITransform* tx = nullptr;
    const ITransform* ty = nullptr;
    CScale* xs = ActiveXScale();
    CScale* ys = ActiveYScale();
    if (!GetTransforms(&tx, &ty) || !xs || !ys)
    {
        // The scales or transforms may have gone since the press; dropping the rectangle keeps
        // Compose from drawing it on later passes.
        m_zoomRect.Clear();
        return;
    }
    // The stage to repeat comes from ApplyZoomRect, since the outcome of the release decides how
    // much must be redrawn.
    const int stage = ApplyZoomRect(QPoint(x, y), tx, ty, xs, ys);
    if (m_owner)
        m_owner->RequestStage(stage);
}

void CGraphXY::OnMButtonDown(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    const QPoint point(x, y);
    CScale* xs = ActiveXScale();
    CScale* ys = ActiveYScale();
    // Only records the start; OnMouseMove does the panning while the button is held. Without a
    // current line and both its scales no pan begins.
    if (xs && ys)
        m_pan.Begin(xs, ys, &point, &m_layout);
}

void CGraphXY::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
