// The spectrum window's cursor rules: types, placement, keys and bar items.
#include "graph/IGraphWnd.h"
#include "graph_windows/SpecCursorRules.h"

#include <gtest/gtest.h>

namespace {

TEST(SpecCursorRules, TypesInMenuOrderWithTheirCommands)
{
    // The list is in menu order, not in numeric order of the values, so the test splits it into
    // two columns and compares each as a whole.
    const std::vector<GraphRibbonEntry> entries = SpecCursorTypeList();
    std::vector<int> types;
    std::vector<int> commands;
    for (const GraphRibbonEntry& entry : entries) {
        types.push_back(entry.value);
        commands.push_back(entry.commandId);
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 4, 5, 2, 3, 6}));
    // Types and commands pair up by position: type 4 goes with 33574 and type 3 with 33572. A new
    // or moved type has to be changed at the same index in both lists.
    EXPECT_EQ(commands, (std::vector<int>{33555, 33556, 33574, 33576, 33579, 33572, 33578}));
    // An assert, because the next lines index into the list and would read past the end of a
    // shorter one.
    ASSERT_EQ(entries.size(), 7u);
    EXPECT_EQ(entries[1].text, QStringLiteral("Single"));
    EXPECT_EQ(entries[5].text, QStringLiteral("Sideband"));
}

TEST(SpecCursorRules, ChoosingTheActiveTypeSwitchesTheCursorOff)
{
    // Each row is current type, chosen type, result. Choosing 1 while 1 is active gives 0,
    // choosing 3 while 2 is active gives 3, and choosing 0 while already off stays 0.
    const std::tuple<int, int, int> rows[] = {{1, 1, 0}, {0, 1, 1}, {6, 6, 0}, {2, 3, 3}, {0, 0, 0}};
    for (const auto& [current, chosen, result] : rows)
        EXPECT_EQ(SpecToggledCursorType(current, chosen), result) << current << " " << chosen;
}

