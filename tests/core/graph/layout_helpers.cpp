/*
 * Checks the geometry behind graph windows: how a rectangle is split into panes, how points and
 * positions map to angles and places, and how text, scales and a titled picture are laid out. Most
 * tests walk a table of cases and compare exact pixels. Sizes that depend on text are derived from
 * measurements with the pinned font, not written as literals. The font and clipboard tests need a
 * running QGuiApplication. The clipboard and the user settings are shared by the process, and the
 * last test puts back the settings it changes.
 */
#include "graph/GraphLayout.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"
#include "support/PinnedFont.h"

#include <QClipboard>
#include <QFont>
#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

namespace {

using testsupport::PinnedFont;

// Uses EXPECT because an ASSERT can't return from a function that has a result. After a failed
// measurement the caller therefore goes on with the width of whatever is in the rectangle.
int TextWidth(const QFont& font, const QString& text)
{
    PixelRect rect;
    EXPECT_TRUE(MeasureTextShared(&font, text, rect));
    return rect.Width();
}

} // namespace

// Lets a failed comparison print its edges. It has external linkage, so a second definition in
// another source file of the same program would clash when linking.
std::ostream& operator<<(std::ostream& os, const PixelRect& r)
{
    return os << "{" << r.left << "," << r.top << "," << r.right << "," << r.bottom << "}";
}

// Panes here fill a column from top to bottom before the next one starts. Row heights are cut to
// whole pixels: 100 / 3 gives 33, so three rows end at 99 and the last pixel row stays unused.
TEST(LayoutPanes, SplittingFollowsColumnsAndTruncatedRows)
{
    struct Case
    {
        const char* name;
        int count;
        bool force;
        PixelRect rect;
        std::vector<PixelRect> panes;
    };
    const PixelRect r{0, 0, 200, 100};
    // Three panes are a special layout unless rows are forced; four still share one column, and
    // five are the first to use two, with rows for the fuller column.
    const std::vector<Case> cases = {
        {"one", 1, false, r, {r}},
        {"two halves", 2, false, r, {{0, 0, 200, 50}, {0, 50, 200, 100}}},
        {"three: two quarters and the right half", 3, false, r,
         {{0, 0, 100, 50}, {0, 50, 100, 100}, {100, 0, 200, 100}}},
        {"three forced into rows", 3, true, r, {{0, 0, 200, 33}, {0, 33, 200, 66}, {0, 66, 200, 99}}},
        {"four in one column", 4, false, r,
         {{0, 0, 200, 25}, {0, 25, 200, 50}, {0, 50, 200, 75}, {0, 75, 200, 100}}},
        {"five: three left, two right", 5, false, r,
         {{0, 0, 100, 33}, {0, 33, 100, 66}, {0, 66, 100, 99}, {100, 0, 200, 33}, {100, 33, 200, 66}}},
        {"none", 0, false, r, {}},
    };
    for (const Case& c : cases)
    {
        std::vector<PixelRect> panes;
        EXPECT_TRUE(SplitRectIntoPanes(c.count, c.rect, panes, c.force)) << c.name;
        EXPECT_EQ(panes, c.panes) << c.name;
    }
    std::vector<PixelRect> panes;
    // An empty rectangle (here width 0) fails, whereas a count of 0 succeeds with no panes.
    EXPECT_FALSE(SplitRectIntoPanes(2, {5, 5, 5, 50}, panes, false));
    EXPECT_TRUE(panes.empty());
}

