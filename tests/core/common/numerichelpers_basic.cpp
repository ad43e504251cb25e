/*
 * Checks small numeric helpers: statistics over index ranges, rounding, conversion between float
 * and double, magnitude and phase, modifier keys and the deletion of owned pointers. The range
 * helpers return whether there was anything to evaluate and hand the result back through a
 * reference. Outputs are often preset to -1, so that a 0 after a failure is known to be written by
 * the call. The tests share no fixture; the one that installs a key hook takes it out again
 * itself.
 */
#include "common/NumericHelpers.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <tuple>
#include <vector>

namespace {

TEST(NumericHelpers, RangeStatisticsClipAndFail)
{
    const float a[] = {1, 5, 3};
    float out = -1;
    EXPECT_TRUE(GetRangeMax(a, 3, 0, 10, out));
    EXPECT_EQ(out, 5);
    out = -1;
    EXPECT_FALSE(GetRangeMax(a, 3, 2, 1, out));
    EXPECT_EQ(out, 0);
    out = -1;
    // A negative start is refused here, although an end past the array is clipped. GetRangeRms
    // differs: it clips both ends.
    EXPECT_FALSE(GetRangeMax(a, 3, -1, 2, out));
    EXPECT_EQ(out, 0);
    EXPECT_FALSE(GetRangeMax(nullptr, 3, 0, 2, out));
    EXPECT_FALSE(GetRangeMax(a, 3, 3, 5, out));  // from past the end

    float lo = -1, hi = -1;
    EXPECT_TRUE(GetRangeMinMax(a, 3, 1, 2, lo, hi));
    EXPECT_EQ(lo, 3);
    EXPECT_EQ(hi, 5);
    EXPECT_FALSE(GetRangeMinMax(a, 0, 0, 0, lo, hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 0);

    // The peak keeps its sign: {-1, 2, -3} gives -3. On equal magnitudes the positive value wins,
    // as {-4, 4} shows.
    const std::vector<std::tuple<std::vector<float>, float>> peaks = {
        {{-4, 3}, -4}, {{-4, 4}, 4}, {{-1, 2, -3}, -3}, {{7}, 7}};
    for (const auto& [values, peak] : peaks) {
        float p = 0;
        EXPECT_TRUE(GetRangeAbsPeak(values.data(), int(values.size()), 0, 99, p));
        EXPECT_EQ(p, peak);
    }
}

TEST(NumericHelpers, RmsOverRanges)
{
    const float a[] = {3, 4};
    float rms = 0;
    EXPECT_TRUE(GetRangeRms(a, 2, 0, 1, rms));
    // (9 + 16) / 2 = 12.5 under the root.
    EXPECT_FLOAT_EQ(rms, std::sqrt(12.5f));
    EXPECT_TRUE(GetRangeRms(a, 2, -5, 9, rms));  // clipped to the array
    EXPECT_FLOAT_EQ(rms, std::sqrt(12.5f));
    EXPECT_FALSE(GetRangeRms(a, 2, 5, 9, rms));
    EXPECT_FALSE(GetRangeRms(nullptr, 2, 0, 1, rms));

    const double d[] = {1, 2, 3};
    double sum = -1;
    // The last index is included: 1 + 4 = 5. An index past the end is clipped, giving 1 + 4 + 9 =
    // 14.
    EXPECT_TRUE(SumSquaresUpTo(d, 3, 1, sum));
    EXPECT_EQ(sum, 5);
    EXPECT_TRUE(SumSquaresUpTo(d, 3, 99, sum));
    EXPECT_EQ(sum, 14);
    EXPECT_FALSE(SumSquaresUpTo(d, 0, 1, sum));
    EXPECT_EQ(sum, 0);
    EXPECT_FALSE(SumSquaresUpTo(d, 3, -1, sum));
    double r = 0;
    // The mean divides by the three values present, not by the 100 asked for.
    EXPECT_TRUE(GetRmsUpTo(d, 3, 99, r));
    EXPECT_DOUBLE_EQ(r, std::sqrt(14.0 / 3));
}

TEST(NumericHelpers, RoundsHalfAwayFromZero)
{
    // A double holds 1e15 + 0.5 exactly, so the last row is a true tie.
    const std::vector<std::pair<double, double>> cases = {
        {2.5, 3}, {-2.5, -3}, {-0.5, -1}, {0.49, 0}, {0.5, 1}, {-1.49, -1}, {1e15 + 0.5, 1e15 + 1}};
    for (const auto& [x, y] : cases) {
        EXPECT_EQ(RoundHalfAway(x), y) << x;
    }
    EXPECT_EQ(RoundToInt(-0.5), -1);
    EXPECT_EQ(RoundToInt(0.49), 0);
    EXPECT_EQ(RoundToInt(2.5), 3);
    // Values outside the int range are clamped; a plain cast would be undefined.
    EXPECT_EQ(RoundToInt(1e20), INT_MAX);
    EXPECT_EQ(RoundToInt(-1e20), INT_MIN);
}

TEST(NumericHelpers, MarkersSurviveWideningAndNarrowing)
{
    // The limits of one type map to the limits of the other. A plain cast would turn DBL_MIN into
    // 0, as happens to 1e-300.
    const std::vector<std::pair<double, float>> cases = {
        {DBL_MAX, FLT_MAX}, {-DBL_MAX, -FLT_MAX}, {DBL_MIN, FLT_MIN}, {-DBL_MIN, -FLT_MIN},
        {1e-300, 0.0f}, {0.5, 0.5f}, {-2.0, -2.0f}};
    for (const auto& [d, f] : cases)
        EXPECT_EQ(DoubleToFloat(d), f) << d;
    EXPECT_EQ(FloatToDouble(FLT_MAX), DBL_MAX);
    EXPECT_EQ(FloatToDouble(-FLT_MAX), -DBL_MAX);
    EXPECT_EQ(FloatToDouble(FLT_MIN), DBL_MIN);
    EXPECT_EQ(FloatToDouble(-FLT_MIN), -DBL_MIN);
    EXPECT_EQ(FloatToDouble(0.25f), 0.25);
}

TEST(NumericHelpers, MagnitudeAndPhase)
{
    EXPECT_EQ(GetComplexMagnitude(3, 4), 5);
    // With a zero imaginary part the real part comes back with its sign.
    EXPECT_EQ(GetComplexMagnitude(-3, 0), -3);
    EXPECT_EQ(GetComplexMagnitude(std::complex<double>(0, -2)), 2);

    // Phases end up from 0 up to but not including 360: -90 + 360 = 270 and 725 - 720 = 5. FLT_MAX
    // passes through unchanged.
    const std::vector<std::pair<float, float>> cases = {
        {-90, 270}, {725, 5}, {FLT_MAX, FLT_MAX}, {0, 0}, {359.5f, 359.5f}, {360, 0}, {-720, 0}};
    for (const auto& [in, out] : cases) {
        float phase = -1;
        SetPhaseDeg(phase, in);
        EXPECT_EQ(phase, out) << in;
    }
}

TEST(NumericHelpers, KeyStateComesFromTheHook)
{
    EXPECT_FALSE(IsShiftDown());
    EXPECT_FALSE(IsCtrlDown());
    SetKeyStateHook([](ModifierKey k) { return k == ModifierKey::Ctrl; });
    EXPECT_FALSE(IsShiftDown());
    EXPECT_TRUE(IsCtrlDown());
    // The hook outlives the test, so an empty one is put back; without a hook both keys read as
    // up.
    SetKeyStateHook({});
    EXPECT_FALSE(IsCtrlDown());
}

// Writes its id to the log when destroyed, so the log must outlive the object.
struct Counted
{
    explicit Counted(std::vector<int>& log, int id) : log_(log), id_(id) {}
    virtual ~Counted() { log_.push_back(id_); }
    std::vector<int>& log_;
    int id_;
};

TEST(NumericHelpers, DeleteVectorObjectsInOrderKeepsCapacity)
{
    std::vector<int> log;
    std::vector<Counted*> v = {new Counted(log, 1), nullptr, new Counted(log, 2)};
    const auto capacity = v.capacity();
    // The null entry must be tolerated and leaves no trace in the log.
    DeleteVectorObjects(v);
    EXPECT_TRUE(v.empty());
    EXPECT_EQ(v.capacity(), capacity);
    EXPECT_EQ(log, (std::vector<int>{1, 2}));
}

} // namespace
