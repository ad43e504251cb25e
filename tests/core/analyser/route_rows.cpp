/*
 * Packs flags, time and two values into the setup bytes of a definition and checks the text that
 * ZR8ResultText makes of them, together with the colours and the horizontal place used for a route
 * row.
 */
#include "analyser/ZR8RouteRows.h"

#include "common/NumberText.h"
#include "common/TimeValue.h"
#include "analyser/k6200/MeasItem.h"

#include <gtest/gtest.h>

namespace {

// The largest finite double, standing for a value that is absent.
constexpr double kNone = 1.7976931348623157e308;

// An item gets params and setup at level 3; at another level the flags and values are dropped.
// Binary serves as the type for the case without a unit.
k6200::MeasItem Measured(uint32_t level, int flags, double v1, double v2, bool withUnit, FILETIME& when)
{
    k6200::MeasItem item;
    item.InitLevel(level);
    if (level == 3) {
        k6200::MeasParams params;
        params.SetType(withUnit ? k6200::Stat : k6200::Binary);
        if (withUnit)
            params.SetUnit(UnitDesc(UR_G, UP_None));
        item.SetParams(params);
        k6200::MeasSetup setup = item.GetSetup();
        const int state = k6200::MeasSetup::kState;
        setup.SetU8(state + 4, uint8_t(flags));
        setup.SetU64(state + 5, FileTimeToTicks(when));
        setup.SetF64(state + 21, v1);
        setup.SetF64(state + 29, v2);
        item.SetSetup(setup);
    }
    return item;
}

TEST(RouteRows, ResultTextOfMeasuredMeasurements)
{
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 5;
    st.wDay = 6;
    st.wHour = 10;
    st.wMinute = 15;
    FILETIME when;
    ASSERT_TRUE(SystemTimeToFileTime(st, when));
    const QString time = FormatFileTime(when);
    // Text appears when both flag bits are set, 1 for state known and 2 for measured. An absent
    // first value hides the second as well, so 2.25 is not shown in that case.
    struct Case
    {
        const char* what;
        uint32_t level;
        int flags;
        double v1, v2;
        bool unit;
        QString text;
    } cases[] = {
        {"one value", 3, 3, 4.2371, kNone, true, "  ( " + time + " " + FormatNumber(4.2371, 5) + " [g] )"},
        {"two values", 3, 3, 1.5, 2.25, true,
         "  ( " + time + " " + FormatNumber(1.5, 5) + ", " + FormatNumber(2.25, 5) + " [g] )"},
        {"no value", 3, 3, kNone, 2.25, true, "  ( " + time + " [g] )"},
        {"no unit", 3, 3, 1.0, kNone, false, "  ( " + time + " " + FormatNumber(1.0, 5) + " )"},
        {"state known, nothing measured", 3, 1, 1.0, kNone, true, QString()},
        {"measured, state unknown", 3, 2, 1.0, kNone, true, QString()},
        {"a place", 2, 3, 1.0, kNone, true, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ZR8ResultText(Measured(c.level, c.flags, c.v1, c.v2, c.unit, when)), c.text);
    }
}

TEST(RouteRows, ColoursAndResultPlace)
{
    EXPECT_EQ(ZR8RowTextColour(true, false), 0xFFFFFFu);
    EXPECT_EQ(ZR8RowTextColour(true, true), 0xFFFFFFu);
    EXPECT_EQ(ZR8RowTextColour(false, true), 0x000000u);
    EXPECT_EQ(ZR8RowTextColour(false, false), 0x808080u);
    struct Case
    {
        int left, width, x;
    } cases[] = {{20, 100, 200}, {20, 179, 200}, {20, 180, 210}, {20, 300, 330}};
    // A name ending before 200 puts the result at 200, otherwise the result starts 10 past the
    // end: 20 + 179 = 199 gives 200, but 20 + 180 = 200 gives 210.
    for (const Case& c : cases)
        EXPECT_EQ(ZR8ResultTextX(c.left, c.width), c.x) << c.left << "+" << c.width;
}

} // namespace
