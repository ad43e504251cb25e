/*
 * Checks how a value range is rounded, widened, zoomed and centred. Each table row builds a fresh
 * CScale, applies one operation and compares both ends, and the row's name or value is added to
 * failure messages. Several expected ends follow from the nice numbers in the first test, which
 * serves as the reference for the others.
 */
#include "graph/Scale.h"

#include <gtest/gtest.h>

#include <cfloat>

namespace {

constexpr double kEps = 1e-12;

TEST(ScaleRanges, NiceNumbersStepAlongTheMantissaTable)
{
    struct Row
    {
        double x;
        double above;
        double below;
    };
    // The result is strictly above or below, even for a nice input: 1.0 gives 1.25 and 0.0.
    // Negative inputs mirror positive ones: 0.59 gives 0.75 and 0.5, and -0.59 gives -0.5 and
    // -0.75.
    const Row rows[] = {
        {10.09, 12.5, 10.0},  {12.1, 12.5, 10.0},  {1.7, 2.0, 1.5},    {0.59, 0.75, 0.5},
        {-0.59, -0.5, -0.75}, {95.0, 100.0, 90.0}, {3.1, 3.25, 3.0},   {0.0, 1.0, -1.0},
        {1.0, 1.25, 0.0},     {9.5, 10.0, 9.0},    {-1.0, 0.0, -1.25}, {4.2e-5, 5e-5, 4e-5},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.x);
        EXPECT_NEAR(CScale::NiceAbove(row.x), row.above, kEps);
        EXPECT_NEAR(CScale::NiceBelow(row.x), row.below, kEps);
    }
}

TEST(ScaleRanges, ApplyRangeRoundsAutomaticEndsOutwardToNiceNumbers)
{
    struct Row
    {
        const char* name;
        double min, max; // the data's extent before the call
        double a, b;
        double wantMin, wantMax;
    };
    // -DBL_MAX as lower and DBL_MAX as upper end ask for an automatic end; other values are taken
    // unrounded. Automatic ends get a margin first: a tenth of the span 8.9 turns 0.3 and 9.2 into
    // -0.59 and 10.09, which round outward to -0.75 and 12.5.
    const Row rows[] = {
        {"both automatic", 0.3, 9.2, -DBL_MAX, DBL_MAX, -0.75, 12.5},
        {"upper given", 2.0, 4.0, -DBL_MAX, 5.0, 1.5, 5.0},
        {"lower given", 2.0, 4.0, 1.0, DBL_MAX, 1.0, 5.0},
        {"both given", 2.0, 4.0, -3.0, 7.0, -3.0, 7.0},
        {"flat data at zero", 0.0, 0.0, -DBL_MAX, DBL_MAX, -1.0, 1.0},
        {"negative data", -9.2, -0.3, -DBL_MAX, DBL_MAX, -12.5, 0.75},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CScale s(row.min, row.max, 1);
        s.ApplyRange(row.a, row.b);
        EXPECT_NEAR(s.min, row.wantMin, kEps);
        EXPECT_NEAR(s.max, row.wantMax, kEps);
        // Giving both ends does not clear the automatic flag.
        EXPECT_EQ(s.isAuto, 1);
    }
}

TEST(ScaleRanges, ZoomOutNiceWidensAboutTheCentre)
{
    struct Row
    {
        double min, max, wantMin, wantMax;
    };
    // Both ends move by the same amount, the nice number above a tenth of the span: 1.25 for span
    // 10, 12.5 for 100 and 0.5 for 4. The centre therefore stays put.
    const Row rows[] = {{0.0, 10.0, -1.25, 11.25}, {100.0, 200.0, 87.5, 212.5}, {-2.0, 2.0, -2.5, 2.5}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.min);
        CScale s(row.min, row.max);
        s.ZoomOutNice();
        EXPECT_NEAR(s.min, row.wantMin, kEps);
        EXPECT_NEAR(s.max, row.wantMax, kEps);
    }
}

