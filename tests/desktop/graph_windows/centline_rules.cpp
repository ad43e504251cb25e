/*
 * Checks the rules behind the centre-line and phase-shift graphs by calling them directly on fake
 * lines, plain state structs and scales, with no window involved. Most tests walk a table of rows,
 * and the row's input is streamed into the failure message where the result alone would not
 * identify it. The view type and phase type rules also read the global user settings, so the tests
 * that change those put the old values back. Menus are built from one shared starting state that
 * each test alters before building, and are then compared by text, command id and check mark.
 */
#include "SpeedLineFakes.h"

#include "calc/Movable.h"
#include "calc/Scale.h"
#include "common/TimeValue.h"
#include "graph/IGraphWnd.h"
#include "graph/Scale.h"
#include "graph_windows/CentLineRules.h"
#include "graph_windows/PShiftRules.h"
#include "model/GraphView.h"
#include "settings/UserGlobalSettings.h"

#include <gtest/gtest.h>

#include <cfloat>

using speedfakes::Microns;
using speedfakes::Millivolts;
using speedfakes::PairOfLines;
using speedfakes::ValueLine;

namespace {

// Sets the two view type settings for the life of the object and restores them in the destructor.
// The settings are global, so the restore must also happen when a failed ASSERT returns early from
// a test; a local object of this type guarantees that.
class SettingScope
{
public:
    // The initialiser list reads the old values before the body overwrites them. Assigning first
    // would save the new values, and the destructor would then restore nothing.
    SettingScope(int centLine, int phaseShift)
        : m_centLine(GetUserSettings().CentlnViewType), m_phaseShift(GetUserSettings().PShiftViewType)
    {
        GetUserSettings().CentlnViewType = centLine;
        GetUserSettings().PShiftViewType = phaseShift;
    }
    ~SettingScope()
    {
        GetUserSettings().CentlnViewType = m_centLine;
        GetUserSettings().PShiftViewType = m_phaseShift;
    }

private:
    int m_centLine;
    int m_phaseShift;
};

// Flattens one menu level to its command ids, with -1 standing for a separator, so that a single
// comparison checks content, order and separator positions. Submenus are not entered; callers pass
// the submenu itself.
std::vector<int> Ids(const std::vector<GraphMenuItem>& items)
{
    std::vector<int> ids;
    for (const GraphMenuItem& item : items)
        ids.push_back(item.separator ? -1 : item.id);
    return ids;
}

// Gives the texts of one menu level in order. Separators are not filtered out, so an unexpected
// one would show up as an extra element.
std::vector<QString> Texts(const std::vector<GraphMenuItem>& items)
{
    std::vector<QString> texts;
    for (const GraphMenuItem& item : items)
        texts.push_back(item.text);
    return texts;
}

std::vector<GraphRibbonEntry> CursorTypes()
{
    GraphRibbonEntry none;
    none.value = 0;
    none.text = QStringLiteral("None");
    GraphRibbonEntry single;
    single.value = 1;
    single.text = QStringLiteral("Single");
    return {none, single};
}

// The common starting point of the menu tests: data present, the gap mode, the single cursor and
// grid 4. Several expectations rest on these values, for example the check marks in
// MainMenuInOrder, so a change here moves them too.
SpeedDomainMenuState MainState()
{
    SpeedDomainMenuState state;
    state.hasData = true;
    state.mode = kCentLineModeGaps;
    CentLineModeList(state.modes);
    state.cursorTypes = CursorTypes();
    state.cursorType = 1;
    state.grid = 4;
    return state;
}

} // namespace

