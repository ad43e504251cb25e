/*
 * Draws cursor and overlay shapes through a QPainter and works out where label blocks go. Value
 * positions pass through an ITransform and are rounded to whole pixels before any line or text is
 * placed, while several shapes receive ready pixel positions instead. The drawing functions do
 * nothing without a painter, and they wrap their pen and brush changes in save and restore so that
 * the next shape starts from the caller's state. Label layout depends on measured text: the same
 * text height drives the drawing, the covering rectangle and the shift into bounds, so these have
 * to agree.
 */
#include "graph/ShapeRenderers.h"

#include "common/NumberText.h"
#include "common/NumericHelpers.h"
#include "common/TimeValue.h"
#include "graph/AxisFormat.h"
#include "graph/ColorScheme.h"
#include "graph/GraphLayout.h"
#include "graph/Scale.h"
#include "graph/Ticks.h"
#include "settings/StrCommon.h"
#include "settings/StrDataType.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

// The rectangle is already in pixels, so neither transform is consulted and both stay unnamed.
void DrawZoomRect(QPainter* dc, const ITransform*, const ITransform*, COLORREF lineColour, COLORREF fillColour,
                  const QRect& rect, const PixelRect* plot)
{
    if (!dc)
        return;
    const int x = rect.x();
    const int y = rect.y();
    const int w = rect.width();
    const int h = rect.height();
    if (plot)
    {
        const QPen guide = MakeStylePen(3, 1, lineColour);
        dc->save();
        dc->setBackgroundMode(Qt::TransparentMode);
        dc->setPen(guide);
        // With rect (100, 50, 200, 80), plot left 40 and plot bottom 300, the guides run at y 50
        // and 130 from x 40 to 100, and at x 100 and 300 from y 130 down to 300.
        DrawLineWithEndPixel(dc, QPoint(plot->left, y), QPoint(x, y));
        DrawLineWithEndPixel(dc, QPoint(plot->left, y + h), QPoint(x, y + h));
        DrawLineWithEndPixel(dc, QPoint(x, y + h), QPoint(x, plot->bottom));
        DrawLineWithEndPixel(dc, QPoint(x + w, y + h), QPoint(x + w, plot->bottom));
        dc->restore();
    }
    dc->save();
    dc->setRenderHint(QPainter::Antialiasing, false);
    dc->setPen(Qt::NoPen);
    dc->setBrush(ColorFromRef(fillColour, 20));
    dc->drawRect(QRect(x, y, w, h));
    dc->setBrush(Qt::NoBrush);
    QPen outline(ColorFromRef(lineColour));
    outline.setWidth(1);
    dc->setPen(outline);
    // The half-pixel shift runs the one-pixel outline through pixel centres. Its right and bottom
    // sides fall on x + w and y + h, the same column and row as the guides and one pixel past the
    // fill.
    dc->drawRect(QRectF(x + 0.5, y + 0.5, w, h));
    dc->restore();
}