// The grid fills row by row, unlike the column-wise split above. Column count 0 lets the function
// choose: 3 panes get one column, 5 get two, 7 and 10 get three.
TEST(LayoutPanes, GridChoosesColumnsFromTheCount)
{
    struct Case
    {
        int columns;
        int count;
        PixelRect rect;
        size_t firstRowPanes;
        PixelRect lastPane;
    };
    // First row: 10 panes in 3 columns need 4 rows of 100 / 4 = 25 pixels, so the tenth pane
    // stands alone in the row from 75 to 100.
    const std::vector<Case> cases = {
        {0, 10, {0, 0, 300, 100}, 3, {0, 75, 100, 100}},
        {0, 5, {0, 0, 200, 90}, 2, {0, 60, 100, 90}},
        {0, 7, {0, 0, 300, 90}, 3, {0, 60, 100, 90}},
        {0, 3, {0, 0, 200, 100}, 1, {0, 66, 200, 99}},
        {2, 3, {0, 0, 200, 100}, 2, {0, 50, 100, 100}},
    };
    for (const Case& c : cases)
    {
        std::vector<PixelRect> panes{{1, 2, 3, 4}}; // cleared first
        ASSERT_TRUE(SplitRectIntoGrid(c.columns, c.count, c.rect, panes)) << c.count;
        ASSERT_EQ(panes.size(), size_t(c.count));
        size_t firstRow = 0;
        // The grid doesn't report its columns, so they are counted as the panes that start at the
        // top edge.
        while (firstRow < panes.size() && panes[firstRow].top == c.rect.top)
            ++firstRow;
        EXPECT_EQ(firstRow, c.firstRowPanes) << c.count;
        EXPECT_EQ(panes.back(), c.lastPane) << c.count;
        EXPECT_EQ(panes[firstRow - 1].right, c.rect.right) << c.count;
    }
    std::vector<PixelRect> panes;
    // A count of 0 fails here, though SplitRectIntoPanes accepts it.
    EXPECT_FALSE(SplitRectIntoGrid(0, 0, {0, 0, 10, 10}, panes));

    // Odd pixels go to the right and lower panes: 101 splits into 50 and 51, 51 into 25 and 26.
    ASSERT_TRUE(SplitRectThreePanes({0, 0, 101, 51}, panes));
    EXPECT_EQ(panes, (std::vector<PixelRect>{{0, 0, 50, 25}, {0, 25, 50, 51}, {50, 0, 101, 51}}));
}

// A stacked view takes more columns only when its panes would be too low for
// their scales and the wider grid leaves each pane room for them (a canvas
// draws into its client less one pixel: 101 x 201 pixels at least).
TEST(LayoutPanes, StackedGridKeepsRoomForTheScales)
{
    struct Case
    {
        const char* name;
        int columns;
        PixelRect rect;
        size_t columnsMade;
    };
    // Traced for 300 pixels of height and eight panes: two columns need four rows of 75, three
    // need three rows of 100, one short of 101, and four need two rows of 150 at a width of 250,
    // which fits. With a height of 150, two columns give rows of 37 and three are only 166 wide,
    // so the request stands.
    const std::vector<Case> cases = {
        {"rows of 68 pixels: two columns of four", 1, {0, 0, 1000, 550}, 2},
        {"rows of 106 pixels: as asked", 1, {0, 0, 1000, 850}, 1},
        {"three rows of 100 pixels are still too low: four columns", 1, {0, 0, 1000, 300}, 4},
        {"columns of 175 pixels would be too narrow: as asked", 1, {0, 0, 350, 550}, 1},
        {"no grid fits: as asked", 1, {0, 0, 500, 150}, 1},
        {"automatic three columns of rows of 83 pixels: four", 0, {0, 0, 1000, 250}, 4},
        {"more columns asked than needed: as asked", 3, {0, 0, 1000, 850}, 3},
    };
    for (const Case& c : cases)
    {
        std::vector<PixelRect> panes;
        ASSERT_TRUE(SplitStackedGrid(c.columns, 8, c.rect, panes)) << c.name;
        ASSERT_EQ(panes.size(), 8u) << c.name;
        size_t firstRow = 0;
        while (firstRow < panes.size() && panes[firstRow].top == c.rect.top)
            ++firstRow;
        EXPECT_EQ(firstRow, c.columnsMade) << c.name;
        EXPECT_EQ(panes[firstRow - 1].right, c.rect.right) << c.name;
        // With automatic columns eight panes start from three, so a different number means the
        // grid was widened.
        const bool widened = c.columns == 0 ? c.columnsMade != 3 : c.columnsMade != size_t(c.columns);
        for (const PixelRect& pane : panes) {
            // Only a widened grid has to reach the minimum height. One kept as asked may be far
            // lower, as 150 / 8 = 18 shows.
            if (widened) {
                EXPECT_GE(pane.Height(), 101) << c.name << " " << pane;
            }
        }
    }
    std::vector<PixelRect> panes;
    EXPECT_FALSE(SplitStackedGrid(1, 0, {0, 0, 10, 10}, panes));
    // A single pane takes the whole rectangle, even one below the minimum size.
    ASSERT_TRUE(SplitStackedGrid(1, 1, {0, 0, 100, 50}, panes));
    EXPECT_EQ(panes, (std::vector<PixelRect>{{0, 0, 100, 50}}));
}