TEST(CentLineRules, ModeFollowsViewTypeElseTheSetting)
{
    struct Row
    {
        int viewType;
        int setting;
        int mode;
        int stored;
    };
    // View types 1 and 2 win over the setting; anything else falls to the setting, and a setting
    // outside 1 and 2 falls to 1. So {0, 2} gives 2, while {3, 7} finds neither usable and gives
    // 1.
    const Row rows[] = {
        {1, 2, 1, 1}, {2, 1, 2, 2}, {0, 2, 2, 2}, {3, 2, 2, 2}, {0, 1, 1, 1}, {3, 7, 1, 1}, {-1, 0, 1, 1},
    };
    for (const Row& row : rows) {
        // Both settings get the same number, which lets one expected mode serve the centre-line
        // and the phase-shift function. The scope ends with each pass, so the next row starts from
        // the original settings.
        SettingScope scope(row.setting, row.setting);
        GraphView view;
        view.ViewType = row.viewType;
        EXPECT_EQ(CentLineViewType(&view), row.mode) << row.viewType << " " << row.setting;
        EXPECT_EQ(CentLineStoredViewType(row.viewType), row.stored) << row.viewType << " " << row.setting;
        EXPECT_EQ(PShiftViewType(&view), row.mode) << row.viewType << " " << row.setting;
    }
    // Without a view the setting alone decides. It is 2 here because the last fallback, 1, would
    // otherwise look the same as a setting that was read.
    SettingScope scope(2, 2);
    EXPECT_EQ(CentLineViewType(nullptr), 2);
}

TEST(CentLineRules, ModeListsInOrder)
{
    // Starts with three blank entries so that the size check shows the list is replaced; appending
    // would give five.
    std::vector<GraphRibbonEntry> entries(3);
    CentLineModeList(entries);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].text, QStringLiteral("A B"));
    EXPECT_EQ(entries[0].value, 2);
    EXPECT_EQ(entries[0].commandId, 33805);
    EXPECT_EQ(entries[1].text, QStringLiteral("Centerline"));
    EXPECT_EQ(entries[1].value, 1);
    EXPECT_EQ(entries[1].commandId, 33821);
    EXPECT_EQ(entries[1].image, 29);
    // The same vector still holds the two centre-line entries, so a size of 1 again proves
    // replacement.
    PShiftModeList(entries);
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_EQ(entries[0].text, QStringLiteral("\u03A6B-\u03A6A; B/A; Coherence"));
    EXPECT_EQ(entries[0].commandId, 33845);
}

TEST(CentLineRules, GapScalesFitBothListsInOneUnit)
{
    // The smallest and largest times come from different lines, 1000 from a and 9000 from b, as do
    // the values 90 and 200. Fitting just one of the two lists would therefore fail the time
    // checks.
    ValueLine a(Microns(), {{1000.0, 120.0}, {5000.0, 180.0}});
    ValueLine b(Microns(), {{2000.0, 90.0}, {9000.0, 200.0}});
    CScale time(0.0, 1.0, 1);
    CNUnitScales gaps;
    ASSERT_TRUE(FitGapScales({&a}, {&b}, time, gaps));
    EXPECT_EQ(time.min, 1000.0);
    EXPECT_EQ(time.max, 9000.0);
    EXPECT_EQ(time.isAuto, 0);
    CScale* gap = gaps.Find(Microns());
    ASSERT_NE(gap, nullptr);
    // All values above 0: the axis starts at 0; the top is rounded up above 200.
    EXPECT_EQ(gap->min, 0.0);
    EXPECT_GE(gap->max, 200.0);
    EXPECT_FALSE(gaps.IsAuto(Microns()));

    // A fixed gap scale stays as the user left it.
    gaps.SetScale(Microns(), CScale(10.0, 20.0, 0));
    // The first fit left the time scale fixed. It is made automatic again so that the second call
    // starts as the first did and differs in the gap scale alone.
    time.isAuto = 1;
    ASSERT_TRUE(FitGapScales({&a}, {&b}, time, gaps));
    EXPECT_EQ(gaps.Find(Microns())->min, 10.0);
    EXPECT_EQ(gaps.Find(Microns())->max, 20.0);
}

