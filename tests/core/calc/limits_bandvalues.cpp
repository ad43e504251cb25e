#include "calc/BandValues.h"

#include "model/dbinterface/PackedFloat.h"
#include "common/Units.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

namespace {

const double kSqrt2 = std::sqrt(2.0);
const double kMax = std::numeric_limits<double>::max();
const UnitDesc kMmPerS(UR_MeterPerSec, UP_Milli);

// 20 lines; line i has the RMS amplitude i + 1.
std::vector<ValueItem> Lines()
{
    std::vector<ValueItem> lines(20);
    for (int i = 0; i < 20; ++i)
        lines[size_t(i)].Value = float(i + 1);
    return lines;
}

double SumOfSquares(int first, int last)
{
    double sum = 0.0;
    for (int i = first; i <= last; ++i)
        sum += double(i + 1) * double(i + 1);
    return sum;
}

struct BandCase {
    const char* name;
    double lower, upper;
    double step = 1.0;
    double f0 = 0.0;
    int evalType = 1;
    int detector = 1;
    float window = 1.0f;
    bool ok = true;
    double value = 0.0;
};

TEST(BandValues, BandEdgesDetectorsAndWindow)
{
    const BandCase cases[] = {
        {"fractions round up past 0.05 and 0.95", 9.96, 12.97, 1.0, 0.0, 1, 1, 1.0f, true,
         std::sqrt(SumOfSquares(10, 13))},
        {"fractions at or below the thresholds", 9.04, 12.94, 1.0, 0.0, 1, 1, 1.0f, true,
         std::sqrt(SumOfSquares(9, 12))},
        {"one line has its own value", 10.0, 10.5, 1.0, 0.0, 1, 1, 1.0f, true, 11.0},
        {"one line, highest", 10.0, 10.5, 1.0, 0.0, 7, 1, 1.0f, true, 11.0},
        {"between two lines", 10.06, 10.5, 1.0, 0.0, 1, 1, 1.0f, false, 0.0},
        {"above the spectrum", 30.0, 40.0, 1.0, 0.0, 1, 1, 1.0f, false, 0.0},
        {"below the spectrum", 0.0, 2.0, 1.0, 5.0, 1, 1, 1.0f, false, 0.0},
        {"clamped to the lines", 15.0, 100.0, 1.0, 0.0, 1, 1, 1.0f, true, std::sqrt(SumOfSquares(15, 19))},
        {"open upper edge", 15.0, kMax, 1.0, 0.0, 7, 1, 1.0f, true, 20.0},
        {"first line and step", 4.0, 5.0, 0.5, 2.0, 1, 1, 1.0f, true, std::sqrt(SumOfSquares(4, 6))},
        {"Hanning window", 10.0, 11.0, 1.0, 0.0, 1, 1, 1.5f, true, std::sqrt((121.0 + 144.0) / 1.5)},
        {"peak", 10.0, 11.0, 1.0, 0.0, 1, 2, 1.0f, true, std::sqrt(121.0 + 144.0) * kSqrt2},
        {"peak-to-peak", 10.0, 11.0, 1.0, 0.0, 1, 3, 1.0f, true, std::sqrt(121.0 + 144.0) * 2 * kSqrt2},
        {"detector 0 keeps RMS", 10.0, 11.0, 1.0, 0.0, 1, 0, 1.0f, true, std::sqrt(121.0 + 144.0)},
        {"highest line, peak", 9.96, 12.97, 1.0, 0.0, 7, 2, 1.0f, true, 14.0 * kSqrt2},
        {"lower above upper", 12.0, 10.0, 1.0, 0.0, 1, 1, 1.0f, false, 0.0},
        {"step 0", 10.0, 12.0, 0.0, 0.0, 1, 1, 1.0f, false, 0.0},
        {"negative step", 10.0, 12.0, -1.0, 0.0, 1, 1, 1.0f, false, 0.0},
        {"unknown evaluation type", 10.0, 12.0, 1.0, 0.0, 3, 1, 1.0f, false, 0.0},
    };
    const std::vector<ValueItem> lines = Lines();
    std::vector<PairItem> pairs(lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        pairs[i].Value1 = lines[i].Value;
        pairs[i].Value2 = 123.0f + float(i);
    }
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        double value = -1.0;
        EXPECT_EQ(ComputeBandValue(kMmPerS, kMmPerS, c.evalType, lines.data(), int(lines.size()), value, c.window,
                                   c.detector, c.lower, c.upper, c.step, c.f0),
                  c.ok);
        EXPECT_NEAR(value, c.value, 1e-5 * std::max(1.0, c.value));
        double pairValue = -1.0;
        EXPECT_EQ(ComputeBandValueAmplPhase(kMmPerS, kMmPerS, c.evalType, pairs.data(), int(pairs.size()), pairValue,
                                            c.window, c.detector, c.lower, c.upper, c.step, c.f0),
                  c.ok);
        EXPECT_EQ(pairValue, value);
    }
}

