/*
 * Turns values into pixels through an x and a y transform and paints axes, grids, curves, bars and
 * filled areas with the caller's painter. The whole-pixel forms round coordinates with ToPixelInt
 * and draw through a PixelLineWriter; sampled curves and areas pass through CompressColumns first,
 * which thins them to a few vertices per pixel column. The anti-aliased forms keep fractional
 * coordinates and draw while an AaState is alive, which undoes their painter changes at the end.
 * No function here keeps data between calls, so the painter is the state they share, and the order
 * of fills, lines and text on it decides what ends up on top.
 */
#include "graph/Renderers.h"

#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/Scale.h"
#include "common/NumericHelpers.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QPolygonF>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// A value's pixel: rounded half away from zero; anything outside the 32-bit range
// (or NaN) becomes INT_MIN, which the line clipping then keeps off the layer.
// Inline and without libm: it runs once per sample of every curve.
inline int ToPixelInt(double v)
{
    // Negated on purpose: a NaN fails both comparisons and so takes this exit too, before the cast
    // below, which is undefined for it. The bounds reach half a unit past the int range because
    // 2147483647.4 still rounds to a valid int.
    if (!(v > -2147483648.5 && v < 2147483647.5))
        return INT_MIN;
    long long whole = static_cast<long long>(v); // truncated; v - whole is exact
    const double fraction = v - static_cast<double>(whole);
    // 2.5 truncates to 2 with fraction 0.5 and becomes 3; -2.5 truncates to -2 with fraction -0.5
    // and becomes -3.
    if (fraction >= 0.5)
        ++whole;
    else if (fraction <= -0.5)
        --whole;
    return static_cast<int>(whole);
}

// The index is not checked here, so callers cut or reject the range before they ask for a pixel.
QPoint SamplePixel(const ITransform* tx, const ITransform* ty, const float* samples, int i, double step,
                   double offset)
{
    return QPoint(ToPixelInt(tx->ToPixel(i * step + offset)), ToPixelInt(ty->ToPixel(samples[i])));
}

// Works on a copy, so the caller's pen keeps its colour and width while style and caps carry over.
// Widths below 1 are raised to 1.
QPen PenInColour(const QPen& pen, COLORREF colour, int width)
{
    QPen made = pen;
    made.setColor(ColorFromRef(colour));
    made.setWidth(std::max(1, width));
    return made;
}

// Takes nothing but the colour from the pen: width and dash pattern are dropped for a solid line
// of width 1, made opaque. Flat caps keep the line from reaching half a pen width beyond its end
// points.
QPen AaPenOf(const QPen& pen)
{
    QColor colour = pen.color();
    colour.setAlpha(255);
    QPen made(colour, 1.0);
    made.setCapStyle(Qt::FlatCap);
    return made;
}

// Painter state for the anti-aliased forms: high quality, pixel centres at whole
// numbers.
class AaState
{
public:
    // The save here pairs with the restore in the destructor, so a pen or brush set while the
    // object lives is undone with it. Set them after constructing it, not before.
    explicit AaState(QPainter* dc) : m_dc(dc)
    {
        m_dc->save();
        m_dc->setRenderHint(QPainter::Antialiasing, true);
        // With anti-aliasing, pixel n covers n to n + 1. The half-pixel shift makes a vertical
        // line at x = 10 cover 10 to 11, exactly one column, instead of half of columns 9 and 10.
        m_dc->translate(0.5, 0.5);
    }
    // A copy would call restore a second time for a single save.
    AaState(const AaState&) = delete;
    AaState& operator=(const AaState&) = delete;
    ~AaState() { m_dc->restore(); }

private:
    QPainter* m_dc;
};

