/*
 * Draws a line of plane points in two layers and turns mouse input into changes of scales, labels
 * and cursor. DrawFrame lays out the plot, equalises the scales, builds the transforms from them
 * and paints axes and curve; Compose puts that frame down and adds labels, zoom rectangle, cursor
 * and titles. The input handlers change the scales or the cursor and ask the owner for stage 4
 * (frame) or 5 (data). Both sides meet in the transforms: until a frame has built them, Compose
 * draws nothing and most input is ignored. Scales, range, line and cursor are raw pointers set
 * from outside, and each may be null.
 */
#include "graph/PolarCanvas.h"

#include "common/NumericHelpers.h"
#include "graph/CanvasKinds.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/MovableLabel.h"
#include "graph/PolarCursors.h"
#include "graph/Renderers.h"
#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"
#include "settings/UserGlobalSettings.h"

#include <QPainter>

#include <algorithm>
#include <cfloat>
#include <cmath>

namespace {

constexpr COLORREF kStartFill = 0x0000FFFF; // yellow

int Round(double v) { return static_cast<int>(RoundHalfAway(v)); }

// Both ends count as inside, and a reversed range (min above max) works the same.
bool Contains(const CScale& range, double v)
{
    return v >= std::min(range.min, range.max) && v <= std::max(range.min, range.max);
}

} // namespace

CGraphPolar::CGraphPolar(IGraphWnd* owner, int canvasId) : IGraph(owner, canvasId) {}

void CGraphPolar::EqualiseScales(CScale& x, CScale& y, int width, int height)
{
    if (width <= 0 || height <= 0)
        return;
    const double w = width;
    const double h = height;
    const double sx = std::fabs(x.max - x.min);
    const double sy = std::fabs(y.max - y.min);
    // The negated comparisons also reject NaN spans. The tolerance leaves scales that already
    // match untouched, so repeated frames do not shift them by rounding.
    if (!(sy > 0.0) || !(sx > 0.0) || std::fabs(w / h - sx / sy) <= 1e-9)
        return;
    // The span of the shorter side decides and the other is computed from it. With an 800 by 400
    // plot and both ranges 0 to 10, X gets the span 10 * 800 / 400 = 20 about its centre 5, so it
    // becomes -5 to 15 while Y stays.
    if (w > h)
    {
        const double cx = x.min + sx / 2.0;
        x.min = cx - sy * w / h / 2.0;
        x.max = cx + sy * w / h / 2.0;
    }
    else if (h > w)
    {
        const double cy = y.min + sy / 2.0;
        y.min = cy - sx * h / w / 2.0;
        y.max = cy + sx * h / w / 2.0;
    }
}

double CGraphPolar::ToDrawingAngle(double a)
{
    // One turn is added at most: -90 becomes 270 and is accepted, while -400 becomes -40 and falls
    // to the out-of-range result 0.
    if (a < 0.0)
        a += 360.0;
    if (a < 0.0 || a > 360.0)
        return 0.0;
    // The four main directions are returned as exact constants; other angles take the general
    // formula below.
    if (a == 0.0)
        return 90.0;
    if (a == 90.0)
        return 0.0;
    if (a == 180.0)
        return 270.0;
    if (a == 270.0)
        return 180.0;
    // fmod keeps the sign of its first argument, hence the correction after it: 300 gives -210 and
    // then 150, and 360 gives -270 and then 90, the same as for 0.
    double d = std::fmod(90.0 - a, 360.0);
    if (d < 0.0)
        d += 360.0;
    return d;
}

