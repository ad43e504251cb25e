// The widget-free rules of the graph windows: caption fitting, close box, keys,
// saving, printed size, cursor menus and the time window's ranges and panes.
#include "calc/ProviderLine.h"
#include "calc/Scale.h"
#include "common/Units.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/GraphWndRules.h"
#include "graph_windows/TimeWndRules.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <set>

namespace {

TEST(GraphWndRules, CaptionKeepsItsEndBehindThreeDots)
{
    // Every character is 10 pixels wide.
    const auto width = [](const QString& text) { return int(text.size()) * 10; };
    // The fitting gets its text width from a function, so the rule can be tested with plain
    // numbers and no font.
    struct Case
    {
        const char* text;
        int box;
        const char* shown;
    };
    // The three dots take 30 pixels and the rest goes to the end of the text. In a box of 90 there
    // are 60 left, which is six characters: "ump\DE". The dots stay even where they are wider than
    // the box.
    const Case cases[] = {
        {"Plant\\Pump\\DE", 130, "Plant\\Pump\\DE"}, // fits exactly
        {"Plant\\Pump\\DE", 200, "Plant\\Pump\\DE"},
        {"Plant\\Pump\\DE", 90, "...ump\\DE"},     // "..." plus the end
        {"Plant\\Pump\\DE", 40, "...E"},
        {"Plant\\Pump\\DE", 35, "..."},            // not even one character
        {"Plant\\Pump\\DE", 0, "..."},
        {"", 0, ""},                               // nothing to fit
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FitCaptionText(QString::fromUtf8(c.text), c.box, width), QString::fromUtf8(c.shown))
            << c.text << " in " << c.box;
    }
}

// The sizes follow from a frame 4 wide and a caption 22 high. The painted pixels of the window
// tests rest on the same numbers.
TEST(GraphWndRules, CloseBoxAndCaptionBoxFollowTheFrame)
{
    const QRect window(0, 0, 300, 200);
    const QRect client = GraphClientRect(window.size());
    // The client loses 4 on the left, right and bottom and 4 + 22 = 26 at the top: 300 - 8 = 292
    // wide and 200 - 30 = 170 high.
    EXPECT_EQ(client, QRect(4, 26, 292, 170));
    struct Case
    {
        bool maximised;
        QRect box;
    };
    // The box is 40 wide and ends at the client's right edge: 4 + 292 = 296, minus 40 is 256. Its
    // height is 22 in both states; maximising only moves it down by one frame width.
    const Case cases[] = {
        {false, QRect(256, 0, 40, 22)}, // from the window's top to a frame above the client
        {true, QRect(256, 4, 40, 22)},  // from the frame's top to the client
    };
    for (const Case& c : cases)
        EXPECT_EQ(GraphCloseBox(window, client, c.maximised), c.box) << c.maximised;

    QPoint a1, a2, b1, b2;
    GraphCloseCross(QRect(256, 0, 40, 22), a1, a2, b1, b2);
    // d = 22 * 0.2 = 4; centre (296 - 20, 11).
    EXPECT_EQ(a1, QPoint(272, 7));
    // a1 to a2 is the falling stroke and b1 to b2 the rising one, each reaching 4 pixels to both
    // sides of the centre (276, 11).
    EXPECT_EQ(a2, QPoint(280, 15));
    EXPECT_EQ(b1, QPoint(280, 7));
    EXPECT_EQ(b2, QPoint(272, 15));
    // Caption: inside the frame, left of the box and one more frame width.
    EXPECT_EQ(GraphCaptionBox(window, client), QRect(4, 4, 248, 22));
}

TEST(GraphWndRules, KeysAndStackingCommands)
{
    EXPECT_EQ(ClassifyGraphKey(Qt::Key_Tab), GraphKeyAction::NextWindow);
    EXPECT_EQ(ClassifyGraphKey(Qt::Key_Space), GraphKeyAction::PlantTree);
    // Backtab is in this list on purpose: only the plain Tab moves to the next window, and Escape
    // too goes to the kind.
    for (int key : {int(Qt::Key_Up), int(Qt::Key_A), int(Qt::Key_Escape), int(Qt::Key_Backtab)})
        EXPECT_EQ(ClassifyGraphKey(key), GraphKeyAction::GraphKey) << key;
    // The command numbers are written out here instead of using the constants, so a changed
    // constant is noticed. -1 stands for a command that does not stack.
    const std::pair<int, int> modes[] = {{33396, 1}, {33761, 0}, {33763, 2}, {33764, 3}, {33555, -1}};
    for (auto [command, mode] : modes)
        EXPECT_EQ(StackingModeOfCommand(command), mode) << command;
}

