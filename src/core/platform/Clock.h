#pragma once

#include <cstdint>
#include <functional>

class QDateTime;

namespace platform {

// Local wall-clock date and time as the calendar shows it; no time zone is involved.
struct LocalDateTime
{
    int year = 2000;
    int month = 1;     // 1-12
    int day = 1;       // 1-31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int dayOfWeek = 6; // 0 Sunday ... 6 Saturday (2000-01-01 was a Saturday)
};

// The present local time (QDateTime::currentDateTime() fields), or the test clock when set.
LocalDateTime CurrentLocalTime();

// The calendar fields of a local date and time; an invalid input gives the
// fields of 2000-01-01 00:00.
LocalDateTime ToLocalDateTime(const QDateTime& local);

// Milliseconds of a steady clock, for time-outs and intervals only.
std::int64_t SteadyMilliseconds();

// Tests replace the clock; an empty function restores the real one.
void SetClockOverride(std::function<LocalDateTime()> clock);

} // namespace platform
