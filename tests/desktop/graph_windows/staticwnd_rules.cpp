// The static window's rules without a window: scale groups, value and time
// scales, the window's time, label text and placement, the context menu.
#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/GraphMenu.h"
#include "graph_windows/StaticWndRules.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// Makes distinct non-null pointers that serve as keys only, for example 0x1020 for i = 2. There is
// no object behind them, so code under test that dereferenced one would crash.
IProviderTrend* Trend(int i) { return reinterpret_cast<IProviderTrend*>(static_cast<uintptr_t>(0x1000 + 16 * i)); }

const UnitDesc kMmS(UR_MeterPerSec, UP_Milli);
const UnitDesc kCelsius(UR_Celsius, UP_None);
const UnitDesc kG(UR_G, UP_None);

// Builds the range of a trend that has points. A default StaticTrendRange stands for a trend
// without points in the tests below.
StaticTrendRange Range(double t0, double t1, double lo, double hi)
{
    StaticTrendRange r;
    r.hasPoints = true;
    r.x = CScale(t0, t1);
    r.y = CScale(lo, hi);
    return r;
}

// Separators become a dash, so an unexpected one in a menu makes the list comparison fail instead
// of passing unseen.
std::vector<QString> Texts(const std::vector<GraphMenuItem>& items)
{
    std::vector<QString> texts;
    for (const GraphMenuItem& item : items)
        texts.push_back(item.separator ? QStringLiteral("-") : item.text);
    return texts;
}

} // namespace

TEST(StaticWndRules, ScaleGroupsByUnit)
{
    std::vector<CScale> scales{{0, 1}, {0, 5}, {2, 3}, {-1, 2}};
    // The groups work through these pointers, so changes to a group show up in scales. That vector
    // must not grow while the groups are in use, or the pointers would dangle.
    std::vector<CScale*> pointers{&scales[0], &scales[1], &scales[2], &scales[3]};
    // Groups are numbered by the first appearance of their unit: mm/s, Celsius, mm/s and g give
    // the groups 0, 1, 0 and 2.
    ScaleGroups groups({Trend(0), Trend(1), Trend(2), Trend(3)}, pointers, {kMmS, kCelsius, kMmS, kG});
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(groups.FindGroup(Trend(0)), 0);
    EXPECT_EQ(groups.FindGroup(Trend(2)), 0);
    EXPECT_EQ(groups.FindGroup(Trend(1)), 1);
    EXPECT_EQ(groups.FindGroup(Trend(3)), 2);
    EXPECT_EQ(groups.FindGroup(nullptr), -1);
    EXPECT_EQ(groups.FindGroup(Trend(9)), -1);
    EXPECT_EQ(groups.GetGroupTrend(0), Trend(0));
    EXPECT_EQ(groups.GetGroupScale(1), &scales[1]);
    // A group index past the end or below zero answers null, as does the trend lookup after it.
    EXPECT_EQ(groups.GetGroupScale(3), nullptr);
    EXPECT_EQ(groups.GetGroupTrend(-1), nullptr);
    // Each group takes the span that covers its members. Group 0 holds 0..1 and 2..3, so both
    // become 0..3, while the Celsius scale keeps its 0..5.
    groups.UnifyRanges();
    EXPECT_EQ(scales[0].min, 0.0);
    EXPECT_EQ(scales[0].max, 3.0);
    EXPECT_EQ(scales[2].max, 3.0);
    EXPECT_EQ(scales[1].max, 5.0);
    // Writes the range and its automatic flag to both members of group 0 and leaves the other
    // groups alone.
    groups.SetGroupRange(0, CScale(-4, 4, 1));
    EXPECT_EQ(scales[2].min, -4.0);
    EXPECT_EQ(scales[2].isAuto, 1);
    EXPECT_EQ(scales[1].min, 0.0);
    // There is no group 7, so the call changes nothing and the last scale keeps its upper end of
    // 2.
    groups.SetGroupRange(7, CScale(9, 10));
    EXPECT_EQ(scales[3].max, 2.0);

    // Two mm/s trends share one group; null trends are skipped; unequal lists give none.
    ScaleGroups same({Trend(0), nullptr, Trend(2)}, {&scales[0], &scales[1], &scales[2]}, {kMmS, kMmS, kMmS});
    EXPECT_EQ(same.Count(), 1);
    EXPECT_EQ(same.Groups()[0].trends.size(), 2u);
    // One trend against two scales and two units: with lists of unequal length the entries cannot
    // be paired, so no group is made.
    ScaleGroups bad({Trend(0)}, {&scales[0], &scales[1]}, {kMmS, kMmS});
    EXPECT_EQ(bad.Count(), 0);
}