// Walks the pixels of samples first..last and reports the compressed path: one
// vertical span per pixel column (its minimum, maximum and back to the column's
// last sample), joined by the lines between columns. point(p, move) receives each
// vertex; move is true where the path jumps instead of drawing.
template <class Sink>
void CompressColumns(const ITransform* tx, const ITransform* ty, const float* samples, int first, int last,
                     double step, double offset, Sink&& point)
{
    // Needs first <= last, since the first sample is read without a test.
    QPoint p = SamplePixel(tx, ty, samples, first, step, offset);
    point(p, true);
    int column = p.x();
    int low = p.y();
    int high = p.y();
    int previous = p.y();
    // Adds the span of a finished column. Samples at y 5, 9, 2, 6 in column 3 first gave the
    // vertex (3,5); this adds a jump to (3,2), a line to (3,9) and one back to (3,6), where the
    // line to the next column starts. A column with a single y needs nothing, as the path already
    // stands there.
    auto flushColumn = [&]() {
        if (low != high)
        {
            point(QPoint(column, low), true);
            point(QPoint(column, high), false);
            point(QPoint(column, previous), false);
        }
    };
    for (int i = first + 1; i <= last; ++i)
    {
        p = SamplePixel(tx, ty, samples, i, step, offset);
        if (p.x() == column)
        {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        else
        {
            // Must run before column, low and high are overwritten with the new sample's values.
            flushColumn();
            point(p, false);
            column = p.x();
            low = high = p.y();
        }
        // Set after the branch, so that flushColumn above still sees the last y of the old column.
        previous = p.y();
    }
    // The last column keeps its span too, so a peak there is not lost.
    flushColumn();
    // Reported in any case, so the path ends exactly on the last sample. A range of one sample
    // arrives as a move and a line to the same pixel.
    point(p, false);
}

// Inclusive at both ends; the default has last below first, so a loop over it does not run.
struct TickRange
{
    int first = 0;
    int last = -1;
};

// Picks the ticks whose labels fit between the limits, for ticks ordered by rising pixel. The
// first is sought from the front by its label's left edge, the last from the back by its right
// edge. With limits 0 and 100 and labels 20 wide at 5, 50 and 97, the outer ones reach -5 and 107,
// so just index 1 remains.
TickRange ShownXTicks(const std::vector<TickLabel>& ticks, const std::vector<int>& widths, int leftLimit,
                      int rightLimit)
{
    const int n = int(ticks.size());
    // A lone label has to fit on both sides at once and may touch the limits; otherwise the empty
    // range is returned.
    if (n == 1)
    {
        const int x = ticks[0].pixel;
        const int half = widths[0] / 2;
        if (x - half >= leftLimit && x + half <= rightLimit)
            return {0, 0};
        return {};
    }
    TickRange range{0, n - 1};
    for (int i = 0; i < n; ++i)
        if (ticks[size_t(i)].pixel - widths[size_t(i)] / 2 > leftLimit)
        {
            range.first = i;
            break;
        }
    for (int i = n - 1; i >= 0; --i)
        if (ticks[size_t(i)].pixel + widths[size_t(i)] / 2 < rightLimit)
        {
            range.last = i;
            break;
        }
    return range;
}

// Tick marks and labels of a Y axis whose edge is the column x.
void DrawYTicks(QPainter* dc, int x, const std::vector<TickLabel>& ticks, const QFont& font, const QPen& pen,
                int limitA, int limitB)
{
    // Metrics are taken for the painter's device, so that the measured text matches what is drawn
    // at its resolution.
    const QFontMetrics fm(font, dc->device());
    const int cy = fm.ascent() + fm.descent();
    const int n = int(ticks.size());
    int first = 0;
    int last = n - 1;
    // The range starts at the first label whose top edge is past limitA and ends at the last whose
    // bottom edge is before limitB. An end without a match stays at the outermost tick; ticks in
    // between are not tested.
    for (int i = 0; i < n; ++i)
        if (ticks[size_t(i)].pixel - cy / 2 > limitA)
        {
            first = i;
            break;
        }
    for (int i = n - 1; i >= 0; --i)
        if (ticks[size_t(i)].pixel + cy / 2 < limitB)
        {
            last = i;
            break;
        }
    const COLORREF textColour = ColorToRef(pen.color());
    // Marks and gaps grow with the text height: with cy = 15 the mark ends 7 pixels left of the
    // axis and the labels end 11 pixels left of it.
    const int markEnd = x - int(std::trunc(0.5 * cy));
    const int labelRight = x - int(std::trunc(0.75 * cy));
    PixelLineWriter writer(dc, pen, true);
    for (int i = first; i <= last; ++i)
    {
        const TickLabel& tick = ticks[size_t(i)];
        writer.MoveTo(QPoint(x, tick.pixel));
        writer.LineTo(QPoint(markEnd, tick.pixel));
        writer.SetPixel(QPoint(markEnd, tick.pixel));
        // The text goes straight to the painter, so the mark is flushed first to keep the two in
        // order.
        writer.Flush();
        const int cx = fm.horizontalAdvance(tick.text);
        // Subtracting the text width aligns the labels at their right edge; half the height
        // centres each on its tick.
        DrawTextTransparent(dc, tick.text, QPoint(labelRight - cx, tick.pixel - cy / 2), TA_LEFT | TA_TOP, &font,
                            textColour);
    }
}

// Sets the pixel at b explicitly, so the line includes it however LineTo treats its end point.
void LineWithEnd(PixelLineWriter& writer, QPoint a, QPoint b)
{
    writer.MoveTo(a);
    writer.LineTo(b);
    writer.SetPixel(b);
}

// Compares the length alone, not the position: 8..12 with count 10 has five samples and passes.
// Callers therefore test or clamp the two ends themselves.
bool RangeInside(int first, int last, int count)
{
    return last >= first && last - first + 1 <= count;
}

// The samples first to last of a curve (sample i at x i * step + offset) in
// pixels, unrounded for anti-aliased drawing.
QPolygonF CurvePolygon(const ITransform* tx, const ITransform* ty, const float* samples, int first, int last,
                       double step, double offset)
{
    // One vertex per sample in sample order. The indices are not checked here; both callers reject
    // a range that leaves the array beforehand.
    QPolygonF polygon;
    polygon.reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        polygon.append(QPointF(tx->ToPixel(i * step + offset), ty->ToPixel(samples[i])));
    return polygon;
}

} // namespace