// Ring i has the radius i * step. With X and Y both -10 to 10 and step 5, the farthest corner is
// at 14.1, so first is 1 and end is 3: rings at 5 and 10. With X 20 to 40, Y 0 to 10 and step 10,
// the radii run from 20 to 41.2, giving first 1 and end 5.
void CGraphPolar::RingRange(const CScale& x, const CScale& y, double step, int& first, int& end)
{
    first = 0;
    end = 0;
    // A zero, negative or NaN step leaves first equal to end, an empty set of rings, and keeps the
    // divisions below from running.
    if (!(step > 0.0))
        return;
    const double xs[] = {x.min, (x.min + x.max) / 2.0, x.max};
    const double ys[] = {y.min, (y.min + y.max) / 2.0, y.max};
    double rMin = DBL_MAX;
    double rMax = 0.0;
    for (int i = 0; i < 3; ++i)
    {
        for (int j = 0; j < 3; ++j)
        {
            if (i == 1 && j == 1)
                continue; // corners and edge midpoints only
            const double r = std::hypot(xs[i], ys[j]);
            rMin = std::min(rMin, r);
            rMax = std::max(rMax, r);
        }
    }
    const bool originInside = Contains(x, 0.0) && Contains(y, 0.0);
    // Ring 0 would be a mere point at the origin, so counting starts at 1 when the origin is
    // visible. Otherwise it starts one ring early, because the nearest point of an edge may lie
    // between the sampled corners and midpoints.
    first = originInside ? 1 : std::max(static_cast<int>(rMin / step) - 1, 0);
    end = static_cast<int>(rMax / step) + 1;
}

// Either argument may be null to skip it. The canvas keeps ownership of the transforms, and the
// pointers are written even when the result is false, so they can be null then.
bool CGraphPolar::GetTransforms(const ITransform** x, const ITransform** y)
{
    if (x)
        *x = m_xTransform.get();
    if (y)
        *y = m_yTransform.get();
    return m_xTransform && m_yTransform;
}

bool CGraphPolar::GetXRange(CScale* scale) { return CopyWholeScale(m_xScale, scale); }

bool CGraphPolar::GetYRange(CScale* scale) { return CopyWholeScale(m_yScale, scale); }

bool CGraphPolar::PixelToValues(QPoint point, double* x, double* y) { return ValuesThroughTransforms(point, x, y); }

// The void pointer is made from an ICCursor*, so a caller must cast it back to exactly that type.
// The cursor classes have two bases, and casting it to ICursorPolar would give a wrong address.
void* CGraphPolar::GetData() { return m_cursor ? m_cursor->GetCursor() : nullptr; }

bool CGraphPolar::GetMovables(std::vector<IMovable*>* movables)
{
    if (!movables || !m_owner || !m_line)
        return false;
    const int kind = m_owner->GetGraphWndKind();
    if (kind != kGraphWndOrbit && kind != kGraphWndAPS)
        return false;
    // This is a cast across the class hierarchy: it yields null when the object behind m_line does
    // not also implement IDataProvider.
    m_owner->GetCanvasItems(dynamic_cast<IDataProvider*>(m_line), movables);
    return !movables->empty();
}

// The steps depend on each other: the layout gives the plot size, equalising needs that size, the
// transforms need the equalised scales, and axes and curve need the transforms. Cancelling is
// tested between the drawing steps so that an outdated frame ends early and returns false.
bool CGraphPolar::DrawFrame(QPainter* dc, const PixelRect& rect)
{
    if (!dc || rect.IsEmpty())
        return false;
    // Missing data counts as a finished frame, so the result is true.
    if (!m_xScale || !m_yScale || !m_line)
    {
        DrawNoDataText(dc, rect);
        return true;
    }
    m_layout.Layout(rect, dc, false, 1);
    if (!(std::fabs(m_xScale->max - m_xScale->min) > 0.0) || !(std::fabs(m_yScale->max - m_yScale->min) > 0.0))
        return false;
    const PixelRect& plot = m_layout.plot;
    EqualiseScales(*m_xScale, *m_yScale, plot.right - plot.left, plot.bottom - plot.top);
    // The Y transform runs from the bottom pixel to the top one because pixel rows grow downwards
    // while values grow upwards.
    if (!MakeTransform(m_xTransform, 1, m_xScale->min, m_xScale->max, plot.left, plot.right, 1.0) ||
        !MakeTransform(m_yTransform, 1, m_yScale->min, m_yScale->max, plot.bottom, plot.top, 1.0))
        return false;
    if (IsCancelled())
        return false;
    const bool axes = DrawAxes(dc, rect);
    if (IsCancelled())
        return false;
    const bool curve = DrawCurve(dc);
    return axes && curve && !IsCancelled();
}

