#include "common/TimeValue.h"

#include "platform/Clock.h"

#include <QDate>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace {

SYSTEMTIME Make(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    SYSTEMTIME st;
    st.wYear = std::uint16_t(y);
    st.wMonth = std::uint16_t(mo);
    st.wDay = std::uint16_t(d);
    st.wHour = std::uint16_t(h);
    st.wMinute = std::uint16_t(mi);
    st.wSecond = std::uint16_t(s);
    st.wMilliseconds = std::uint16_t(ms);
    return st;
}

void ExpectSameFields(const SYSTEMTIME& a, const SYSTEMTIME& b)
{
    EXPECT_EQ(a.wYear, b.wYear);
    EXPECT_EQ(a.wMonth, b.wMonth);
    EXPECT_EQ(a.wDay, b.wDay);
    EXPECT_EQ(a.wHour, b.wHour);
    EXPECT_EQ(a.wMinute, b.wMinute);
    EXPECT_EQ(a.wSecond, b.wSecond);
    EXPECT_EQ(a.wMilliseconds, b.wMilliseconds);
}

bool IsZero(const SYSTEMTIME& st)
{
    return st.wYear == 0 && st.wMonth == 0 && st.wDayOfWeek == 0 && st.wDay == 0 && st.wHour == 0
           && st.wMinute == 0 && st.wSecond == 0 && st.wMilliseconds == 0;
}

struct CalendarCase
{
    SYSTEMTIME st;
    double timeValue;
    int dayOfWeek;
};

} // namespace

TEST(TimeValue, CalendarDatesMapToTimeValuesBothWays)
{
    const std::vector<CalendarCase> cases = {
        {Make(2000, 1, 1), 0.0, 6},
        {Make(1999, 12, 31, 23, 59, 59, 999), -1.0, 5},
        {Make(2014, 3, 5, 7, 8, 9, 45), 447318489045.0, 3},
        {Make(2000, 2, 29), 5097600000.0, 2},
        {Make(2000, 3, 1), 5184000000.0, 3},
        {Make(1900, 3, 1), -3150576000000.0, 4},
        {Make(1996, 2, 29, 12, 0, 0, 1), -121089599999.0, 4},
        {Make(2100, 2, 28, 23, 59, 59, 999), 3160857599999.0, 0},
        {Make(1601, 1, 1), -12591158400000.0, 1},
        {Make(30827, 12, 31, 23, 59, 59, 999), 909723830399999.0, 5},
    };
    for (const CalendarCase& c : cases) {
        SCOPED_TRACE(c.timeValue);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(c.st, ft));
        EXPECT_EQ(FileTimeToTimeValue(ft), c.timeValue);
        const FILETIME back = TimeValueToFileTime(c.timeValue);
        EXPECT_EQ(FileTimeToTicks(back), FileTimeToTicks(ft));
        const SYSTEMTIME st = TimeValueToSystemTime(c.timeValue);
        ExpectSameFields(st, c.st);
        EXPECT_EQ(st.wDayOfWeek, c.dayOfWeek);
    }
}