TEST(LayoutGeometry, WaterfallDragAndLegend)
{
    struct AngleCase
    {
        QPoint point;
        double angle;
        double overlap;
    };
    const PixelRect rect{0, 0, 100, 100};
    // The angle is taken from the lower left corner: (100, 50) lies 100 across and 50 up, and
    // atan(50 / 100) is 26.565 degrees. Points on the bottom edge give 90 instead of 0. The
    // overlap is the distance from the top in percent, and (150, -20) is first clamped to (100,
    // 0).
    for (const AngleCase& c : std::vector<AngleCase>{
             {{0, 100}, 90, 100}, {{100, 0}, 45, 0}, {{150, -20}, 45, 0}, {{50, 100}, 90, 100}, {{100, 50}, 26.565, 50}})
    {
        double angle = -1, overlap = -1;
        ASSERT_TRUE(WaterfallAngleFromPoint(rect, c.point, angle, overlap));
        EXPECT_NEAR(angle, c.angle, 1e-3) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(overlap, c.overlap);
    }
    double angle, overlap;
    EXPECT_FALSE(WaterfallAngleFromPoint({0, 0, 0, 10}, {0, 0}, angle, overlap));

    struct DragCase
    {
        QPoint start, current;
        bool ok;
        QRect rect;
        int flag;
    };
    const QRect untouched(7, 7, 7, 7);
    // Corners are put in order whatever the drag direction. The flag becomes 1 only for a drag
    // both left and up. A drag without size succeeds and clears the flag but leaves the rectangle,
    // while a negative coordinate fails and writes neither, which the preset 7s and 9 reveal.
    for (const DragCase& c : std::vector<DragCase>{
             {{10, 20}, {30, 5}, true, QRect(10, 5, 20, 15), 0},
             {{30, 20}, {10, 5}, true, QRect(10, 5, 20, 15), 1},
             {{30, 5}, {10, 20}, true, QRect(10, 5, 20, 15), 0},
             {{10, 5}, {30, 20}, true, QRect(10, 5, 20, 15), 0},
             {{10, 5}, {10, 5}, true, untouched, 0},
             {{10, 5}, {-1, 20}, false, untouched, 9},
         })
    {
        QRect r = untouched;
        int flag = 9;
        EXPECT_EQ(DragRectFromPoints(c.start, c.current, r, flag), c.ok);
        EXPECT_EQ(r, c.rect);
        EXPECT_EQ(flag, c.flag);
    }

    struct LegendCase
    {
        int pos, h, v;
    };
    // Positions 2 to 9 walk round the border of a 3 by 3 grid and skip its centre. Outside that
    // range both places become 0, yet the result is still the position less 2.
    for (const LegendCase& c : std::vector<LegendCase>{
             {2, 1, 1}, {3, 2, 1}, {4, 3, 1}, {5, 3, 2}, {6, 3, 3}, {7, 2, 3}, {8, 1, 3}, {9, 1, 2}, {1, 0, 0}, {10, 0, 0}})
    {
        int h = -1, v = -1;
        EXPECT_EQ(LegendPlaceFromPos(c.pos, h, v), c.pos - 2);
        EXPECT_EQ(h, c.h) << c.pos;
        EXPECT_EQ(v, c.v) << c.pos;
    }
}