TEST(GraphWndRules, SaveOnCloseNeedsTheFlagAChangeableDatabaseAndTheRight)
{
    for (int flag = 0; flag < 2; ++flag)
        for (int hasDb = 0; hasDb < 2; ++hasDb)
            for (int viewOnly = 0; viewOnly < 2; ++viewOnly)
                for (int right = 0; right < 2; ++right) {
                    // A window without a database has nothing that could be view-only, so that
                    // flag then has no effect: flag 1, no database, view-only 1 and right 1 still
                    // saves.
                    const bool expected = flag && (!hasDb || !viewOnly) && right;
                    EXPECT_EQ(ShouldSaveOnClose(flag, hasDb, viewOnly, right), expected)
                        << flag << hasDb << viewOnly << right;
                }
}

TEST(GraphWndRules, PrintedSizeIsAWholeMultipleUnlessTheWindowIsWider)
{
    struct Case
    {
        QSize client;
        int paint;
        QSize printed;
    };
    // The width always fills the paper when the input is usable; only the height shows the factor:
    // 300 * 9 = 2700. For a wider window it is 310 * 0.8 = 248. A zero width on either side gives
    // a default QSize, which is invalid (-1 x -1) and not 0 x 0.
    const Case cases[] = {
        {{500, 300}, 4960, {4960, 2700}}, // 4960 / 500 = 9, remainder dropped
        {{4960, 100}, 4960, {4960, 100}},
        {{6200, 310}, 4960, {4960, 248}}, // wider: scaled by 0.8
        {{0, 300}, 4960, {}},
        {{500, 300}, 0, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PrintedPictureSize(c.client, c.paint), c.printed) << c.client.width() << " on " << c.paint;
}

TEST(GraphMenus, CursorMenusOfferNoneAndSingleWithTheCurrentChecked)
{
    // Three of the five types are there only to be left out of the menu.
    std::vector<GraphRibbonEntry> types;
    for (auto [type, text] : std::vector<std::pair<int, const char*>>{
             {0, "None"}, {1, "Single"}, {7, "Periodic"}, {4, "Delta RMS"}, {8, "Delta 0 - P"}}) {
        GraphRibbonEntry entry;
        entry.value = type;
        entry.text = QString::fromUtf8(text);
        types.push_back(entry);
    }
    struct Case
    {
        int current;
        bool noneChecked, singleChecked;
    };
    // With 7 as the current type neither item is checked, because the type itself is not offered.
    for (const Case& c : {Case{0, true, false}, Case{1, false, true}, Case{7, false, false}}) {
        // Both functions are run on an empty menu and must give the same two items.
        for (int form = 0; form < 2; ++form) {
            CGraphMenu menu;
            if (form == 0)
                FillCursorTypeMenu(menu, types, c.current);
            else
                AddCursorMenuItems(menu, types, c.current);
            // Has to be an ASSERT: the next lines take references to items 0 and 1, which must
            // exist.
            ASSERT_EQ(menu.Items().size(), 2u) << "other types are skipped";
            const GraphMenuItem& none = menu.Items()[0];
            const GraphMenuItem& single = menu.Items()[1];
            EXPECT_EQ(none.id, kCmdCursorNone);
            EXPECT_EQ(none.text, QStringLiteral("None"));
            EXPECT_EQ(single.id, kCmdCursorSingle);
            EXPECT_EQ(single.text, QStringLiteral("Single"));
            EXPECT_TRUE(none.enabled && single.enabled && none.checkable && single.checkable);
            EXPECT_EQ(none.checked, c.noneChecked) << c.current;
            EXPECT_EQ(single.checked, c.singleChecked) << c.current;
        }
    }
}

TEST(GraphMenus, ItemsSeparatorsAndSubmenusAsData)
{
    CGraphMenu sub;
    sub.AppendItem(QStringLiteral("Save as image"), 33630);
    sub.AppendItem(QStringLiteral("Print"), 33632, false, true, true);
    CGraphMenu menu;
    menu.AppendItem(QStringLiteral("Plain"), 1, false, false, true); // no state: flags ignored
    menu.AppendSeparator();
    menu.AppendSubmenu(QStringLiteral("Export / Print"), sub);
    menu.AppendSubmenu(QStringLiteral("Empty"), CGraphMenu());
    // Four things were appended but only three items are there, as a submenu without items is
    // dropped.
    ASSERT_EQ(menu.Items().size(), 3u);
    EXPECT_TRUE(menu.Items()[0].enabled);
    EXPECT_FALSE(menu.Items()[0].checked);
    EXPECT_TRUE(menu.Items()[1].separator);
    EXPECT_TRUE(menu.Items()[2].IsSubmenu());
    // This id is only in the submenu, so finding it shows that the search goes down into submenus.
    const GraphMenuItem* print = menu.Find(33632);
    ASSERT_NE(print, nullptr);
    EXPECT_FALSE(print->enabled);
    EXPECT_TRUE(print->checked);
    // An unknown id gives null, so callers have to check the result before using it.
    EXPECT_EQ(menu.Find(99), nullptr);
}

// A line of a kind with fixed ranges.
class RangeLine : public IProviderLine
{
public:
    RangeLine(int kind, double x1, double x2, double y1, double y2) : m_kind(kind), m_x(x1, x2), m_y(y1, y2) {}
    int GetKind() override { return m_kind; }
    // Writes only min and max. Other fields of the scale, such as isAuto, keep what the caller had
    // in them.
    bool GetRangeX(CScale& s) override
    {
        s.min = m_x.min;
        s.max = m_x.max;
        return true;
    }
    bool GetRangeY(CScale& s) override
    {
        s.min = m_y.min;
        s.max = m_y.max;
        return true;
    }

private:
    int m_kind;
    CScale m_x, m_y;
};

TEST(TimeWndRules, ValueRangeOfLines)
{
    // The range is symmetric about zero and set by the largest absolute value. Over timeA and
    // timeB that is 4, from timeB's upper end, which gives -4 to 4 before widening.
    RangeLine timeA(kLineKindTime, 0, 250, -3.0, 2.0);
    RangeLine timeB(kLineKindTime, 0, 500, -1.0, 4.0);
    // All values are zero, so there is no height to show. The scale is left at -9 to 9 and the
    // call still succeeds.
    RangeLine flat(kLineKindTime, 0, 100, 0.0, 0.0);
    RangeLine spectrum(kLineKindSpectrum, 0, 5000, 0.0, 7.0);
    struct Case
    {
        std::vector<IProviderLine*> lines;
        int kind;
        bool ok;
        double min, max;
    };
    CScale expanded(-4.0, 4.0);
    // The expected ends are computed with CScale itself, so the test checks which steps are
    // applied and does not repeat the rounding in numbers.
    expanded.ExpandSymmetric(0.0, 0.1);
    CScale specRange(0.0, 7.0);
    specRange.ApplyRange(0.0, DBL_MAX);
    const Case cases[] = {
        {{&timeA, &timeB, &spectrum}, kLineKindTime, true, expanded.min, expanded.max}, // m = 4 over both
        {{&flat}, kLineKindTime, true, -9.0, 9.0},                                   // m = 0: kept
        {{&timeA, nullptr, &timeB}, kLineKindTime, false, expanded.min, expanded.max},
        {{&timeA, &spectrum}, kLineKindSpectrum, true, 0.0, specRange.max},
    };
    for (const Case& c : cases) {
        // Starts from -9 to 9, a range that the lines would not produce, so an untouched scale can
        // be told from a computed one.
        CScale scale(-9.0, 9.0, 1);
        // A null line makes the result false but does not stop the loop: the range still reaches
        // 4, which only timeB after the null can give, since timeA alone ends at 3.
        EXPECT_EQ(ComputeYScaleOfLines(c.lines, c.kind, scale), c.ok) << c.lines.size();
        EXPECT_DOUBLE_EQ(scale.min, c.min);
        EXPECT_DOUBLE_EQ(scale.max, c.max);
    }
    EXPECT_GT(specRange.max, 7.0) << "the spectrum's upper end is widened to a nice number";
    EXPECT_GT(expanded.max, 4.0);
}

TEST(TimeWndRules, TimeRangeOfLines)
{
    RangeLine timeA(kLineKindTime, 10, 250, 0, 1);
    RangeLine timeB(kLineKindTime, 0, 500, 0, 1);
    RangeLine spectrum(kLineKindSpectrum, 0, 5000, 0, 1);
    CScale scale(-1.0, 1.0, 1);
    // The smallest start and the largest end of the matching lines count: 0 from timeB and 500,
    // also from timeB. The spectrum's 5000 is ignored.
    EXPECT_TRUE(ComputeXScaleOfLines({&timeA, &spectrum, &timeB}, kLineKindTime, scale));
    EXPECT_EQ(scale.min, 0.0);
    EXPECT_EQ(scale.max, 500.0);
    // A computed range also clears the automatic flag, which was 1 when the scale was made.
    EXPECT_EQ(scale.isAuto, 0);
    CScale untouched(-1.0, 1.0, 1);
    // With no matching line the scale keeps its ends and its flag, so a caller can go on using the
    // old range.
    EXPECT_FALSE(ComputeXScaleOfLines({&spectrum}, kLineKindTime, untouched)) << "no line of the kind";
    EXPECT_EQ(untouched.min, -1.0);
    EXPECT_EQ(untouched.isAuto, 1);
}

TEST(TimeWndRules, FixedValueRangeOfTheSettings)
{
    // A settings object of its own, so the settings shared by the process are not touched.
    cUserGlobalSettings settings;
    // The five limits all differ, so the returned value tells which field was read. As floats they
    // are exact, which lets them be compared with doubles.
    settings.FixScaleYAcc = 3.0f;
    settings.FixScaleYVel = 10.0f;
    settings.FixScaleYDisp = 1000.0f;
    settings.FixScaleYDmdAcc = 2.5f;
    settings.FixScaleYDmdVolt = 300.0f;
    const UnitDesc g(UR_G, UP_None);
    const UnitDesc mmps(UR_MeterPerSec, UP_Milli);
    const UnitDesc um(UR_Meter, UP_Micro);
    const UnitDesc volt(UR_Volt, UP_None);
    const UnitDesc none;
    struct Case
    {
        int enable;
        UnitDesc view, user;
        bool envelope;
        bool ok;
        double v;
    };
    // Envelopes have their own acceleration limit: the same unit g gives 3.0 without an envelope
    // and 2.5 with one. The view's unit must also equal the user's, prefix and all, as the limits
    // are meant in the user's unit.
    const Case cases[] = {
        {1, g, g, false, true, 3.0},
        {1, mmps, mmps, false, true, 10.0},
        {1, um, um, false, true, 1000.0},
        {1, g, g, true, true, 2.5},
        {1, volt, volt, true, true, 300.0},
        {1, volt, volt, false, false, 0.0},  // voltage only for envelopes
        {1, mmps, mmps, true, false, 0.0},   // velocity not for envelopes
        {0, g, g, false, false, 0.0},        // switched off
        {1, none, g, false, false, 0.0},     // no view unit
        {1, mmps, g, false, false, 0.0},     // another unit than the user's
    };
    for (const Case& c : cases) {
        settings.FixScaleYEnable = c.enable;
        // Reset for each case, so that a refused case has to show 0 and cannot pass on the value
        // of the case before.
        double v = 0.0;
        EXPECT_EQ(FixedYRange(settings, c.view, c.user, c.envelope, v), c.ok)
            << c.view.row << " " << c.user.row << " " << c.envelope;
        EXPECT_DOUBLE_EQ(v, c.v);
    }
}

TEST(TimeWndRules, PicturePanesUseTwoColumnsFromFive)
{
    const PixelRect area{0, 20, 400, 320};
    struct Case
    {
        int count;
        int columns; // distinct left edges
    };
    // The change lies between 4 and 5 panes, so both sides of it are tested.
    for (const Case& c : {Case{1, 1}, Case{2, 1}, Case{4, 1}, Case{5, 2}, Case{8, 2}}) {
        std::vector<PixelRect> panes;
        ASSERT_TRUE(TimePicturePanes(c.count, area, panes)) << c.count;
        ASSERT_EQ(int(panes.size()), c.count);
        // A set keeps each left edge once, so its size is the number of columns however many rows
        // there are.
        std::set<int> lefts;
        for (const PixelRect& p : panes)
            lefts.insert(p.left);
        EXPECT_EQ(int(lefts.size()), c.columns) << c.count;
        // The area starts at y = 20, so the first pane must respect that offset and not begin at
        // 0.
        EXPECT_EQ(panes.front().top, 20);
    }
    // On screen the stacked view keeps the user's column count.
    std::vector<PixelRect> panes;
    ASSERT_TRUE(TimeLayoutPanes(3, 5, 1, area, panes));
    // One column means that all panes share the left edge of the area.
    for (const PixelRect& p : panes)
        EXPECT_EQ(p.left, 0);
    // An area without any extent is refused with false, even though the vector passed in still
    // holds panes from the call before.
    EXPECT_FALSE(TimePicturePanes(2, PixelRect{0, 0, 0, 0}, panes));
}

} // namespace