void DrawAxisX(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QFont* font,
               const QPen* pen, int leftLimit, int rightLimit, bool drawTicks)
{
    if (!dc || !font || !pen)
        return;
    PixelLineWriter writer(dc, *pen, true);
    if (drawTicks && !ticks.empty())
    {
        const QFontMetrics fm(*font, dc->device());
        const int cy = fm.ascent() + fm.descent();
        std::vector<int> widths;
        // Each label is measured once; the width then serves both to choose the visible ticks and
        // to centre the text under its mark.
        widths.reserve(ticks.size());
        for (const TickLabel& tick : ticks)
            widths.push_back(fm.horizontalAdvance(tick.text));
        const TickRange range = ShownXTicks(ticks, widths, leftLimit, rightLimit);
        const COLORREF textColour = ColorToRef(pen->color());
        const int markEnd = plot.bottom + int(std::trunc(0.5 * cy));
        const int labelTop = plot.bottom + int(std::trunc(0.75 * cy));
        for (int i = range.first; i <= range.last; ++i)
        {
            const TickLabel& tick = ticks[size_t(i)];
            LineWithEnd(writer, QPoint(tick.pixel, plot.bottom), QPoint(tick.pixel, markEnd));
            writer.Flush();
            DrawTextTransparent(dc, tick.text, QPoint(tick.pixel - widths[size_t(i)] / 2, labelTop),
                                TA_LEFT | TA_TOP, font, textColour);
        }
    }
    // Outside the tick block, so the axis line appears even with drawTicks false or no ticks.
    LineWithEnd(writer, QPoint(plot.left, plot.bottom), QPoint(plot.right, plot.bottom));
}

