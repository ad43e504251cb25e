/*
 * Draws curves, range bars, bars, filled areas, trend points and polylines into a small white
 * image and checks which pixels were painted. Each test sets up one linear transform per axis with
 * round numbers, so that a sample's pixel can be worked out by hand. The y transforms map larger
 * values to smaller rows, because image rows count downward. Done ends the painter before the
 * pixels are read.
 */
#include "graph/Renderers.h"
#include "graph/Scale.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>

namespace {

// COLORREF stores the bytes as blue, green, red from high to low, so the checks compare kRed with
// qRgb(255, 0, 0).
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kGreen = 0x00FF00;
const QRgb kWhite = qRgb(255, 255, 255);

struct Layer
{
    Layer(int w, int h) : image(w, h, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    const QImage& Done()
    {
        if (painter.isActive())
            painter.end();
        return image;
    }
    bool Ink(int x, int y) const { return image.pixel(x, y) != kWhite; }
    QImage image;
    QPainter painter;
};

// The rows painted in column x, as [first, last]; -1, -1 when none.
std::pair<int, int> ColumnSpan(const QImage& image, int x, bool* contiguous)
{
    // A column without ink returns -1, -1 and leaves contiguous true, so callers must look at the
    // span as well as at the flag.
    int first = -1, last = -1;
    *contiguous = true;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(x, y) != kWhite)
        {
            if (first < 0)
                first = y;
            else if (last != y - 1)
                *contiguous = false;
            last = y;
        }
    return {first, last};
}

// Rounds halves away from zero: 2.5 gives 3 and -2.5 gives -3, where floor(v + 0.5) alone would
// give -2.
int RoundHalfAwayInt(double v)
{
    return int(v >= 0 ? std::floor(v + 0.5) : std::ceil(v - 0.5));
}

} // namespace

TEST(RenderCurve, CompressesToOneSpanPerPixelColumn)
{
    // 1000 samples over 100 pixel columns.
    constexpr int kCount = 1000;
    std::vector<float> samples(kCount);
    // Every 97th sample is 1.2 times higher. These lone peaks show whether reducing many samples
    // to one column loses an extreme value.
    for (int i = 0; i < kCount; ++i)
        samples[size_t(i)] = float(30.0 * std::sin(i * 1.3) * (i % 97 == 0 ? 1.2 : 1.0));
    // Ten samples share a pixel column, and one unit of y is one pixel, with value 0 at row 49.
    const CLinearTransform tx(0, kCount, 0, 100);
    const CLinearTransform ty(-40, 40, 89, 9);
    const QPen pen = MakeStylePen(0, 1, kRed);

    Layer layer(110, 100);
    DrawCurve(&layer.painter, &tx, &ty, samples.data(), kCount, &pen, 0, kCount - 1, 1.0, 0.0);
    const QImage& image = layer.Done();

    std::map<int, std::pair<int, int>> expected; // column -> sample pixel range
    for (int i = 0; i < kCount; ++i)
    {
        const int x = RoundHalfAwayInt(tx.ToPixel(i));
        const int y = RoundHalfAwayInt(ty.ToPixel(samples[size_t(i)]));
        // try_emplace inserts only for a new column; the two lines below then widen the range,
        // which changes nothing for the first sample.
        auto [it, fresh] = expected.try_emplace(x, y, y);
        it->second.first = std::min(it->second.first, y);
        it->second.second = std::max(it->second.second, y);
    }
    for (int x = 0; x < image.width(); ++x)
    {
        bool contiguous = false;
        const auto [top, bottom] = ColumnSpan(image, x, &contiguous);
        const auto want = expected.find(x);
        // Rounding puts the last samples into column 100 (999 maps to 99.9), so the columns from
        // 101 on must stay white.
        if (want == expected.end())
        {
            EXPECT_EQ(top, -1) << "column " << x;
            continue;
        }
        EXPECT_TRUE(contiguous) << "column " << x;
        // The painted span may be longer than the samples' own range, because lines to
        // neighbouring columns add pixels; it must not be shorter.
        EXPECT_LE(top, want->second.first) << "column " << x;
        EXPECT_GE(bottom, want->second.second) << "column " << x;
    }
}

