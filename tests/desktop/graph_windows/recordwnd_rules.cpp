// The widget-free rules of the record windows: cursor placement and steps,
// label texts and places, the context menus, and the orbit's views, panes and
// equal axes.
#include "calc/Scale.h"
#include "common/Units.h"
#include "graph_windows/GraphWndRules.h"
#include "graph_windows/OrbitWndRules.h"
#include "graph_windows/RecordWndMenu.h"
#include "graph_windows/TimeWndRules.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Checks plain functions that take numbers or a small state struct and need no window or database.
// Most tests run a table whose rows hold the input and the expected result, and print the input
// when a row fails. The menu tests start from FullState, change the fields their case is about,
// build the menu and compare texts, command ids or check marks. No state passes from one test to
// the next, so they can run in any order.
TEST(RecordCursorRules, PlacementInsideTheShownRange)
{
    // The ends a and b may come in either order; moved is the expected return value and placed the
    // expected cursor position.
    struct Case
    {
        double x, a, b, step;
        bool snap;
        bool moved;
        double placed;
    };
    // A cursor exactly on an end counts as outside. The new place is the lower end plus a tenth of
    // the span, cut to a whole number of steps when snapping: 20 + 2.5 = 22.5 stays as it is,
    // while -50 + 10 = -40 with step 3 gives -13.33, cut to -13, hence -39.
    const Case cases[] = {
        {5.0, 0.0, 100.0, 0.3, true, false, 5.0},      // inside: stays
        {0.0, 0.0, 100.0, 0.3, true, true, 9.9},       // at the lower end: 10 % on a sample (33 x 0.3)
        {100.0, 0.0, 100.0, 0.3, true, true, 9.9},     // at the upper end
        {-4.0, 100.0, 0.0, 0.3, true, true, 9.9},      // reversed range, beyond it
        {250.0, 0.0, 100.0, 0.0, true, true, 10.0},    // no step: whole units
        {250.0, 20.0, 45.0, 0.0, false, true, 22.5},   // spectrum cursor: not snapped
        {-1.0, -50.0, 50.0, 4.0, true, false, -1.0},   // inside a range across 0
        {60.0, -50.0, 50.0, 4.0, true, true, -40.0},   // -50 + 10 = -40 is a multiple of 4
        {60.0, -50.0, 50.0, 3.0, true, true, -39.0},   // truncated toward zero
    };
    for (const Case& c : cases) {
        // The function writes the new place into its first argument, so it works on a copy of the
        // table's value.
        double x = c.x;
        EXPECT_EQ(PlaceCursorInRange(x, c.a, c.b, c.snap, c.step), c.moved) << c.x << " " << c.a << " " << c.b;
        EXPECT_NEAR(x, c.placed, 1e-9) << c.x << " " << c.a << " " << c.b;
    }
}

TEST(RecordCursorRules, DefaultWidthAndKeySteps)
{
    double width = 0.0;
    // A width of 0 counts as not set. A tenth of 500 is 50, which holds 102.4 samples; 102 of them
    // give about 49.8.
    EXPECT_TRUE(DefaultCursorWidth(width, 0.0, 500.0, 0.48828125));
    EXPECT_NEAR(width, 102 * 0.48828125, 1e-9) << "10 % truncated to a sample";
    // A negative width is replaced too, and without a step the tenth is taken as it is: 50 / 10 =
    // 5. The positive 7 further down is kept and the call returns false.
    width = -3.0;
    EXPECT_TRUE(DefaultCursorWidth(width, 0.0, 50.0, 0.0));
    EXPECT_DOUBLE_EQ(width, 5.0);
    width = 7.0;
    EXPECT_FALSE(DefaultCursorWidth(width, 0.0, 50.0, 1.0));
    EXPECT_DOUBLE_EQ(width, 7.0);

    struct Step
    {
        double x, step;
        bool ctrl, left;
        double result;
    };
    // Without Ctrl the position is first rounded to a sample and then moved by one: 10.25 / 0.5 =
    // 20.5 rounds to 21, which is 10.5, and one step right gives 11.0. With Ctrl the step is a
    // tenth, 0.05.
    const Step steps[] = {
        {10.0, 0.5, false, false, 10.5},  {10.0, 0.5, false, true, 9.5},
        {10.2, 0.5, false, false, 10.5},  // rounded onto the sample first
        {10.25, 0.5, false, false, 11.0}, // halves away from zero
        {-10.25, 0.5, false, true, -11.0},
        {10.0, 0.5, true, false, 10.05}, // a tenth with Ctrl
        {10.0, 0.5, true, true, 9.95},
    };
    for (const Step& s : steps)
        EXPECT_NEAR(StepCursorX(s.x, s.step, s.ctrl, s.left), s.result, 1e-9) << s.x << " " << s.ctrl << s.left;
    // Type 7, listed as Periodic in FullState, counts as a delta cursor along with the three Delta
    // types.
    for (int type : {4, 7, 8, 9})
        EXPECT_TRUE(IsDeltaCursorType(type)) << type;
    for (int type : {0, 1, 2, 3, 5, 6})
        EXPECT_FALSE(IsDeltaCursorType(type)) << type;
    double f = 1.0;
    EXPECT_FALSE(FrequencyOfWidth(0.0, UnitDesc(UR_Hz, UP_None), f)) << "no frequency for a width of 0";
    // The width is in milliseconds: 1000 / 40 = 25 Hz, and 25 x 60 = 1500 for the RPM unit.
    ASSERT_TRUE(FrequencyOfWidth(40.0, UnitDesc(UR_Hz, UP_None), f));
    EXPECT_DOUBLE_EQ(f, 25.0);
    ASSERT_TRUE(FrequencyOfWidth(40.0, UnitDesc(UR_RPM, UP_None), f));
    EXPECT_NEAR(f, 1500.0, 1e-9);
}

