/*
 * Draws with the graph primitives into small in-memory images and checks which pixels changed and
 * to what colour. Each drawing case gets a fresh Layer, a white image with an open QPainter; the
 * test paints through it, and Painted() or Done() closes the painter before pixels are read.
 * Painted() gives the exact set of inked pixels, while InkBox() gives their bounding rectangle for
 * text and circles, which are checked with a tolerance. Tables of cases feed shared loops of
 * checks. DrawGeometry paints nothing and compares computed angles, points and ray hits instead.
 */
#include "graph/DrawPrimitives.h"
#include "graph/Scale.h"
#include "support/PinnedFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>
#include <utility>

namespace {

// COLORREF keeps red in the low byte and blue in the third, the reverse of QRgb. The checks
// compare against qRgb(), so a primitive that mixed up the two channel orders would fail here.
constexpr COLORREF kRed = 0x0000FF;
constexpr COLORREF kBlue = 0xFF0000;
// Must equal the fill colour of Layer, because "painted" means "differs from this value" in both
// Painted() and InkBox().
const QRgb kWhite = qRgb(255, 255, 255);

using PixelSet = std::set<std::pair<int, int>>;

// A small white layer with a painter open on it.
struct Layer
{
    // The default size gives 40 x 30 = 1200 pixels, the count the clip cases expect when nothing
    // is clipped.
    explicit Layer(int w = 40, int h = 30) : image(w, h, QImage::Format_ARGB32_Premultiplied)
    {
        image.fill(Qt::white);
        painter.begin(&image);
    }
    // Closes the painter so the image can be read. The isActive() test lets it be called again,
    // for instance after Painted(), but nothing more can be drawn on the layer afterwards.
    QImage& Done()
    {
        if (painter.isActive())
            painter.end();
        return image;
    }
    // Collects (x, y) pairs and ignores colour, so a primitive that paints in white leaves no
    // trace here. Tests that care about the colour read the pixel as well.
    PixelSet Painted()
    {
        Done();
        PixelSet set;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (image.pixel(x, y) != kWhite)
                    set.insert({x, y});
        return set;
    }
    // Declared before the painter on purpose: members are destroyed in reverse order, so a painter
    // that is still active ends before its image goes away.
    QImage image;
    QPainter painter;
};

using testsupport::PinnedFont;

// Grows the box by one 1 x 1 rectangle per inked pixel. Uniting with a null QRect yields the other
// rectangle, so the first pixel sets the box, and an untouched image returns a null one.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != kWhite)
                box |= QRect(x, y, 1, 1);
    return box;
}

// Builds the expected set for a horizontal line, one pixel per listed x.
PixelSet Row(int y, std::initializer_list<int> xs)
{
    PixelSet set;
    for (int x : xs)
        set.insert({x, y});
    return set;
}

} // namespace

