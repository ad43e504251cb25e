#include "platform/Clock.h"

#include <QDateTime>

#include <chrono>
#include <mutex>

namespace platform {

namespace {

std::mutex& ClockMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::function<LocalDateTime()>& ClockOverride()
{
    static std::function<LocalDateTime()> clock;
    return clock;
}

} // namespace

LocalDateTime CurrentLocalTime()
{
    {
        std::function<LocalDateTime()> clock;
        {
            std::lock_guard lock(ClockMutex());
            clock = ClockOverride();
        }
        if (clock)
            return clock();
    }
    return ToLocalDateTime(QDateTime::currentDateTime());
}

LocalDateTime ToLocalDateTime(const QDateTime& local)
{
    LocalDateTime result;
    if (!local.isValid())
        return result;
    const QDate date = local.date();
    const QTime time = local.time();
    result.year = date.year();
    result.month = date.month();
    result.day = date.day();
    result.hour = time.hour();
    result.minute = time.minute();
    result.second = time.second();
    result.millisecond = time.msec();
    result.dayOfWeek = date.dayOfWeek() % 7; // Qt: 1 Monday ... 7 Sunday
    return result;
}

std::int64_t SteadyMilliseconds()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SetClockOverride(std::function<LocalDateTime()> clock)
{
    std::lock_guard lock(ClockMutex());
    ClockOverride() = std::move(clock);
}

} // namespace platform