TEST(RecordLabelRules, ProposedTextsAndPlaces)
{
    struct Case
    {
        QString text, expected;
    };
    // Numbers keep four significant digits without trailing zeros, so 12.3456 becomes 12.35 and
    // -7.0 becomes -7. The carriage return and line feed are part of the text, and the bytes C2 B5
    // are the micro sign in UTF-8.
    const Case cases[] = {
        {ProposedTimeLabelText(12.3456, QStringLiteral("ms"), -1.23456, QStringLiteral("mm/s")),
         QStringLiteral("12.35 ms; \r\n-1.235 mm/s")},
        {KRYLCursorLabelText(250.0, QStringLiteral("ms"), -2.5, 3.14159, QStringLiteral("mm/s")),
         QStringLiteral("250 ms\r\n< -2.5; 3.142 > mm/s")},
        {ProposedOrbitLabelText(41.23456, -7.0, QString::fromUtf8("\xC2\xB5m")),
         QString::fromUtf8("X: 41.23 \xC2\xB5m\r\nY: -7 \xC2\xB5m")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.text, c.expected);
    // The place is a tenth of the span below the upper end, 10 - 2 = 8, whichever end is passed
    // first. The middle is the plain mean, (-10 + 30) / 2 = 10.
    EXPECT_DOUBLE_EQ(LabelBoxNearTop(-10.0, 10.0), 8.0);
    EXPECT_DOUBLE_EQ(LabelBoxNearTop(10.0, -10.0), 8.0);
    EXPECT_DOUBLE_EQ(LabelBoxMiddle(-10.0, 30.0), 10.0);
}

// Baseline state for the menu tests; each call returns a fresh copy, so a test can change fields
// freely. The overlay keeps its default, for which the time window's full menu of 14 entries is
// expected.
RecordMenuState FullState()
{
    RecordMenuState s;
    s.hasRecords = true;
    // After the text come the view value and the command id: with viewType 3 the menu test expects
    // 33741 to be ticked.
    s.graphTypes = {{QStringLiteral("Amplitude"), 1, 33734, 29},
                    {QStringLiteral("Amplitude Stacked"), 3, 33741, 29},
                    {QStringLiteral("Amplitude + Spectrum "), 2, 33825, 29}};
    s.viewType = 3;
    // The command field is 0 here, yet the menu test expects real ids for the six types, so the
    // menu builder has to get them from elsewhere than these entries.
    s.cursorTypes = {{QStringLiteral("None"), 0, 0, -1},      {QStringLiteral("Single"), 1, 0, -1},
                     {QStringLiteral("Periodic"), 7, 0, -1},  {QStringLiteral("Delta RMS"), 4, 0, -1},
                     {QStringLiteral("Delta 0 - P"), 8, 0, -1}, {QStringLiteral("Delta P - P"), 9, 0, -1}};
    s.cursorType = 0;
    s.orderType = 2;
    s.sortKey = 3;
    s.grid = 2;
    s.scaleType = 1;
    s.labelsShown = true;
    return s;
}

// Reduces a menu level to its ids with -1 for a separator, so that one comparison covers entries,
// order and separators.
std::vector<int> Ids(const std::vector<GraphMenuItem>& items)
{
    std::vector<int> ids;
    for (const GraphMenuItem& item : items)
        ids.push_back(item.separator ? -1 : item.id);
    return ids;
}

TEST(RecordMenus, TimeWindowMenuByContext)
{
    struct Case
    {
        const char* what;
        bool hasRecords;
        MenuOverlay overlay;
        std::vector<QString> top;
    };
    // A label under the click replaces the whole menu with its own few entries, another overlay
    // gives an empty one, and without records only Position and Close remain.
    const Case cases[] = {
        {"no records", false, MenuOverlay::None, {QStringLiteral("Position"), QStringLiteral("Close")}},
        {"user label", true, MenuOverlay::UserLabel, {QStringLiteral("Edit"), QStringLiteral("Delete")}},
        {"generated label", true, MenuOverlay::OtherLabel, {QStringLiteral("Save as User")}},
        {"cursor", true, MenuOverlay::Other, {}},
        {"plot", true, MenuOverlay::None,
         {QStringLiteral("Graph Type"), QStringLiteral("Cursor"), QStringLiteral("Unit Y"),
          QStringLiteral("Order Type"), QStringLiteral("Sort By"), QStringLiteral("Grid"),
          QStringLiteral("Export / Print"), QStringLiteral("Auto Scale"), QStringLiteral("Scale Y"),
          QStringLiteral("Zoom"), QStringLiteral("Data selection"), QStringLiteral("Labels"),
          QStringLiteral("Position"), QStringLiteral("Close")}},
    };
    for (const Case& c : cases) {
        RecordMenuState s = FullState();
        s.hasRecords = c.hasRecords;
        s.overlay = c.overlay;
        const CGraphMenu menu = BuildTimeWndMenu(s);
        std::vector<QString> top;
        for (const GraphMenuItem& item : menu.Items())
            top.push_back(item.text);
        EXPECT_EQ(top, c.top) << c.what;
    }
    const CGraphMenu menu = BuildTimeWndMenu(FullState());
    const auto& items = menu.Items();
    // Guards the fixed indexes used below: 1 is Cursor, 5 is Grid and 11 is Labels, as in the plot
    // case above.
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(Ids(items[1].submenu), (std::vector<int>{33555, 33556, 33697, 33574, 33700, 33701}));
    EXPECT_EQ(Ids(items[5].submenu), (std::vector<int>{33551, 33549, 33550, 33544}));
    // Check marks: the view, the cursor type and the stored settings.
    struct Mark
    {
        int id;
        bool checked;
    };
    // The ticked ids follow FullState: view 3, cursor 0, order type 2, sort key 3, grid 2, scale
    // type 1 and labels shown. The unticked ones are other choices from the same groups.
    for (const Mark& m : {Mark{33741, true}, Mark{33734, false}, Mark{33555, true}, Mark{33611, true},
                          Mark{33610, false}, Mark{33618, true}, Mark{33549, true}, Mark{33707, true},
                          Mark{33708, false}, Mark{33641, true}}) {
        const GraphMenuItem* item = menu.Find(m.id);
        ASSERT_NE(item, nullptr) << m.id;
        EXPECT_EQ(item->checked, m.checked) << m.id;
    }
    EXPECT_EQ(Ids(items[11].submenu), (std::vector<int>{33560, 33657, -1, 33641})) << "no cursor: at the click";
    RecordMenuState withCursor = FullState();
    // Any cursor changes the first Labels entry from 33560 to 33639; the rest of the submenu stays
    // the same.
    withCursor.cursorType = 7;
    EXPECT_EQ(Ids(BuildTimeWndMenu(withCursor).Items()[11].submenu), (std::vector<int>{33639, 33657, -1, 33641}))
        << "with a cursor: at the cursor";
    // The two lookups report a miss differently: an unknown command gives -1, because 0 is the
    // valid type None, while a type without a command gives 0.
    EXPECT_EQ(CursorTypeOfCommand(33700), 8);
    EXPECT_EQ(CursorTypeOfCommand(33551), -1);
    EXPECT_EQ(CursorCommandOfType(2), 0) << "the harmonic cursor has no command here";
}

TEST(RecordMenus, OrbitMenuByContextAndEffectiveSettings)
{
    RecordMenuState s = FullState();
    s.graphTypes = {{QStringLiteral("Time A"), 1, 33803, 29},
                    {QStringLiteral("Time B"), 2, 33804, 29},
                    {QStringLiteral("Orbit"), 4, 33796, 29},
                    {QStringLiteral("Orbit A B"), 5, 33807, 29}};
    s.cursorTypes = {{QStringLiteral("None"), 0, 0, -1}, {QStringLiteral("Single"), 1, 0, -1}};
    s.viewType = 5;
    // The time window tells user labels from generated ones, but here both kinds must give the
    // same two entries.
    for (MenuOverlay label : {MenuOverlay::UserLabel, MenuOverlay::OtherLabel}) {
        s.overlay = label;
        EXPECT_EQ(Ids(BuildOrbitWndMenu(s).Items()), (std::vector<int>{33566, 33564})) << "any label";
    }
    // Unlike in the time window, another overlay does not empty the menu; it loses only the Labels
    // entry, 13 instead of 14.
    s.overlay = MenuOverlay::Other;
    const CGraphMenu other = BuildOrbitWndMenu(s);
    EXPECT_EQ(other.Items().size(), 13u) << "another overlay: no Labels";
    EXPECT_EQ(other.Find(33560), nullptr);
    s.overlay = MenuOverlay::None;
    const CGraphMenu full = BuildOrbitWndMenu(s);
    ASSERT_EQ(full.Items().size(), 14u);
    EXPECT_EQ(full.Items()[8].text, QStringLiteral("Scale"));
    EXPECT_TRUE(full.Find(33807)->checked);

    // A first value outside the known order types gives way to the second: 0 with 2 gives 2, and 7
    // with 1 gives 1. A valid first value wins, so 1 with 2 stays 1.
    EXPECT_EQ(MenuOrderType(0, 2), 2);
    EXPECT_EQ(MenuOrderType(7, 1), 1);
    EXPECT_EQ(MenuOrderType(1, 2), 1);
    // These take a single value and fall back to a constant: sort key 1, grid 4 and scale type 1.
    EXPECT_EQ(MenuSortKey(0), 1);
    EXPECT_EQ(MenuSortKey(2), 2);
    EXPECT_EQ(MenuGrid(9), 4);
    EXPECT_EQ(MenuScaleType(3), 1);
}

TEST(RecordMenus, SharedSettingCommandsSetTheValueTheirItemTicks)
{
    // Which step a command reaches and with what value; the same commands
    // sit in the menus' submenus ticked at that value.
    enum Step { None, Grid, Order, Sort };
    struct Case
    {
        int command;
        Step step;
        int value;
    };
    // The ids do not rise with the values: 33619 stands for sort key 2 and 33618 for 3. The last
    // four commands belong to no step, so the call must return false and leave reached and value
    // untouched.
    const Case cases[] = {
        {33544, Grid, 1},  {33549, Grid, 2},  {33550, Grid, 3},   {33551, Grid, 4},   {33610, Order, 1},
        {33611, Order, 2}, {33617, Sort, 1},  {33619, Sort, 2},   {33618, Sort, 3},   {33555, None, 0},
        {33600, None, 0},  {33707, None, 0},  {0, None, 0},
    };
    for (const Case& c : cases) {
        Step reached = None;
        int value = 0;
        auto step = [&](Step s) {
            // s is captured by value because the parameter is gone by the time the returned
            // function runs; reached and value outlive it and are taken by reference.
            return [&, s](int v) {
                reached = s;
                value = v;
            };
        };
        EXPECT_EQ(RunSettingCommand(c.command, step(Grid), step(Order), step(Sort)), c.step != None) << c.command;
        EXPECT_EQ(reached, c.step) << c.command;
        EXPECT_EQ(value, c.value) << c.command;
        if (c.step == None)
            continue;
        // Builds the menu with just the setting of this step changed. The conditional picks the
        // field itself and not a copy, so the assignment lands in s; if a command and its menu
        // tick disagreed on the value, the check below would fail.
        const CGraphMenu menu = BuildTimeWndMenu([&] {
            RecordMenuState s = FullState();
            (c.step == Grid ? s.grid : c.step == Order ? s.orderType : s.sortKey) = c.value;
            return s;
        }());
        const GraphMenuItem* item = menu.Find(c.command);
        ASSERT_NE(item, nullptr) << c.command;
        EXPECT_TRUE(item->checked) << c.command;
    }
    // The other shared tables: detect and phase types of the record menus.
    EXPECT_EQ(ChoiceValueOfCommand(DetectTypeChoices(), 33602), 3);
    EXPECT_EQ(ChoiceValueOfCommand(PhaseTypeChoices(), 33744), 2);
    EXPECT_EQ(ChoiceValueOfCommand(PhaseTypeChoices(), 33745), 1);
    // 33551 is a grid command and not in the scale table; these lookups return 0 for a miss, not
    // -1.
    EXPECT_EQ(ChoiceValueOfCommand(ScaleTypeChoices(), 33551), 0);
}

TEST(OrbitRules, ViewsPanesAndEqualAxes)
{
    struct View
    {
        int stored, setting, effective;
    };
    // A valid stored view wins, as 3 does over a setting of 4. The stored values 0 and 6 give way
    // to the setting, and when that is invalid too, as with 0 or 7, the result is 4, the orbit.
    for (const View& v : {View{0, 0, 4}, View{6, 0, 4}, View{0, 5, 5}, View{6, 1, 1}, View{3, 4, 3}, View{2, 4, 2},
                          View{0, 7, 4}})
        EXPECT_EQ(OrbitViewType(v.stored, v.setting), v.effective) << v.stored << " " << v.setting;

    struct Split
    {
        PixelRect area;
        PixelRect a, b, orbit;
    };
    // The left half is split into two panes and the orbit takes the full height on the right. Odd
    // sizes are cut down at the middle, so 801 x 601 pixels still split at 400 and 320, and the
    // spare pixel goes to the right and lower panes.
    const Split splits[] = {
        {{0, 20, 800, 620}, {0, 20, 400, 320}, {0, 320, 400, 620}, {400, 20, 800, 620}},
        {{0, 20, 801, 621}, {0, 20, 400, 320}, {0, 320, 400, 621}, {400, 20, 801, 621}},
    };
    for (const Split& s : splits) {
        std::vector<PixelRect> panes;
        ASSERT_TRUE(OrbitThreePanes(s.area, panes));
        ASSERT_EQ(panes.size(), 3u);
        EXPECT_EQ(panes[0], s.a);
        EXPECT_EQ(panes[1], s.b);
        EXPECT_EQ(panes[2], s.orbit);
    }
    std::vector<PixelRect> none;
    // Left and right are both 10, so there is no width to split: the call fails and adds no panes.
    EXPECT_FALSE(OrbitThreePanes({10, 10, 10, 50}, none));
    EXPECT_TRUE(none.empty());

    struct Axes
    {
        CScale x, y;
        double lo, hi;
    };
    // Both axes get the largest distance from 0 among the four ends: 60 from the first pair, 90
    // from -90, and 20 from the third, although neither of its ranges contains 0.
    const Axes axes[] = {
        {CScale(-20.0, 60.0), CScale(-10.0, 10.0), -60.0, 60.0},
        {CScale(-5.0, 5.0), CScale(-90.0, 30.0), -90.0, 90.0},
        {CScale(10.0, 20.0), CScale(1.0, 2.0), -20.0, 20.0},
    };
    // Copied on purpose, since the function overwrites both scales and the table is const.
    for (Axes a : axes) {
        EqualCentredOrbitScales(a.x, a.y);
        EXPECT_DOUBLE_EQ(a.x.min, a.lo);
        EXPECT_DOUBLE_EQ(a.x.max, a.hi);
        EXPECT_DOUBLE_EQ(a.y.min, a.lo);
        EXPECT_DOUBLE_EQ(a.y.max, a.hi);
    }
    CScale range(-30.0, 10.0);
    SymmetricOrbitRange(range);
    EXPECT_DOUBLE_EQ(range.min, -range.max);
    // The larger end is 30, and the range must reach at least a tenth beyond it: 30 + 3 = 33.
    EXPECT_GE(range.max, 33.0);

    double step = 0.0;
    const double orbit = 0.25;
    const double a = 0.5;
    const double b = 2.0;
    // A null pointer means that this line has no step. With all three given the result is the
    // orbit's 0.25, with only b it is 2.0, and with none the call returns false.
    EXPECT_TRUE(OrbitKeyStep(&orbit, &a, &b, step));
    EXPECT_DOUBLE_EQ(step, 0.25);
    EXPECT_TRUE(OrbitKeyStep(nullptr, nullptr, &b, step));
    EXPECT_DOUBLE_EQ(step, 2.0);
    EXPECT_FALSE(OrbitKeyStep(nullptr, nullptr, nullptr, step));
}

} // namespace