// A gap scale belongs to one unit, so microns against millivolts cannot share it, and an empty
// second list is refused as well. The count of 0 shows that a refusal leaves no half-made scale
// behind.
TEST(CentLineRules, GapScalesRefuseDifferentUnits)
{
    ValueLine a(Microns(), {{1000.0, 120.0}});
    ValueLine b(Millivolts(), {{1000.0, 3.0}});
    CScale time(0.0, 1.0, 1);
    CNUnitScales gaps;
    EXPECT_FALSE(FitGapScales({&a}, {&b}, time, gaps));
    EXPECT_EQ(gaps.GetCount(), 0);
    EXPECT_FALSE(FitGapScales({&a}, {}, time, gaps));
    EXPECT_EQ(gaps.GetCount(), 0);
}

TEST(CentLineRules, ValueAndTimeRanges)
{
    ValueLine negative(Microns(), {{100.0, -40.0}, {300.0, 25.0}});
    ValueLine empty(Microns());
    CScale scale(5.0, 6.0, 1);
    // A range below 0 keeps an automatic (rounded) lower end.
    ASSERT_TRUE(LinesValueRange({&empty, &negative}, scale));
    EXPECT_LE(scale.min, -40.0);
    EXPECT_LT(scale.min, 0.0);
    EXPECT_GE(scale.max, 25.0);
    // Time limits are exact, unlike the rounded value limits above, hence EXPECT_EQ here and
    // inequalities there.
    ASSERT_TRUE(LinesTimeRange({&empty, &negative}, scale));
    EXPECT_EQ(scale.min, 100.0);
    EXPECT_EQ(scale.max, 300.0);
    // No line with values: 0 to 1 and false.
    EXPECT_FALSE(LinesTimeRange({&empty}, scale));
    EXPECT_EQ(scale.min, 0.0);
    EXPECT_EQ(scale.max, 1.0);
    EXPECT_FALSE(LinesValueRange({}, scale));
}

TEST(CentLineRules, PairScalesFitTheFirstPair)
{
    // The first line of the pair supplies x, with values 100 to 150, and the second supplies y,
    // with 40 to 80. The ranges do not overlap, so swapped axes would be noticed.
    PairOfLines cell(Microns(), {{1000.0, 100.0}, {2000.0, 140.0}, {3000.0, 150.0}},
                     {{1000.0, 80.0}, {2000.0, 60.0}, {3000.0, 40.0}});
    std::vector<INTrendProvider*> pairs{cell.pair.get()};
    CScale time(0.0, 1.0, 1);
    CNUnitScales x;
    CNUnitScales y;
    ASSERT_TRUE(FitPairScales(pairs, time, x, y));
    EXPECT_EQ(time.min, 1000.0);
    EXPECT_EQ(time.max, 3000.0);
    ASSERT_NE(x.Find(Microns()), nullptr);
    ASSERT_NE(y.Find(Microns()), nullptr);
    // Widened about the centre beyond the data on both sides.
    EXPECT_LT(x.Find(Microns())->min, 100.0);
    EXPECT_GT(x.Find(Microns())->max, 150.0);
    EXPECT_LT(y.Find(Microns())->min, 40.0);
    EXPECT_GT(y.Find(Microns())->max, 80.0);
    EXPECT_FALSE(x.IsAuto(Microns()));

    // A value line in first place is no pair: the stage fails.
    ValueLine plain(Microns(), {{1.0, 1.0}});
    std::vector<INTrendProvider*> notPairs{&plain};
    // The scales still hold the first pair's limits at this point, so the return value is what
    // tells the caller that nothing was fitted.
    EXPECT_FALSE(FitPairScales(notPairs, time, x, y));
    EXPECT_FALSE(FitPairScales({}, time, x, y));
}