void DrawAxisY(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QFont* font,
               const QPen* pen, int limitA, int limitB, bool drawTicks)
{
    if (!dc || !font || !pen)
        return;
    if (drawTicks && !ticks.empty())
        DrawYTicks(dc, plot.left, ticks, *font, *pen, limitA, limitB);
    // Created after DrawYTicks has returned and its own writer is gone, so two writers never work
    // on the painter at once.
    PixelLineWriter writer(dc, *pen, true);
    LineWithEnd(writer, QPoint(plot.left, plot.bottom), QPoint(plot.left, plot.top));
}

void DrawAxisYOfArea(QPainter* dc, const CAreaGraph& area, const std::vector<TickLabel>& ticks,
                     const QFont* font, const QPen* pen, int axisIndex)
{
    if (!dc || !font || !pen)
        return;
    // Without a strip of some width there is no room for numbers, and just the line at the plot's
    // left edge is drawn.
    if (area.yStrip.Width() > 0)
    {
        const PixelRect strip = area.GetYAxisStrip(axisIndex);
        // Sides come from the strip but top and bottom from the whole area, so a number centred on
        // a tick at the strip's end is not cut there while the area still has room.
        CClipRegion clip(dc, PixelRect{strip.left, area.area.top, strip.right, area.area.bottom});
        // A strip away from the plot needs a line of its own; one that reaches the plot shares the
        // line drawn at the plot's edge below.
        if (strip.right < area.plot.left)
            DrawLineWithPen(dc, QPoint(strip.right, strip.top), QPoint(strip.right, strip.bottom), pen);
        if (!ticks.empty())
            DrawYTicks(dc, strip.right, ticks, *font, *pen, strip.bottom, strip.top);
    }
    // Drawn after the clip's scope has closed, because the plot's left edge may lie outside the
    // strip.
    PixelLineWriter writer(dc, *pen, true);
    LineWithEnd(writer, QPoint(area.plot.left, area.plot.bottom), QPoint(area.plot.left, area.plot.top));
}

void DrawGridX(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QPen* pen)
{
    if (!dc || !pen)
        return;
    PixelLineWriter writer(dc, *pen, true);
    // Grid lines are drawn for every tick without the label limits, so a tick whose number was
    // left out on the axis still gets its line.
    for (const TickLabel& tick : ticks)
        LineWithEnd(writer, QPoint(tick.pixel, plot.bottom), QPoint(tick.pixel, plot.top));
}

void DrawGridY(QPainter* dc, const PixelRect& plot, const std::vector<TickLabel>& ticks, const QPen* pen)
{
    if (!dc || !pen)
        return;
    PixelLineWriter writer(dc, *pen, true);
    for (const TickLabel& tick : ticks)
        LineWithEnd(writer, QPoint(plot.left, tick.pixel), QPoint(plot.right, tick.pixel));
}

void DrawCurve(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
               const QPen* pen, int first, int last, double step, double offset)
{
    if (!dc || !tx || !ty || !samples || !pen || last < first)
        return;
    first = std::max(first, 0);
    // Clamping can invert a range that was in order: 12..15 with count 10 becomes 12..9, hence the
    // second test.
    last = std::min(last, count - 1);
    if (last < first)
        return;
    PixelLineWriter writer(dc, *pen, false);
    QPoint end;
    // Translates the vertices into writer calls and remembers the latest. At least one vertex
    // arrives, since the range is not empty here, so end is always set before SetPixel uses it.
    CompressColumns(tx, ty, samples, first, last, step, offset, [&](QPoint p, bool move) {
        if (move)
            writer.MoveTo(p);
        else
            writer.LineTo(p);
        end = p;
    });
    writer.SetPixel(end);
}

void DrawCurveAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                 const QPen* pen, int first, int last, double step)
{
    // A range that leaves the array draws nothing at all here, whereas DrawCurve cuts it to the
    // samples that exist.
    if (!dc || !tx || !ty || !samples || !pen || first < 0 || last >= count || !RangeInside(first, last, count))
        return;
    QPolygonF line;
    line.reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        line.append(QPointF(tx->ToPixel(i * step), ty->ToPixel(samples[i])));
    // The state comes before setPen, so that the painter gets its former pen back on return.
    AaState state(dc);
    dc->setPen(AaPenOf(*pen));
    dc->drawPolyline(line);
}

void DrawRangeBars(QPainter* dc, const PixelRect& plot, const ITransform* tx, const ITransform* ty,
                   const float* lower, const float* upper, int count, const QPen* pen, int first, int last,
                   double step)
{
    if (!dc || !tx || !ty || !lower || !upper || !pen || count <= 0 || last - first + 1 > count)
        return;
    // Caps need a little over 5 pixels per bar on average. A plot 400 pixels wide gives 380, so 75
    // bars (375) have caps and 77 (385) do not. The count is that of the requested range, before
    // the loop cuts it.
    const bool caps = 0.95 * plot.Width() > 5.0 * (last - first + 1);
    PixelLineWriter writer(dc, *pen, false);
    for (int i = std::max(first, 0); i <= std::min(last, count - 1); ++i)
    {
        const int x = ToPixelInt(tx->ToPixel(i * step));
        const int y1 = ToPixelInt(ty->ToPixel(lower[i]));
        const int y2 = ToPixelInt(ty->ToPixel(upper[i]));
        writer.MoveTo(QPoint(x, y1));
        writer.LineTo(QPoint(x, y2));
        if (caps)
        {
            writer.MoveTo(QPoint(x - 2, y1));
            writer.LineTo(QPoint(x + 3, y1));
            writer.MoveTo(QPoint(x - 2, y2));
            writer.LineTo(QPoint(x + 3, y2));
        }
    }
    // Flushed while the clip still applies; lines held back in the writer would otherwise be
    // painted after clipping is off.
    writer.Flush();
    dc->setClipping(false);
}

void DrawRangeBarsAA(QPainter* dc, const PixelRect& plot, const ITransform* tx, const ITransform* ty,
                     const float* lower, const float* upper, int count, const QPen* pen, int first, int last,
                     double step)
{
    // Tests the length alone; the loop below cuts the ends, so a range partly outside the array
    // still shows its valid bars.
    if (!dc || !tx || !ty || !lower || !upper || !pen || !RangeInside(first, last, count))
        return;
    // Slightly stricter than DrawRangeBars: 400 pixels give 360, enough for caps on 71 bars (355)
    // but not on 73 (365).
    const bool caps = 0.9 * plot.Width() > 5.0 * (last - first + 1);
    AaState state(dc);
    dc->setPen(AaPenOf(*pen));
    for (int i = std::max(first, 0); i <= std::min(last, count - 1); ++i)
    {
        const double x = tx->ToPixel(i * step);
        const double y1 = ty->ToPixel(lower[i]);
        const double y2 = ty->ToPixel(upper[i]);
        dc->drawLine(QLineF(x, y1, x, y2));
        if (caps)
        {
            dc->drawLine(QLineF(x - 2, y1, x + 2, y1));
            dc->drawLine(QLineF(x - 2, y2, x + 2, y2));
        }
    }
}

QPolygon CurveAreaPolygon(const ITransform* tx, const ITransform* ty, const float* samples, int count, int first,
                          int last, bool baseline, double step, double offset)
{
    QPolygon polygon;
    if (!tx || !ty || !samples || last < first)
        return polygon;
    first = std::max(first, 0);
    last = std::min(last, count - 1);
    if (last < first)
        return polygon;
    // Pixel rows grow downwards, so adding 1 lowers the base: with value 0 at row 300 it is 300
    // with baseline and 301 without.
    const int base = ToPixelInt(ty->ToPixel(0.0)) + (baseline ? 0 : 1);
    // The move flag is ignored because a polygon cannot jump. The jumps CompressColumns makes stay
    // within one column, so they become vertical edges that enclose no area.
    CompressColumns(tx, ty, samples, first, last, step, offset, [&](QPoint p, bool) {
        // The first vertex is preceded by its foot on the base line. One sample at (7,40) over
        // base 100 gives (7,100), (7,40), (7,40), (7,100).
        if (polygon.isEmpty())
            polygon.append(QPoint(p.x(), base));
        polygon.append(p);
    });
    if (!polygon.isEmpty())
        polygon.append(QPoint(polygon.last().x(), base));
    return polygon;
}

