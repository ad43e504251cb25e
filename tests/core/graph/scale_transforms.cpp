/*
 * Checks the mapping between values and pixels, and the lists that hold a scale or a transform per
 * unit. The first tests map values through linear and logarithmic transforms, including ranges
 * that cannot be inverted, and through the factory that picks one by axis type. The rest fill a
 * CNUnitScales, look entries up by unit and finally build a set of transforms from it, which has
 * to be built again after the scales change.
 */
#include "graph/Scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

TEST(ScaleTransforms, LinearMapsBothWays)
{
    struct Row
    {
        const char* name;
        double x1, x2, p1, p2;
        double value, pixel; // value maps to pixel and back
    };
    // The mapping is not clamped: 1.5 in a range of 0 to 1 gives pixel 150 of 100. A y axis passes
    // its pixel ends swapped, so 2.5 of 10 is 300 - 50 = 250.
    const Row rows[] = {
        {"x axis", 0.0, 10.0, 100.0, 300.0, 5.0, 200.0},
        {"y axis runs upward", 0.0, 10.0, 300.0, 100.0, 2.5, 250.0},
        {"negative range", -50.0, -10.0, 0.0, 400.0, -30.0, 200.0},
        {"outside the range", 0.0, 1.0, 0.0, 100.0, 1.5, 150.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CLinearTransform t(row.x1, row.x2, row.p1, row.p2);
        EXPECT_EQ(t.GetType(), ITransform::Linear);
        EXPECT_NEAR(t.ToPixel(row.value), row.pixel, 1e-9);
        EXPECT_NEAR(t.ToValue(row.pixel), row.value, 1e-9);
        EXPECT_NEAR(t.ToPixel(row.x1), row.p1, 1e-9);
        EXPECT_NEAR(t.ToPixel(row.x2), row.p2, 1e-9);
    }
}

// A flat range maps every value to the middle of the pixel range, also when the
// pixel range runs upward (a y axis), and every pixel to the first value.
TEST(ScaleTransforms, DegenerateLinearMapsToTheMiddle)
{
    struct Row
    {
        double x1, x2, p1, p2, middle;
    };
    // In the first row it is the pixel range that is flat. Both directions must avoid a division
    // by zero there, so ToValue gives the first value, 0.
    const Row rows[] = {{0.0, 10.0, 100.0, 100.0, 100.0},
                        {4.0, 4.0, 100.0, 300.0, 200.0},
                        {4.0, 4.0, 300.0, 100.0, 200.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.x1 << ".." << row.x2 << " -> " << row.p1 << ".." << row.p2);
        const CLinearTransform t(row.x1, row.x2, row.p1, row.p2);
        // The comparison is exact, since a flat range returns a fixed result whatever the input
        // is.
        for (double v : {-1e6, 0.0, 4.0, 7.0})
            EXPECT_EQ(t.ToPixel(v), row.middle) << v;
        for (double p : {0.0, 100.0, 250.0})
            EXPECT_EQ(t.ToValue(p), row.x1) << p;
    }
}

TEST(ScaleTransforms, LogarithmMapsBothWays)
{
    struct Row
    {
        double value, pixel;
    };
    // CLogarithmTransform (0, 1000, 0, 300, floor 1): one decade per 100 pixels.
    const Row toPixel[] = {{0.0, 0.0}, {-5.0, 0.0}, {1.0, 0.0}, {10.0, 100.0}, {1000.0, 300.0}, {1e4, 400.0}};
    const CLogarithmTransform t(0.0, 1000.0, 0.0, 300.0, 1.0);
    EXPECT_EQ(t.GetType(), ITransform::Logarithmic);
    for (const Row& row : toPixel) {
        SCOPED_TRACE(row.value);
        EXPECT_NEAR(t.ToPixel(row.value), row.pixel, 1e-9);
    }
    // Pixel 0 gives the floor 1, not the first value 0, so values below the floor do not survive
    // the way back. Pixel 150 is one and a half decades up, 10^1.5 = 31.62.
    const Row toValue[] = {{1.0, 0.0}, {31.622776601683793, 150.0}, {1000.0, 300.0}};
    for (const Row& row : toValue) {
        SCOPED_TRACE(row.pixel);
        // The tolerance grows with the value, as an error in the exponent scales the result.
        EXPECT_NEAR(t.ToValue(row.pixel), row.value, 1e-9 * row.value);
    }
}

TEST(ScaleTransforms, LogarithmFloorFallsBackToTheFirstValue)
{
    // The floor 0 is not positive, so the first value 10 takes its place. Two decades then cover
    // 200 pixels, which puts 100 at pixel 100.
    const CLogarithmTransform fromX1(10.0, 1000.0, 0.0, 200.0, 0.0);
    EXPECT_EQ(fromX1.GetFloor(), 10.0);
    EXPECT_NEAR(fromX1.ToPixel(100.0), 100.0, 1e-9);
    EXPECT_NEAR(fromX1.ToPixel(-1.0), 0.0, 1e-9);

    // Neither a positive floor nor a positive first value: no mapping at all.
    const CLogarithmTransform none(0.0, 1000.0, 0.0, 200.0, -1.0);
    // Without a usable floor both directions return 0 for these inputs instead of NaN or infinity.
    EXPECT_EQ(none.ToPixel(10.0), 0.0);
    EXPECT_EQ(none.ToValue(50.0), 0.0);
}

TEST(ScaleTransforms, MakeTransformByAxisType)
{
    struct Row
    {
        int axisType;
        bool ok;
        int type;
    };
    // Axis types 1 and 3 both give a linear transform and 2 a logarithmic one; the values on
    // either side are refused.
    const Row rows[] = {{1, true, ITransform::Linear},
                        {2, true, ITransform::Logarithmic},
                        {3, true, ITransform::Linear},
                        {0, false, ITransform::None},
                        {4, false, ITransform::None}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.axisType);
        // The slot starts out filled, so the test can tell that a refused type empties it and
        // leaves no old transform behind.
        std::unique_ptr<ITransform> slot = std::make_unique<CLinearTransform>(0.0, 1.0, 0.0, 1.0);
        EXPECT_EQ(MakeTransform(slot, row.axisType, 1.0, 100.0, 0.0, 200.0, 1.0), row.ok);
        if (!row.ok) {
            EXPECT_EQ(slot, nullptr);
            continue;
        }
        ASSERT_NE(slot, nullptr);
        EXPECT_EQ(slot->GetType(), row.type);
        // Value 100 is the upper end and maps to pixel 200 under either kind of transform, so one
        // check serves all accepted types.
        EXPECT_NEAR(slot->ToPixel(100.0), 200.0, 1e-9);
    }
}

