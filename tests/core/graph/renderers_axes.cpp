/*
 * Paints axes and grid lines into an in-memory image and checks single pixels and boxes of pixels.
 * Each test lays out a plot rectangle, draws on a white Layer, calls Done to end the painter and
 * then looks for ink, meaning any pixel that is not white. Fonts come from a pinned test font, and
 * the label positions that matter are derived from font metrics or from the layout instead of
 * being written as fixed numbers.
 */
#include "graph/GraphLayout.h"
#include "graph/Renderers.h"
#include "support/PinnedFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// COLORREF keeps red in the low byte, so this value is qRgb(255, 0, 0) in the image, not blue.
constexpr COLORREF kRed = 0x0000FF;
const QRgb kWhite = qRgb(255, 255, 255);

using testsupport::PinnedFont;

struct Layer
{
    Layer(int w, int h) : image(w, h, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    void Done()
    {
        if (painter.isActive())
            painter.end();
    }
    // The pixel must lie inside the image, as QImage::pixel gives no defined result outside it.
    // Pale antialiased pixels count as ink too.
    bool Ink(int x, int y) const { return image.pixel(x, y) != kWhite; }
    // Painted pixels inside the rows and columns of the box.
    int InkIn(const QRect& box) const
    {
        // QRect::bottom() and right() name the last row and column inside the box, hence the <= in
        // both loops. A box of zero width has right() = left() - 1 and counts nothing.
        int n = 0;
        for (int y = box.top(); y <= box.bottom(); ++y)
            for (int x = box.left(); x <= box.right(); ++x)
                n += Ink(x, y);
        return n;
    }
    // The image is declared before the painter so that it is destroyed after it; a painter must
    // not outlive the device it paints on.
    QImage image;
    QPainter painter;
};

std::vector<TickLabel> Ticks(std::initializer_list<std::pair<const char*, int>> items)
{
    std::vector<TickLabel> ticks;
    for (auto [text, pixel] : items)
        ticks.push_back(TickLabel{QString::fromLatin1(text), pixel, 0});
    return ticks;
}

} // namespace

TEST(RenderAxes, XAxisLeavesOutLabelsThatStickOut)
{
    const QFont font = PinnedFont(12);
    const QPen pen = MakeStylePen(0, 1, kRed);
    const PixelRect plot{20, 10, 180, 60};
    struct Case
    {
        const char* name;
        std::vector<TickLabel> ticks;
        int leftLimit, rightLimit;
        std::vector<int> markedColumns; // tick marks below the axis line
        std::vector<int> unmarkedColumns;
    };
    // A label is centred on its tick, so "12.5" at 22 would start left of the limit 20 and is
    // dropped together with its mark. In the last case the limits are crossed (190 and 10), no
    // label can fit, and both ticks are drawn after all. A single tick gets no such fallback, as
    // the second case shows.
    const std::vector<Case> cases = {
        {"one tick that fits", Ticks({{"12.5", 100}}), 20, 180, {100}, {}},
        {"one tick sticking out", Ticks({{"12.5", 22}}), 20, 180, {}, {22}},
        {"ends trimmed", Ticks({{"100", 21}, {"200", 100}, {"300", 179}}), 20, 180, {100}, {21, 179}},
        {"none passes: all drawn", Ticks({{"100", 40}, {"300", 160}}), 190, 10, {40, 160}, {}},
    };
    for (const Case& c : cases)
    {
        Layer layer(200, 100);
        DrawAxisX(&layer.painter, plot, c.ticks, &font, &pen, c.leftLimit, c.rightLimit, true);
        layer.Done();
        for (int x = plot.left; x <= plot.right; ++x)
            EXPECT_EQ(layer.image.pixel(x, plot.bottom), qRgb(255, 0, 0)) << c.name << " axis at " << x;
        for (int x : c.markedColumns)
            EXPECT_TRUE(layer.Ink(x, plot.bottom + 2)) << c.name << " mark at " << x;
        for (int x : c.unmarkedColumns)
            EXPECT_FALSE(layer.Ink(x, plot.bottom + 2)) << c.name << " mark at " << x;
        // With no tick left, the strip under the axis has to stay blank, so mark and text
        // disappear together. The box covers rows 63 to 92 and stays inside the 100 rows of the
        // image.
        const bool anyLabel = layer.InkIn(QRect(0, plot.bottom + 3, 200, 30)) > 0;
        EXPECT_EQ(anyLabel, !c.markedColumns.empty()) << c.name;
    }
}