bool CGraphPolar::DrawAxes(QPainter* dc, const PixelRect& rect)
{
    const auto scheme = GetGraphColorScheme();
    const QFont* font = &scheme->Font(SchemeEntry::axe);
    QSize m;
    MeasureTextSize(QStringLiteral("M"), dc, font, m);
    AxisTicks xt;
    xt.Setup(m_xScale->min, m_xScale->max, 0.0, m.width(), m.height(), m_xTransform.get());
    xt.MakeXTicks();
    AxisTicks yt;
    yt.Setup(m_yScale->min, m_yScale->max, 0.0, m.width(), m.height(), m_yTransform.get());
    yt.MakeYTicks();
    const bool grid = GetViewGrid(m_view) == 4;
    // The tick step is that of the shown numbers; rings are in values.
    const double step = xt.step * (xt.exponent == 0 || xt.exponent == -1 ? 1.0 : std::pow(10.0, xt.exponent));
    // Without a grid both indexes stay 0, so the key below does not vary with rings that are not
    // drawn.
    int first = 0;
    int end = 0;
    if (grid)
        RingRange(*m_xScale, *m_yScale, step, first, end);
    FrameAxesKey key = MakeFrameAxesKey(dc, rect);
    key.scheme = scheme; // the one these axes are drawn with, should it change meanwhile
    // Besides the ranges, the key carries the grid flag, step and ring indexes, because the
    // drawing below uses them too. An input added to that drawing belongs in the key as well.
    key.values = {m_xScale->min, m_xScale->max, m_yScale->min, m_yScale->max, double(grid), step, double(first),
                  double(end)};
    key.ticks = xt.labels;
    key.ticks.insert(key.ticks.end(), yt.labels.begin(), yt.labels.end());
    DrawFrameAxes(dc, std::move(key), [&] {
        FillRectColor(dc, rect, scheme->Color(SchemeEntry::grph_bg));
        const PixelRect& plot = m_layout.plot;
        // The grid comes after the background fill and before the axes, so the axis lines lie over
        // the rings.
        if (grid)
            DrawPolarGrid(dc, plot, m_xTransform.get(), m_yTransform.get(), &scheme->Pen(SchemeEntry::grid), font,
                          first, end, scheme->Color(SchemeEntry::grid), QPointF(0.0, 0.0), step);
        const QPen& pen = scheme->Pen(SchemeEntry::axe);
        DrawAxisX(dc, plot, xt.labels, font, &pen, m_layout.area.left, m_layout.area.right,
                  m_layout.xStrip.Height() > 0);
        DrawAxisY(dc, plot, yt.labels, font, &pen, m_layout.area.top, m_layout.area.bottom,
                  m_layout.yStrip.Width() > 0);
    });
    return true;
}