// Compares whole pixel sets, so a missing pixel and a surplus one both fail. The bare writer stops
// short of the end point, while the DrawLine functions include it.
TEST(DrawLines, PixelsFollowTheEndPixelAndPatternRules)
{
    struct Case
    {
        const char* name;
        std::function<void(QPainter*)> draw;
        PixelSet expected;
    };
    const QPen solid = MakeStylePen(0, 1, kRed);
    const QPen dotted = MakeStylePen(2, 1, kRed);
    const QPen dashed = MakeStylePen(1, 1, kRed);
    const std::vector<Case> cases = {
        {"bare line leaves out its end",
         [&](QPainter* p) {
             // The writer goes out of scope when the lambda returns, before the loop closes the
             // painter and reads the layer.
             PixelLineWriter w(p, solid, true);
             w.MoveTo({0, 0});
             w.LineTo({5, 0});
         },
         Row(0, {0, 1, 2, 3, 4})},
        {"end pixel form covers both ends",
         [&](QPainter* p) {
             p->setPen(solid);
             DrawLineWithEndPixel(p, {0, 0}, {5, 0});
         },
         Row(0, {0, 1, 2, 3, 4, 5})},
        {"dashed pen still gets its end pixel",
         [&](QPainter* p) { DrawLineWithPen(p, {0, 0}, {5, 0}, &dashed); },
         Row(0, {0, 1, 2, 3, 4, 5})},
        {"dotted pen one on one off",
         [&](QPainter* p) { DrawLineWithPen(p, {0, 2}, {9, 2}, &dotted); },
         Row(2, {0, 2, 4, 6, 8, 9})},
        {"reverse direction", [&](QPainter* p) { DrawLineWithPen(p, {5, 1}, {2, 1}, &solid); },
         Row(1, {2, 3, 4, 5})},
        {"vertical", [&](QPainter* p) { DrawVertLineInRect(p, {0, 1, 9, 4}, 3, &solid); },
         PixelSet{{3, 1}, {3, 2}, {3, 3}, {3, 4}}},
        {"diagonal", [&](QPainter* p) { DrawLineColor(p, {0, 0}, {3, 3}, kRed); },
         PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"horizontal in rect", [&](QPainter* p) { DrawHorzLineInRect(p, {2, 0, 4, 9}, 5, &solid); },
         Row(5, {2, 3, 4})},
        {"null pen draws nothing", [&](QPainter* p) { DrawLineWithPen(p, {0, 0}, {5, 0}, nullptr); }, {}},
        // 18 on, 6 off: the row uses 18 + 6 + 6, the column goes on with the 12 left.
        {"dashes run on round a corner",
         [&](QPainter* p) {
             // The row has 30 pixels: 0 to 17 on, 18 to 23 off, 24 to 29 on. That uses 6 of the
             // second dash, and its remaining 12 cover the ten column pixels from (30, 0) to (30,
             // 9). A pattern restarted at the corner would also fill those ten, so the row is what
             // pins the 18 and 6 lengths.
             PixelLineWriter w(p, dashed, true);
             w.MoveTo({0, 0});
             w.LineTo({30, 0});
             w.LineTo({30, 10});
         },
         [] {
             PixelSet set;
             for (int x = 0; x < 30; ++x)
                 if (x < 18 || x >= 24)
                     set.insert({x, 0});
             for (int y = 0; y < 10; ++y)
                 set.insert({30, y});
             return set;
         }()},
        // 9 on, 6 off, 3 on, 6 off from the bottom up, the end pixel included.
        {"dash-dot column upwards",
         [&](QPainter* p) {
             // LineTo covers y = 27 down to 3 and leaves out its end, so SetPixel adds y = 2. On
             // are 27 to 19, 12 to 10 and 3 to 2; the gaps are 18 to 13 and 9 to 4.
             const QPen dashDot = MakeStylePen(3, 1, kRed);
             PixelLineWriter w(p, dashDot, true);
             w.MoveTo({4, 27});
             w.LineTo({4, 2});
             w.SetPixel({4, 2});
         },
         [] {
             PixelSet set;
             for (int y = 27; y >= 19; --y)
                 set.insert({4, y});
             for (int y = 12; y >= 10; --y)
                 set.insert({4, y});
             for (int y = 3; y >= 2; --y)
                 set.insert({4, y});
             return set;
         }()},
        {"dotted column of one pixel is its start",
         [&](QPainter* p) { DrawLineWithPen(p, {7, 7}, {7, 7}, &dotted); }, PixelSet{{7, 7}}},
        {"line from outside the layer enters at its corner",
         [&](QPainter* p) { DrawLineColor(p, {-5, -5}, {3, 3}, kRed); },
         PixelSet{{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {"line wholly outside the layer draws nothing",
         [&](QPainter* p) { DrawLineColor(p, {-9, 2}, {-2, 6}, kRed); }, {}},
    };
    // The set comparison proves the positions, the inner loop the colour. Reading the image there
    // is possible because Painted() has already closed the painter.
    for (const Case& c : cases)
    {
        Layer layer;
        c.draw(&layer.painter);
        EXPECT_EQ(layer.Painted(), c.expected) << c.name;
        for (auto [x, y] : c.expected)
            EXPECT_EQ(layer.image.pixel(x, y), qRgb(255, 0, 0)) << c.name << " at " << x << "," << y;
    }
}

// With a dotted pen from x = 0, pixel 1 is a gap and pixel 2 a dot. The gap shows whether the
// background was painted; the dot must be red either way.
TEST(DrawLines, OpaqueBackgroundPaintsGapsOnlyWhereTheDeviceModeCounts)
{
    const QPen dotted = MakeStylePen(2, 1, kRed);
    for (bool withPen : {false, true})
    {
        Layer layer;
        layer.painter.setBackgroundMode(Qt::OpaqueMode);
        layer.painter.setBackground(QColor(0, 0, 255));
        // DrawLineWithEndPixel takes no pen argument and draws with the one set on the painter, so
        // it has to be set here.
        layer.painter.setPen(dotted);
        if (withPen)
            DrawLineWithPen(&layer.painter, {0, 0}, {6, 0}, &dotted);
        else
            DrawLineWithEndPixel(&layer.painter, {0, 0}, {6, 0});
        layer.Done();
        // DrawLineWithPen is always transparent; the bare form keeps the device's mode.
        EXPECT_EQ(layer.image.pixel(1, 0), withPen ? kWhite : qRgb(0, 0, 255)) << withPen;
        EXPECT_EQ(layer.image.pixel(2, 0), qRgb(255, 0, 0));
    }
}

// Both corners belong to the rectangle: 10 to 20 is 11 pixels, so a fill has 11 x 11 = 121 and a
// one-pixel outline 4 x 11 - 4 = 40. A rectangle whose left equals its right counts as empty and
// paints nothing, not a single column.
TEST(DrawRects, RectanglesAreInclusive)
{
    const QPen pen = MakeStylePen(0, 1, kBlue);
    const PixelRect rect{10, 10, 20, 20};
    struct Case
    {
        const char* name;
        std::function<void(QPainter*)> draw;
        size_t count;
        QRgb inside; // colour at (15, 15)
    };
    const std::vector<Case> cases = {
        {"fill", [&](QPainter* p) { FillRectColor(p, rect, kRed); }, 121, qRgb(255, 0, 0)},
        {"outline", [&](QPainter* p) { DrawRectOutline(p, rect, &pen); }, 40, kWhite},
        {"filled outlined", [&](QPainter* p) { DrawFilledRectOutlined(p, rect, &pen, kRed); }, 121, qRgb(255, 0, 0)},
        {"pen and colour", [&](QPainter* p) { DrawRectPenColor(p, rect, &pen, kRed); }, 121, qRgb(255, 0, 0)},
        {"empty rectangle", [&](QPainter* p) { FillRectColor(p, {10, 10, 10, 20}, kRed); }, 0, kWhite},
    };
    for (const Case& c : cases)
    {
        Layer layer;
        c.draw(&layer.painter);
        const PixelSet painted = layer.Painted();
        EXPECT_EQ(painted.size(), c.count) << c.name;
        EXPECT_EQ(layer.image.pixel(15, 15), c.inside) << c.name;
        // An empty case has no ink, so the box and the far corner are checked only where pixels
        // are expected.
        if (c.count)
        {
            EXPECT_EQ(InkBox(layer.image), QRect(QPoint(10, 10), QPoint(20, 20))) << c.name;
            EXPECT_NE(layer.image.pixel(20, 20), kWhite) << c.name;
        }
    }
    // The count of 121 can't tell border from fill. Sampling an edge and a corner shows that the
    // blue outline lies on top of the red fill.
    Layer outlined;
    DrawFilledRectOutlined(&outlined.painter, rect, &pen, kRed);
    outlined.Done();
    EXPECT_EQ(outlined.image.pixel(10, 15), qRgb(0, 0, 255));
    EXPECT_EQ(outlined.image.pixel(20, 20), qRgb(0, 0, 255));
}

// Fills the whole layer under different clips and counts what got through. An inclusive clip from
// 2 to 5 passes 4 x 4 = 16 pixels; 1200 means that no clip was in force.
TEST(DrawClip, RegionsDoNotNestAndDegenerateOnesLeaveDrawingUnclipped)
{
    struct Case
    {
        const char* name;
        std::function<void(QPainter*)> draw;
        size_t count;
    };
    const PixelRect all{0, 0, 39, 29};
    const std::vector<Case> cases = {
        {"rect clips inclusive",
         [&](QPainter* p) {
             CClipRegion clip(p, PixelRect{2, 2, 5, 5});
             FillRectColor(p, all, kRed);
         },
         16},
        {"empty rect sets no clip",
         [&](QPainter* p) {
             CClipRegion clip(p, PixelRect{2, 2, 2, 9});
             FillRectColor(p, all, kRed);
         },
         1200},
        {"two points set no clip",
         [&](QPainter* p) {
             CClipRegion clip = CClipRegion::CClipRegionPolygon(p, {{0, 0}, {5, 5}});
             FillRectColor(p, all, kRed);
         },
         1200},
        {"inner end unclips while the outer lives",
         [&](QPainter* p) {
             CClipRegion outer(p, PixelRect{0, 0, 3, 3});
             {
                 // When the inner region ends it removes the clip altogether and doesn't bring
                 // back the outer one. The fill then reaches 1200 pixels, where a nested clip
                 // would have let through 16.
                 CClipRegion inner(p, PixelRect{0, 0, 1, 1});
             }
             FillRectColor(p, all, kRed);
         },
         1200},
    };
    for (const Case& c : cases)
    {
        Layer layer;
        c.draw(&layer.painter);
        EXPECT_EQ(layer.Painted().size(), c.count) << c.name;
    }
    // Without a painter there is nothing to undo, and Restore() reports that as false.
    EXPECT_FALSE(CClipRegion(nullptr, PixelRect{0, 0, 5, 5}).Restore());
}

TEST(DrawText, AnchorsFollowTheAlignmentFlags)
{
    const QFont font = PinnedFont(20);
    const QString text = QStringLiteral("HH"); // no descenders: ink ends on the baseline
    const QPoint anchor(60, 40);
    struct Case
    {
        unsigned align;
        int cellLeftFromAnchor; // in text widths: 0, -1/2, -1
        int baselineFromAnchor; // +ascent, 0, -descent
    };
    Layer probe(120, 80);
    // Measured against an image of the same kind as the one drawn on, so that the metrics use the
    // same resolution as the painted text.
    const QFontMetrics fm(font, &probe.image);
    const int w = fm.horizontalAdvance(text);
    const std::vector<Case> cases = {
        {TA_LEFT | TA_TOP, 0, fm.ascent()},
        {TA_RIGHT | TA_BOTTOM, -w, -fm.descent()},
        {TA_CENTER | TA_BASELINE, -w / 2, 0},
        {TA_CENTER | TA_BOTTOM, -w / 2, -fm.descent()},
    };
    for (const Case& c : cases)
    {
        Layer layer(120, 80);
        DrawTextTransparent(&layer.painter, text, anchor, c.align, &font, 0);
        const QRect ink = InkBox(layer.Done());
        const int cellLeft = anchor.x() + c.cellLeftFromAnchor;
        const int baseline = anchor.y() + c.baselineFromAnchor;
        ASSERT_FALSE(ink.isEmpty()) << c.align;
        // The baseline is the first row below the letters, so the last ink row is one above it.
        // One pixel of tolerance is left for rasterising, and four on the left for the side
        // bearing of the H.
        EXPECT_NEAR(ink.bottom(), baseline - 1, 1) << c.align;
        EXPECT_GE(ink.left(), cellLeft) << c.align;
        EXPECT_LE(ink.left(), cellLeft + 4) << c.align;
        EXPECT_LE(ink.right(), cellLeft + w) << c.align;
    }

    // Opaque text fills its cell with the background colour.
    Layer opaque(120, 80);
    DrawTextOpaque(&opaque.painter, text, anchor, TA_LEFT | TA_TOP, &font, 0, kBlue);
    opaque.Done();
    EXPECT_EQ(opaque.image.pixel(anchor.x(), anchor.y()), qRgb(0, 0, 255));
    // The cell is w wide and ascent + descent high, starting at the anchor. This is its last
    // pixel; the columns just left and right of the cell must stay white.
    EXPECT_EQ(opaque.image.pixel(anchor.x() + w - 1, anchor.y() + fm.ascent() + fm.descent() - 1), qRgb(0, 0, 255));
    EXPECT_EQ(opaque.image.pixel(anchor.x() + w, anchor.y()), kWhite);
    EXPECT_EQ(opaque.image.pixel(anchor.x() - 1, anchor.y()), kWhite);
}

TEST(DrawText, CentredFormsCentreOnTheirPoint)
{
    const QFont font = PinnedFont(20);
    const QString text = QStringLiteral("HHH");
    Layer probe(120, 80);
    const QFontMetrics fm(font, &probe.image);
    const int h = fm.ascent() + fm.descent();

    Layer centred(120, 80);
    DrawTextCentred(&centred.painter, text, {60, 40}, &font, 0);
    const QRect ink = InkBox(centred.Done());
    EXPECT_NEAR(ink.center().x(), 60, 2);
    EXPECT_GE(ink.top(), 40 - h / 2 - 1);
    EXPECT_LE(ink.bottom(), 40 + h / 2);

    // FillRectWithText: the text stands on the rectangle's centre line.
    Layer filled(120, 80);
    // The rectangle is centred on (60, 40), the same point as above, but the text goes above the
    // centre line here and isn't centred on it vertically.
    FillRectWithText(&filled.painter, text, {10, 10, 110, 70}, &font, 0, kRed);
    filled.Done();
    QRect textInk;
    for (int y = 0; y < 80; ++y)
        for (int x = 0; x < 120; ++x)
            if (qRed(filled.image.pixel(x, y)) < 128)
                textInk |= QRect(x, y, 1, 1);
    EXPECT_NEAR(textInk.center().x(), 60, 2);
    EXPECT_LT(textInk.bottom(), 40);
    // The text cell ends on the centre line, which puts the baseline one descent above it and the
    // last ink row one pixel higher still.
    EXPECT_NEAR(textInk.bottom(), 40 - fm.descent() - 1, 1);
    EXPECT_EQ(filled.image.pixel(110, 70), qRgb(255, 0, 0));

    Layer none(120, 80);
    // A null font is accepted and draws nothing.
    DrawTextCentred(&none.painter, text, {60, 40}, nullptr, 0);
    EXPECT_TRUE(none.Painted().empty());
}

// Style numbers without a marker, such as 0, 3 and 13, must leave the layer untouched.
TEST(DrawShapes, MarkersAndArrows)
{
    struct Case
    {
        int style;
        bool paints;
    };
    for (const Case& c : std::vector<Case>{{1, true}, {2, true}, {3, false}, {4, true}, {8, true}, {12, true},
                                           {13, false}, {0, false}})
    {
        Layer layer;
        DrawMarker(&layer.painter, c.style, {20, 15}, 6, kRed, kRed);
        EXPECT_EQ(!layer.Painted().empty(), c.paints) << c.style;
    }

    // The head angle is in degrees: 35 degrees gives a head 10 pixels long and 7 wide.
    const QPen headPen = MakeStylePen(0, 1, kBlue);
    Layer arrow(40, 30);
    DrawArrow(&headPen, 5, 10, 25, 10, &arrow.painter, 35.0, kRed);
    arrow.Done();
    // The tip is at x = 25, so x = 17 lies inside the ten-pixel head and takes the pen's blue. At
    // x = 12, behind the head and two rows off the shaft, nothing is painted; the shaft itself is
    // red.
    EXPECT_EQ(arrow.image.pixel(17, 12), qRgb(0, 0, 255));
    EXPECT_EQ(arrow.image.pixel(12, 12), kWhite);
    EXPECT_EQ(arrow.image.pixel(8, 10), qRgb(255, 0, 0));

    Layer zero;
    // Start and end coincide, so the arrow has no direction and neither shaft nor head is drawn.
    DrawArrow(&headPen, 5, 10, 5, 10, &zero.painter, 35.0, kRed);
    EXPECT_TRUE(zero.Painted().empty());
}

TEST(DrawGeometry, AnglesPointsAndRays)
{
    struct AngleCase
    {
        double in;
        double out;
    };
    // The result is 90 - angle, wrapped into the range above 0 up to 360. So 90 gives 360 and not
    // 0, and -450 gives 540 - 360 = 180.
    for (const AngleCase& c : std::vector<AngleCase>{{-450, 180}, {90, 360}, {0, 90}, {180, 270}, {720, 90}, {-90, 180}})
        EXPECT_DOUBLE_EQ(ToClockAngle(c.in), c.out) << c.in;

    // Angles are in degrees, counter-clockwise from the x axis with y growing upwards: 90 degrees,
    // radius 2 and centre (1, 1) give (1, 3).
    EXPECT_EQ(PointOnCircle(90, 2, 1, 1), QPointF(1, 3));
    EXPECT_EQ(PointOnCircle(180, 2, 1, 1), QPointF(-1, 1));

    const PixelRect rect{0, 0, 10, 10};
    const QPoint corner(10, 10), outside(11, 5);
    EXPECT_TRUE(IsPointInRect(&rect, &corner));
    EXPECT_FALSE(IsPointInRect(&rect, &outside));
    EXPECT_FALSE(IsPointInRect(nullptr, &corner));

    QPointF hit;
    EXPECT_FALSE(IntersectRaySegment(0, 0, 1, 0, 0, 1, 5, 1, hit)) << "parallel";
    EXPECT_FALSE(IntersectRaySegment(0, 0, 1, 0, -3, -1, -3, 1, hit)) << "behind the start";
    // The ray runs on past (1, 1) until it meets the segment at x = 4.
    ASSERT_TRUE(IntersectRaySegment(0, 0, 1, 1, 4, 0, 4, 10, hit));
    EXPECT_EQ(hit, QPointF(4, 4));

    struct RayCase
    {
        double x, y, angle;
        std::vector<QPointF> hits;
    };
    const CScale xs(0, 10), ys(0, 10);
    const std::vector<RayCase> rays = {
        {5, 5, 90, {QPointF(5, 10)}},
        {5, 5, 0, {QPointF(10, 5)}},
        {5, 5, 45, {QPointF(10, 10), QPointF(10, 10)}},
        {-5, 5, 0, {QPointF(10, 5)}}, // outside: the near edge is not tested
    };
    for (const RayCase& c : rays)
    {
        std::vector<QPointF> out;
        ClipRayToScaleRect(xs, ys, out, c.x, c.y, c.angle);
        ASSERT_EQ(out.size(), c.hits.size()) << c.angle;
        for (size_t i = 0; i < out.size(); ++i)
        {
            EXPECT_NEAR(out[i].x(), c.hits[i].x(), 1e-9);
            EXPECT_NEAR(out[i].y(), c.hits[i].y(), 1e-9);
        }
    }
}

// The rectangle is 11 pixels wide and 21 high, counted inclusively. The ink must be about 11 in
// both directions, so the height doesn't stretch the circle.
TEST(DrawShapes, FilledCircleUsesTheWidthAsDiameter)
{
    Layer layer(40, 40);
    DrawFilledCircle(kRed, kRed, &layer.painter, {5, 5, 15, 25});
    const QRect ink = InkBox(layer.Done());
    EXPECT_NEAR(ink.width(), 11, 1);
    EXPECT_NEAR(ink.height(), 11, 1);
}
