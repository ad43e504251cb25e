// The widget-free rules of the spectrum window: mode fallback, the offered
// modes, the scales each command makes automatic and the clipboard form.
#include "lines/BufferSpec.h"
#include "graph/IGraphWnd.h"
#include "graph_windows/SpecWndRules.h"

#include <gtest/gtest.h>

namespace {

// Builds a record state from flags in the order several records, current record, its phase. The
// cell flag defaults to true, so only rows about more than one cell need to name it.
SpecRecordState State(bool multiple, bool current, bool phase, bool singleCell = true)
{
    SpecRecordState state;
    state.multipleRecords = multiple;
    state.hasCurrent = current;
    state.currentHasPhase = phase;
    state.singleCell = singleCell;
    return state;
}

TEST(SpecWndRules, PreparedModeFallsBackToAmplitude)
{
    // Modes 4 and 6 need several records. Mode 2 needs a current record and its phase together:
    // the row without a record has the phase flag set and still falls back to 1. Mode 3 stays with
    // a single record, although the offered list would not contain it then.
    struct Row
    {
        const char* name;
        int mode;
        SpecRecordState state;
        int prepared;
    };
    const Row rows[] = {
        {"waterfall of one record", 4, State(false, true, false), 1},
        {"stack of one record", 6, State(false, true, true), 1},
        {"waterfall of several", 4, State(true, true, false), 4},
        {"stack of several", 6, State(true, true, false), 6},
        {"phase without phase", 2, State(true, true, false), 1},
        {"phase without a record", 2, State(true, false, true), 1},
        {"phase with phase", 2, State(false, true, true), 2},
        {"trend is kept", 3, State(false, true, false), 3},
        {"stored 5 is kept and shows nothing", 5, State(true, true, false), 5},
    };
    for (const Row& row : rows)
        EXPECT_EQ(SpecPreparedViewType(row.mode, row.state), row.prepared) << row.name;
}

TEST(SpecWndRules, StoredModeIsOneToSixElseAmplitude)
{
    // Both ends of 1 to 6 stand, and so does 5, which the offered list never contains in these
    // tests. Values on either side, such as -1, 0 and 7, become 1.
    const std::pair<int, int> rows[] = {{0, 1}, {1, 1}, {5, 5}, {6, 6}, {7, 1}, {8, 1}, {-1, 1}};
    for (const auto& [mode, stored] : rows)
        EXPECT_EQ(SpecStoredViewType(mode), stored) << mode;
}

TEST(SpecWndRules, OfferedModesFollowTheRecords)
{
    // The order is that of the menu, with 6 before 4. Phase needs a current record that has it,
    // and trend needs several records of one cell: two cells lose mode 3 but keep 6 and 4. Without
    // a current record only mode 1 is left, whatever the phase flag says.
    struct Row
    {
        const char* name;
        SpecRecordState state;
        std::vector<int> modes;
        std::vector<int> commands;
    };
    const Row rows[] = {
        {"one record without phase", State(false, true, false), {1}, {33734}},
        {"one record with phase", State(false, true, true), {1, 2}, {33734, 33736}},
        {"several records of one cell", State(true, true, true), {1, 2, 3, 6, 4}, {33734, 33736, 33740, 33741, 33742}},
        {"two cells: no trend", State(true, true, false, false), {1, 6, 4}, {33734, 33741, 33742}},
        {"no current record", State(false, false, true), {1}, {33734}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<int> modes;
        std::vector<int> commands;
        for (const GraphRibbonEntry& entry : SpecGraphTypeList(row.state)) {
            modes.push_back(entry.value);
            commands.push_back(entry.commandId);
            // All graph types share one image, so the text and the command are what tell the
            // entries apart.
            EXPECT_EQ(entry.image, 29);
        }
        EXPECT_EQ(modes, row.modes);
        EXPECT_EQ(commands, row.commands);
    }
    const std::vector<GraphRibbonEntry> all = SpecGraphTypeList(State(true, true, true));
    // An assert, since the lines below index the list.
    ASSERT_EQ(all.size(), 5u);
    EXPECT_EQ(all[1].text, QStringLiteral("Amplitude + Phase"));
    EXPECT_EQ(all[2].text, QStringLiteral("Amplitude + Trend"));
    EXPECT_EQ(all[3].text, QStringLiteral("Amplitude Stacked"));
}

// The arguments are plain bools matched by position, so two swapped ones would still compile; the
// order is frequency, amplitude, phase, depth, trend time, trend values and last the free trend
// data, which few rows need.
SpecAutoScales Flags(bool frequency, bool amplitude, bool phase, bool depth, bool trendTime, bool trendValues,
                     bool freeTrend = false)
{
    SpecAutoScales flags;
    flags.frequency = frequency;
    flags.amplitude = amplitude;
    flags.phase = phase;
    flags.depth = depth;
    flags.trendTime = trendTime;
    flags.trendValues = trendValues;
    flags.freeTrendData = freeTrend;
    return flags;
}

TEST(SpecWndRules, AutoScaleByMode)
{
    // Frequency, amplitude and depth are set in each mode but 5, which sets nothing. Phase is
    // added only in mode 2 and the two trend flags only in mode 3, where the free trend flag stays
    // false, unlike when a view type is applied.
    const std::pair<int, SpecAutoScales> rows[] = {
        {1, Flags(true, true, false, true, false, false)}, {2, Flags(true, true, true, true, false, false)},
        {3, Flags(true, true, false, true, true, true)},   {4, Flags(true, true, false, true, false, false)},
        {5, Flags(false, false, false, false, false, false)}, {6, Flags(true, true, false, true, false, false)},
    };
    for (const auto& [mode, flags] : rows)
        EXPECT_TRUE(SpecAutoScaleFlags(mode) == flags) << mode;
}

TEST(SpecWndRules, ApplyViewTypeKeepsAFixedAmplitude)
{
    // What keeps the amplitude fixed depends on the mode. In mode 1 the scale type decides: 1
    // makes it automatic even with bufferAuto false, and 2 does not even with it true. In modes 2
    // and 4 bufferAuto decides at scale type 1, and in mode 2 phase goes along with amplitude.
    // Mode 4 sets depth either way, and mode 3 sets the trend flags and frees the trend data.
    struct Row
    {
        int mode;
        int scaleType;
        bool bufferAuto;
        SpecAutoScales flags;
    };
    const Row rows[] = {
        {1, 1, false, Flags(false, true, false, false, false, false)},
        {1, 2, true, Flags(false, false, false, false, false, false)},
        {6, 2, true, Flags(false, false, false, false, false, false)},
        {2, 1, true, Flags(false, true, true, false, false, false)},
        {2, 1, false, Flags(false, false, false, false, false, false)},
        {3, 2, false, Flags(false, false, false, false, true, true, true)},
        {4, 1, false, Flags(false, false, false, true, false, false)},
        {4, 1, true, Flags(false, true, false, true, false, false)},
        {5, 1, true, Flags(false, false, false, false, false, false)},
    };
    for (const Row& row : rows)
        EXPECT_TRUE(SpecApplyViewTypeFlags(row.mode, row.scaleType, row.bufferAuto) == row.flags)
            << row.mode << " " << row.scaleType << " " << row.bufferAuto;
}

TEST(SpecWndRules, SetTimeRestartsByMode)
{
    // The stage is 2 for modes 1, 3 and 6, 5 for mode 4 and 0 for mode 5. It does not depend on
    // the scale type, which only decides the amplitude: 1 makes it automatic in mode 1 and 2 does
    // not.
    struct Row
    {
        int mode;
        int scaleType;
        bool amplitude;
        int stage;
    };
    const Row rows[] = {{1, 1, true, 2}, {1, 2, false, 2}, {3, 1, true, 2}, {6, 1, true, 2},
                        {4, 1, false, 5}, {5, 1, false, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.mode);
        const SpecAutoScales flags = SpecSetTimeFlags(row.mode, row.scaleType);
        EXPECT_EQ(flags.amplitude, row.amplitude);
        // Phase follows amplitude here even in mode 1, where the auto scale command leaves phase
        // alone.
        EXPECT_EQ(flags.phase, row.amplitude);
        EXPECT_EQ(SpecSetTimeStage(row.mode), row.stage);
    }
}

TEST(SpecWndRules, CopyCarriesATitleExceptForAStackOfSeveralCells)
{
    // The number of cells matters only for mode 6: one cell has a title and two have none, while
    // mode 4 keeps it with three. Mode 5 has no title even with one cell.
    struct Row
    {
        int mode;
        int cells;
        bool titled;
    };
    const Row rows[] = {{1, 2, true}, {2, 1, true}, {3, 1, true}, {4, 3, true},
                        {5, 1, false}, {6, 1, true}, {6, 2, false}};
    for (const Row& row : rows)
        EXPECT_EQ(SpecCopyWithTitle(row.mode, row.cells), row.titled) << row.mode << " " << row.cells;
    // The menu test feeds this result for mode 4 into its state and expects the "Labels" entry to
    // vanish.
    EXPECT_FALSE(SpecHasLabels(4));
    EXPECT_TRUE(SpecHasLabels(6));
}

} // namespace