TEST(CentLineRules, NewLabelPlacement)
{
    struct Row
    {
        double anchor;
        double x;
    };
    // x range 0 to 100: t = 2.
    const Row rows[] = {
        {50.0, 50.0}, // inside: at the anchor
        {1.0, 3.0},   // within t of the left end: t to the right
        {99.0, 89.0}, // within t of the right end: 5t to the left
        {98.0, 88.0}, // exactly at Xmax - t counts as the right end
        {2.0, 4.0},   // exactly at Xmin + t counts as the left end
    };
    const CScale xRange(0.0, 100.0);
    const CScale yRange(-10.0, 30.0);
    for (const Row& row : rows) {
        const QPointF place = PlaceNewLabel(row.anchor, xRange, yRange);
        EXPECT_DOUBLE_EQ(place.x(), row.x) << row.anchor;
        // The height does not depend on the anchor: 26 lies 4 below the top of -10 to 30, a tenth
        // of the span of 40.
        EXPECT_DOUBLE_EQ(place.y(), 26.0) << row.anchor;
    }
}

TEST(CentLineRules, ProposedLabelTexts)
{
    // Sends the time through a file time and back first, so that any rounding by that conversion
    // is already in the value and both sides of the comparison format the same instant.
    const double time = FileTimeToTimeValue(TimeValueToFileTime(3600000.0));
    EXPECT_EQ(CurveLabelText(time, 123.456, QStringLiteral("\u00B5m")),
              FormatFileTimeMs(TimeValueToFileTime(time)) + QStringLiteral("; \r\n123.5 \u00B5m"));
    // 12.345 becomes 12.35 and 123.456 above becomes 123.5, so the decimals shrink as the number
    // grows; -0.5 gets no trailing zeros.
    EXPECT_EQ(PairLabelText(12.345, -0.5, QStringLiteral("\u00B5m"), QStringLiteral("\u00B5m")),
              QStringLiteral("X: 12.35 \u00B5m; \r\nY: -0.5 \u00B5m"));
}

TEST(CentLineRules, MainMenuInOrder)
{
    SpeedDomainMenuState state = MainState();
    CGraphMenu menu = BuildCentLineMenu(state);
    EXPECT_EQ(Texts(menu.Items()),
              (std::vector<QString>{"Graph Type", "Cursor", "Amplitude Unit", "Grid", "Auto Scale", "Zoom", "Labels",
                                    "Export / Print", "Position", "Close"}));
    const GraphMenuItem& modes = menu.Items()[0];
    // The ids follow the order of the mode list, so the first one belongs to the gap mode, which
    // the state selects and which must carry the check mark.
    EXPECT_EQ(Ids(modes.submenu), (std::vector<int>{33805, 33821}));
    EXPECT_TRUE(modes.submenu[0].checked);
    EXPECT_FALSE(modes.submenu[1].checked);
    const GraphMenuItem& cursor = menu.Items()[1];
    EXPECT_EQ(Ids(cursor.submenu), (std::vector<int>{33555, 33556}));
    EXPECT_FALSE(cursor.submenu[0].checked);
    EXPECT_TRUE(cursor.submenu[1].checked);
    EXPECT_EQ(Ids(menu.Items()[6].submenu), (std::vector<int>{33560, 33657, -1, 33641}));
    EXPECT_EQ(Ids(menu.Items()[7].submenu), (std::vector<int>{33569, 33630, 33632}));
    EXPECT_EQ(Ids(menu.Items()[8].submenu), (std::vector<int>{33396, 33761, 33763, 33764}));

    // The legend's submenu only once the legend exists over several cells.
    state.legendOffered = true;
    state.legendPos = 5;
    menu = BuildCentLineMenu(state);
    const GraphMenuItem* legend = menu.Find(33791);
    ASSERT_NE(legend, nullptr);
    EXPECT_TRUE(legend->checked);
    EXPECT_EQ(menu.Items()[8].text, QStringLiteral("Legend Position"));
    EXPECT_EQ(Ids(menu.Items()[8].submenu), (std::vector<int>{33809, 33789, 33790, 33791, 33792}));
}