TEST(TimeValue, EpochTicksAndTruncationTowardZero)
{
    struct Case
    {
        std::int64_t ticks;
        double timeValue;
    };
    const std::vector<Case> cases = {
        {kFileTimeEpoch2000, 0.0},
        {kFileTimeEpoch2000 - 1, 0.0},
        {kFileTimeEpoch2000 + 9999, 0.0},
        {kFileTimeEpoch2000 - 10000, -1.0},
        {kFileTimeEpoch2000 - 10001, -1.0},
        {kFileTimeEpoch2000 + 10000, 1.0},
        {0, -double(kFileTimeEpoch2000Ms)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        EXPECT_EQ(FileTimeToTimeValue(TicksToFileTime(std::uint64_t(c.ticks))), c.timeValue);
    }
    EXPECT_EQ(kFileTimeEpoch2000, kFileTimeEpoch2000Ms * 10000);
}

TEST(TimeValue, FractionalTimeValuesTruncateToWholeMilliseconds)
{
    struct Case
    {
        double timeValue;
        std::int64_t ticks;
    };
    const std::vector<Case> cases = {
        {12.7, kFileTimeEpoch2000 + 120000},
        {-12.7, kFileTimeEpoch2000 - 120000},
        {0.999, kFileTimeEpoch2000},
        {-0.5, kFileTimeEpoch2000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeValue);
        EXPECT_EQ(std::int64_t(FileTimeToTicks(TimeValueToFileTime(c.timeValue))), c.ticks);
    }
    EXPECT_EQ(TimeValueToSystemTime(12.7).wMilliseconds, 12);
}

TEST(TimeValue, UnconvertibleTimeValuesGiveZeroFields)
{
    const std::vector<double> values = {
        std::numeric_limits<double>::max(),
        -std::numeric_limits<double>::max(),
        std::numeric_limits<double>::infinity(),
        std::nan(""),
        -double(kFileTimeEpoch2000Ms) - 1.0, // before 1601
        1e18,
    };
    for (double v : values) {
        SCOPED_TRACE(v);
        EXPECT_TRUE(IsZero(TimeValueToSystemTime(v)));
        const DbTimestamp ts = TimeValueToTimestamp(v);
        EXPECT_EQ(ts.year, 0);
        EXPECT_EQ(ts.month, 0);
        EXPECT_EQ(ts.fraction, 0u);
    }
}

TEST(TimeValue, SystemTimeToFileTimeRejectsFieldsOutOfRange)
{
    const std::vector<SYSTEMTIME> invalid = {
        Make(2000, 13, 1),  Make(2000, 0, 1),           Make(2000, 1, 0),
        Make(2000, 2, 30),  Make(1900, 2, 29),          Make(2100, 2, 29),
        Make(2001, 4, 31),  Make(1600, 12, 31),         Make(30828, 1, 1),
        Make(2000, 1, 1, 24), Make(2000, 1, 1, 0, 60), Make(2000, 1, 1, 0, 0, 60),
        Make(2000, 1, 1, 0, 0, 0, 1000),
    };
    for (const SYSTEMTIME& st : invalid) {
        SCOPED_TRACE(testing::Message() << st.wYear << "-" << st.wMonth << "-" << st.wDay << " "
                                        << st.wHour << ":" << st.wMinute << ":" << st.wSecond
                                        << "." << st.wMilliseconds);
        FILETIME ft = TicksToFileTime(42);
        EXPECT_FALSE(SystemTimeToFileTime(st, ft));
        EXPECT_EQ(FileTimeToTicks(ft), 42u);
    }
    FILETIME ok;
    EXPECT_TRUE(SystemTimeToFileTime(Make(2000, 2, 29), ok));
    EXPECT_TRUE(SystemTimeToFileTime(Make(2400, 2, 29), ok));
}

TEST(TimeValue, FileTimeToSystemTimeRejectsTopBit)
{
    SYSTEMTIME st = Make(1, 2, 3);
    EXPECT_FALSE(FileTimeToSystemTime(TicksToFileTime(0x8000000000000000ull), st));
    EXPECT_EQ(st.wYear, 1);
    EXPECT_TRUE(FileTimeToSystemTime(TicksToFileTime(0x7FFFFFFFFFFFFFFFull), st));
    EXPECT_EQ(st.wYear, 30828);
}

TEST(TimeValue, CalendarAgreesWithQDateOverCenturies)
{
    const QDate base(1601, 1, 1);
    for (qint64 day = 0; day < 3000000; day += 997) {
        const QDate date = base.addDays(day);
        const double tv = double((day - (kFileTimeEpoch2000Ms / 86400000)) * 86400000 + 3723004);
        const SYSTEMTIME st = TimeValueToSystemTime(tv);
        ASSERT_EQ(st.wYear, date.year()) << day;
        ASSERT_EQ(st.wMonth, date.month()) << day;
        ASSERT_EQ(st.wDay, date.day()) << day;
        ASSERT_EQ(st.wDayOfWeek, date.dayOfWeek() % 7) << day;
        ASSERT_EQ(st.wHour, 1);
        ASSERT_EQ(st.wMinute, 2);
        ASSERT_EQ(st.wSecond, 3);
        ASSERT_EQ(st.wMilliseconds, 4);
        FILETIME ft;
        ASSERT_TRUE(SystemTimeToFileTime(st, ft));
        ASSERT_EQ(FileTimeToTimeValue(ft), tv) << day;
    }
}

TEST(TimeValue, TimestampsCarryWholeMilliseconds)
{
    const DbTimestamp ts = TimeValueToTimestamp(447318489045.0);
    EXPECT_EQ(ts.year, 2014);
    EXPECT_EQ(ts.month, 3);
    EXPECT_EQ(ts.day, 5);
    EXPECT_EQ(ts.hour, 7);
    EXPECT_EQ(ts.minute, 8);
    EXPECT_EQ(ts.second, 9);
    EXPECT_EQ(ts.fraction, 45000000u);
    EXPECT_EQ(TimestampToTimeValue(ts), 447318489045.0);

    struct Case
    {
        std::uint32_t fraction;
        double timeValue;
    };
    const std::vector<Case> cases = {
        {999999999u, 999.0}, {1000000u, 1.0}, {999999u, 0.0}, {0u, 0.0},
    };
    for (const Case& c : cases) {
        DbTimestamp t{2000, 1, 1, 0, 0, 0, c.fraction};
        EXPECT_EQ(TimestampToTimeValue(t), c.timeValue) << c.fraction;
    }

    // An invalid timestamp reads as the zero FILETIME.
    const DbTimestamp invalid{2000, 13, 1, 0, 0, 0, 0};
    EXPECT_EQ(FileTimeToTicks(TimestampToFileTime(invalid)), 0u);
    const DbTimestamp tooManyMs{2000, 1, 1, 0, 0, 0, 1000000000u};
    EXPECT_EQ(FileTimeToTicks(TimestampToFileTime(tooManyMs)), 0u);

    const DbTimestamp fromSt = SystemTimeToTimestamp(Make(1999, 12, 31, 23, 59, 59, 999));
    EXPECT_EQ(fromSt.fraction, 999000000u);
    EXPECT_EQ(TimestampToTimeValue(fromSt), -1.0);
    const DbTimestamp fromFt = FileTimeToTimestamp(TimeValueToFileTime(-1.0));
    EXPECT_EQ(fromFt.year, 1999);
    EXPECT_EQ(fromFt.fraction, 999000000u);
    EXPECT_EQ(FileTimeToTimestamp(TicksToFileTime(~0ull)).year, 0);
}

TEST(TimeValue, ComparisonsOrderByTimeValue)
{
    struct Case
    {
        double a;
        double b;
        int expected;
    };
    const std::vector<Case> cases = {
        {0.0, 0.0, 0}, {-1.0, 0.0, -1}, {1.0, 0.0, 1}, {447318489045.0, -1.0, 1},
        {-12591158400000.0, 5.0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " vs " << c.b);
        EXPECT_EQ(CompareFileTimes(TimeValueToFileTime(c.a), TimeValueToFileTime(c.b)), c.expected);
        EXPECT_EQ(CompareTimestamps(TimeValueToTimestamp(c.a), TimeValueToTimestamp(c.b)), c.expected);
        EXPECT_EQ(CompareSystemTimes(TimeValueToSystemTime(c.a), TimeValueToSystemTime(c.b)),
                  c.expected);
    }
    // Ticks below one millisecond apart are equal.
    EXPECT_EQ(CompareFileTimes(TicksToFileTime(kFileTimeEpoch2000), TicksToFileTime(kFileTimeEpoch2000 + 5)), 0);
    // An invalid SYSTEMTIME counts as time value 0.
    EXPECT_EQ(CompareSystemTimes(Make(2000, 13, 1), Make(2000, 1, 1)), 0);
    EXPECT_EQ(CompareSystemTimes(Make(2000, 13, 1), Make(2000, 1, 1, 0, 0, 0, 1)), -1);
}

TEST(TimeValue, PresentTimeComesFromTheLocalClock)
{
    platform::LocalDateTime now;
    now.year = 2014;
    now.month = 3;
    now.day = 5;
    now.hour = 7;
    now.minute = 8;
    now.second = 9;
    now.millisecond = 45;
    now.dayOfWeek = 3;
    platform::SetClockOverride([&now] { return now; });
    EXPECT_EQ(GetNowTimeValue(), 447318489045.0);
    EXPECT_EQ(FileTimeToTimeValue(GetLocalFileTime()), 447318489045.0);

    now.month = 13;
    EXPECT_EQ(GetNowTimeValue(), 0.0);
    EXPECT_EQ(FileTimeToTicks(GetLocalFileTime()), 0u);
    platform::SetClockOverride({});
}
