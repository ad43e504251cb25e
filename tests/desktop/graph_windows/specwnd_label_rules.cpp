// The spectrum window's label, band and speed command rules.
#include "graph_windows/SpecLabelRules.h"
#include "platform/Locale.h"

#include <gtest/gtest.h>

#include <set>

namespace {

// Sets a locale override before each test, so that texts such as "123.5" and "1,500.5" are written
// and read with known separators whatever the machine uses.
class SpecLabelRules : public testing::Test
{
protected:
    void SetUp() override
    {
        platform::LocaleInfo info; // "." decimals, "," thousands
        platform::SetLocaleOverride(&info);
    }
    void TearDown() override { platform::SetLocaleOverride(nullptr); }
};

TEST_F(SpecLabelRules, LabelTextHoldsBothValuesAndUnits)
{
    // The first value is shortened from 123.456 to 123.5, and the line break after the semicolon
    // is CR LF with a blank before it; all of this is part of the expected text.
    EXPECT_EQ(SpecLabelText(123.456, QStringLiteral("Hz"), 2.5, QStringLiteral("m/s²")),
              QStringLiteral("123.5 Hz; \r\n2.5 m/s²"));
}

TEST_F(SpecLabelRules, ChoosingTheTickedLayerSwitchesLabelsOff)
{
    // The chosen layer comes first here and the current one second. Choosing 1 gives 0, since 1 is
    // not a layer that can be shown.
    const std::tuple<int, int, int> rows[] = {{2, 2, 0}, {3, 2, 3}, {6, 0, 6}, {1, 3, 0}, {0, 3, 0}};
    for (const auto& [chosen, current, result] : rows)
        EXPECT_EQ(SpecChosenLabelLayer(chosen, current), result) << chosen << " on " << current;
}

TEST_F(SpecLabelRules, LayerCycleSkipsLayersWithoutLabels)
{
    // The search goes upwards from the current layer and wraps after 6. Off is tested through the
    // callback like the others: with only 6 accepted the result is -1, not 0.
    struct Row
    {
        const char* name;
        int current;
        std::set<int> withLabels;
        int next;
    };
    const Row rows[] = {
        {"off to bearings", 0, {0, 2, 6}, 2},
        {"gear and blade empty", 2, {0, 2, 5, 6}, 5},
        {"speed wraps to off", 6, {0, 6}, 0},
        {"off skips all empty to speed", 0, {0, 6}, 6},
        {"unknown layer starts at off", 9, {0, 3, 6}, 3},
        {"no other layer", 6, {6}, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::set<int>& layers = row.withLabels;
        EXPECT_EQ(SpecNextLabelLayer(row.current, [&layers](int layer) { return layers.count(layer) > 0; }),
                  row.next);
    }
}

TEST_F(SpecLabelRules, NewBandWidthFollowsTheVisibleSpan)
{
    // The next width is strictly larger than the 5 %: a span of 1000 gives 50, which is itself 5 *
    // 10, and still moves up to 100. A span of 7 gives 0.35 and so 0.5.
    struct Row
    {
        double min;
        double max;
        double half;
    };
    // 5 % of the span, then the next of 1, 2.5, 5 times a power of ten.
    const Row rows[] = {{0, 1000, 100}, {0, 400, 25}, {100, 300, 25}, {0, 60, 5}, {0, 7, 0.5}, {0, 25000, 2500}};
    for (const Row& row : rows)
        EXPECT_DOUBLE_EQ(SpecNewBandHalfWidth(row.min, row.max), row.half) << row.min << " " << row.max;
}

TEST_F(SpecLabelRules, EnteredSpeedIsAFiniteNumberAboveZeroOrNone)
{
    // "< None >" is accepted and reported through the none flag with speed 0, whereas a typed "0"
    // is refused. "1e400" is refused because it is too large for a double.
    struct Row
    {
        const char* text;
        bool ok;
        bool none;
        double speed;
    };
    const Row rows[] = {
        {"< None >", true, true, 0}, {"abc", false, false, 0}, {"0", false, false, 0},
        {"-5", false, false, 0},     {"1e400", false, false, 0}, {"1,500.5", true, false, 1500.5},
        {"24.75", true, false, 24.75}, {"", false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // Both start with values that no refused row expects, so the checks below show that the
        // outputs are reset to false and 0 on failure too.
        bool none = true;
        double speed = -1;
        EXPECT_EQ(SpecParseEnteredSpeed(QString::fromUtf8(row.text), none, speed), row.ok);
        EXPECT_EQ(none, row.none);
        EXPECT_DOUBLE_EQ(speed, row.speed);
    }
}

TEST_F(SpecLabelRules, SavedBearingLabelNamesItsBearing)
{
    // The bearing's name is put in front only if the text does not already begin with it, so "6205
    // BPFO" is not given the name twice. With the flag false, "1x" stays as it is.
    EXPECT_EQ(SpecUserTextOfGenerated(QStringLiteral("BPFO"), true, QStringLiteral("6205")),
              QStringLiteral("6205, BPFO"));
    EXPECT_EQ(SpecUserTextOfGenerated(QStringLiteral("6205 BPFO"), true, QStringLiteral("6205")),
              QStringLiteral("6205 BPFO"));
    EXPECT_EQ(SpecUserTextOfGenerated(QStringLiteral("1x"), false, QStringLiteral("6205")), QStringLiteral("1x"));
}

} // namespace