TEST(RenderCurve, RangesAndWildValues)
{
    // 1e30 maps to a pixel far beyond the range of int, and NaN has no pixel at all. Samples
    // follow both, so the curve must carry on to the last index.
    const std::vector<float> samples = {0, 10, 0, 1e30f, 0, std::nanf(""), 0, 10};
    // Ten pixels per index, starting at column 5: index 2 is at 25 and index 7 at 75.
    const CLinearTransform tx(0, 7, 5, 75);
    const CLinearTransform ty(0, 10, 40, 10);
    const QPen pen = MakeStylePen(0, 1, kRed);
    struct Case
    {
        const char* name;
        int first, last;
        int inkColumnFrom, inkColumnTo; // painted x range, -1 none
    };
    // Indexes -3 and 20 are cut to 0 and 7. A reversed range draws nothing, while a range of one
    // sample still paints its own column.
    for (const Case& c : std::vector<Case>{
             {"first after last", 5, 2, -1, -1},
             {"clamped at both ends", -3, 20, 5, 75},
             {"one sample", 2, 2, 25, 25},
             {"part", 0, 2, 5, 25},
         })
    {
        Layer layer(90, 50);
        DrawCurve(&layer.painter, &tx, &ty, samples.data(), int(samples.size()), &pen, c.first, c.last, 1.0, 0.0);
        layer.Done();
        int from = -1, to = -1;
        for (int x = 0; x < 90; ++x)
            for (int y = 0; y < 50; ++y)
                if (layer.Ink(x, y))
                {
                    if (from < 0)
                        from = x;
                    to = x;
                }
        EXPECT_EQ(from, c.inkColumnFrom) << c.name;
        EXPECT_EQ(to, c.inkColumnTo) << c.name;
    }
}

TEST(RenderCurve, RangeBarsDrawOneBarPerIndex)
{
    const std::vector<float> low(10, 2.0f), high(10, 8.0f);
    // Bars stand at columns 10, 20 and so on to 100 and span rows 40 (value 2) to 10 (value 8), so
    // row 25 crosses them halfway up.
    const CLinearTransform tx(0, 9, 10, 100);
    const CLinearTransform ty(0, 10, 50, 0);
    const QPen pen = MakeStylePen(0, 1, kRed);
    const PixelRect plot{0, 0, 119, 59};
    for (bool aa : {false, true})
    {
        Layer layer(120, 60);
        if (aa)
            DrawRangeBarsAA(&layer.painter, plot, &tx, &ty, low.data(), high.data(), 10, &pen, 0, 9, 1.0);
        else
            DrawRangeBars(&layer.painter, plot, &tx, &ty, low.data(), high.data(), 10, &pen, 0, 9, 1.0);
        layer.Done();
        int bars = 0;
        bool inBar = false;
        for (int x = 0; x < 120; ++x)
        {
            const bool ink = layer.Ink(x, 25);
            // Counts the changes from blank to ink, so a bar that antialiasing spreads over two
            // columns still counts once.
            bars += ink && !inBar;
            inBar = ink;
        }
        EXPECT_EQ(bars, 10) << aa;
        EXPECT_TRUE(layer.Ink(10, 25)) << aa;
        EXPECT_FALSE(layer.Ink(15, 25)) << aa;
    }
}

TEST(RenderCurve, BarWidthFollowsTheXScale)
{
    struct Case
    {
        double pixelsPerPointTwo; // X(0.2) - X(0)
        int width;
    };
    const QPen pen = MakeStylePen(0, 1, kRed);
    // The width follows the distance between X(0) and X(0.2) but is held between 10 and 30 pixels:
    // 40 becomes 30, 4 becomes 10, and 24 is kept.
    for (const Case& c : std::vector<Case>{{40, 30}, {4, 10}, {24, 24}})
    {
        const CLinearTransform tx(0, 0.2, 0, c.pixelsPerPointTwo);
        const CLinearTransform ty(0, 10, 60, 0);
        // Solves for the x that lands on pixel 100 at any scale: with 40 pixels per 0.2 it is 0.5,
        // and 0.5 * 200 = 100.
        const BarPoint bar{float(100.0 * 0.2 / c.pixelsPerPointTwo), 5.0f}; // at x = 100 px
        Layer layer(200, 70);
        DrawBars(&layer.painter, &tx, &ty, &bar, 1, 0, &pen, kGreen, kRed, false);
        layer.Done();
        int from = -1, to = -1;
        // Value 5 is at row 30 and the baseline at row 60, so row 45 cuts through the bar's body.
        // Ink of any colour counts, which includes the outline in the width.
        for (int x = 0; x < 200; ++x)
            if (layer.Ink(x, 45))
            {
                if (from < 0)
                    from = x;
                to = x;
            }
        EXPECT_EQ(to - from + 1, c.width) << c.pixelsPerPointTwo;
        EXPECT_EQ(layer.image.pixel(100, 45), qRgb(0, 255, 0)) << c.pixelsPerPointTwo;
    }
}

