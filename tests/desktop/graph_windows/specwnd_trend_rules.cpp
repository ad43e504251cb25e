// The spectrum window's trend pane scales, band legend, x units and quantity.
#include "calc/Scale.h"
#include "common/Units.h"
#include "graph_windows/SpecTrendRules.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

// The bool becomes the int flag 0 or 1 of isAuto, which the tests later compare with 0 to see that
// a scale has been settled.
CScale Scale(double min, double max, bool automatic)
{
    CScale scale;
    scale.min = min;
    scale.max = max;
    scale.isAuto = automatic ? 1 : 0;
    return scale;
}

// The top of the shared range is the nice number above 1.1 × 1.1 of the span.
double SharedTop(double lo, double hi)
{
    // For 0.02 and 95 this hands 0.02 + 94.98 × 1.1 = 104.498 to ApplyRange, which adds the rest
    // of the headroom. The tests compare the result with exact equality, so the arithmetic here
    // has to stay the same as in the rules, down to the last bit.
    CScale expected = Scale(lo, lo + (hi - lo) * 1.1, true);
    expected.ApplyRange(0.0, DBL_MAX);
    return expected.max;
}

TEST(SpecTrendRules, TrendsShareOneRangeWithHeadroom)
{
    const auto common = [](double& lo, double& hi) {
        lo = 0.02; // a small trend and a large one: one range for both
        hi = 95.0;
        return true;
    };
    std::vector<CScale> scales;
    ASSERT_TRUE(SpecUpdateTrendScales(scales, 2, common));
    ASSERT_EQ(scales.size(), 2u);
    for (const CScale& scale : scales) {
        EXPECT_EQ(scale.min, 0.0);
        EXPECT_EQ(scale.max, SharedTop(0.02, 95.0));
        // The value given to ApplyRange is 104.498, slightly under 95 × 1.1 = 104.5, so this holds
        // only because ApplyRange lifts the top further.
        EXPECT_GE(scale.max, 95.0 * 1.1);
        EXPECT_EQ(scale.isAuto, 0);
    }
}

TEST(SpecTrendRules, AUserFixedScaleKeepsItsRange)
{
    // Counts how often the common range is requested. The lambda holds it by reference, so the
    // loop below can reset it for each row.
    int asked = 0;
    const auto common = [&asked](double& lo, double& hi) {
        ++asked;
        lo = 0.0;
        hi = 40.0;
        return true;
    };
    struct Row
    {
        const char* name;
        std::vector<CScale> scales;
        // A number that differs from scales.size() makes the old scales worthless, fixed ones
        // included: one scale of 5 to 7 with three providers becomes three scales of 0 to top.
        size_t providers;
        bool result;
        std::vector<std::pair<double, double>> ranges;
        // At most one request is expected however many scales need the range, and none when no
        // scale is automatic or there are no providers.
        int asked;
    };
    const double top = SharedTop(0.0, 40.0);
    const Row rows[] = {
        {"one fixed, one automatic", {Scale(5, 7, false), Scale(0, 1, true)}, 2, true, {{5, 7}, {0, top}}, 1},
        {"none automatic: unchanged", {Scale(5, 7, false), Scale(1, 2, false)}, 2, true, {{5, 7}, {1, 2}}, 0},
        {"count changed: all rebuilt and shared", {Scale(5, 7, false)}, 3, true, {{0, top}, {0, top}, {0, top}}, 1},
        {"no providers", {Scale(5, 7, false)}, 0, true, {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        asked = 0;
        // The rules rewrite the vector in place, so each row works on a copy.
        std::vector<CScale> scales = row.scales;
        EXPECT_EQ(SpecUpdateTrendScales(scales, row.providers, common), row.result);
        ASSERT_EQ(scales.size(), row.ranges.size());
        for (size_t i = 0; i < scales.size(); ++i) {
            EXPECT_EQ(scales[i].min, row.ranges[i].first) << i;
            EXPECT_EQ(scales[i].max, row.ranges[i].second) << i;
        }
        EXPECT_EQ(asked, row.asked);
    }
    // With an automatic scale to fill, a failing range callback has to make the whole update fail.
    std::vector<CScale> failing = {Scale(0, 1, true)};
    EXPECT_FALSE(SpecUpdateTrendScales(failing, 1, [](double&, double&) { return false; }));
}

TEST(SpecTrendRules, TimeRangeJoinsTheProviders)
{
    // The old range 3 to 4 must be replaced, not widened, or the minimum below would be 3 instead
    // of 5.
    CScale scale = Scale(3, 4, true);
    // The entry marked false is skipped; if it counted, the result would be 0 to 100. The two
    // valid ones join to min(10, 5) = 5 and max(20, 15) = 20.
    EXPECT_TRUE(SpecJoinRanges({{true, 10, 20}, {false, 0, 100}, {true, 5, 15}}, scale));
    EXPECT_EQ(scale.min, 5.0);
    EXPECT_EQ(scale.max, 20.0);
    EXPECT_EQ(scale.isAuto, 0);
    // With no valid entry the scale doesn't keep 5 to 20: it falls back to 0 to 1, still a usable
    // span.
    EXPECT_FALSE(SpecJoinRanges({{false, 0, 100}}, scale));
    EXPECT_EQ(scale.min, 0.0);
    EXPECT_EQ(scale.max, 1.0);
}

TEST(SpecTrendRules, BandLegendNeedsTwoBandsAndSortsByName)
{
    const std::vector<QColor> palette = {Qt::red, Qt::green, Qt::blue};
    EXPECT_TRUE(SpecBandLegendEntries({QStringLiteral("1x")}, palette).empty());
    // Colours go by the input position before sorting: Gear 0 red, 1x 1 green, BPFO 2 blue. After
    // sorting, the entries therefore read green, blue, red.
    const std::vector<SpecLegendEntry> entries =
        SpecBandLegendEntries({QStringLiteral("Gear"), QStringLiteral("1x"), QStringLiteral("BPFO")}, palette);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].name, QStringLiteral("1x"));
    EXPECT_EQ(entries[0].colour, QColor(Qt::green)); // its index is kept
    EXPECT_EQ(entries[1].name, QStringLiteral("BPFO"));
    EXPECT_EQ(entries[1].colour, QColor(Qt::blue));
    EXPECT_EQ(entries[2].colour, QColor(Qt::red));
    EXPECT_EQ(SpecBandLegendName(), QStringLiteral("#Band Legend"));
}