// Builds a unit from free text; the code page belongs to its identity just as the text does.
UnitDesc UserUnit(const char* text, int codePage)
{
    UnitDesc unit;
    unit.SetUserUnit(QByteArray(text), codePage);
    return unit;
}

// Gives each test the same three units. The two speeds differ only in their unit, so a lookup that
// matched on quantity alone would confuse them.
class UnitScalesTest : public testing::Test
{
protected:
    const UnitDesc mmPerS{UR_MeterPerSec, UP_Milli};
    const UnitDesc inPerS{UR_InchPerSec, UP_None};
    const UnitDesc hz{UR_Hz, UP_None};
};

TEST_F(UnitScalesTest, FindAddAndSetScaleMatchUnitsByEquality)
{
    CNUnitScales scales;
    EXPECT_EQ(scales.Find(mmPerS), nullptr);
    scales.Add(mmPerS, CScale(0.0, 10.0, 1));
    // SetScale adds an entry when the unit has none yet, which is why the count is 2.
    scales.SetScale(hz, CScale(5.0, 50.0, 0));
    ASSERT_EQ(scales.GetCount(), 2);

    // A separately built unit finds the entry, so the match is by content and not by address.
    CScale* s = scales.Find(UnitDesc(UR_MeterPerSec, UP_Milli));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->max, 10.0);
    EXPECT_EQ(scales.Find(inPerS), nullptr);

    scales.SetScale(mmPerS, CScale(-1.0, 1.0, 0));
    EXPECT_EQ(scales.GetCount(), 2);
    // The pointer from Find stays valid across SetScale for a known unit, and the new numbers show
    // through it.
    EXPECT_EQ(s, scales.Find(mmPerS)); // updated in place
    EXPECT_EQ(s->min, -1.0);
    EXPECT_EQ(s->isAuto, 0);

    ASSERT_NE(scales.GetAt(1), nullptr);
    EXPECT_TRUE(scales.GetAt(1)->unit.IsEqual(hz));
    // An index past the end or below zero gives a null pointer, so callers have to check it.
    EXPECT_EQ(scales.GetAt(2), nullptr);
    EXPECT_EQ(scales.GetAt(-1), nullptr);

    scales.Add(UserUnit("bar", 1252), CScale(0.0, 1.0));
    EXPECT_NE(scales.Find(UserUnit("bar", 1252)), nullptr);
    // The same text under another code page, or in another letter case, is a different unit.
    EXPECT_EQ(scales.Find(UserUnit("bar", 1250)), nullptr);
    EXPECT_EQ(scales.Find(UserUnit("Bar", 1252)), nullptr);
}