// Shortening cuts from the front, so the end of a path, its most specific part, stays readable.
TEST(LayoutText, ShortenFromTheFront)
{
    const QFont font = PinnedFont(12);
    const QString text = QStringLiteral("Plant\\Machine\\Bearing\\Velocity");
    const int width = TextWidth(font, text);

    QString fits = text;
    EXPECT_TRUE(ShortenTextToWidth(fits, &font, width, 0.5));
    EXPECT_EQ(fits, text);

    QString tooWide = text;
    // A third of the width can't hold the share of 0.6 asked for, so the call fails and the text
    // stays whole. Two thirds with a share of 0.1 succeeds below.
    EXPECT_FALSE(ShortenTextToWidth(tooWide, &font, width / 3, 0.6));
    EXPECT_EQ(tooWide, text);

    QString shortened = text;
    ASSERT_TRUE(ShortenTextToWidth(shortened, &font, width * 2 / 3, 0.1));
    EXPECT_TRUE(shortened.startsWith(QLatin1String("..")));
    // The two dots are skipped, and what follows must be an unbroken tail of the original text.
    EXPECT_TRUE(text.endsWith(shortened.mid(2)));
    EXPECT_LE(TextWidth(font, shortened), width * 2 / 3);
    EXPECT_GT(shortened.size(), 6);

    PixelRect twoLines, oneLine;
    ASSERT_TRUE(MeasureTextShared(&font, QStringLiteral("ab\ncd"), twoLines));
    ASSERT_TRUE(MeasureTextShared(&font, QStringLiteral("ab"), oneLine));
    EXPECT_EQ(twoLines.Height(), 2 * oneLine.Height());
    EXPECT_FALSE(MeasureTextShared(nullptr, QStringLiteral("ab"), oneLine));
    EXPECT_FALSE(MeasureTextShared(&font, QString(), oneLine));
    EXPECT_GT(GetFontTextHeight(nullptr, &font), 0);
}

// Four threads measure the same text 200 times each and must get the width found beforehand on the
// main thread. Misses go into an atomic counter that is checked once, after the joins; the joins
// also keep the captured locals alive long enough.
TEST(LayoutText, SharedMeasuringServesSeveralThreads)
{
    const QFont font = PinnedFont(12);
    const int expected = TextWidth(font, QStringLiteral("0.0000000000"));
    std::vector<std::thread> threads;
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 200; ++i)
            {
                PixelRect r;
                if (!MeasureTextShared(&font, QStringLiteral("0.0000000000"), r) || r.Width() != expected)
                    ++wrong;
            }
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(wrong, 0);
}

TEST(LayoutArea, StripsAndPlot)
{
    const QFont font = PinnedFont(12);
    PixelRect number;
    ASSERT_TRUE(MeasureTextShared(&font, QStringLiteral("0.0000000000"), number));
    // Scale strips are sized in multiples of this sample number, so the expected values below
    // follow the font.
    const int w = number.Width(), h = number.Height();

    CAreaGraph area;
    EXPECT_FALSE(area.Layout({10, 10, 10, 300}, nullptr, &font, false, 1));
    EXPECT_EQ(area.area, PixelRect{});

    // Too narrow for scales: both strips vanish and the plot keeps a margin of 3 pixels on each
    // side.
    ASSERT_TRUE(area.Layout({0, 0, 150, 300}, nullptr, &font, false, 1));
    EXPECT_EQ(area.plot, (PixelRect{3, 3, 147, 297}));
    EXPECT_EQ(area.yStrip.Width(), 0);
    EXPECT_EQ(area.xStrip.Height(), 0);
    EXPECT_FALSE(area.HasTwoRowTimeLabels());

    // The last argument is the number of y axes. Each adds one number width to the left strip, and
    // the second raises the space above the plot from 1.5 to 2.5 text heights.
    ASSERT_TRUE(area.Layout({0, 0, 800, 400}, nullptr, &font, false, 2));
    EXPECT_EQ(area.yStrip.Width(), 2 * w);
    EXPECT_EQ(area.plot.left, area.yStrip.right);
    EXPECT_EQ(area.plot.top, int(2.5 * h));
    EXPECT_EQ(area.plot.right, 800 - int(1.5 * h));
    EXPECT_EQ(area.xStrip.Height(), 2 * h);
    EXPECT_EQ(area.corner, (PixelRect{0, area.yStrip.bottom, area.xStrip.left, 400}));
    ASSERT_EQ(area.yAxisStrips.size(), 2u);
    // Axis 0 lies next to the plot and axis 1 outside it, at the left edge.
    EXPECT_EQ(area.yAxisStrips[0].right, area.plot.left);
    EXPECT_EQ(area.yAxisStrips[0].left, area.plot.left - w);
    EXPECT_EQ(area.yAxisStrips[1].left, 0);
    // An index without an axis falls back to the whole strip.
    EXPECT_EQ(area.GetYAxisStrip(5), area.yStrip);

    // Time labels take a second row, and with it a third text height in the x strip, only if the
    // area is wide enough: 1200 pixels are, 300 are not.
    ASSERT_TRUE(area.Layout({0, 0, 1200, 400}, nullptr, &font, true, 1));
    EXPECT_TRUE(area.HasTwoRowTimeLabels());
    EXPECT_EQ(area.xStrip.Height(), 3 * h);
    EXPECT_EQ(area.plot.top, int(1.5 * h));
    ASSERT_TRUE(area.Layout({0, 0, 300, 400}, nullptr, &font, true, 1));
    EXPECT_FALSE(area.HasTwoRowTimeLabels());
}