TEST(SpecTrendRules, StoredModesFallBack)
{
    // Each row is stored mode, bands mode, axis unit. The bands mode keeps 1 and 3 and turns the
    // other values here into 2; the axis unit keeps 1, 3, 4 and 5 and turns 0 and 6 into 1.
    const std::tuple<int, int, int> rows[] = {{0, 2, 1}, {1, 1, 1}, {3, 3, 3}, {4, 2, 4}, {5, 2, 5}, {6, 2, 1}};
    for (const auto& [mode, bands, axis] : rows) {
        EXPECT_EQ(SpecStoredBandsMode(mode), bands) << mode;
        EXPECT_EQ(SpecStoredAxisXUnit(mode), axis) << mode;
    }
}

TEST(SpecTrendRules, XUnitChoicesAndCursorConversion)
{
    std::vector<int> modes;
    for (const SpecXUnitChoice& choice : SpecXUnitChoices())
        modes.push_back(choice.mode);
    // The order offered is not the numeric one, so a position in the list is no mode: position 4
    // holds mode 5.
    EXPECT_EQ(modes, (std::vector<int>{3, 1, 4, 2, 5}));
    EXPECT_EQ(SpecXUnitChoices()[1].text, QStringLiteral("Hz"));
    EXPECT_EQ(SpecXUnitChoices()[4].text, QStringLiteral("Order"));

    // Position and spacing are converted by the same factor: 1 to 4 multiplies by 60 (25 gives
    // 1500, 5 gives 300), 1 to 5 divides by the speed (25 / 12.5 = 2, 5 / 12.5 = 0.4).
    struct Row
    {
        const char* name;
        int from;
        int to;
        double speedHz;
        // When this is false, both values must come back untouched.
        bool ok;
        double x;
        double spacing;
    };
    // The cursor at 25 Hz with a spacing of 5 Hz.
    const Row rows[] = {
        {"Hz to CPM", 1, 4, 0, true, 1500, 300},
        {"Hz to orders at 12.5 Hz", 1, 5, 12.5, true, 2, 0.4},
        {"orders without a speed", 1, 5, 0, false, 25, 5},
        {"old mode unknown: kept", 0, 4, 0, true, 25, 5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        double x = 25;
        double spacing = 5;
        EXPECT_EQ(SpecConvertCursorX(x, spacing, row.from, row.to, row.speedHz), row.ok);
        EXPECT_NEAR(x, row.x, 1e-9);
        EXPECT_NEAR(spacing, row.spacing, 1e-9);
    }
}

TEST(SpecTrendRules, QuantityCycle)
{
    // The cycle runs 4, 3, 2 and back to 4; a code outside it, such as 0 or 7, enters at 4.
    int quantity = 4;
    std::vector<int> seen;
    for (int i = 0; i < 3; ++i) {
        quantity = SpecNextQuantity(quantity);
        seen.push_back(quantity);
    }
    EXPECT_EQ(seen, (std::vector<int>{3, 2, 4}));
    EXPECT_EQ(SpecNextQuantity(0), 4);
    EXPECT_EQ(SpecNextQuantity(7), 4);
    const std::pair<int, bool> rows[] = {{1, false}, {2, true}, {3, true}, {4, true}, {5, false}, {0, false}};
    for (const auto& [code, can] : rows)
        EXPECT_EQ(SpecCanSwitchQuantity(code), can) << code;
}

} // namespace