TEST_F(UnitScalesTest, RemoveDeletesEveryMatchingEntry)
{
    CNUnitScales scales;
    scales.Add(mmPerS, CScale(0.0, 1.0));
    scales.Add(hz, CScale(0.0, 2.0));
    // Add does not look for an existing entry, so the unit is now stored twice, around the one for
    // hz. Remove has to drop both, and hz moves to index 0.
    scales.Add(mmPerS, CScale(0.0, 3.0));
    scales.Remove(mmPerS);
    ASSERT_EQ(scales.GetCount(), 1);
    EXPECT_EQ(scales.GetAt(0)->scale.max, 2.0);
    // Removing a unit that is not in the list changes nothing.
    scales.Remove(inPerS);
    EXPECT_EQ(scales.GetCount(), 1);
}

TEST_F(UnitScalesTest, AutomaticFlags)
{
    CNUnitScales scales;
    EXPECT_TRUE(scales.IsAuto(mmPerS)); // no entry holds the unit
    scales.Add(mmPerS, CScale(0.0, 1.0, 1));
    scales.Add(mmPerS, CScale(0.0, 1.0, 0));
    scales.Add(hz, CScale(0.0, 1.0, 1));
    // A unit counts as automatic when it has no entry or when one of its entries is automatic;
    // only after SetManual do both agree on manual.
    EXPECT_TRUE(scales.IsAuto(mmPerS)); // the two disagree
    scales.SetManual(mmPerS);
    EXPECT_FALSE(scales.IsAuto(mmPerS));
    EXPECT_TRUE(scales.IsAuto(hz));
    scales.SetAllAuto();
    EXPECT_TRUE(scales.IsAuto(mmPerS));
    // Entry 1 was manual from the start. IsAuto would already be true with entry 0 alone, so this
    // line proves that the second one was changed too.
    EXPECT_EQ(scales.GetAt(1)->scale.isAuto, 1);
}

TEST_F(UnitScalesTest, UnitTransformsBuildOneLinearTransformPerScale)
{
    UnitTransforms transforms;
    EXPECT_FALSE(transforms.Build(0.0, 100.0, nullptr));

    CNUnitScales scales;
    scales.Add(mmPerS, CScale(0.0, 10.0));
    scales.Add(hz, CScale(100.0, 200.0));
    // The pixel ends run from 300 up to 0 as on a y axis: 150 is halfway between 100 and 200 and
    // lands on 150, and the top value 10 lands on 0.
    ASSERT_TRUE(transforms.Build(300.0, 0.0, &scales));
    EXPECT_EQ(transforms.GetCount(), 2);
    ITransform* t = transforms.Find(hz);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->GetType(), ITransform::Linear);
    EXPECT_NEAR(t->ToPixel(150.0), 150.0, 1e-9);
    EXPECT_NEAR(transforms.Find(mmPerS)->ToPixel(10.0), 0.0, 1e-9);
    EXPECT_EQ(transforms.Find(inPerS), nullptr);

    scales.Remove(hz);
    // Building again replaces the earlier set instead of adding to it, so the transform of the
    // removed unit is gone.
    ASSERT_TRUE(transforms.Build(300.0, 0.0, &scales));
    EXPECT_EQ(transforms.GetCount(), 1);
    EXPECT_EQ(transforms.Find(hz), nullptr);
    transforms.Clear();
    EXPECT_EQ(transforms.Find(mmPerS), nullptr);
}

} // namespace