void DrawHarmonicMarks(QPainter* dc, const PixelRect& plot, const std::vector<int>& xs, int yLimit,
                       const std::vector<QString>& labels, const std::vector<bool>& selected, const QFont* font,
                       const QPen* pen, const QPen* selectedPen, COLORREF textColour, COLORREF selectedTextColour)
{
    // The checks on the lists also protect the code below: labels.back() needs at least one label,
    // and the loop indexes labels and selected with positions of xs.
    if (!dc || !pen || !selectedPen || plot.IsEmpty() || xs.empty() || labels.size() != xs.size() ||
        selected.size() != xs.size())
        return;
    // Only the last label is measured and its size stands for all of them, so the layout expects
    // it to be about the widest.
    PixelRect last;
    if (!MeasureTextShared(font, labels.back(), last))
        return;
    const int w = last.Width();
    const int h = last.Height();
    const size_t n = xs.size();
    // The gap between the last two marks stands for all gaps, so xs has to ascend for labels to
    // appear. A single mark gets a gap that just passes the width test below: a label 30 wide
    // gives 46 against 45.
    const int spacing = n >= 2 ? xs[n - 1] - xs[n - 2] : static_cast<int>(1.5 * w) + 1;
    const int labelY = plot.top + 4 * h;
    // For a text height of 12 and a plot top of 20, the label line is at y 68 and the plot must be
    // at least 96 high.
    const bool withLabels = plot.Height() >= 8 * h && labelY < yLimit && static_cast<int>(1.5 * w) < spacing;
    dc->save();
    dc->setBackgroundMode(Qt::TransparentMode);
    for (size_t i = 0; i < n; ++i)
    {
        dc->setPen(selected[i] ? *selectedPen : *pen);
        if (withLabels)
        {
            DrawLineWithEndPixel(dc, QPoint(xs[i], labelY), QPoint(xs[i], plot.bottom));
            // The text stands half a text height above the upper end of its mark, which leaves a
            // gap between them.
            DrawTextTransparent(dc, labels[i], QPoint(xs[i], labelY - h / 2), TA_CENTER | TA_BOTTOM, font,
                                selected[i] ? selectedTextColour : textColour);
        }
        else
            DrawLineWithEndPixel(dc, QPoint(xs[i], plot.top), QPoint(xs[i], plot.bottom));
    }
    dc->restore();
}

namespace {

// Pixel of a value, with halves rounded away from zero. The transform is dereferenced unchecked,
// so callers test it for null first.
int Px(const ITransform* t, double v)
{
    return static_cast<int>(RoundHalfAway(t->ToPixel(v)));
}

// Gives a zero size when the text cannot be measured, so callers can go on with their arithmetic
// without a separate error path.
QSize TextSize(const QFont* font, const QString& text)
{
    PixelRect r;
    if (!MeasureTextShared(font, text, r))
        return QSize(0, 0);
    return QSize(r.Width(), r.Height());
}

// Restores pen, brush and background mode of a painter at the end of a scope.
class PainterState
{
public:
    explicit PainterState(QPainter* dc) : m_dc(dc) { m_dc->save(); }
    ~PainterState() { m_dc->restore(); }
    // Copying is ruled out because a second destructor would call restore once more than save was
    // called and so undo the state of an outer scope.
    PainterState(const PainterState&) = delete;
    PainterState& operator=(const PainterState&) = delete;

private:
    QPainter* m_dc;
};

} // namespace

void DrawWaterfallCorner(QPainter* dc, const PixelRect& front, QPoint corner, const QPen* pen)
{
    if (!dc || !pen)
        return;
    PainterState state(dc);
    dc->setPen(*pen);
    // The first line is the receding floor edge from the front's bottom left. The other two start
    // at the corner and form the left and bottom edges of the back wall.
    DrawLineWithEndPixel(dc, QPoint(front.left, front.bottom), corner);
    DrawLineWithEndPixel(dc, corner, QPoint(corner.x(), front.top));
    DrawLineWithEndPixel(dc, corner, QPoint(front.right, corner.y()));
}

void DrawWaterfallGridX(QPainter* dc, const PixelRect& front, const std::vector<TickLabel>& ticks, QPoint corner,
                        const QPen* pen)
{
    // With the corner to the right of the front's right side there is no back wall to carry the
    // lines, so nothing is drawn.
    if (!dc || !pen || front.right < corner.x())
        return;
    PainterState state(dc);
    dc->setPen(*pen);
    dc->setBackgroundMode(Qt::TransparentMode);
    for (const TickLabel& tick : ticks)
    {
        const int x = tick.pixel;
        // The same shift that moves the front's left side to the corner moves the tick. With left
        // 50 and corner x 80, a tick at 120 meets the back wall at 150.
        const int shifted = x + corner.x() - front.left;
        DrawLineWithEndPixel(dc, QPoint(x, front.bottom), QPoint(shifted, corner.y()));
        DrawLineWithEndPixel(dc, QPoint(shifted, corner.y()), QPoint(shifted, front.top));
    }
}

