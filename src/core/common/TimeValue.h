#pragma once

#include <QString>

#include <cstdint>

// Time values and the date-time forms they meet.
//
// A time value is a double of milliseconds since 2000-01-01 00:00:00.000 local
// wall-clock time (values before 2000 are negative). FILETIME carries 100 ns
// ticks since 1601-01-01 in the same local wall clock, never UTC. All
// conversions are calendar arithmetic; no time zone or daylight saving is
// applied anywhere, so values written here match those written on Windows.
//
// The conversions are pure and may run on any thread. The formatting functions
// may run on the user-interface thread and on graph worker threads at once.

using TimeValue = double;

// FILETIME tick count (100 ns since 1601-01-01) of 2000-01-01 00:00.
constexpr std::int64_t kFileTimeEpoch2000 = 125911584000000000LL;
// The same instant in milliseconds since 1601-01-01.
constexpr std::int64_t kFileTimeEpoch2000Ms = 12591158400000LL;

#ifdef _WIN32
#include <windows.h>
#else
// Windows layout: low and high half of the 64-bit tick count.
struct FILETIME
{
    std::uint32_t dwLowDateTime = 0;
    std::uint32_t dwHighDateTime = 0;
};

// Windows broken-down time; wDayOfWeek 0 is Sunday.
struct SYSTEMTIME
{
    std::uint16_t wYear = 0;
    std::uint16_t wMonth = 0;
    std::uint16_t wDayOfWeek = 0;
    std::uint16_t wDay = 0;
    std::uint16_t wHour = 0;
    std::uint16_t wMinute = 0;
    std::uint16_t wSecond = 0;
    std::uint16_t wMilliseconds = 0;
};
#endif

// Layout of ODBC's TIMESTAMP_STRUCT (16 bytes). Only whole milliseconds are
// represented: fraction = milliseconds * 1000000 (nanoseconds).
struct DbTimestamp
{
    std::int16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint32_t fraction = 0;
};
static_assert(sizeof(DbTimestamp) == 16, "DbTimestamp must keep the TIMESTAMP_STRUCT layout");

// The 64-bit tick count of a FILETIME and back (for writing records field by field).
inline std::uint64_t FileTimeToTicks(const FILETIME& ft)
{
    return (std::uint64_t(ft.dwHighDateTime) << 32) | std::uint64_t(ft.dwLowDateTime);
}
inline FILETIME TicksToFileTime(std::uint64_t ticks)
{
    FILETIME ft;
    ft.dwLowDateTime = std::uint32_t(ticks & 0xFFFFFFFFu);
    ft.dwHighDateTime = std::uint32_t(ticks >> 32);
    return ft;
}

// The platform conversions, with the Windows rules: SystemTimeToFileTime
// rejects fields out of range (year 1601-30827, valid day of the month, ...) and
// ignores the day of week; FileTimeToSystemTime rejects tick counts with the top
// bit set and fills in the day of week. On failure the output is untouched.
bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& ft);
bool FileTimeToSystemTime(const FILETIME& ft, SYSTEMTIME& st);
// The present local time (platform clock).
SYSTEMTIME GetLocalTime();

// Present local time; 0 when the clock gives no valid time.
TimeValue GetNowTimeValue();
// Present local time as FILETIME; zero ticks when the clock gives no valid time.
FILETIME GetLocalFileTime();

// (ticks - epoch) / 10000, truncating toward zero.
TimeValue FileTimeToTimeValue(const FILETIME& ft);
// Truncates toward zero to whole milliseconds. A value outside the FILETIME
// range (also NaN, infinity or the no-value marker) gives all bits set, which
// FileTimeToSystemTime rejects.
FILETIME TimeValueToFileTime(TimeValue tv);
// All fields 0 when the value cannot be converted.
SYSTEMTIME TimeValueToSystemTime(TimeValue tv);
// All fields 0 when the value cannot be converted.
DbTimestamp TimeValueToTimestamp(TimeValue tv);
// Milliseconds = fraction / 1000000 (integer division). An invalid timestamp
// gives zero ticks (1601-01-01).
FILETIME TimestampToFileTime(const DbTimestamp& ts);
TimeValue TimestampToTimeValue(const DbTimestamp& ts);
DbTimestamp SystemTimeToTimestamp(const SYSTEMTIME& st);
// Field by field; milliseconds = fraction / 1000000, day of week 0.
SYSTEMTIME TimestampToSystemTime(const DbTimestamp& ts);
// All fields 0 when the FILETIME cannot be converted.
DbTimestamp FileTimeToTimestamp(const FILETIME& ft);

// -1 when a is earlier, 0 when equal, 1 when a is later (compared as time values).
int CompareFileTimes(const FILETIME& a, const FILETIME& b);
int CompareTimestamps(const DbTimestamp& a, const DbTimestamp& b);
// A SYSTEMTIME that SystemTimeToFileTime rejects counts as time value 0.
int CompareSystemTimes(const SYSTEMTIME& a, const SYSTEMTIME& b);

// The user's date pattern in upper-case field letters (Y, M, D), era removed and
// month/day names turned into numbers; "YYYY/MM/DD" when the locale has none.
// Filled once per process from platform::CurrentLocale().
QString GetUserDatePattern();
// The user's time pattern (H, M, S; AM/PM marker removed, so hours run 0-23);
// with milliseconds ".QQQ" follows the seconds. Filled once per variant.
QString GetUserTimePattern(bool withMilliseconds);
// Tests only: forget the cached patterns so that a new locale override applies.
void ResetTimePatternCachesForTests();

// Replaces the field letter in the pattern by the value: LLL by "%03d" (0 as
// "0"), else LL by "%02d", else L by "%d".
void FillPatternField(QChar letter, QString& pattern, int value);

// Date text, one space, time text.
QString FormatSystemTime(const SYSTEMTIME& st, bool withMilliseconds);
QString FormatSystemDate(const SYSTEMTIME& st);
// A FILETIME that cannot be converted is formatted as all-zero fields.
QString FormatFileTimeDate(const FILETIME& ft);
QString FormatFileTime(const FILETIME& ft);
QString FormatFileTimeMs(const FILETIME& ft);
// With milliseconds; a value that cannot be converted gives all-zero fields.
QString FormatTimeValue(TimeValue tv);