void FillCurveArea(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                   int first, int last, const QPen* pen, COLORREF colour, COLORREF selectedColour, bool selected,
                   bool baseline, double step, double offset)
{
    if (!dc || !pen)
        return;
    // Null transforms or samples are caught inside this call, which then returns an empty polygon.
    const QPolygon polygon = CurveAreaPolygon(tx, ty, samples, count, first, last, baseline, step, offset);
    if (polygon.isEmpty())
        return;

    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    // No pen during the fill: the outline is left to StrokeCurveArea, which draws it by the
    // writer's pixel rules. It runs after restore and so on top of the fill, without the brush and
    // hints set here.
    dc->setPen(Qt::NoPen);
    dc->setBrush(ColorFromRef(selected ? selectedColour : colour));
    dc->drawPolygon(polygon, Qt::OddEvenFill);
    dc->restore();
    StrokeCurveArea(dc, polygon, pen);
}

void StrokeCurveArea(QPainter* dc, const QPolygon& polygon, const QPen* pen)
{
    if (!dc || !pen || polygon.isEmpty())
        return;
    PixelLineWriter writer(dc, *pen, false);
    writer.MoveTo(polygon.first());
    for (qsizetype i = 1; i < polygon.size(); ++i)
        writer.LineTo(polygon[i]);
    // Closes the outline along the base line, back to the foot of the first sample.
    writer.LineTo(polygon.first());
}

void StrokeCurveAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                   int first, int last, const QPen* pen, double step, double offset)
{
    if (!dc || !tx || !ty || !samples || !pen || first < 0 || last >= count || !RangeInside(first, last, count))
        return;
    const QPolygonF line = CurvePolygon(tx, ty, samples, first, last, step, offset);
    AaState state(dc);
    dc->setBrush(Qt::NoBrush);
    dc->setPen(AaPenOf(*pen));
    // An open line: the edge that closes the filled polygon from the last sample to the first is
    // not stroked.
    dc->drawPolyline(line);
}

void FillCurveAreaAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const float* samples, int count,
                     int first, int last, const QPen* pen, COLORREF colour, COLORREF selectedColour,
                     bool selected, double step, double offset)
{
    if (!dc || !tx || !ty || !samples || !pen || first < 0 || last >= count || !RangeInside(first, last, count))
        return;
    const QPolygonF polygon = CurvePolygon(tx, ty, samples, first, last, step, offset);
    AaState state(dc);
    // Two passes over the same points. The fill runs without a pen, as drawPolygon would also
    // stroke its closing edge; the open polyline then draws the curve on top.
    dc->setPen(Qt::NoPen);
    dc->setBrush(ColorFromRef(selected ? selectedColour : colour));
    dc->drawPolygon(polygon, Qt::OddEvenFill);
    dc->setBrush(Qt::NoBrush);
    dc->setPen(AaPenOf(*pen));
    dc->drawPolyline(polygon);
}