void DrawWaterfallGridY(QPainter* dc, const PixelRect& front, const std::vector<TickLabel>& ticks, QPoint corner,
                        const QPen* pen)
{
    if (!dc || !pen)
        return;
    PainterState state(dc);
    dc->setPen(*pen);
    for (const TickLabel& tick : ticks)
    {
        const int y = tick.pixel;
        // Vertical counterpart of the shift in DrawWaterfallGridX: with bottom 400 and corner y
        // 370, a tick at 300 continues on the back wall at 270.
        const int shifted = y + corner.y() - front.bottom;
        DrawLineWithEndPixel(dc, QPoint(front.left, y), QPoint(corner.x(), shifted));
        // Without room for a back wall only the slanted line along the side wall remains.
        if (front.right >= corner.x())
            DrawLineWithEndPixel(dc, QPoint(corner.x(), shifted), QPoint(front.right, shifted));
    }
}

QString FormatAxisValue(double value, int decimals)
{
    CAxisNumberFormat format;
    // Passing the value as both ends of the range makes the exponent fit this one number. With an
    // exponent of 3, 12500 goes to Format together with its scaled form 12.5.
    const int exponent = GetEngineeringExponent(value, value);
    format.Init(decimals, exponent, true);
    return format.Format(value, value / std::pow(10.0, exponent));
}

void DrawPolarGrid(QPainter* dc, const PixelRect& clip, const ITransform* tx, const ITransform* ty, const QPen* pen,
                   const QFont* font, int firstRing, int ringEnd, COLORREF textColour, QPointF centre, double step)
{
    if (!dc || !tx || !ty || !pen)
        return;
    CClipRegion region(dc, clip);
    // Locals are destroyed in reverse order, so the saved state is restored before the clip region
    // ends. Keep the two declarations in this order.
    PainterState state(dc);
    dc->setBrush(Qt::NoBrush);
    dc->setPen(*pen);
    const int cx = Px(tx, centre.x());
    const int cy = Px(ty, centre.y());
    DrawLineWithEndPixel(dc, QPoint(cx, clip.top), QPoint(cx, clip.bottom));
    DrawLineWithEndPixel(dc, QPoint(clip.left, cy), QPoint(clip.right, cy));
    // The decimals come from the step and not from each ring value, so all ring labels have the
    // same precision.
    const int decimals = GetDisplayDecimals(step, step);
    const QSize textSize = TextSize(font, FormatAxisValue(step, decimals));
    // A step 40 pixels wide allows labels on texts narrower than 36 pixels. The width is taken
    // from 0 to step, which equals the ring spacing on a linear axis wherever the centre lies.
    const bool labels =
        RoundHalfAway(0.9 * std::fabs(tx->ToPixel(step) - tx->ToPixel(0.0))) > textSize.width();
    for (int k = firstRing; k < ringEnd; ++k)
    {
        const double l = k * step;
        const int left = Px(tx, centre.x() - l);
        const int top = Px(ty, centre.y() + l);
        const int right = Px(tx, centre.x() + l);
        const int bottom = Px(ty, centre.y() - l);
        // Pen and brush are set again for each ring, so a ring does not depend on what the label
        // drawing of the previous one left in the painter.
        dc->setPen(*pen);
        dc->setBrush(Qt::NoBrush);
        // The box has the same radius in values on both axes, so the ring is a circle on screen
        // only when both axes have the same pixels per unit.
        dc->drawEllipse(QRect(QPoint(left, top), QPoint(right, bottom)));
        if (!labels)
            continue;
        // The labels are axis values, not radii: with centre 10, step 5 and k 2, the ring reads 20
        // on its upper and right sides and 0 on its lower and left ones.
        DrawTextTransparent(dc, FormatAxisValue(centre.y() + l, decimals), QPoint(cx + 4, top), TA_LEFT | TA_BOTTOM,
                            font, textColour);
        DrawTextTransparent(dc, FormatAxisValue(centre.y() - l, decimals), QPoint(cx + 4, bottom), TA_LEFT | TA_TOP,
                            font, textColour);
        DrawTextTransparent(dc, FormatAxisValue(centre.x() + l, decimals), QPoint(right + 4, cy),
                            TA_LEFT | TA_BOTTOM, font, textColour);
        DrawTextTransparent(dc, FormatAxisValue(centre.x() - l, decimals), QPoint(left - 4, cy),
                            TA_RIGHT | TA_BOTTOM, font, textColour);
    }
}