// Paints the curve, then the sensor directions, then the start mark at key 0. A false result makes
// DrawFrame report failure even if part of the picture is already painted.
bool CGraphPolar::DrawCurve(QPainter* dc)
{
    if (!m_line || !m_range)
        return false;
    std::vector<QPointF> points;
    if (!m_line->GetPolarPoints(points, m_range) || points.empty())
        return false;
    const auto scheme = GetGraphColorScheme();
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    const PixelRect& plot = m_layout.plot;
    {
        // The clip covers the curve only; the sensor directions and the start mark are drawn after
        // it is restored.
        CClipRegion clip(dc, plot);
        const int count = static_cast<int>(points.size());
        if (GetUserSettings().AntiAliasing)
            DrawPolylineAA(dc, tx, ty, points.data(), count, scheme->Color(SchemeEntry::signal));
        else
            DrawPolyline(dc, tx, ty, points.data(), count, &scheme->Pen(SchemeEntry::signal), count - 1);
        clip.Restore();
    }
    double a = DBL_MAX;
    double b = DBL_MAX;
    // The angles are measured clockwise from the top, so both pass through ToDrawingAngle before
    // they are drawn.
    if (m_line->GetSensorAngles(a, b) && a != DBL_MAX && b != DBL_MAX)
        DrawSensorDirections(dc, plot, tx, ty, *m_xScale, *m_yScale, scheme->Color(SchemeEntry::sensorX),
                             scheme->Color(SchemeEntry::sensorY), scheme->Color(SchemeEntry::axe),
                             &scheme->Font(SchemeEntry::axe), ToDrawingAngle(a), ToDrawingAngle(b), QPointF(0, 0));
    // The start mark belongs to key 0; when the chosen range leaves that key out, the curve alone
    // is a complete result.
    if (!Contains(*m_range, 0.0))
        return true;
    double sx = 0.0;
    double sy = 0.0;
    if (!m_line->GetPolarPointAt(0.0, sx, sy))
        return false;
    const QPoint start(Round(tx->ToPixel(sx)), Round(ty->ToPixel(sy)));
    ICCursor* cursor = m_cursor ? m_cursor->GetCursor() : nullptr;
    QPoint toward;
    bool found = false;
    // The holder's own direction search answers only while a cursor is shown, so
    // the arrow (drawn only while none is) uses the same rule directly.
    if (cursor && cursor->GetType() == kCursorNone && FindPolarDirection(m_line, tx, ty, 0.0, toward, found) &&
        found)
    {
        const double dx = toward.x() - start.x();
        const double dy = toward.y() - start.y();
        const double length = std::hypot(dx, dy);
        // The direction is scaled to a fixed length of 30 pixels: an offset of (30, 40) has the
        // length 50 and gives an arrow of (18, 24). The test prevents a division by zero when both
        // points round to the same pixel.
        if (length > 0.0)
            DrawArrow(&scheme->Pen(SchemeEntry::cursor), start.x(), start.y(), start.x() + Round(dx * 30.0 / length),
                      start.y() + Round(dy * 30.0 / length), dc, 35.0);
    }
    // The mark is painted after the arrow so that it covers the arrow's tail.
    DrawMarker(dc, 12, start, 8, scheme->Color(SchemeEntry::axe), kStartFill);
    return true;
}

// A cursor whose key lies outside the drawn range is hidden, since its point is not on the visible
// part of the curve.
bool CGraphPolar::CursorShown()
{
    ICCursor* cursor = m_cursor ? m_cursor->GetCursor() : nullptr;
    return cursor && cursor->GetType() != kCursorNone && m_range && Contains(*m_range, cursor->GetX());
}

bool CGraphPolar::RedrawData()
{
    return PaintDataLayer([this](QPainter* dc) { return Compose(dc); });
}

bool CGraphPolar::DrawData(QPainter* dc, const PixelRect&) { return Compose(dc); }

// Shared by RedrawData and DrawData, so both give the same picture. The lock is held from placing
// the frame to the last title.
bool CGraphPolar::Compose(QPainter* dc)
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
    // The result is ignored on purpose: for window kinds without movables the list just stays
    // empty.
    GetMovables(&movables);
    {
        CClipRegion clip(dc, plot);
        DrawLabelsHotLast(dc, movables, tx, ty, plot, true);
        if (m_zoomRect.IsSet())
            m_zoomRect.Draw(dc, tx, ty, &m_layout, nullptr);
        if (CursorShown())
            m_cursor->Draw(dc, m_line, tx, ty, plot.Inclusive());
        // Restored before the titles, which are therefore not cut off at the plot's edge.
        clip.Restore();
    }
    if (m_line)
    {
        QString xUnit = m_line->GetPolarUnitX();
        QString yUnit = m_line->GetPolarUnitY();
        if (!xUnit.isEmpty())
            xUnit = QLatin1Char('[') + xUnit + QLatin1Char(']');
        if (!yUnit.isEmpty())
            yUnit = QLatin1Char('[') + yUnit + QLatin1Char(']');
        DrawTitles(dc, &m_layout, xUnit, yUnit, m_line->GetPolarTitle(), QString(), QString());
    }
    return true;
}

void CGraphPolar::OnWheelZoom(unsigned, int delta, int x, int y)
{
    const QPoint point(x, y);
    if (!m_xScale || !m_yScale || !m_xTransform || !m_yTransform || !IsPointInRect(&m_layout.plot, &point))
        return;
    // Only the low 16 bits of delta count, read as signed. The division is whole-numbered: 240
    // gives 0.2, -120 gives -0.1, and anything short of a full step of 120 gives 0.
    const double t = (static_cast<int16_t>(delta) / 120) * 0.1;
    ZoomScaleAbout(*m_xScale, m_xTransform->ToValue(x), t);
    ZoomScaleAbout(*m_yScale, m_yTransform->ToValue(y), t);
    if (m_owner)
        m_owner->RequestStage(4);
}