TEST(LayoutClipboard, OverflowAndTitledPicture)
{
    struct Case
    {
        PixelRect child;
        int band;
        bool ok;
        int left, top, right, bottom;
    };
    const PixelRect parent{0, 0, 500, 400};
    // Overflow is zero or negative on each side. In the second case the title band of 20 counts
    // too, so the top is 10 - 20 = -10 and the bottom 400 - 450 = -50. A child wholly outside the
    // parent fails with zeros.
    for (const Case& c : std::vector<Case>{
             {{10, 30, 200, 200}, 20, true, 0, 0, 0, 0},
             {{-10, 10, 200, 450}, 20, true, -10, -10, 0, -50},
             {{400, 300, 600, 500}, 0, true, 0, 0, -100, -100},
             {{600, 10, 700, 100}, 0, false, 0, 0, 0, 0},
         })
    {
        int l = 1, t = 1, r = 1, b = 1;
        EXPECT_EQ(GetChildOverflow(parent, c.child, l, t, r, b, c.band), c.ok);
        EXPECT_EQ(l, c.left);
        EXPECT_EQ(t, c.top);
        EXPECT_EQ(r, c.right);
        EXPECT_EQ(b, c.bottom);
    }

    const QFont font = PinnedFont(12);
    QImage client(120, 60, QImage::Format_ARGB32_Premultiplied);
    client.fill(QColor(0, 0, 255));
    QImage picture;
    // The background 0x00FFFF has red in its lowest byte, so it appears as yellow, qRgb(255, 255,
    // 0).
    ASSERT_TRUE(ComposeGraphWithTitle(client, parent, {50, 100, 170, 160}, QStringLiteral("Pump"), &font, 0,
                                      0x00FFFF, picture));
    PixelRect title;
    ASSERT_TRUE(MeasureTextShared(&font, QStringLiteral("Pump"), title));
    const int band = int(1.5 * title.Height());
    EXPECT_EQ(picture.size(), QSize(120, 60 + band));
    EXPECT_EQ(picture.pixel(0, 0), qRgb(255, 255, 0));
    EXPECT_EQ(picture.pixel(0, band), qRgb(0, 0, 255));
    EXPECT_EQ(picture.pixel(119, 60 + band - 1), qRgb(0, 0, 255));
    // Counts band pixels that differ from the background, which proves the title was drawn without
    // depending on glyph shapes.
    int ink = 0;
    for (int y = 0; y < band; ++y)
        for (int x = 0; x < 120; ++x)
            ink += picture.pixel(x, y) != qRgb(255, 255, 0);
    EXPECT_GT(ink, 0);

    // A window partly above its parent loses the hidden rows, band first.
    ASSERT_TRUE(ComposeGraphWithTitle(client, parent, {50, 5, 170, 65}, QStringLiteral("Pump"), &font, 0, 0x00FFFF,
                                      picture));
    // The child starts 5 pixels below the parent's top, so just 5 rows of the band are visible
    // above the 60 client rows.
    EXPECT_EQ(picture.height(), 60 + 5);
    EXPECT_EQ(picture.pixel(0, 5), qRgb(0, 0, 255));
    EXPECT_FALSE(ComposeGraphWithTitle(client, parent, {600, 5, 720, 65}, QStringLiteral("Pump"), &font, 0, 0,
                                       picture));
    EXPECT_FALSE(ComposeGraphWithTitle(QImage(), parent, {50, 100, 170, 160}, QString(), &font, 0, 0, picture));

    ASSERT_TRUE(CopyImageToClipboard(client));
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), client.size());
}