TEST(CentLineRules, GridAndLabelChecks)
{
    struct Row
    {
        int grid;
        int checkedId;
    };
    // Grid values 1 to 4 each have their own command; 0 and 7 lie outside and are marked like 4.
    const Row rows[] = {{1, 33544}, {2, 33549}, {3, 33550}, {4, 33551}, {0, 33551}, {7, 33551}};
    for (const Row& row : rows) {
        SpeedDomainMenuState state = MainState();
        state.grid = row.grid;
        const CGraphMenu menu = BuildCentLineMenu(state);
        // Comparing each of the four ids with the expected one proves that exactly one is checked,
        // not merely that the right one is.
        for (int id : {33544, 33549, 33550, 33551})
            EXPECT_EQ(menu.Find(id)->checked, id == row.checkedId) << row.grid << " " << id;
    }
    SpeedDomainMenuState state = MainState();
    state.labelsShown = true;
    EXPECT_TRUE(BuildCentLineMenu(state).Find(33641)->checked);
    state.labelsShown = false;
    EXPECT_FALSE(BuildCentLineMenu(state).Find(33641)->checked);
}

TEST(CentLineRules, SpecialMenus)
{
    SpeedDomainMenuState state = MainState();
    state.hasData = false;
    CGraphMenu menu = BuildCentLineMenu(state);
    EXPECT_EQ(Texts(menu.Items()), (std::vector<QString>{"Close", "Position"}));

    state.hasData = true;
    state.overlayKind = IMovable::kKindLabel;
    menu = BuildCentLineMenu(state);
    EXPECT_EQ(Ids(menu.Items()), (std::vector<int>{33566, 33564, 33657}));

    // Over the legend neither window builds a menu of its own. The result is an empty menu, which
    // callers can test with IsEmpty.
    state.overlayKind = IMovable::kKindLegend;
    EXPECT_TRUE(BuildCentLineMenu(state).IsEmpty());
    EXPECT_TRUE(BuildPShiftMenu(state).IsEmpty());
}

TEST(PShiftRules, CoherenceAxisAlwaysToOnePointSevenFive)
{
    struct Row
    {
        std::vector<std::pair<double, double>> values;
        bool found;
    };
    // The limits do not follow the data: 3.5 lies above the axis and -1.0 below it, yet both keep
    // 0 to 1.75. An empty line reports false but still sets the same limits.
    const Row rows[] = {
        {{{1.0, 0.2}, {2.0, 0.4}}, true},
        {{{1.0, 0.0}, {2.0, 3.5}}, true},
        {{{1.0, -1.0}}, true},
        {{}, false},
    };
    for (const Row& row : rows) {
        ValueLine line(UnitDesc(), row.values);
        CScale scale(5.0, 9.0, 1);
        EXPECT_EQ(CoherenceRange({&line}, scale), row.found);
        EXPECT_EQ(scale.min, 0.0);
        EXPECT_EQ(scale.max, 1.75);
    }
}

TEST(PShiftRules, RatioLowerEnd)
{
    struct Row
    {
        std::vector<std::pair<double, double>> first;
        std::vector<std::pair<double, double>> second;
        double low;
        double atLeast;
    };
    // The lower end is 0 as long as all values are positive, otherwise the smallest value
    // unrounded, such as -0.25. The upper end may be rounded up, so it is tested as a minimum.
    const Row rows[] = {
        {{{1.0, 0.5}, {2.0, 1.5}}, {{1.0, 0.8}}, 0.0, 1.5},       // all above 0: from 0
        {{{1.0, -0.25}, {2.0, 1.5}}, {{1.0, 0.8}}, -0.25, 1.5},   // the smallest value itself
        {{{1.0, 2.0}}, {{1.0, -3.0}, {2.0, 4.0}}, -3.0, 4.0},     // across both lines
    };
    for (const Row& row : rows) {
        ValueLine a(UnitDesc(), row.first);
        ValueLine b(UnitDesc(), row.second);
        CScale scale;
        ASSERT_TRUE(RatioRange({&a, &b}, scale));
        EXPECT_EQ(scale.min, row.low);
        EXPECT_GE(scale.max, row.atLeast);
    }
    ValueLine empty{UnitDesc()};
    CScale scale;
    EXPECT_FALSE(RatioRange({&empty}, scale));
    EXPECT_EQ(scale.min, 0.0);
    EXPECT_EQ(scale.max, 1.0);
}