void DrawSensorDirections(QPainter* dc, const PixelRect& clip, const ITransform* tx, const ITransform* ty,
                          const CScale& xScale, const CScale& yScale, COLORREF colourA, COLORREF colourB,
                          COLORREF markerOutline, const QFont* font, double angleA, double angleB, QPointF centre)
{
    if (!dc || !tx || !ty)
        return;
    const QPoint c(RoundToInt(tx->ToPixel(centre.x())), RoundToInt(ty->ToPixel(centre.y())));
    const COLORREF letterColour = GetGraphColorScheme()->Color(SchemeEntry::grph_bg);
    // Draws one direction: the clipping helper fills border with points in axis values, and each
    // gets a line from the centre, a marker and the letter. An empty border draws nothing.
    const auto ray = [&](double angle, COLORREF colour, const QString& letter) {
        std::vector<QPointF> border;
        ClipRayToScaleRect(xScale, yScale, border, centre.x(), centre.y(), angle);
        for (const QPointF& value : border)
        {
            const QPoint p(RoundToInt(tx->ToPixel(value.x())), RoundToInt(ty->ToPixel(value.y())));
            {
                // The inner scope ends the clip before the marker is drawn. The marker sits on the
                // border, and this clip would cut off its outer half.
                CClipRegion region(dc, clip);
                DrawLineAA(dc, c, p, colour, 1.0f);
            }
            DrawMarker(dc, 12, p, 17, markerOutline, colour);
            DrawTextCentredAt(letterColour, letter, p.x(), p.y(), dc, font);
        }
    };
    ray(angleA, colourA, g_strChannelSensors.Channel_2D_A);
    ray(angleB, colourB, g_strChannelSensors.Channel_2D_B);
}

namespace {

QString LabelItemText(const LabelItem& item) { return g_strCommon.in + QLatin1Char(' ') + item.text.left(3); }

int LabelLineHeight(const QFont* font, const QString& text)
{
    // An empty label still needs a row height, because the item rows and the marker size are
    // derived from it; the letter X supplies it.
    return TextSize(font, text.isEmpty() ? QStringLiteral("X") : text).height();
}

} // namespace

void DrawLabelWithItems(QPainter* dc, QPoint anchor, const QString& text, const QFont* font, COLORREF textColour,
                        COLORREF backColour, const std::vector<LabelItem>& items)
{
    if (!dc || !font)
        return;
    const int h = LabelLineHeight(font, text);
    // One length serves three uses: the gap between block and anchor, the marker size, and the
    // unit for indenting the item text.
    const int d = static_cast<int>(0.7 * h);
    if (items.empty())
    {
        DrawTextOpaque(dc, text, QPoint(anchor.x(), anchor.y() - d), TA_LEFT | TA_BOTTOM, font, textColour, backColour);
        return;
    }
    // The block is stacked downwards from here to end d above the anchor. With h 12, d 8, two
    // items and anchor y 100, the items start at 56 and 68, and the label text fills 80 to 92.
    int top = anchor.y() - (static_cast<int>(items.size()) + 1) * h - d;
    for (const LabelItem& item : items)
    {
        DrawMarker(dc, 12, QPoint(anchor.x() + static_cast<int>(0.5 * d), top + static_cast<int>(0.5 * d) + 2), d,
                   textColour, item.colour);
        DrawTextOpaque(dc, LabelItemText(item), QPoint(anchor.x() + static_cast<int>(1.5 * d), top), TA_LEFT | TA_TOP,
                       font, textColour, backColour);
        top += h;
    }
    DrawTextOpaque(dc, text, QPoint(anchor.x(), top), TA_LEFT | TA_TOP, font, textColour, backColour);
}