TEST(SpecCursorRules, StartPositionOfASwitchedOnCursor)
{
    // A position strictly inside the range is kept unsnapped, as 250.3 is; 100, equal to the
    // start, already counts as outside. A replacement is snapped down to a multiple of the step:
    // speed 247.9 with step 2.5 gives 99 * 2.5 = 247.5. With no visible speed the base is 100 + 10
    // % of 500 = 150, which step 7 turns into 21 * 7 = 147.
    struct Row
    {
        const char* name;
        double x;
        // Zero stands for a record without a speed. A speed outside the visible range, such as
        // 700, is passed over in the same way.
        double speedX;
        // A step of 0 is treated as 1, so 333.7 becomes 333; rounding to the nearest would give
        // 334.
        double step;
        double expected;
        bool moved;
    };
    // The visible range is [100, 600].
    const Row rows[] = {
        {"inside: kept", 250.3, 0, 2.5, 250.3, false},
        {"at the start: moved", 100, 0, 2.5, 150, true},
        {"beyond: the 1x speed, snapped", 900, 247.9, 2.5, 247.5, true},
        {"beyond, speed not visible: 10 % of the span", 900, 700, 2.5, 150, true},
        {"no speed, odd step", -5, 0, 7, 147, true},
        {"no step counts as 1", 900, 333.7, 0, 333, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        bool moved = false;
        EXPECT_DOUBLE_EQ(SpecCursorStartX(row.x, 100, 600, row.step, row.speedX, moved), row.expected);
        EXPECT_EQ(moved, row.moved);
    }
    // A spacing of zero or less is replaced by a tenth of the span, cut to whole steps: 50 becomes
    // 7 * 7 = 49, and 100 with step 30 becomes 90. A positive spacing is kept as it is, even when
    // 12 is no multiple of 30.
    EXPECT_DOUBLE_EQ(SpecCursorSpacing(0, 100, 600, 7), 49);
    EXPECT_DOUBLE_EQ(SpecCursorSpacing(-1, 0, 1000, 30), 90);
    EXPECT_DOUBLE_EQ(SpecCursorSpacing(12, 0, 1000, 30), 12);
}

TEST(SpecCursorRules, LeftAndRightMoveByOneStepOrATenth)
{
    // Without ctrl the position is first rounded to the nearest step and then moved: 10.9 / 2
    // rounds to 5, one less is 4, so x is 8; 11 / 2 = 5.5 rounds to 6, one more is 7, so x is 14.
    // With ctrl nothing is rounded and 10 moves by 0.2. A move that would leave the range is
    // refused.
    struct Row
    {
        const char* name;
        double x;
        bool ctrl;
        bool right;
        bool moved;
        double expected;
    };
    // Step 2, visible [0, 100].
    const Row rows[] = {
        {"right", 10, false, true, true, 12},
        {"left from between bins rounds first", 10.9, false, false, true, 8},
        {"half rounds away", 11, false, true, true, 14},
        {"ctrl: a tenth", 10, true, true, true, 10.2},
        {"left at the start", 0, false, false, false, 0},
        {"right at the end", 100, false, true, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double x = 0;
        EXPECT_EQ(SpecCursorKeyX(row.x, 2, row.ctrl, row.right, 0, 100, x), row.moved);
        // A refused move has no position to compare; the 0 in those rows only fills the field.
        if (row.moved) {
            // A tolerance is used because a tenth of the step, 0.2, has no exact binary form.
            EXPECT_NEAR(x, row.expected, 1e-9);
        }
    }
}

TEST(SpecCursorRules, BandChoiceAndNeighbours)
{
    // The result is an index into the list, and -1 is kept for an empty list. When bands exist but
    // none has its centre in the range, as with 150 and 250 in [0, 100], index 0 is still chosen.
    EXPECT_EQ(SpecFirstBand({}, 0, 100), -1);
    EXPECT_EQ(SpecFirstBand({150, 50, 60}, 0, 100), 1);
    EXPECT_EQ(SpecFirstBand({150, 250}, 0, 100), 0);
    EXPECT_EQ(SpecFirstBand({100, 0}, 0, 100), 0); // ends are not inside
    // The centres are unsorted and 50 occurs twice, at index 0 and index 4. From index 0 both
    // directions lead to its twin at 4, not to 45 or 80, so an equal centre counts as a neighbour
    // on either side. From 45 at index 3 left goes to 10, and past the lowest or highest centre
    // the answer is -1.
    const std::vector<double> centres = {50, 10, 80, 45, 50};
    struct Row
    {
        int bound;
        bool right;
        int expected;
    };
    const Row rows[] = {{0, false, 4}, {0, true, 4}, {1, false, -1}, {1, true, 3}, {2, true, -1}, {3, false, 1}};
    for (const Row& row : rows)
        EXPECT_EQ(SpecNeighbourBand(centres, row.bound, row.right), row.expected) << row.bound << " " << row.right;
    EXPECT_EQ(SpecNeighbourBand({10}, 0, true), -1);
    // An index beyond the list gives -1 as well, so a stale bound index finds no neighbour.
    EXPECT_EQ(SpecNeighbourBand({10}, 3, true), -1);
}

TEST(SpecCursorRules, RecordAndCellKeysRunTheOtherWayInTheWaterfall)
{
    using S = SpecRecordStep;
    // Mode 4 swaps Up and Down for records and cells alike. The page keys swap only for records,
    // where they also shrink to a single step: PageUp is Back in mode 1 but Next in mode 4, while
    // its cell step stays -8.
    struct Row
    {
        SpecKey key;
        int mode;
        S step;
        int cellStep;
    };
    const Row rows[] = {
        {SpecKey::Up, 1, S::Previous, -1},   {SpecKey::Down, 1, S::Next, 1},
        {SpecKey::PageUp, 1, S::Back, -8},   {SpecKey::PageDown, 6, S::Forward, 8},
        {SpecKey::Up, 4, S::Next, 1},        {SpecKey::Down, 4, S::Previous, -1},
        {SpecKey::PageUp, 4, S::Next, -8},   {SpecKey::PageDown, 4, S::Previous, 8},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << int(row.key) << " in mode " << row.mode);
        EXPECT_EQ(SpecRecordKeyStep(row.key, row.mode), row.step);
        // The last argument, 8, comes back as the size of a page step. With 1 instead of 2 before
        // it, each key in the table gives 0.
        EXPECT_EQ(SpecCellKeyStep(row.key, row.mode, 2, 8), row.cellStep);
        EXPECT_EQ(SpecCellKeyStep(row.key, row.mode, 1, 8), 0);
    }
}

TEST(SpecCursorRules, BarItemsByTypeAndMode)
{
    using I = SpecBarItem;
    struct Row
    {
        const char* name;
        int type;
        int mode;
        // Only mode 6 turns this into repeated Value items: 3 lines give three of them for a
        // single cursor, while 5 lines in mode 4 still give one. A band cursor keeps its one
        // BandValue even with 4 lines.
        int lines;
        // Asks for the Order item but does not guarantee it: the stacked single cursor and the
        // band cursor leave it out although the flag is set.
        bool order;
        std::vector<SpecBarItem> items;
    };
    // The vectors are compared in order, so the position of an item counts. HarmDelta comes after
    // the value in mode 4 but before the values in mode 6. Type 0 and mode 5 give an empty bar.
    const Row rows[] = {
        {"single", 1, 1, 1, true, {I::X, I::Order, I::Value}},
        {"single without speed", 1, 3, 1, false, {I::X, I::Value}},
        {"single with phase", 1, 2, 1, true, {I::X, I::Order, I::Value, I::Phase}},
        {"single in the waterfall", 1, 4, 5, false, {I::X, I::Value}},
        {"single stacked", 1, 6, 3, true, {I::X, I::Value, I::Value, I::Value}},
        {"delta", 4, 1, 1, false, {I::X, I::Value, I::Delta}},
        {"sideband with phase", 3, 2, 1, false, {I::X, I::Value, I::Phase, I::Delta}},
        {"harmonic stacked", 2, 6, 2, false, {I::X, I::HarmDelta, I::Value, I::Value}},
        {"harmonic", 2, 4, 1, true, {I::X, I::Order, I::Value, I::HarmDelta}},
        {"band", 6, 1, 1, true, {I::BandMin, I::BandMax, I::BandValue}},
        {"band with phase", 6, 2, 1, true, {I::BandMin, I::BandMax, I::BandValue, I::Phase, I::HarmDelta}},
        {"band stacked", 6, 6, 4, true, {I::BandMin, I::BandMax, I::BandValue}},
        {"no cursor", 0, 1, 1, true, {}},
        {"mode 5", 1, 5, 1, true, {}},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SpecCursorBarItems(row.type, row.mode, row.lines, row.order), row.items) << row.name;
}

} // namespace