TEST(PShiftRules, TimeAndPhaseRanges)
{
    // Each list contributes differently: the ratio line has the earliest time, 1000, and the
    // coherence line the latest, 8000. Leaving out either would change a limit.
    ValueLine phase(UnitDesc(UR_Degree, UP_None), {{2000.0, 10.0}, {4000.0, 350.0}});
    ValueLine ratio(UnitDesc(), {{1000.0, 1.0}});
    ValueLine coherence(UnitDesc(), {{8000.0, 0.9}});
    CScale scale;
    ASSERT_TRUE(TimeRangeAll({&phase}, {&ratio}, {&coherence}, scale));
    EXPECT_EQ(scale.min, 1000.0);
    EXPECT_EQ(scale.max, 8000.0);
    // The phase range is taken from the values as they are, 10 to 350, and is not stretched to a
    // full turn.
    ASSERT_TRUE(PhaseRange({&phase}, scale));
    EXPECT_EQ(scale.min, 10.0);
    EXPECT_EQ(scale.max, 350.0);
    EXPECT_FALSE(TimeRangeAll({}, {}, {}, scale));
    EXPECT_EQ(scale.min, 0.0);
    EXPECT_EQ(scale.max, 1.0);
}

TEST(PShiftRules, MenuHasPhaseTypeAndNoModeOrUnit)
{
    struct Row
    {
        int phaseType;
        bool mark180;
        bool mark360;
    };
    // The check marks run against the id order: type 1 marks 33745 and type 2 marks 33744.
    const Row rows[] = {{1, false, true}, {2, true, false}};
    for (const Row& row : rows) {
        SpeedDomainMenuState state = MainState();
        state.phaseType = row.phaseType;
        const CGraphMenu menu = BuildPShiftMenu(state);
        EXPECT_EQ(Texts(menu.Items()), (std::vector<QString>{"Cursor", "Phase Type", "Grid", "Auto Scale", "Zoom",
                                                             "Labels", "Export / Print", "Position", "Close"}));
        EXPECT_EQ(menu.Find(33744)->checked, row.mark180);
        EXPECT_EQ(menu.Find(33745)->checked, row.mark360);
        EXPECT_EQ(menu.Find(33583), nullptr);
        // The state still carries the centre-line modes from MainState, so their absence is a
        // decision of this menu and not a lack of input.
        EXPECT_EQ(menu.Find(33805), nullptr);
    }
}

TEST(PShiftRules, PhaseTypeFallsBackToTheSetting)
{
    // SettingScope does not cover the phase type, so it is saved by hand. The loop must keep to
    // EXPECT, because an ASSERT would return before the last line restores the value.
    const int kept = GetUserSettings().PhaseType;
    struct Row
    {
        int view;
        int setting;
        int type;
    };
    // A view value of 1 or 2 wins, 0 takes the setting 2, and view 5 with setting 0 ends at 1.
    const Row rows[] = {{1, 2, 1}, {2, 1, 2}, {0, 2, 2}, {5, 0, 1}};
    for (const Row& row : rows) {
        GetUserSettings().PhaseType = row.setting;
        GraphView view;
        view.PhaseType = row.view;
        EXPECT_EQ(PShiftPhaseType(&view), row.type) << row.view << " " << row.setting;
    }
    GetUserSettings().PhaseType = kept;
}
