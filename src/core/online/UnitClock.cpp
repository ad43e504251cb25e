/*
 * Turns the clock layer's local date and time into one count of milliseconds by way of day
 * numbers.
 */
#include "online/UnitClock.h"

#include "platform/Clock.h"

namespace {

// Days from 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d)
{
    // The year starts in March here, so a leap day comes last and shifts no later month.
    y -= m <= 2;
    // Division truncates toward zero; taking off 399 first rounds negative years down.
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // 1 March gives 0, 29 February 365.
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

} // namespace

int64_t GetNowMilliseconds()
{
    const platform::LocalDateTime now = platform::CurrentLocalTime();
    if (now.year < 1601 || now.month < 1 || now.month > 12 || now.day < 1 || now.day > 31)
        return 0;
    const int64_t days = DaysFromCivil(now.year, now.month, now.day) - DaysFromCivil(2000, 1, 1);
    // 2000-01-02 00:01 is 1 day, 1441 minutes, 86460000 ms.
    return ((days * 24 + now.hour) * 60 + now.minute) * 60000LL + now.second * 1000LL + now.millisecond;
}