TEST(RenderCurve, FilledAreaReachesTheZeroLine)
{
    const std::vector<float> samples(20, 10.0f);
    const CLinearTransform tx(0, 19, 10, 48);
    // Two pixels per unit: value 10 is at row 30 and value 0 at row 50, so row 40 is inside the
    // fill, and rows 20 and 52 are outside.
    const CLinearTransform ty(0, 20, 50, 10);
    const QPen pen = MakeStylePen(0, 1, kRed);
    Layer layer(60, 60);
    FillCurveArea(&layer.painter, &tx, &ty, samples.data(), 20, 0, 19, &pen, kGreen, kRed, false, true, 1.0, 0.0);
    layer.Done();
    EXPECT_EQ(layer.image.pixel(30, 40), qRgb(0, 255, 0));
    EXPECT_EQ(layer.image.pixel(30, 30), qRgb(255, 0, 0)); // the curve at value 10
    EXPECT_EQ(layer.image.pixel(30, 50), qRgb(255, 0, 0)); // the baseline at value 0
    EXPECT_FALSE(layer.Ink(30, 20));
    EXPECT_FALSE(layer.Ink(30, 52));
}

TEST(RenderCurve, PointCurveStartsAtFirstAndColoursAlarmMarkers)
{
    std::vector<TrendPoint> points(6);
    // Point i lands on column 10 + 20 * i and row 30. Only point 4 carries an alarm value, and the
    // others have -1.
    for (int i = 0; i < 6; ++i)
        points[size_t(i)] = TrendPoint{10.0 * i, 5.0, 0.0, i == 4 ? 2 : -1, kRed};
    const CLinearTransform tx(0, 50, 10, 110);
    const CLinearTransform ty(0, 10, 50, 10);
    // The line is black, so it cannot be mistaken for a red or green marker.
    const QPen pen = MakeStylePen(0, 1, 0);
    const PixelRect clip{0, 0, 119, 59};

    Layer line(120, 60);
    DrawPointCurve(&line.painter, &tx, &ty, clip, points.data(), 6, &pen, 3, 5, false, 0, false, false, kGreen);
    line.Done();
    // Point 3 is at column 70. Ink at 69 would mean that the segment coming from point 2 was drawn
    // as well.
    EXPECT_FALSE(line.Ink(69, 30));
    EXPECT_TRUE(line.Ink(70, 30));
    EXPECT_TRUE(line.Ink(109, 30));

    Layer marked(120, 60);
    DrawPointCurve(&marked.painter, &tx, &ty, clip, points.data(), 6, &pen, 0, 5, true, 0, false, false, kGreen);
    marked.Done();
    // Row 27 is three rows above the line, so the colour read here belongs to the marker.
    EXPECT_EQ(marked.image.pixel(90, 27), qRgb(255, 0, 0)); // point 4 has an alarm
    EXPECT_EQ(marked.image.pixel(70, 27), qRgb(0, 255, 0)); // the others the background colour

    Layer neutral(120, 60);
    DrawPointCurve(&neutral.painter, &tx, &ty, clip, points.data(), 6, &pen, 0, 5, true, 0, false, true, kGreen);
    neutral.Done();
    // The only changed argument is the second to last flag; with it set, the alarm point takes the
    // background colour like the rest.
    EXPECT_EQ(neutral.image.pixel(90, 27), qRgb(0, 255, 0));
}

TEST(RenderCurve, PolylineNeedsTwoPoints)
{
    const std::vector<QPointF> points = {{0, 0}, {10, 0}, {10, 10}};
    const CLinearTransform tx(0, 10, 5, 25);
    const CLinearTransform ty(0, 10, 25, 5);
    const QPen pen = MakeStylePen(0, 1, kRed);
    struct Case
    {
        int count, last;
        bool horizontal, vertical;
    };
    // A last index of 5 is cut to the final point, and 1 stops after the horizontal segment. One
    // point, or a last index of 0, leaves no segment to draw.
    for (const Case& c : std::vector<Case>{{3, 5, true, true}, {3, 1, true, false}, {1, 5, false, false}, {3, 0, false, false}})
    {
        Layer layer(30, 30);
        DrawPolyline(&layer.painter, &tx, &ty, points.data(), c.count, &pen, c.last);
        layer.Done();
        // The points map to (5, 25), (25, 25) and (25, 5), so these two pixels are the midpoints
        // of the two segments.
        EXPECT_EQ(layer.Ink(15, 25), c.horizontal) << c.count << "/" << c.last;
        EXPECT_EQ(layer.Ink(25, 15), c.vertical) << c.count << "/" << c.last;
    }
}
