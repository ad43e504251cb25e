/*
 * Checks the arithmetic behind the pages with plain rectangles, lists and strings, without
 * creating a window. The functions turn records into pixels and back, keep drags and scrolling
 * within range, order the window list, and fit pictures and text. Each call gets its full input as
 * arguments, so the tables can be run in any order. Many expected values depend on fractions being
 * cut off, which is why they should be worked out again rather than adjusted by one when a rule
 * changes.
 */
#include "pages/PageGeometry.h"

#include "common/TimeValue.h"
#include "model/dbinterface/Protocol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(PageGeometry, DragAndMenuPlacementStayInTheClientArea)
{
    const QSize client(400, 300);
    struct Case
    {
        const char* name;
        QRect window;
        int dx, dy;
        QRect expected;
    };
    // The limit at the left and top is applied before the one at the right and bottom, which
    // matters for a window larger than the page: moved to -10, it is first raised to 0 and then
    // pulled to 400 - 500 = -100.
    const Case cases[] = {
        {"inside", QRect(10, 10, 50, 20), 5, 7, QRect(15, 17, 50, 20)},
        {"past the left and top", QRect(10, 10, 50, 20), -30, -30, QRect(0, 0, 50, 20)},
        {"past the right and bottom", QRect(300, 250, 50, 20), 80, 80, QRect(350, 280, 50, 20)},
        {"wider than the page ends on its right edge", QRect(0, 0, 500, 20), -10, 0, QRect(-100, 0, 500, 20)},
        {"higher than the page ends on its bottom edge", QRect(0, 0, 50, 400), 0, 5, QRect(0, -100, 50, 400)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ClampDrag(c.window, c.dx, c.dy, client), c.expected) << c.name;

    struct MenuCase
    {
        QPoint point;
        QSize size;
        QRect expected;
    };
    // The window is centred on the point and then pushed inside. 200 - 100 / 2 gives 150; 10 - 50
    // falls below 0 and becomes 0; 395 - 66 = 329 exceeds 400 - 132 and becomes 268.
    const MenuCase menu[] = {
        {QPoint(200, 100), QSize(100, 20), QRect(150, 90, 100, 20)},
        {QPoint(10, 5), QSize(100, 20), QRect(0, 0, 100, 20)},
        {QPoint(395, 295), QSize(132, 20), QRect(268, 280, 132, 20)},
    };
    for (const MenuCase& m : menu)
        EXPECT_EQ(PlaceAtMenuPoint(m.point, m.size, client), m.expected);
}

TEST(PageGeometry, RelativeRectanglesAndTheirPlaces)
{
    // A scrolled page has a negative origin. The offset is taken out first, so left is (180 + 20)
    // / 800 = 0.25 and top is (243 + 40) / 1131.
    const QRect page(-20, -40, 800, 1131);
    const QRect window(180, 243, 200, 113);
    const RelativeRect rel = ComputeRelativeRect(window, page);
    EXPECT_DOUBLE_EQ(rel.left, 0.25);
    EXPECT_DOUBLE_EQ(rel.width, 0.25);
    EXPECT_DOUBLE_EQ(rel.top, 283.0 / 1131.0);
    EXPECT_EQ(PlaceRelative(rel, page), window);

    // A page without size gives zeros and must not lead to a division by zero.
    const RelativeRect empty = ComputeRelativeRect(window, QRect(0, 0, 0, 0));
    EXPECT_EQ(empty.left, 0.0);
    EXPECT_EQ(empty.height, 0.0);

    // Corners are rounded separately, so neighbours keep touching.
    const RelativeRect a{0.0, 0.0, 1.0 / 3.0, 0.5};
    const RelativeRect b{1.0 / 3.0, 0.0, 1.0 / 3.0, 0.5};
    const QRect pa = PlaceRelative(a, QRect(0, 0, 100, 100));
    const QRect pb = PlaceRelative(b, QRect(0, 0, 100, 100));
    // The shared edge at 33.3 is rounded the same way from both sides. Rounding widths instead of
    // corners could open a gap or an overlap.
    EXPECT_EQ(pa.left() + pa.width(), pb.left());
}

TEST(PageGeometry, RebuildRectanglesForOneToManyWindows)
{
    const QSize page(800, 1131);
    for (int n = 1; n <= 6; ++n) {
        // n windows side by side as a tiling would save them.
        for (int i = 0; i < n; ++i) {
            ProtocolItem item;
            item.x = 100.0 * i / n;
            item.w = 100.0 / n;
            item.y = 10.0;
            item.h = 25.0;
            // Left and width are cut to whole pixels separately. For n = 3 the width 266.7 becomes
            // 266 and the last window starts at 533, so it ends at 799 and does not pass the page
            // edge.
            const QRect r = RectFromRecord(item, page);
            EXPECT_EQ(r.left(), int(item.x * 800 / 100)) << n << "/" << i;
            EXPECT_EQ(r.width(), int(item.w * 800 / 100)) << n << "/" << i;
            EXPECT_EQ(r.top(), 113);
            // 25 percent of 1131 is 282.75, so this value shows that sizes are cut off and not
            // rounded up.
            EXPECT_EQ(r.height(), 282);
            EXPECT_LE(r.left() + r.width(), 800);
        }
    }
    // A place saved from whole pixels comes back as those pixels, round after round.
    ProtocolItem saved;
    saved.h = 58.0;
    for (int round = 0; round < 3; ++round) {
        const QRect r = RectFromRecord(saved, QSize(800, 600));
        EXPECT_EQ(r.height(), 348) << round;
        // In floating point 348 / 600 * 100 comes out slightly below 58. Plain truncation would
        // turn that into 347 and shrink the window a little more with each save.
        saved.h = ComputeRelativeRect(r, QRect(0, 0, 800, 600)).height * 100.0;
    }
    ProtocolItem defaults;
    EXPECT_EQ(RectFromRecord(defaults, page), QRect(0, 0, 80, 56));
}

TEST(PageGeometry, ScrollRangesOfPaperAndFreePages)
{
    PageScroll none;
    struct Case
    {
        const char* name;
        int tabType, sheets;
        QSize client;
        bool vertical;
        int maximum;
    };
    // The sheet takes the full client width and the maximum is its height, as in 800 * 297 / 210 =
    // 1131. In the tall client an A5 sheet 300 wide would be only 425 high, so the height is
    // filled instead and the width becomes 900 * 148 / 210 = 634.
    const Case cases[] = {
        {"A4 in 800 x 600", ProtocolTab::kA4, 1, QSize(800, 600), true, 1131},
        {"A4 of two sheets", ProtocolTab::kA4, 2, QSize(800, 600), true, 2262},
        {"A5 in a tall client scrolls sideways", ProtocolTab::kA5, 1, QSize(300, 900), false, 634},
        {"Letter", ProtocolTab::kLetter, 1, QSize(1000, 500), true, 1294},
        {"Legal", ProtocolTab::kLegal, 1, QSize(1000, 500), true, 1647},
    };
    for (const Case& c : cases) {
        const PageScroll s = PaperPageScroll(c.tabType, c.sheets, c.client, none);
        ASSERT_TRUE(s.changed) << c.name;
        EXPECT_EQ(s.vertical.shown, c.vertical) << c.name;
        EXPECT_EQ(s.horizontal.shown, !c.vertical) << c.name;
        const ScrollBarState& bar = c.vertical ? s.vertical : s.horizontal;
        EXPECT_EQ(bar.maximum, c.maximum) << c.name;
        EXPECT_EQ(bar.pageStep, c.vertical ? c.client.height() : c.client.width()) << c.name;
    }
    // A free page and an unknown type report no change, which tells the caller to leave its scroll
    // bars as they are.
    EXPECT_FALSE(PaperPageScroll(ProtocolTab::kFree, 1, QSize(800, 600), none).changed);
    EXPECT_FALSE(PaperPageScroll(77, 1, QSize(800, 600), none).changed);

    struct FreeCase
    {
        int windows;
        int clientHeight;
        bool changed, shown;
        int maximum;
    };
    // The maxima fit rows of two windows at 90 pixels a row: five windows need three rows, 270
    // pixels. If the rows are lower than the client, the bar is hidden and the maximum is the
    // client height. Four windows in 180 pixels fit exactly, and that case changes nothing.
    const FreeCase free[] = {
        {0, 300, true, false, 300}, {1, 80, true, true, 90},   {3, 100, true, true, 180},
        {4, 180, false, false, 0},  {5, 200, true, true, 270}, {5, 400, true, false, 400},
    };
    for (const FreeCase& f : free) {
        bool reset = false;
        const PageScroll s = FreePageScroll(f.windows, QSize(500, f.clientHeight), none, reset);
        EXPECT_EQ(s.changed, f.changed) << f.windows << " in " << f.clientHeight;
        if (!f.changed)
            continue;
        EXPECT_EQ(s.vertical.shown, f.shown) << f.windows << " in " << f.clientHeight;
        EXPECT_EQ(s.vertical.maximum, f.maximum) << f.windows << " in " << f.clientHeight;
        EXPECT_EQ(s.vertical.pageStep, f.clientHeight);
        EXPECT_TRUE(reset);
    }
}

TEST(PageGeometry, ScrollStepsStayInRange)
{
    const ScrollBarState bar{0, 1131, 600, true};
    struct Case
    {
        ScrollAction action;
        int position, tracked, expected;
    };
    // The last valid position is 1131 - 600 = 531, so 528 + 8 and 100 + 600 both end there, while
    // 4 - 8 ends at 0. A negative tracked position is ignored and the page stays at 100.
    const Case cases[] = {
        {ScrollAction::LineForward, 0, 0, 8},     {ScrollAction::LineBack, 4, 0, 0},
        {ScrollAction::LineForward, 528, 0, 531}, {ScrollAction::PageForward, 100, 0, 531},
        {ScrollAction::PageBack, 500, 0, 0},      {ScrollAction::Track, 100, 250, 250},
        {ScrollAction::Track, 100, -3, 100},      {ScrollAction::Other, 100, 250, 100},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ScrollTo(c.action, c.position, bar, c.tracked), c.expected) << int(c.action) << " at " << c.position;

    PageScroll bars;
    bars.vertical = bar;
    // The bar's maximum supplies the page height and the scroll position its negative offset. With
    // the bar hidden, the page is just the client area.
    EXPECT_EQ(PageRect(QSize(800, 600), QPoint(0, 40), bars), QRect(0, -40, 800, 1131));
    bars.vertical.shown = false;
    EXPECT_EQ(PageRect(QSize(800, 600), QPoint(0, 0), bars), QRect(0, 0, 800, 600));
}

TEST(PageGeometry, ZOrderCommands)
{
    // Only the addresses matter here; the integers stand in for windows, and stranger is never put
    // into a list.
    int a = 0, b = 0, c = 0, d = 0, stranger = 0;
    struct Case
    {
        const char* name;
        int* window;
        int mode;
        std::vector<int*> expected;
    };
    // The end of the list is the top. Modes 0 and 1 move to the top and bottom, 2 and 3 move one
    // step down and up. A window already at the limit stays put, and the call still returns true.
    const Case cases[] = {
        {"to the top", &b, 0, {&a, &c, &d, &b}},
        {"to the bottom", &c, 1, {&c, &a, &b, &d}},
        {"one step down", &c, 2, {&a, &c, &b, &d}},
        {"bottom one step down stays", &a, 2, {&a, &b, &c, &d}},
        {"one step up", &b, 3, {&a, &c, &b, &d}},
        {"next to last one step up", &c, 3, {&a, &b, &d, &c}},
        {"top one step up stays", &d, 3, {&a, &b, &c, &d}},
    };
    for (const Case& k : cases) {
        std::vector<int*> list{&a, &b, &c, &d};
        EXPECT_TRUE(ChangeZOrderList(list, k.window, k.mode)) << k.name;
        EXPECT_EQ(list, k.expected) << k.name;
    }
    std::vector<int*> list{&a, &b};
    // False is kept for a window that is not in the list, and the list must then be unchanged.
    EXPECT_FALSE(ChangeZOrderList(list, &stranger, 0));
    EXPECT_EQ(list, (std::vector<int*>{&a, &b}));
}

TEST(PageGeometry, TimeRecordFormatAndParse)
{
    SYSTEMTIME t;
    t.wYear = 2024;
    t.wMonth = 2;
    t.wDay = 29;
    t.wHour = 23;
    t.wMinute = 5;
    t.wSecond = 9;
    t.wMilliseconds = 7;
    EXPECT_EQ(FormatTimeRecord(t), QStringLiteral("2024 2 29 23 5 9 7"));

    struct Case
    {
        const char* text;
        bool ok;
    };
    // Leading blanks and text after the seventh number are accepted. The refused records cover a
    // 29 February outside a leap year, month 13, hour 24, a missing number, empty text, a negative
    // year and a number too large to hold.
    const Case cases[] = {
        {"2024 2 29 23 5 9 7", true},   {"  2024 2 29 23 5 9 7 trailing", true}, {"2023 2 29 0 0 0 0", false},
        {"2024 13 1 0 0 0 0", false},   {"2024 1 1 24 0 0 0", false},            {"2024 1 1 0 0 0", false},
        {"", false},                    {"-5 1 1 0 0 0 0", false},               {"99999999999 1 1 0 0 0 0", false},
    };
    for (const Case& c : cases) {
        SYSTEMTIME parsed;
        // A marker value that no record in the table contains, so a partly applied bad record
        // would show up in the year.
        parsed.wYear = 1999;
        EXPECT_EQ(ParseTimeRecord(QString::fromLatin1(c.text), parsed), c.ok) << c.text;
        if (c.ok)
            EXPECT_EQ(FormatTimeRecord(parsed), QStringLiteral("2024 2 29 23 5 9 7")) << c.text;
        else
            EXPECT_EQ(parsed.wYear, 1999) << c.text << ": a bad record leaves the time";
    }
}

TEST(PageGeometry, PictureFitAndNaturalSize)
{
    // Keep ratio: a 2:1 picture in a square box is centred vertically, in a
    // wide box horizontally (halves rounded towards zero).
    EXPECT_EQ(FitKeepRatio(QRect(10, 10, 100, 100), QSize(200, 100)), QRect(10, 35, 100, 50));
    EXPECT_EQ(FitKeepRatio(QRect(0, 0, 301, 100), QSize(100, 100)), QRect(100, 0, 100, 100));
    // A picture with no width has no ratio to keep, so the whole box is returned.
    EXPECT_EQ(FitKeepRatio(QRect(0, 0, 50, 50), QSize(0, 10)), QRect(0, 0, 50, 50));

    // 300 dots per inch of an A4 page 800 pixels wide: 2480.3 dots fill the width.
    const QRect page(0, 0, 800, 1131);
    // 1241 of those dots take 1241 / 2480.3 * 800 = 400.3 pixels, and 1754 take 565.7; both are
    // cut off.
    const QRect natural = NaturalPictureRect(QSize(1241, 1754), page, 1, ProtocolTab::kA4, QPoint(0, 0));
    EXPECT_EQ(natural.width(), 400);
    EXPECT_EQ(natural.height(), 565);
    // Small pictures get 50 x 50; large ones stop at the page and first sheet.
    EXPECT_EQ(NaturalPictureRect(QSize(10, 10), page, 1, ProtocolTab::kA4, QPoint(5, 5)), QRect(5, 5, 50, 50));
    // With two sheets on a page 1131 high, the first one ends at 565. The picture stops one pixel
    // before that, and one pixel before the page's right edge at 800.
    const QRect clipped = NaturalPictureRect(QSize(9000, 9000), page, 2, ProtocolTab::kA4, QPoint(100, 100));
    EXPECT_EQ(clipped.left() + clipped.width(), 799);
    EXPECT_EQ(clipped.top() + clipped.height(), 564);
}

TEST(PageGeometry, GraphKindsAndViewTypes)
{
    struct Case
    {
        int kind;
        const char* className;
        int viewType; // for several cells, starting from 42
    };
    // 42 in the last column means that the view type passed in comes back unchanged. An empty name
    // means the kind has no graph window, which differs from kind 0, whose empty graph does have a
    // class.
    const Case cases[] = {
        {0, "GraphWnd_Empty", 42},     {1, "GraphWnd_Static", 3},  {3, "GraphWnd_Static", 42},
        {6, "GraphWnd_Static", 3},     {7, "GraphWnd_Spec", 6},    {8, "GraphWnd_Spec", 6},
        {9, "GraphWnd_Time", 3},       {11, "GraphWnd_Static", 3}, {12, "GraphWnd_Orbit", 42},
        {13, "GraphWnd_OrdA", 6},      {14, "GraphWnd_APS", 1},    {15, "GraphWnd_KRYL", 2},
        {16, "", 42},                  {17, "GraphWnd_CentLine", 2}, {18, "GraphWnd_PShift", 1},
        {19, "GraphWnd_Img", 42},      {20, "GraphWnd_Static", 42}, {21, "", 42},
        {300, "", 42},                 {-1, "", 42},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GraphWndClassName(PageGraphKindForCell(c.kind)).toStdString(), std::string(c.className)) << c.kind;
        EXPECT_EQ(ViewTypeForCells(c.kind, 42), c.viewType) << c.kind;
    }
}

TEST(PageGeometry, SheetLinesAndTimeFont)
{
    EXPECT_TRUE(SheetLines(1, 800, 210.0f / 297.0f).empty());
    // Lines mark the ends of the sheets except the last, so three sheets give two lines and a
    // single sheet gives none.
    EXPECT_EQ(SheetLines(3, 800, 210.0f / 297.0f), (std::vector<int>{1131, 2262}));
    // The tighter direction wins.
    EXPECT_EQ(FitTimeFont(20, QSize(200, 20), QSize(100, 20), 0), 20);
    // The width fit gives up two pixels, so that the text keeps a margin.
    EXPECT_EQ(FitTimeFont(20, QSize(100, 40), QSize(200, 20), 0), 8);
    // A text without extent gives nothing to scale by, so the font size stays as it was. In the
    // case before it, the width allows 20 * 100 / 200 = 10, less the two pixels.
    EXPECT_EQ(FitTimeFont(20, QSize(100, 40), QSize(0, 0), 0), 20);
}
