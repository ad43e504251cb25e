/*
 * Draws shapes on white in-memory images and judges them by their pixels: non-white pixels are
 * counted in chosen rectangles, or single pixels are compared with a colour. Tables of named cases
 * go through RunCases, which gives each case a fresh image, lets its function draw and then looks
 * at one region. Checks that need an exact colour or several points draw on an image of their own.
 * The painter lives in an inner block, so that it has finished before the image is read.
 */
#include "CanvasTestKit.h"

#include "graph/ShapeRenderers.h"
#include "graph/Ticks.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

namespace {

constexpr QRgb kWhite = 0xFFFFFFFF;

// A new QImage holds undefined pixels, so the fill is what makes "not white" mean "drawn".
QImage Canvas(int w = 400, int h = 300)
{
    QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(kWhite);
    return image;
}

// QRect's bottom and right are inclusive, hence the <= in both loops: a rectangle of height 5 at y
// = 148 covers rows 148 to 152. Pixels outside the image are skipped, so a region wholly off the
// canvas gives 0 and could satisfy a "blank" case without checking anything.
int Ink(const QImage& image, const QRect& rect)
{
    int ink = 0;
    for (int y = rect.top(); y <= rect.bottom(); ++y)
        for (int x = rect.left(); x <= rect.right(); ++x)
            if (image.valid(x, y) && image.pixel(x, y) != kWhite)
                ++ink;
    return ink;
}

const QFont* Font()
{
    return &GetGraphColorScheme()->Font(SchemeEntry::axe);
}

// Measured at run time because glyph widths differ between machines; limits that depend on text
// are derived from this and not written as fixed pixels.
int TextWidth(const QString& text)
{
    PixelRect r;
    MeasureTextShared(Font(), text, r);
    return r.Width();
}

// One drawing with one region to look at. A single non-white pixel meets inked = true, whereas
// inked = false demands that the whole region stays white.
struct PixelCase
{
    const char* name;
    std::function<void(QPainter*)> draw;
    QRect region;
    bool inked;
};

void RunCases(const std::vector<PixelCase>& cases)
{
    for (const PixelCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        QImage image = Canvas();
        {
            QPainter dc(&image);
            c.draw(&dc);
        }
        EXPECT_EQ(Ink(image, c.region) > 0, c.inked);
    }
}

// Values 1:1 to pixels about the centre (200, 150), y up.
const CLinearTransform kTx(-200, 200, 0, 400);
// The pixel range is reversed to turn y upwards: value 150 lands on row 0, value 0 on row 150.
// With kTx, the value point (60, 0) is pixel (260, 150).
const CLinearTransform kTy(-150, 150, 300, 0);
const QPen kPen(Qt::black);

TEST(ShapeRenderers, PolarGridWritesRingValuesOnlyWhenAStepIsWideEnough)
{
    const PixelRect clip{0, 0, 399, 299};
    // A step of 10 pixels: 9 is less than the text "10"; a step of 60 is wide enough.
    ASSERT_LT(9, TextWidth(FormatAxisValue(10, 0)));
    // The wide case looks just right of the first ring, which crosses the axis at pixel 200 + 60 =
    // 260. The ring case expects the ring of radius 30 near pixel 230; row 148 is two above the
    // centre row, so a line along the axis cannot supply the ink.
    RunCases({
        {"narrow step: no numbers", [&](QPainter* dc) {
             DrawPolarGrid(dc, clip, &kTx, &kTy, &kPen, Font(), 1, 4, 0, QPointF(0, 0), 10);
         }, QRect(260, 60, 130, 70), false},
        {"wide step: numbers right of the rings", [&](QPainter* dc) {
             DrawPolarGrid(dc, clip, &kTx, &kTy, &kPen, Font(), 1, 3, 0, QPointF(0, 0), 60);
         }, QRect(264, 120, 30, 29), true},
        {"rings themselves", [&](QPainter* dc) {
             DrawPolarGrid(dc, clip, &kTx, &kTy, &kPen, Font(), 1, 4, 0, QPointF(0, 0), 10);
         }, QRect(228, 148, 5, 1), true},
    });
}

TEST(ShapeRenderers, SensorDirectionsEndInLetteredMarkersAtTheBorder)
{
    const CScale xs(-200, 200), ys(-150, 150);
    QImage image = Canvas();
    {
        QPainter dc(&image);
        // The other direction, 135 degrees, mirrors the first: it leaves at value (-150, 150),
        // which is pixel (50, 0).
        DrawSensorDirections(&dc, PixelRect{0, 0, 399, 299}, &kTx, &kTy, xs, ys, 0x0000FF, 0xFF0000, 0, Font(),
                             45, 135, QPointF(0, 0));
    }
    // 45 degrees counter-clockwise leaves through the top edge at x = 150 value, pixel 350.
    EXPECT_GT(Ink(image, QRect(340, 0, 20, 8)), 20);
    // A one-pixel diagonal leaves about 8 pixels in these 8 rows, so more than 20 needs a marker
    // as well.
    EXPECT_GT(Ink(image, QRect(40, 0, 20, 8)), 20);
    EXPECT_EQ(Ink(image, QRect(180, 250, 40, 40)), 0); // nothing below the centre
}

TEST(ShapeRenderers, HarmonicMarksWithAndWithoutLabels)
{
    const PixelRect plot{0, 0, 399, 299};
    const QPen selected(Qt::red);
    // Builds a drawing of three marks, at 100, 160 and 220 for a spacing of 60. The returned
    // function copies spacing and label but refers to the selected pen, so that pen must outlive
    // it.
    const auto marks = [&](int spacing, QString label) {
        return [=, &selected](QPainter* dc) {
            DrawHarmonicMarks(dc, plot, {100, 100 + spacing, 100 + 2 * spacing}, 290, {"1x", "2x", label},
                              {true, false, false}, Font(), &kPen, &selected, 0, 0x0000FF);
        };
    };
    // Marks 20 apart with a last label wider than 20 / 1.5: bare lines from the top.
    QString wide = QStringLiteral("3x");
    // Grows the text until the condition holds with the font in use: 13 pixels give 19 and go on,
    // 14 give 21 and stop.
    while (static_cast<int>(1.5 * TextWidth(wide)) < 20)
        wide += QLatin1Char('x');
    RunCases({
        {"labels fit: lines start below the labels", marks(60, "3x"), QRect(160, 0, 1, 5), false},
        {"labels fit: label above the line", marks(60, "3x"), QRect(150, 0, 20, 60), true},
        {"labels do not fit: full-height lines", marks(20, wide), QRect(120, 0, 1, 5), true},
        {"mismatched lists draw nothing", [&](QPainter* dc) {
             DrawHarmonicMarks(dc, plot, {100, 200}, 290, {"1x"}, {true, false}, Font(), &kPen, &selected, 0, 0);
         }, QRect(0, 0, 400, 300), false},
    });
    // The table can tell ink from white but not one pen from another, so the colours are read from
    // a separate picture, at row 250, well below the labels.
    QImage image = Canvas();
    {
        QPainter dc(&image);
        marks(60, "3x")(&dc);
    }
    EXPECT_EQ(image.pixelColor(100, 250), QColor(Qt::red)); // the selected mark's pen
    EXPECT_EQ(image.pixelColor(160, 250), QColor(Qt::black));
}

TEST(ShapeRenderers, LabelWithItemsEndsAboveTheAnchor)
{
    PixelRect r;
    MeasureTextShared(Font(), QStringLiteral("Label"), r);
    const int h = r.Height();
    // With h = 16, d is 11: three rows of text fill 141 to 188, and the blank check starts at 190.
    // Without items the row above the lone text, 157 to 172, must stay white.
    const int d = static_cast<int>(0.7 * h);
    const QPoint anchor(50, 200);
    RunCases({
        {"two items and the text above the anchor", [&](QPainter* dc) {
             DrawLabelWithItems(dc, anchor, "Label", Font(), 0, 0xC0FFFF, {{0xFF, "Alpha"}, {0xFF00, "Beta"}});
         }, QRect(50, 200 - 3 * h - d, 60, 3 * h), true},
        {"nothing in the last d pixels", [&](QPainter* dc) {
             DrawLabelWithItems(dc, anchor, "Label", Font(), 0, 0xC0FFFF, {{0xFF, "Alpha"}, {0xFF00, "Beta"}});
         }, QRect(40, 200 - d + 1, 100, 60), false},
        {"no items: the text alone", [&](QPainter* dc) {
             DrawLabelWithItems(dc, anchor, "Label", Font(), 0, 0xC0FFFF, {});
         }, QRect(50, 200 - 2 * h - d, 60, h), false},
    });
}

TEST(ShapeRenderers, HatchedBandLeavesGapsBetweenHatchLines)
{
    // The numbers outside the range, -3 and 99, give the first and the last of Qt's hatch
    // patterns.
    EXPECT_EQ(HatchPattern(4), Qt::CrossPattern);
    EXPECT_EQ(HatchPattern(-3), Qt::HorPattern);
    EXPECT_EQ(HatchPattern(99), Qt::DiagCrossPattern);
    QImage image = Canvas();
    {
        QPainter dc(&image);
        DrawHatchedBand(&dc, {{PixelRect{10, 10, 30, 30}, 0x00FF00}}, PixelRect{100, 100, 200, 200}, &kPen, 4,
                        QColor(0, 0, 255), QPoint(150, 250));
    }
    EXPECT_EQ(image.pixelColor(20, 20), QColor(0, 255, 0));
    // The region is inset by 10 pixels from the band, so its outline does not count as hatching.
    const int hatched = Ink(image, QRect(110, 110, 80, 80));
    EXPECT_GT(hatched, 0);
    EXPECT_LT(hatched, 80 * 80 / 2); // transparent between the lines
    EXPECT_EQ(image.pixelColor(100, 240), QColor(Qt::black)); // side down to the foot
}

TEST(ShapeRenderers, BandDimensionValueZonesTimeMarkerAndZoomRectangle)
{
    // X values equal their pixels and y is 300 minus the value. The zone from 250 to 400 is
    // therefore cut at 300 and covers rows 0 to 50, and the marker at 10 lies left of the plot's
    // edge at 50.
    const CLinearTransform tx(0, 400, 0, 400), ty(0, 300, 300, 0);
    const PixelRect plot{50, 20, 350, 280};
    RunCases({
        {"band dimension extension line", [&](QPainter* dc) {
             DrawBandDimension(dc, &tx, &ty, plot, "12", Font(), &kPen, 0, kWhite & 0xFFFFFF, 150, 250, 100);
         }, QRect(150, 220, 1, 60), true},
        {"value zone above the range fills nothing", [&](QPainter* dc) {
             FillValueZones(dc, &tx, &ty, plot, {{310, 400, 0xFF}}, CScale(0, 300));
         }, QRect(0, 0, 400, 300), false},
        {"value zone cut to the range", [&](QPainter* dc) {
             FillValueZones(dc, &tx, &ty, plot, {{250, 400, 0xFF}}, CScale(0, 300));
         }, QRect(60, 1, 1, 48), true},
        {"time marker left of the plot: caption at the left edge", [&](QPainter* dc) {
             DrawTimeMarker(plot, dc, &tx, 0, 0xFFFFFF, "Now", Font(), 10);
         }, QRect(52, 20, 30, 60), true},
        {"time marker left of the plot: no line inside", [&](QPainter* dc) {
             DrawTimeMarker(plot, dc, &tx, 0, 0xFFFFFF, "Now", Font(), 10);
         }, QRect(100, 100, 250, 180), false},
    });
    QImage image = Canvas();
    {
        QPainter dc(&image);
        DrawZoomRect(&dc, &tx, &ty, 0x0000FF, 0x0000FF, QRect(100, 100, 100, 50), &plot);
    }
    EXPECT_EQ(image.pixelColor(100, 120), QColor(255, 0, 0)); // outline
    // Colours are passed with red in the low byte, so 0x0000FF is red. Laid thinly over white it
    // keeps red high and lowers green.
    const QColor fill = image.pixelColor(150, 120);
    EXPECT_GT(fill.red(), 200); // a light, translucent fill
    EXPECT_LT(fill.green(), 255);
    // Dash-dot guide line from the plot's left edge: partly painted.
    const int guide = Ink(image, QRect(50, 100, 50, 1));
    EXPECT_GT(guide, 10);
    EXPECT_LT(guide, 50);
}

// Points are carried from the front to the back plane by the corner's offset, 50 right and 50 up.
// The X tick at 100 runs from (100, 200) to (150, 150) and then up to (150, 50); the Y tick at 100
// runs from (50, 100) to (100, 50) and then right to (250, 50).
TEST(ShapeRenderers, WaterfallCornerAndGridsRunToTheBackPlane)
{
    const PixelRect front{50, 50, 250, 200};
    const PixelRect narrow{50, 50, 90, 200}; // its right edge lies left of the corner
    const QPoint corner(100, 150);           // the back plane: 50 right and 50 up
    const std::vector<TickLabel> xTicks{{"1", 100, 0}, {"2", 150, 0}};
    const std::vector<TickLabel> yTicks{{"1", 100, 0}, {"2", 180, 0}};
    struct Case
    {
        const char* name;
        std::function<void(QPainter*)> draw;
        std::vector<QPoint> inked;
        // Points that must stay white; some lie one pixel past a line's end, such as (251, 150),
        // to catch an overrun.
        std::vector<QPoint> blank;
    };
    const Case cases[] = {
        {"corner: depth edge, back vertical and back floor",
         [&](QPainter* dc) { DrawWaterfallCorner(dc, front, corner, &kPen); },
         {{50, 200}, {75, 175}, {100, 150}, {100, 100}, {100, 50}, {200, 150}, {250, 150}},
         {{150, 100}, {251, 150}, {100, 49}}},
        {"X grid: floor diagonals and back verticals",
         [&](QPainter* dc) { DrawWaterfallGridX(dc, front, xTicks, corner, &kPen); },
         {{100, 200}, {125, 175}, {150, 150}, {150, 50}, {175, 175}, {200, 100}, {200, 50}},
         {{100, 100}, {150, 49}, {120, 120}}},
        {"X grid: nothing when the front ends left of the corner",
         [&](QPainter* dc) { DrawWaterfallGridX(dc, narrow, xTicks, corner, &kPen); }, {}, {{125, 175}, {150, 100}}},
        {"Y grid: side diagonals and back horizontals",
         [&](QPainter* dc) { DrawWaterfallGridY(dc, front, yTicks, corner, &kPen); },
         {{50, 100}, {75, 75}, {100, 50}, {200, 50}, {250, 50}, {50, 180}, {100, 130}, {250, 130}},
         {{251, 50}, {75, 100}, {150, 100}}},
        {"Y grid: no back horizontals when the front ends left of the corner",
         [&](QPainter* dc) { DrawWaterfallGridY(dc, narrow, yTicks, corner, &kPen); },
         {{75, 75}, {100, 50}},
         {{95, 50}, {150, 50}}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        QImage image = Canvas();
        {
            QPainter dc(&image);
            c.draw(&dc);
        }
        for (QPoint p : c.inked)
            EXPECT_NE(image.pixel(p), kWhite) << p.x() << "," << p.y();
        for (QPoint p : c.blank)
            EXPECT_EQ(image.pixel(p), kWhite) << p.x() << "," << p.y();
    }
}

} // namespace
