/*
 * Moves and draws the polar cursors and finds the direction in which the line runs on from a key.
 * Shared helpers do the work, and the two cursor classes add only their differences: the dynamic
 * one draws a direction arrow and has no crosshair, the static one has a crosshair and no arrow. A
 * cursor stores only its key; its place in the plane is looked up from the line at each drawing,
 * so it follows when line or scales change. Types other than kCursorSingle do nothing and count as
 * success.
 */
#include "graph/PolarCursors.h"

#include "calc/ProviderLine.h"
#include "common/NumericHelpers.h"
#include "graph/ColorScheme.h"
#include "graph/DrawPrimitives.h"
#include "graph/Scale.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

// Rounds to whole pixels, so all parts of a cursor that start from the same value meet at the same
// pixel.
int Px(const ITransform* t, double value)
{
    return static_cast<int>(RoundHalfAway(t->ToPixel(value)));
}

QPoint PixelOf(const ITransform* x, const ITransform* y, double vx, double vy)
{
    return QPoint(Px(x, vx), Px(y, vy));
}

// QRect's right() and bottom() name the last pixel inside, so the result holds inclusive edges
// too.
PixelRect ToPixelRect(const QRect& r)
{
    return PixelRect{r.left(), r.top(), r.right(), r.bottom()};
}

} // namespace

namespace {

// The polar moves and drawings both cursor kinds share.
void MovePolar(ICCursor* cursor, IProviderPolarData* line, const ITransform* x, const ITransform* y,
               const CScale* window, const QPoint& point)
{
    if (cursor->GetType() != kCursorSingle || !line || !x || !y)
        return;
    double key = 0.0, px = 0.0, py = 0.0;
    // The pointer is turned back into plane values, and the line searches for a matching key
    // within the window. If it finds none, the cursor stays where it was.
    if (!line->FindTimeAt(window, x->ToValue(point.x()), y->ToValue(point.y()), key))
        return;
    // The point itself is not used; the lookup only makes sure that the cursor never moves to a
    // key without a point, where it could not be drawn.
    if (line->GetPolarPointAt(key, px, py))
        cursor->SetX(key, 1);
}

// pt: the point at the cursor in pixels. False without it.
bool DrawPolarRay(QPainter* dc, ICCursor* cursor, IProviderPolarData* line, const ITransform* x,
                  const ITransform* y, const QRect& plot, QPoint& pt)
{
    if (!dc || !line || !x || !y || plot.isEmpty())
        return false;
    double px = 0.0, py = 0.0;
    if (!line->GetPolarPointAt(cursor->GetX(), px, py))
        return false;
    pt = PixelOf(x, y, px, py);
    // The ray starts at the pixel of the value (0, 0), which may lie outside the plot after
    // zooming; limiting it to the plot is left to the caller's clip.
    DrawLineColor(dc, PixelOf(x, y, 0.0, 0.0), pt, GetGraphColorScheme()->Color(SchemeEntry::cursor));
    return true;
}

void DrawPolarMark(QPainter* dc, QPoint pt)
{
    const auto scheme = GetGraphColorScheme();
    DrawMarker(dc, 1, pt, 8, scheme->Color(SchemeEntry::axe), scheme->Color(SchemeEntry::cursor));
}

bool DrawPolarCrosshair(QPainter* dc, ICCursor* cursor, IProviderPolarData* line, const ITransform* x,
                        const ITransform* y, const QRect& plotRect)
{
    if (!dc || !line || !x || !y || plotRect.isEmpty())
        return false;
    double px = 0.0, py = 0.0;
    if (!line->GetPolarPointAt(cursor->GetX(), px, py))
        return false;
    const PixelRect plot = ToPixelRect(plotRect);
    const QPen pen = MakeStylePen(0, 1, GetGraphColorScheme()->Color(SchemeEntry::cursor));
    // The horizontal line stands at the point's Y and the vertical one at its X, so they cross on
    // the curve and not at the pointer.
    DrawHorzLineInRect(dc, plot, Px(y, py), &pen);
    DrawVertLineInRect(dc, plot, Px(x, px), &pen);
    return true;
}

// Turns the key into a point index and walks on until a point is far enough away on the screen to
// show a direction. The result is false only when the inputs cannot be used; a line that moves too
// little gives true with found false. Since distances are in pixels, the answer changes with the
// zoom.
bool FindDirection(IProviderPolarData* line, const ITransform* x, const ITransform* y, double key, QPoint& point,
                   bool& found)
{
    found = false;
    double step = 0.0;
    std::vector<QPointF> points;
    // The points are requested without a range, because the index is counted from the start of the
    // whole line.
    if (!line || !x || !y || !line->GetKeyStep(step) || !(step > 0.0) || !line->GetPolarPoints(points, nullptr) ||
        points.empty())
        return false;
    const long long count = static_cast<long long>(points.size());
    // Points are taken as evenly spaced from key 0: with a step of 0.5 and a key of 6.2 the
    // quotient is 12.4 and the index 12.
    const double q = key / step;
    long long b = 0;
    if (std::isfinite(q))
        b = static_cast<long long>(std::clamp(q, 0.0, static_cast<double>(count - 1)));
    const QPoint from = PixelOf(x, y, points[b].x(), points[b].y());
    for (long long i = b + 1; i < count && i <= b + 100; ++i)
    {
        const QPoint to = PixelOf(x, y, points[i].x(), points[i].y());
        const double dx = to.x() - from.x();
        const double dy = to.y() - from.y();
        // The length is cut to a whole number before the test, so at least 10 pixels are needed:
        // (6, 8) gives 10 and passes, (7, 7) gives 9.9, is cut to 9 and fails.
        if (static_cast<long long>(std::sqrt(dx * dx + dy * dy)) > 9)
        {
            point = to;
            found = true;
            break;
        }
    }
    return true;
}

} // namespace