// Repeats the row height, gap and indent of DrawLabelWithItems without painting, so a change to
// the layout there must be made here too. Without a font the result is an empty rectangle at the
// anchor.
PixelRect LabelWithItemsRect(QPoint anchor, const QString& text, const QFont* font,
                             const std::vector<LabelItem>& items)
{
    if (!font)
        return {anchor.x(), anchor.y(), anchor.x(), anchor.y()};
    const int h = LabelLineHeight(font, text);
    const int d = static_cast<int>(0.7 * h);
    int width = TextSize(font, text).width();
    for (const LabelItem& item : items)
        width = std::max(width, static_cast<int>(1.5 * d) + TextSize(font, LabelItemText(item)).width());
    const int bottom = anchor.y() - d;
    return {anchor.x(), bottom - (static_cast<int>(items.size()) + 1) * h, anchor.x() + width, bottom};
}

bool FitLabelWithItems(QPoint& anchor, const QString& text, const QFont* font, const std::vector<LabelItem>& items,
                       const PixelRect& bounds)
{
    const PixelRect block = LabelWithItemsRect(anchor, text, font, items);
    // Once the block is known to fit, correcting one side cannot push the opposite side out, so
    // one shift per axis is enough.
    if (block.Width() > bounds.Width() || block.Height() > bounds.Height())
        return false;
    int dx = 0;
    // With bounds from 0 to 200 and a block from 150 to 230, dx is -30 and the block ends at 200.
    if (block.right > bounds.right)
        dx = bounds.right - block.right;
    else if (block.left < bounds.left)
        dx = bounds.left - block.left;
    int dy = 0;
    if (block.top < bounds.top)
        dy = bounds.top - block.top;
    else if (block.bottom > bounds.bottom)
        dy = bounds.bottom - block.bottom;
    // The block's edges are fixed offsets from the anchor, so moving the anchor moves the block by
    // the same amount.
    anchor += QPoint(dx, dy);
    return true;
}