void DrawPointCurve(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& clip,
                    const TrendPoint* points, int count, const QPen* pen, int first, int last, bool markers,
                    COLORREF colour, bool wide, bool neutralMarkers, COLORREF markerBackColour)
{
    if (!dc || !tx || !ty || !points || !pen || count <= 0)
        return;
    // The base width is at least 1 before wide adds one: a pen of width 0 gives 1 or 2, one of
    // width 2 gives 2 or 3.
    const QPen curvePen = PenInColour(*pen, colour, std::max(1, pen->width()) + (wide ? 1 : 0));
    last = std::min(last, count - 1);
    first = std::max(first, 0);
    if (last < first)
        return;
    auto pixel = [&](int i) {
        return QPoint(ToPixelInt(tx->ToPixel(points[i].time)), ToPixelInt(ty->ToPixel(points[i].value)));
    };
    {
        // Declared before the writer and so destroyed after it, which keeps the clip in force
        // until the writer has finished. The block ends before the markers, which are not clipped.
        CClipRegion region(dc, clip);
        PixelLineWriter writer(dc, curvePen, false);
        writer.MoveTo(pixel(first));
        for (int i = first + 1; i <= last; ++i)
            writer.LineTo(pixel(i));
    }
    if (!markers)
        return;
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(curvePen);
    for (int i = first; i <= last; ++i)
    {
        const QPoint p = pixel(i);
        // Testing the centre instead of clipping means a marker close to the edge is drawn whole
        // or not at all.
        if (!IsPointInRect(&clip, &p))
            continue;
        const bool alarm = points[i].severityId > 0 && !neutralMarkers;
        dc->setBrush(ColorFromRef(alarm ? points[i].colour : markerBackColour));
        // The outline of a 1-pixel pen adds one pixel to the 9 of the rectangle: around x = 100
        // the marker covers columns 95 to 104.
        dc->drawEllipse(QRect(p.x() - 5, p.y() - 5, 9, 9));
    }
    dc->restore();
}

void DrawPointCurve(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& clip,
                    const TrendPoint* points, int count, const QPen* pen, int first, int last, bool markers,
                    COLORREF colour, bool wide, bool neutralMarkers)
{
    // Holding the shared pointer keeps the scheme alive while its colour is read; without a scheme
    // the markers are filled white.
    const std::shared_ptr<const CGraphColorScheme> scheme = GetGraphColorScheme();
    DrawPointCurve(dc, tx, ty, clip, points, count, pen, first, last, markers, colour, wide, neutralMarkers,
                   scheme ? scheme->Color(SchemeEntry::grph_bg) : 0xFFFFFF);
}

void DrawPointCurveAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& clip,
                      const TrendPoint* points, int count, const QPen* pen, int first, int last, bool markers,
                      bool whiteMarkers)
{
    if (!dc || !tx || !ty || !points || !pen || first < 0 || last >= count || !RangeInside(first, last, count))
        return;
    // Kept beyond the polyline, because the markers below reuse these pixels instead of
    // transforming each point again.
    QPolygonF line;
    line.reserve(last - first + 1);
    for (int i = first; i <= last; ++i)
        line.append(QPointF(tx->ToPixel(points[i].time), ty->ToPixel(points[i].value)));
    const QPen aaPen = AaPenOf(*pen);
    {
        // Wraps the polyline alone. The AaState inside ends first, so the painter's save and
        // restore stay nested; the markers that follow have a state of their own.
        CClipRegion region(dc, clip);
        AaState state(dc);
        dc->setPen(aaPen);
        dc->drawPolyline(line);
    }
    if (!markers)
        return;
    AaState state(dc);
    dc->setPen(aaPen);
    for (int i = first; i <= last; ++i)
    {
        // The polygon starts at first, not at 0: with first = 20, point 23 is line[3].
        const QPointF& p = line[i - first];
        dc->setBrush(whiteMarkers ? QColor(Qt::white) : ColorFromRef(points[i].colour));
        dc->drawEllipse(QRectF(p.x() - 5, p.y() - 5, 10, 10));
    }
}