TEST(RenderAxes, YAxisMarksAndRightAlignedLabels)
{
    const QFont font = PinnedFont(12);
    const QPen pen = MakeStylePen(0, 1, kRed);
    const PixelRect plot{80, 10, 180, 90};
    Layer layer(200, 100);
    DrawAxisY(&layer.painter, plot, Ticks({{"0", 80}, {"50", 50}, {"100", 20}}), &font, &pen, plot.top, plot.bottom,
              true);
    layer.Done();
    for (int y = plot.top; y <= plot.bottom; ++y)
        EXPECT_TRUE(layer.Ink(plot.left, y)) << y;
    // The metrics are taken for the image as paint device, so that they match the resolution the
    // text was drawn with.
    const QFontMetrics fm(font, &layer.image);
    const int cy = fm.ascent() + fm.descent();
    for (int y : {20, 50, 80})
    {
        // A mark reaches exactly cy / 2 pixels left of the axis line, and the next pixel must be
        // blank.
        EXPECT_TRUE(layer.Ink(plot.left - cy / 2, y)) << y;
        EXPECT_FALSE(layer.Ink(plot.left - cy / 2 - 1, y)) << y;
        // Label text right of a column just left of the mark gap.
        const int labelRight = plot.left - int(0.75 * cy);
        EXPECT_GT(layer.InkIn(QRect(labelRight - 20, y - cy / 2, 20, cy)), 0) << y;
        EXPECT_EQ(layer.InkIn(QRect(labelRight, y - cy / 2, 2, cy)), 0) << y;
    }
}

TEST(RenderAxes, YAxisOfAreaStaysInItsStrip)
{
    const QFont font = PinnedFont(12);
    const QPen pen = MakeStylePen(0, 1, kRed);
    CAreaGraph area;
    ASSERT_TRUE(area.Layout({0, 0, 600, 300}, nullptr, &font, false, 2));
    Layer layer(600, 300);
    // Index 1 is the second of the two strips asked for in Layout.
    const PixelRect strip = area.GetYAxisStrip(1);
    const int y = (area.plot.top + area.plot.bottom) / 2;
    DrawAxisYOfArea(&layer.painter, area, Ticks({{"123", y}}), &font, &pen, 1);
    layer.Done();
    EXPECT_TRUE(layer.Ink(strip.right, y)) << "strip edge";
    EXPECT_TRUE(layer.Ink(area.plot.left, area.plot.top)) << "plot edge";
    EXPECT_GT(layer.InkIn(QRect(strip.left, strip.top, strip.Width(), strip.Height())), 0);
    // The box runs from the column after the strip to the one before the plot edge, so nothing may
    // spill between the two lines.
    EXPECT_EQ(layer.InkIn(QRect(strip.right + 1, 0, area.plot.left - strip.right - 1, 300)), 0);
}

TEST(RenderAxes, GridLinesKeepTheDottedPattern)
{
    const QPen dotted = MakeStylePen(2, 1, kRed);
    const PixelRect plot{0, 0, 39, 29};
    Layer layer(40, 30);
    DrawGridX(&layer.painter, plot, Ticks({{"", 10}, {"", 20}}), &dotted);
    DrawGridY(&layer.painter, plot, Ticks({{"", 15}}), &dotted);
    layer.Done();
    // The pattern starts at the bottom, so rows 29, 27 down to 1 are painted. The horizontal line
    // crosses at row 15, which is y = 14 and painted anyway, so it does not disturb the check.
    for (int y = 0; y <= 28; ++y)
        EXPECT_EQ(layer.Ink(10, plot.bottom - y), y % 2 == 0) << y;
    // The pattern alone would leave row 0 blank, since it is 29 steps from the start; the line's
    // last pixel is painted regardless.
    EXPECT_TRUE(layer.Ink(10, plot.top)); // the end pixel
    for (int x = 0; x <= 38; x += 2)
        EXPECT_TRUE(layer.Ink(x, 15)) << x;
    EXPECT_FALSE(layer.Ink(1, 15));
}