Qt::BrushStyle HatchPattern(int hatchStyle)
{
    static constexpr Qt::BrushStyle kPatterns[] = {Qt::HorPattern,   Qt::VerPattern,   Qt::FDiagPattern,
                                                   Qt::BDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
    // The clamp keeps the index within the six entries: -1 gives the horizontal pattern and 9 the
    // diagonal cross.
    return kPatterns[std::clamp(hatchStyle, 0, 5)];
}

void DrawHatchedBand(QPainter* dc, const std::vector<BandFill>& fills, const PixelRect& band, const QPen* pen,
                     int hatchStyle, const QColor& hatchColour, QPoint foot)
{
    if (!dc || !pen)
        return;
    // The order matters: the fills lie under the hatch, and the pen lines come last so that
    // neither covers them.
    for (const BandFill& fill : fills)
        FillRectColor(dc, fill.rect, fill.colour);
    {
        PainterState state(dc);
        dc->setPen(Qt::NoPen);
        // In opaque mode Qt would paint the gaps of a pattern brush with the background colour and
        // hide the fills.
        dc->setBackgroundMode(Qt::TransparentMode);
        dc->setBrush(QBrush(hatchColour, HatchPattern(hatchStyle)));
        dc->drawRect(QRect(band.left, band.top, band.Width(), band.Height()));
    }
    PainterState state(dc);
    dc->setPen(*pen);
    DrawLineWithEndPixel(dc, QPoint(band.left, band.bottom), QPoint(band.left, foot.y()));
    DrawLineWithEndPixel(dc, QPoint(band.right, band.bottom), QPoint(band.right, foot.y()));
    DrawLineWithEndPixel(dc, QPoint(band.left, band.top), QPoint(band.right, band.top));
}

void DrawBandDimension(QPainter* dc, const ITransform* tx, const ITransform* ty, const PixelRect& rect,
                       const QString& text, const QFont* font, const QPen* pen, COLORREF textColour,
                       COLORREF backColour, double x1, double x2, double level)
{
    if (!dc || !tx || !ty || !pen || rect.IsEmpty())
        return;
    // The text is only measured here: its height sets how far the dimension line runs on beyond
    // the two extension lines.
    const int h = TextSize(font, text).height();
    // b is the pixel row of value 0, where the extension lines start, and w the row of the level,
    // where the dimension line lies.
    const int b = Px(ty, 0.0);
    const int w = Px(ty, level);
    const int p1 = Px(tx, x1);
    const int p2 = Px(tx, x2);
    {
        PainterState state(dc);
        dc->setPen(*pen);
        DrawLineWithEndPixel(dc, QPoint(p1, b), QPoint(p1, w));
        DrawLineWithEndPixel(dc, QPoint(p2, b), QPoint(p2, w));
        DrawLineWithEndPixel(dc, QPoint(p1 - h, w), QPoint(p2 + h, w));
        // The arrowheads open outwards and touch the extension lines from outside, which presumes
        // that p1 lies left of p2.
        DrawLineWithEndPixel(dc, QPoint(p1 - 5, w - 5), QPoint(p1, w));
        DrawLineWithEndPixel(dc, QPoint(p1 - 5, w + 5), QPoint(p1, w));
        DrawLineWithEndPixel(dc, QPoint(p2 + 5, w - 5), QPoint(p2, w));
        DrawLineWithEndPixel(dc, QPoint(p2 + 5, w + 5), QPoint(p2, w));
    }
    // Each value outside its edge, moved inside the rectangle where it would pass
    // a side (the plot's clip would cut it); when the two then meet, the lower
    // value goes one line up.
    const QString lowText = FormatNumber(x1, 4);
    const QString highText = FormatNumber(x2, 4);
    const int lowWidth = TextSize(font, lowText).width();
    const int highWidth = TextSize(font, highText).width();
    const int textHeight = TextSize(font, lowText).height();
    const auto insideX = [&rect](int left, int width) {
        // With the right side at 300, a text 40 wide wanted at 275 moves to 260. A text wider than
        // the rectangle starts at its left side, since the outer max decides last.
        return std::max(rect.left, std::min(left, rect.right - width));
    };
    const auto insideY = [&rect, textHeight](int top) {
        return std::max(rect.top, std::min(top, rect.bottom - textHeight));
    };
    const int lowLeft = insideX(p1 - 10 - lowWidth, lowWidth);
    const int highLeft = insideX(p2 + 10, highWidth);
    // Above the dimension line, or below its arrows where the top would cut it.
    const int top = w - textHeight < rect.top ? w + 6 : w - textHeight;
    const int highTop = insideY(top);
    int lowTop = highTop;
    // The texts count as meeting when less than 4 pixels separate them. A low text from 100 to 140
    // and a high one starting at 143 meet, as 144 is greater than 143; the low one then goes up a
    // line, or down a line if the top is too near.
    if (lowLeft + lowWidth + 4 > highLeft && highLeft + highWidth + 4 > lowLeft)
        lowTop = highTop - textHeight < rect.top ? highTop + textHeight : highTop - textHeight;
    DrawTextOpaque(dc, lowText, QPoint(lowLeft, insideY(lowTop)), TA_LEFT | TA_TOP, font, textColour, backColour);
    DrawTextOpaque(dc, highText, QPoint(highLeft, highTop), TA_LEFT | TA_TOP, font, textColour, backColour);
    // The brackets reach a third of the band width inwards and stop a tenth of the height short of
    // each end. With p1 100, p2 160, b 400 and w 200, the left one turns at x 120 and spans y 220
    // to 380, and the right one turns at x 140.
    const double t = std::abs(p2 - p1) / 3.0;
    const double o = 0.1 * std::abs(w - b);
    const int k = static_cast<int>(w + o);
    const int n = static_cast<int>(b - o);
    const QPen grey = MakeStylePen(0, 1, 0xA0A0A0);
    PixelLineWriter line(dc, grey, false);
    line.MoveTo(QPoint(p1 + 1, k));
    line.LineTo(QPoint(static_cast<int>(p1 + t), k));
    line.LineTo(QPoint(static_cast<int>(p1 + t), n));
    line.LineTo(QPoint(p1, n));
    line.MoveTo(QPoint(p2 - 1, k));
    line.LineTo(QPoint(static_cast<int>(p2 - t), k));
    line.LineTo(QPoint(static_cast<int>(p2 - t), n));
    line.LineTo(QPoint(p2, n));
}

void FillValueZones(QPainter* dc, const ITransform*, const ITransform* ty, const PixelRect& rect,
                    const std::vector<ValueZone>& zones, const CScale& visible)
{
    if (!dc || !ty)
        return;
    for (const ValueZone& zone : zones)
    {
        // Only a zone with both ends beyond the same side is skipped; one that covers the whole
        // visible range passes and is cut to it below.
        if ((zone.low < visible.min && zone.high < visible.min) || (zone.low > visible.max && zone.high > visible.max))
            continue;
        const double low = std::max(zone.low, visible.min);
        const double high = std::min(zone.high, visible.max);
        // The upper value gives the top edge because pixel rows grow downwards. Zones that share a
        // boundary value round it to the same row, so they join without a gap.
        PixelRect fill{rect.left, static_cast<int>(RoundHalfAway(ty->ToPixel(high))), rect.right,
                       static_cast<int>(RoundHalfAway(ty->ToPixel(low)))};
        FillRectColor(dc, fill, zone.colour);
    }
}

void DrawTimeMarker(const PixelRect& plot, QPainter* dc, const ITransform* tx, COLORREF textColour,
                    COLORREF backColour, const QString& caption, const QFont* font, double time)
{
    if (!dc || !tx || !font)
        return;
    const QSize size = TextSize(font, caption);
    const int th = size.height();
    const int tw = size.width();
    const int f = static_cast<int>(RoundHalfAway(tx->ToPixel(time)));
    if (f < plot.left || f > plot.right)
    {
        // An out-of-range marker needs a plot at least five text heights high; in a lower one
        // nothing is drawn. With a text height of 12 the limit is 60 and c is 30.
        const int c = plot.Height() < 5 * th ? 0 : static_cast<int>(2.5 * th);
        if (c == 0)
            return;
        int x = f;
        unsigned align = TA_CENTER | TA_BASELINE;
        if (f < plot.left)
        {
            x = plot.left + 2;
            align = TA_LEFT | TA_BASELINE;
        }
        else
        {
            x = plot.right - 2;
            align = TA_RIGHT | TA_BASELINE;
        }
        // Caption, date and arrow hang below one another: with th 12 the caption's baseline is 20
        // below the plot top, the date's 33, and the arrow is at 43.
        int y = plot.top + c - 10;
        DrawTextOpaque(dc, caption, QPoint(x, y), align, font, textColour, backColour);
        y += static_cast<int>(1.1 * th);
        DrawTextOpaque(dc, FormatFileTimeDate(TimeValueToFileTime(time)), QPoint(x, y), align, font, textColour,
                       backColour);
        DrawMarker(dc, f < plot.left ? 10 : 11, QPoint(x, y + 10), 5, textColour, backColour);
        return;
    }
    // Zero means a bare line over the full height, chosen when the plot is under five text heights
    // or the caption is wider than 98 percent of it. Otherwise the line starts 2.5 text heights
    // down to leave room for the caption.
    const int o = (plot.Height() < 5 * th || static_cast<int>(0.98 * plot.Width()) < tw) ? 0 : static_cast<int>(2.5 * th);
    {
        const QPen pen = MakeStylePen(0, 1, textColour);
        PainterState state(dc);
        dc->setPen(pen);
        DrawLineWithEndPixel(dc, QPoint(f, plot.top + o), QPoint(f, plot.bottom));
    }
    if (o <= 0)
        return;
    DrawMarker(dc, 4, QPoint(f, plot.top + o), 5, textColour, backColour);
    int x = f;
    unsigned align = TA_CENTER | TA_BASELINE;
    // A centred caption that would pass a side is aligned 2 pixels inside that side instead. With
    // plot left 50, f 60 and a width of 40, it would start at 40, so it is left-aligned at 52.
    if (f - tw / 2 < plot.left)
    {
        x = plot.left + 2;
        align = TA_LEFT | TA_BASELINE;
    }
    else if (f + tw / 2 > plot.right)
    {
        x = plot.right - 2;
        align = TA_RIGHT | TA_BASELINE;
    }
    DrawTextOpaque(dc, caption, QPoint(x, plot.top + o - 10), align, font, textColour, backColour);
}