void DrawPolyline(QPainter* dc, const ITransform* tx, const ITransform* ty, const QPointF* points, int count,
                  const QPen* pen, int lastIndex)
{
    // One point makes no line, so at least indices 0 and 1 must be asked for and present.
    if (!dc || !tx || !ty || !points || !pen || count < 2 || lastIndex < 1)
        return;
    const int last = std::min(lastIndex, count - 1);
    PixelLineWriter writer(dc, *pen, false);
    for (int i = 0; i <= last; ++i)
    {
        const QPoint p(ToPixelInt(tx->ToPixel(points[i].x())), ToPixelInt(ty->ToPixel(points[i].y())));
        if (i == 0)
            writer.MoveTo(p);
        else
            writer.LineTo(p);
    }
}

void DrawPolylinePen(QPainter* dc, const ITransform* tx, const ITransform* ty, const QPointF* points, int count,
                     const QPen* pen, int lastIndex, COLORREF colour, bool wide)
{
    if (!pen)
        return;
    // Here wide sets the width to 2 whatever the pen has, while DrawPointCurve adds one to it. The
    // copy lives on the stack until DrawPolyline, which checks the other pointers, has returned.
    const QPen made = PenInColour(*pen, colour, wide ? 2 : pen->width());
    DrawPolyline(dc, tx, ty, points, count, &made, lastIndex);
}

void DrawPolylineAA(QPainter* dc, const ITransform* tx, const ITransform* ty, const QPointF* points, int count,
                    COLORREF colour)
{
    if (!dc || !tx || !ty || !points || count < 2)
        return;
    QPolygonF line;
    line.reserve(count);
    for (int i = 0; i < count; ++i)
        line.append(QPointF(tx->ToPixel(points[i].x()), ty->ToPixel(points[i].y())));
    AaState state(dc);
    QPen pen(ColorFromRef(colour), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    dc->setPen(pen);
    dc->drawPolyline(line);
}

void DrawBars(QPainter* dc, const ITransform* tx, const ITransform* ty, const BarPoint* pairs, int count,
              int lastIndex, const QPen* pen, COLORREF colour, COLORREF selectedColour, bool selected)
{
    if (!dc || !tx || !ty || !pairs || !pen)
        return;
    const int last = std::min(lastIndex, count - 1);
    const int base = ToPixelInt(ty->ToPixel(0.0)) + 1;
    // A bar is 0.2 x units wide, taken as a difference of two pixels so that the axis offset drops
    // out. At 100 pixels per unit that is 20 pixels and half = 10; 60 pixels are capped to half =
    // 15, and 5 are raised to half = 5.
    const int width = ToPixelInt(tx->ToPixel(0.2) - tx->ToPixel(0.0));
    const int half = width > 30 ? 15 : (width < 10 ? 5 : width / 2);
    const QColor fill = ColorFromRef(selected ? selectedColour : colour);
    PixelLineWriter writer(dc, *pen, false);
    for (int i = 0; i <= last; ++i)
    {
        const int x = ToPixelInt(tx->ToPixel(pairs[i].x));
        const int y = ToPixelInt(ty->ToPixel(pairs[i].y));
        // With the value's row on the base the bar has no height, so a flat line stands in for the
        // rectangle.
        if (y == base)
        {
            writer.MoveTo(QPoint(x - half, y));
            writer.LineTo(QPoint(x + half, y));
            writer.Flush();
            continue;
        }
        // A device rectangle: the right column and bottom row lie outside the bar.
        const PixelRect bar{x - half, std::min(base, y), x + half - 1, std::max(base, y) - 1};
        // With base 301, y 250, x 100 and half 10, the bar covers columns 90 to 109 and rows 250
        // to 300. Taking min and max of base and y lets bars below zero hang down from the base.
        dc->fillRect(bar.Inclusive(), fill);
        writer.MoveTo(QPoint(bar.left, bar.top));
        writer.LineTo(QPoint(bar.right, bar.top));
        writer.LineTo(QPoint(bar.right, bar.bottom));
        writer.LineTo(QPoint(bar.left, bar.bottom));
        writer.LineTo(QPoint(bar.left, bar.top));
        // Flushed per bar, so that each outline is painted before the next bar's fill; overlapping
        // bars then stack in index order.
        writer.Flush();
    }
}