TEST(ScaleRanges, CenterOnMovesTheNearerEndOutward)
{
    struct Row
    {
        double v, wantMin, wantMax;
    };
    // The half width becomes the distance to the farther end. For 2 that is 8, giving -6 to 10; a
    // value outside the range works too, as 12 gives 0 to 24.
    const Row rows[] = {{7.0, 0.0, 14.0}, {5.0, 0.0, 10.0}, {2.0, -6.0, 10.0}, {12.0, 0.0, 24.0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.v);
        CScale s(0.0, 10.0);
        s.CenterOn(row.v);
        EXPECT_DOUBLE_EQ(s.min, row.wantMin);
        EXPECT_DOUBLE_EQ(s.max, row.wantMax);
    }
}

TEST(ScaleRanges, ZoomAboutKeepsTheValueAtItsRelativePlace)
{
    struct Row
    {
        double min, max, t, v;
        bool keepMin;
        double wantMin, wantMax;
    };
    // Each end moves towards v by the fraction t of its distance: with t = 0.1 about 5, 0 becomes
    // 0.5 and 10 becomes 9.5. A negative t widens the range, and a flat range stays flat.
    const Row rows[] = {
        {0.0, 10.0, 0.1, 5.0, false, 0.5, 9.5},  {0.0, 10.0, -0.1, 5.0, false, -0.5, 10.5},
        {0.0, 10.0, 0.1, 0.0, false, 0.0, 9.0},  {0.0, 10.0, 0.1, 5.0, true, 0.0, 9.5},
        {0.0, 10.0, 0.5, 10.0, false, 5.0, 10.0}, {3.0, 3.0, 0.1, 3.0, false, 3.0, 3.0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << row.t << " about " << row.v << " keep " << row.keepMin);
        CScale s(row.min, row.max);
        s.ZoomAbout(row.t, row.v, row.keepMin);
        EXPECT_NEAR(s.min, row.wantMin, kEps);
        EXPECT_NEAR(s.max, row.wantMax, kEps);
    }
}

TEST(ScaleRanges, ExpandSymmetricEndsOnANiceNumber)
{
    struct Row
    {
        double min, max, centre, factor, wantMin, wantMax;
    };
    // The upper end is rounded up and the lower one mirrors it. In the second row the larger
    // distance from 2 is 8, the end 10 rounds up to 12.5, and 2 - 10.5 gives -8.5, which need not
    // be nice.
    const Row rows[] = {
        {2.0, 8.0, 5.0, 0.1, 1.5, 8.5},
        {0.0, 10.0, 2.0, 0.0, -8.5, 12.5},
        {-3.0, 1.0, 0.0, 0.0, -3.25, 3.25},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.centre);
        CScale s(row.min, row.max);
        s.ExpandSymmetric(row.centre, row.factor);
        EXPECT_NEAR(s.min, row.wantMin, kEps);
        EXPECT_NEAR(s.max, row.wantMax, kEps);
        EXPECT_NEAR(s.max - row.centre, row.centre - s.min, kEps);
    }
}

TEST(ScaleRanges, SetOrderedContainsAndFitValues)
{
    CScale s(1.0, 2.0);
    EXPECT_TRUE(s.SetOrdered(5.0, -1.0));
    EXPECT_EQ(s.min, -1.0);
    EXPECT_EQ(s.max, 5.0);
    // Equal values are refused, and the previous range stays in place.
    EXPECT_FALSE(s.SetOrdered(3.0, 3.0));
    EXPECT_EQ(s.min, -1.0);
    EXPECT_EQ(s.max, 5.0);

    // Contains accepts a range whose ends run backwards and counts both ends as inside.
    const CScale reversed(10.0, 0.0);
    for (double v : {0.0, 5.0, 10.0})
        EXPECT_TRUE(reversed.Contains(v)) << v;
    for (double v : {-0.001, 10.001})
        EXPECT_FALSE(reversed.Contains(v)) << v;

    // The ends land exactly on the smallest and largest of the three values, without a margin.
    EXPECT_TRUE(s.FitValues(3.0, -7.0, 12.0, 0.5));
    EXPECT_EQ(s.min, -7.0);
    EXPECT_EQ(s.max, 12.0);

    const CScale empty;
    EXPECT_EQ(empty.min, 0.0);
    EXPECT_EQ(empty.max, 0.0);
    EXPECT_EQ(empty.isAuto, 0);
}

} // namespace