void CCursorDynPolar::MoveTo(IProviderPolarData* line, const ITransform* x, const ITransform* y,
                             const CScale* window, const QRect&, const QPoint& point)
{
    MovePolar(this, line, x, y, window, point);
}

void CCursorDynPolar::PickElement()
{
    // A single cursor has just one part to grab, so no pointer position is needed to choose it.
    if (m_selected && m_type == kCursorSingle)
        m_element = 0;
}

bool CCursorDynPolar::Draw(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
                           const QRect& plot)
{
    if (m_type != kCursorSingle)
        return true;
    QPoint pt;
    if (!DrawPolarRay(dc, this, line, x, y, plot, pt))
        return false;
    QPoint d;
    bool found = false;
    // Both tests are needed: a true result alone may still mean that no direction was found, and d
    // is not set then. The cursor is drawn without an arrow in that case.
    if (FindDirectionPoint(line, x, y, m_x, d, found) && found)
    {
        const double dx = d.x() - pt.x();
        const double dy = d.y() - pt.y();
        const double length = std::sqrt(dx * dx + dy * dy);
        // The offset is scaled to 30 pixels whatever the distance of the point found: (0, 15)
        // becomes (0, 30).
        const QPoint end(pt.x() + static_cast<int>(RoundHalfAway(dx * 30 / length)), pt.y() + static_cast<int>(RoundHalfAway(dy * 30 / length)));
        DrawArrow(&GetGraphColorScheme()->Pen(SchemeEntry::cursor), pt.x(), pt.y(), end.x(), end.y(), dc, 35.0);
    }
    // Drawn last so that the mark stays visible over the ray and the arrow.
    DrawPolarMark(dc, pt);
    return true;
}

// Orbit plots have no crosshair; true tells the caller that nothing failed.
bool CCursorDynPolar::DrawCrosshair(QPainter*, IProviderPolarData*, const ITransform*, const ITransform*,
                                    const QRect&)
{
    return true;
}

bool CCursorDynPolar::FindDirectionPoint(IProviderPolarData* line, const ITransform* x, const ITransform* y,
                                         double key, QPoint& point, bool& found)
{
    found = false;
    if (m_type != kCursorSingle)
        return true;
    return FindDirection(line, x, y, key, point, found);
}

void CCursorStatPolar::MoveTo(IProviderPolarData* line, const ITransform* x, const ITransform* y,
                              const CScale* window, const QRect&, const QPoint& point)
{
    MovePolar(this, line, x, y, window, point);
}

bool CCursorStatPolar::Draw(QPainter* dc, IProviderPolarData* line, const ITransform* x, const ITransform* y,
                            const QRect& plot)
{
    if (m_type != kCursorSingle)
        return true;
    QPoint pt;
    if (!DrawPolarRay(dc, this, line, x, y, plot, pt))
        return false;
    DrawPolarMark(dc, pt);
    return true;
}

bool CCursorStatPolar::DrawCrosshair(QPainter* dc, IProviderPolarData* line, const ITransform* x,
                                     const ITransform* y, const QRect& plot)
{
    if (m_type != kCursorSingle)
        return true;
    return DrawPolarCrosshair(dc, this, line, x, y, plot);
}

// Answers only while a single cursor is shown; FindPolarDirection applies the same search without
// that condition.
bool CCursorStatPolar::FindDirectionPoint(IProviderPolarData* line, const ITransform* x, const ITransform* y,
                                          double key, QPoint& point, bool& found)
{
    found = false;
    if (m_type != kCursorSingle)
        return true;
    return FindDirection(line, x, y, key, point, found);
}

bool FindPolarDirection(IProviderPolarData* line, const ITransform* x, const ITransform* y, double key,
                        QPoint& point, bool& found)
{
    return FindDirection(line, x, y, key, point, found);
}