TEST(BandValues, UnitsOfThePack)
{
    const std::vector<ValueItem> lines = Lines();
    const double rms1011 = std::sqrt(121.0 + 144.0);
    const double twoPi = 2.0 * std::numbers::pi;
    struct Case {
        const char* name;
        UnitDesc source, target;
        int evalType;
        double value;
    };
    const Case cases[] = {
        {"mm/s to in/s", kMmPerS, UnitDesc(UR_InchPerSec, UP_None), 1, rms1011 / 25.4},
        {"scale and offset", UnitDesc(UR_Celsius, UP_None), UnitDesc(UR_Fahrenheit, UP_None), 1,
         rms1011 * 1.8 + 32.0},
        {"integrated from m/s^2 to mm/s", UnitDesc(UR_MeterPerSec2, UP_None), kMmPerS, 1,
         1000.0 * std::hypot(11.0 / (twoPi * 10.0), 12.0 / (twoPi * 11.0))},
        {"derived from mm/s to m/s^2, highest", kMmPerS, UnitDesc(UR_MeterPerSec2, UP_None), 7,
         0.001 * 12.0 * twoPi * 11.0},
        {"no conversion between quantities", kMmPerS, UnitDesc(UR_Volt, UP_None), 1, rms1011},
        {"no unit", UnitDesc(), kMmPerS, 1, rms1011},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double value = 0.0;
        ASSERT_TRUE(ComputeBandValue(c.source, c.target, c.evalType, lines.data(), int(lines.size()), value, 1.0f, 1,
                                     10.0, 11.0, 1.0, 0.0));
        EXPECT_NEAR(value, c.value, 1e-5 * std::abs(c.value));
    }
}

TEST(BandValues, MissingLines)
{
    const std::vector<ValueItem> lines = Lines();
    double value = -1.0;
    EXPECT_FALSE(ComputeBandValue(kMmPerS, kMmPerS, 1, nullptr, 20, value, 1.0f, 1, 1.0, 5.0, 1.0, 0.0));
    EXPECT_EQ(value, 0.0);
    value = -1.0;
    EXPECT_FALSE(ComputeBandValue(kMmPerS, kMmPerS, 1, lines.data(), 0, value, 1.0f, 1, 1.0, 5.0, 1.0, 0.0));
    EXPECT_EQ(value, 0.0);
    EXPECT_FALSE(ComputeBandValueAmplPhase(kMmPerS, kMmPerS, 1, nullptr, 20, value, 1.0f, 1, 1.0, 5.0, 1.0, 0.0));
}

TEST(BandValues, SumSquaresInRange)
{
    const float data[] = {1.0f, 2.0f, 3.0f};
    struct Case {
        const float* data;
        int count, first, last;
        bool ok;
        float sum;
    };
    const Case cases[] = {
        {data, 3, 0, 2, true, 14.0f}, {data, 3, -5, 1, true, 5.0f}, {data, 3, 1, 10, true, 13.0f},
        {data, 3, 2, 2, true, 9.0f},  {data, 3, -2, -1, false, 0.0f}, {data, 3, 3, 5, false, 0.0f},
        {data, 3, 2, 1, false, 0.0f}, {nullptr, 3, 0, 2, false, 0.0f}, {data, 0, 0, 0, false, 0.0f},
    };
    for (const Case& c : cases) {
        float sum = -1.0f;
        EXPECT_EQ(SumSquaresInRange(c.data, c.count, c.first, c.last, sum), c.ok) << c.first << ".." << c.last;
        EXPECT_EQ(sum, c.sum) << c.first << ".." << c.last;
    }
}

TEST(BandValues, DbToLinear)
{
    struct Case {
        int count, first, last;
        float reference;
        bool ok;
        std::vector<float> result;
    };
    const Case cases[] = {
        {3, 0, 2, 1.0f, true, {10.0f, 1.0f, 0.1f}},
        {3, 0, 2, 2.0f, true, {20.0f, 2.0f, 0.2f}},
        {3, -3, 0, 1.0f, true, {10.0f, 0.0f, -20.0f}},
        {3, 2, 9, 1.0f, true, {20.0f, 0.0f, 0.1f}},
        {3, 0, 2, 0.0f, false, {20.0f, 0.0f, -20.0f}},
        {3, 2, 1, 1.0f, false, {20.0f, 0.0f, -20.0f}},
        {0, 0, 2, 1.0f, false, {20.0f, 0.0f, -20.0f}},
    };
    for (const Case& c : cases) {
        float data[] = {20.0f, 0.0f, -20.0f};
        EXPECT_EQ(DbToLinear(data, c.count, c.first, c.last, c.reference), c.ok) << c.first << ".." << c.last;
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(data[i], c.result[size_t(i)], 1e-6f * std::abs(c.result[size_t(i)])) << i;
    }
    EXPECT_FALSE(DbToLinear(nullptr, 3, 0, 2, 1.0f));
}

} // namespace
