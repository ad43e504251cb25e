#include "platform/Clock.h"

#include <QByteArray>
#include <QDateTime>

#include <chrono>
#include <cstdlib>
#include <limits>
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
    // The zone's offset, and with it the local date and time to the second,
    // are found again once a second (or when TZ names another zone) only:
    // each full local reading checks the zone file, which a log of many lines
    // a millisecond felt. An offset changes only on a whole second, so within
    // one the reading differs only in its milliseconds.
    const qint64 utcMs = QDateTime::currentMSecsSinceEpoch();
    const qint64 second = utcMs >= 0 ? utcMs / 1000 : (utcMs - 999) / 1000;
    static std::mutex offsetMutex;
    static qint64 offsetSecond = std::numeric_limits<qint64>::min();
    static QByteArray offsetZone;
    static bool offsetZoneSet = false;
    static LocalDateTime secondReading;
    LocalDateTime reading;
    {
        std::lock_guard lock(offsetMutex);
        const char* zone = std::getenv("TZ");
        const bool sameZone = zone ? offsetZoneSet && offsetZone == zone : !offsetZoneSet;
        if (second != offsetSecond || !sameZone) {
            const int offset = QDateTime::fromMSecsSinceEpoch(utcMs, Qt::LocalTime).offsetFromUtc();
            secondReading =
                ToLocalDateTime(QDateTime::fromMSecsSinceEpoch(second * 1000 + qint64(offset) * 1000, Qt::UTC));
            offsetSecond = second;
            offsetZoneSet = zone != nullptr;
            offsetZone = zone ? QByteArray(zone) : QByteArray();
        }
        reading = secondReading;
    }
    reading.millisecond = int(utcMs - second * 1000);
    return reading;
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