// The settings object is global, so its values are saved first and restored at the end. Keep to
// EXPECT in this test: an ASSERT would return before the restore and leave changed settings to
// later tests.
TEST(LayoutViewOptions, ViewValueInRangeElseTheUserDefault)
{
    cUserGlobalSettings& settings = GetUserSettings();
    // The restore at the end reads this array by index, so both orders must stay alike.
    const int saved[] = {settings.Grid,      settings.SpecTpAxeTypeX, settings.SpecTpAxeTypeY,
                         settings.LimitView, settings.BandViewType,   settings.LegendAlign};
    settings.Grid = 3;
    settings.SpecTpAxeTypeX = 2;
    settings.SpecTpAxeTypeY = 3;
    settings.LimitView = 1;
    settings.BandViewType = 3;
    settings.LegendAlign = 6;

    struct Case
    {
        const char* name;
        int32_t GraphView::*member;
        int (*get)(const GraphView*);
        int valid, invalid, global;
    };
    // Each invalid value lies just outside the accepted range and differs from the user default,
    // so a getter that passed it through would be caught. A null view gives the default as well.
    const std::vector<Case> cases = {
        {"grid", &GraphView::Grid, GetViewGrid, 4, 5, 3},
        {"axis x", &GraphView::SpecAxeTypeX, GetViewSpecAxeTypeX, 3, 4, 2},
        {"axis y", &GraphView::SpecAxeTypeY, GetViewSpecAxeTypeY, 1, 0, 3},
        {"limits", &GraphView::LimitViewType, GetViewLimitViewType, 2, 3, 1},
        {"bands", &GraphView::BandViewType, GetViewBandViewType, 1, -1, 3},
    };
    for (const Case& c : cases)
    {
        GraphView view;
        view.*c.member = c.valid;
        EXPECT_EQ(c.get(&view), c.valid) << c.name;
        view.*c.member = c.invalid;
        EXPECT_EQ(c.get(&view), c.global) << c.name;
        EXPECT_EQ(c.get(nullptr), c.global) << c.name;
    }

    int h = -1, v = -1;
    // The legend has no such default for a null view: it gives -1 and clears both places.
    EXPECT_EQ(GetViewLegendPos(nullptr, h, v), -1);
    EXPECT_EQ(h, 0);
    EXPECT_EQ(v, 0);
    GraphView view;
    // Position 0 falls back to the user setting 6, which maps to 6 - 2 = 4 at place (3, 3). The
    // view's own 8 then wins over the setting and gives 6 at (1, 3).
    view.LegendPos = 0;
    EXPECT_EQ(GetViewLegendPos(&view, h, v), 4);
    EXPECT_EQ(h, 3);
    EXPECT_EQ(v, 3);
    view.LegendPos = 8;
    EXPECT_EQ(GetViewLegendPos(&view, h, v), 6);
    EXPECT_EQ(h, 1);
    EXPECT_EQ(v, 3);

    settings.Grid = saved[0];
    settings.SpecTpAxeTypeX = saved[1];
    settings.SpecTpAxeTypeY = saved[2];
    settings.LimitView = saved[3];
    settings.BandViewType = saved[4];
    settings.LegendAlign = saved[5];
}