TEST(StaticWndRules, ValueScales)
{
    struct Case
    {
        const char* name;
        std::vector<StaticTrendRange> trends;
        bool sameUnit;
        bool lowerZero; // every scale starts at 0
        bool negative;  // the first scale's lower end is below 0
    };
    // The lower end of the data counts only when the trends share a unit. With one unit, -3 pulls
    // the axis below zero; with different units the same -3 still leaves an axis that starts at 0.
    const Case cases[] = {
        {"positive, one unit", {Range(0, 10, 2, 7), Range(0, 20, 1, 4)}, true, true, false},
        {"negative, one unit", {Range(0, 10, -3, 7)}, true, false, true},
        {"negative, different units", {Range(0, 10, -3, 7), Range(0, 10, 1, 2)}, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<CScale> scales;
        ComputeStaticValueScales(c.trends, c.sameUnit, scales);
        ASSERT_EQ(scales.size(), c.trends.size());
        for (size_t i = 0; i < scales.size(); ++i) {
            EXPECT_EQ(scales[i].isAuto, 0);
            EXPECT_GE(scales[i].max, c.trends[i].y.max);
            if (c.lowerZero) {
                EXPECT_EQ(scales[i].min, 0.0);
            }
        }
        if (c.negative) {
            // The axis may end exactly at the lowest value, -3, or below it; the small margin
            // allows the equal case.
            EXPECT_LT(scales[0].min, -3.0 + 1e-9);
        }
        if (c.sameUnit && scales.size() > 1) {
            EXPECT_EQ(scales[0].max, scales[1].max);
        }
    }
    // A zoomed (not automatic) range stays when the list length matches.
    std::vector<CScale> zoomed{CScale(1, 2, 0)};
    // The data reach 50, yet the range 1..2 stays, because its automatic flag is 0 and there is
    // one scale for one trend. The same holds for different units below.
    ComputeStaticValueScales({Range(0, 1, 0, 50)}, true, zoomed);
    EXPECT_EQ(zoomed[0].max, 2.0);
    ComputeStaticValueScales({Range(0, 1, 0, 50)}, false, zoomed);
    EXPECT_EQ(zoomed[0].max, 2.0);
    // No points: nothing changes.
    std::vector<CScale> untouched;
    ComputeStaticValueScales({StaticTrendRange()}, true, untouched);
    EXPECT_TRUE(untouched.empty());

    std::vector<CScale> fixed(1);
    // The list starts with one scale and is resized to the three asked for, each 0..10 and not
    // automatic.
    ApplyFixedValueScales(10.0, 3, fixed);
    ASSERT_EQ(fixed.size(), 3u);
    EXPECT_EQ(fixed[2].min, 0.0);
    EXPECT_EQ(fixed[2].max, 10.0);
    EXPECT_EQ(fixed[2].isAuto, 0);

    // The range without points is skipped, so the result runs from min(5, 2) = 2 to max(10, 8) =
    // 10.
    const CScale time = StaticTimeRange({Range(5, 10, 0, 1), StaticTrendRange(), Range(2, 8, 0, 1)});
    EXPECT_EQ(time.min, 2.0);
    EXPECT_EQ(time.max, 10.0);
    // With no trend at all the range is 0..1, which still has a width.
    const CScale none = StaticTimeRange({});
    EXPECT_EQ(none.min, 0.0);
    EXPECT_EQ(none.max, 1.0);
}

TEST(StaticWndRules, WindowTime)
{
    const CScale scale(100.0, 900.0);
    struct Case
    {
        int cursorType;
        bool ok;
        double time;
    };
    // Cursor type 0 gives the upper end of the scale and type 1 the cursor position. Type 2 is
    // refused, and the time passed in as -1 comes back as 0.
    const Case cases[] = {{0, true, 900.0}, {1, true, 450.0}, {2, false, 0.0}};
    for (const Case& c : cases) {
        double time = -1.0;
        EXPECT_EQ(StaticWindowTime(c.cursorType, 450.0, scale, time), c.ok);
        EXPECT_EQ(time, c.time);
    }
    EXPECT_EQ(ClampToRange(50.0, 100.0, 900.0), 100.0);
    EXPECT_EQ(ClampToRange(5000.0, 100.0, 900.0), 900.0);
    // The ends are given in reverse. 500 lies between them and has to come back unchanged, where a
    // plain max followed by min would give 100.
    EXPECT_EQ(ClampToRange(500.0, 900.0, 100.0), 500.0);
}

TEST(StaticWndRules, LabelTextAndPlacement)
{
    // Ten days plus 1 h 2 min 3.456 s, in milliseconds.
    const double t = 86400000.0 * 10 + 3723456.0;
    // The expected text uses the same formatters as the code, so the check covers how the parts
    // are joined and not how a date or number is written.
    EXPECT_EQ(StaticLabelText(t, 3.14159, QStringLiteral("mm/s")),
              FormatFileTime(TimeValueToFileTime(t)) + QStringLiteral("; \r\n") + FormatNumber(3.14159, 4) +
                  QStringLiteral(" mm/s"));
    const CScale values(0.0, 10.0);
    const CScale times(0.0, 1000.0);
    struct Case
    {
        double time;
        double textTime;
    };
    // On a scale 1000 wide, 2 % is 20 and 10 % is 100: a label at 10 moves to 30, one at 990 to
    // 890. The text height is 9 on the 0..10 axis, whatever the time.
    const Case cases[] = {
        {500.0, 500.0},  // inside: unmoved
        {10.0, 30.0},    // within 2 % of the left end: 2 % right
        {990.0, 890.0},  // within 2 % of the right end: 10 % left
        {1000.0, 900.0}, // at the right end
    };
    for (const Case& c : cases) {
        double x = 0.0;
        double y = 0.0;
        StaticLabelPlacement(c.time, values, times, x, y);
        EXPECT_DOUBLE_EQ(x, c.textTime) << c.time;
        EXPECT_DOUBLE_EQ(y, 9.0);
    }
}

TEST(StaticWndRules, ContextMenus)
{
    // One set of facts serves the whole table; each row replaces the view type, the unit flag, the
    // overlay kind and the points flag, and the rest stays as set here.
    StaticMenuFacts facts;
    facts.hasPoints = true;
    facts.trendCount = 3;
    facts.viewType = 1;
    facts.graphTypes = {{QStringLiteral("Amplitude"), 1, 33734, 29}, {QStringLiteral("Amplitude Stacked"), 3, 33741, 29}};
    facts.cursorTypes = {{QStringLiteral("None"), 0, 0, -1}, {QStringLiteral("Single"), 1, 0, -1}};
    facts.grid = 4;
    facts.limitView = 2;
    facts.legendExists = true;
    facts.legendPos = 4;
    struct Case
    {
        const char* name;
        int viewType;
        bool sameUnit;
        int overlayKind;
        bool hasPoints;
        std::vector<QString> texts;
    };
    // Unit Y needs a common unit, and the stacked view has Labels in place of Legend Position. An
    // overlay under the mouse replaces the whole menu, and without points just Close and Position
    // are left, in that order.
    const Case cases[] = {
        {"three cells, amplitude", 1, true, 0, true,
         {"Graph Type", "Cursor", "Unit Y", "Grid", "Auto Scale", "Zoom", "Limits", "Export / Print",
          "Legend Position", "Position", "Close"}},
        {"three cells, stacked", 3, true, 0, true,
         {"Graph Type", "Cursor", "Unit Y", "Grid", "Auto Scale", "Zoom", "Limits", "Labels", "Export / Print",
          "Position", "Close"}},
        {"mixed units", 1, false, 0, true,
         {"Graph Type", "Cursor", "Grid", "Auto Scale", "Zoom", "Limits", "Export / Print", "Legend Position",
          "Position", "Close"}},
        {"a user label", 1, true, 5, true, {"Edit", "Delete", "Delete All User"}},
        {"another overlay", 1, true, -1, true, {}},
        {"no points", 1, true, 0, false, {"Close", "Position"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        facts.viewType = c.viewType;
        facts.sameUnit = c.sameUnit;
        facts.overlayKind = c.overlayKind;
        facts.hasPoints = c.hasPoints;
        CGraphMenu menu;
        BuildStaticContextMenu(facts, menu);
        EXPECT_EQ(Texts(menu.Items()), c.texts);
    }
    // The last row of the table left the points flag off, which would shrink the menu to two
    // entries, so the normal case is set up again.
    facts.viewType = 1;
    facts.overlayKind = 0;
    facts.hasPoints = true;
    CGraphMenu menu;
    BuildStaticContextMenu(facts, menu);
    ASSERT_NE(menu.Find(StaticCmd::GridBoth), nullptr);
    // The check marks follow the facts set at the top: grid 4 marks both directions, limit view 2
    // marks limits off, and legend position 4 marks right top.
    EXPECT_TRUE(menu.Find(StaticCmd::GridBoth)->checked);
    EXPECT_FALSE(menu.Find(StaticCmd::GridNone)->checked);
    EXPECT_TRUE(menu.Find(StaticCmd::LimitsOff)->checked);
    EXPECT_TRUE(menu.Find(StaticCmd::ViewAmplitude)->checked);
    EXPECT_TRUE(menu.Find(kCmdCursorNone)->checked);
    EXPECT_TRUE(menu.Find(StaticCmd::LegendRightTop)->checked);
    EXPECT_EQ(LegendPosOfCommand(StaticCmd::LegendOff), 1);
    EXPECT_EQ(LegendPosOfCommand(StaticCmd::LegendRightMiddle), 5);
    // A command that is no legend command answers 0, so a caller can tell it from the positions 1
    // and 5 above.
    EXPECT_EQ(LegendPosOfCommand(StaticCmd::Zoom), 0);
}