// A press goes to the first taker: a hot label, then a shown cursor, then a new zoom rectangle.
// Ctrl skips the first two, so a zoom can be started on top of a label or while a cursor is shown.
void CGraphPolar::OnLButtonDown(unsigned flags, int x, int y)
{
    const QPoint point(x, y);
    if (!IsPointInRect(&m_layout.plot, &point))
        return;
    m_pressTime = Now();
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    if (!m_xTransform || !m_yTransform)
        return;
    const bool ctrl = (flags & kFlagCtrl) != 0;
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    IMovable* hot = PickHotMovable(movables);
    const QRect plot = m_layout.plot.Inclusive();
    if (hot && !ctrl)
    {
        hot->Select();
        hot->Press(m_xTransform.get(), m_yTransform.get(), plot, point);
        return;
    }
    ICCursor* cursor = m_cursor ? m_cursor->GetCursor() : nullptr;
    if (cursor && cursor->GetType() != kCursorNone && !ctrl)
    {
        cursor->SetHot(1);
        cursor->Select();
        // CCursorDynPolar picks an element only when it is selected, so Select has to come first.
        m_cursor->PickElement();
        m_cursor->MoveTo(m_line, m_xTransform.get(), m_yTransform.get(), m_range, plot, point);
        if (m_owner)
            m_owner->RequestStage(5);
        return;
    }
    m_zoomRect.Start(point);
}

void CGraphPolar::OnMouseMove(unsigned flags, int x, int y)
{
    if (m_owner && m_owner->GetWorkerState() > 1)
        return;
    if (m_owner)
        m_owner->OnCanvasMouseMove(flags, x, y);
    if ((flags & kFlagMiddleButton) != 0 && (flags & kFlagShift) != 0)
        return; // the owner moves its window
    if (!m_xTransform || !m_yTransform)
        return;
    const QPoint point(x, y);
    const ITransform* tx = m_xTransform.get();
    const ITransform* ty = m_yTransform.get();
    std::vector<IMovable*> movables;
    GetMovables(&movables);
    if ((flags & kFlagLeftButton) != 0)
    {
        // The callback dereferences m_cursor, so it may run only when the cursor passed beside it
        // is not null.
        DragOnLeftButton(movables, tx, ty, point, m_cursor ? m_cursor->GetCursor() : nullptr, [&] {
            m_cursor->MoveTo(m_line, tx, ty, m_range, m_layout.plot.Inclusive(), point);
        });
        return;
    }
    if ((flags & kFlagMiddleButton) != 0)
    {
        if (m_pan.active && m_pan.Move(&point, tx, ty, m_xScale, m_yScale) && m_owner)
            m_owner->RequestStage(4);
        return;
    }
    HoverMovables(movables, tx, ty, point);
}

// Ends what the press began, in the same order of precedence: cursor, labels, then the zoom
// rectangle, whose outcome decides which stage the owner is asked for.
void CGraphPolar::OnLButtonUp(unsigned flags, int x, int y)
{
    const bool click = TakeClick();
    if (ReleaseGrabbedCursor(m_cursor ? m_cursor->GetCursor() : nullptr))
        return;
    if (ReleaseOverlays(click, this, true))
        return;
    if (!m_zoomRect.IsSet())
        return;
    const int stage = ApplyZoomRect(QPoint(x, y), m_xTransform.get(), m_yTransform.get(), m_xScale, m_yScale);
    if (m_owner)
        m_owner->RequestStage(stage);
}

// Records the scales and the point at the press; OnMouseMove then shifts the scales while the
// middle button is held.
void CGraphPolar::OnMButtonDown(unsigned flags, int x, int y)
{
    if (m_owner)
        m_owner->OnCanvasMouseDown(flags, x, y);
    const QPoint point(x, y);
    m_pan.Begin(m_xScale, m_yScale, &point, &m_layout);
}

void CGraphPolar::ShowContextMenu(unsigned flags, int x, int y) { OpenMenuForHotMovable(flags, x, y); }
