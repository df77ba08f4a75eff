// The system clock read as local date and time of day.
#include "desktop/clocksource.h"

#include "desktop/zonewatch.h"

#include <ctime>

namespace desktop {

SystemClock::SystemClock(const common::FileWatch::Calls &calls) : m_zone(std::make_unique<ZoneWatch>(calls))
{
    tzset();
}

SystemClock::~SystemClock() = default;

void SystemClock::onZoneChange(QObject *context, std::function<void()> changed)
{
    QObject::connect(m_zone.get(), &ZoneWatch::changed, context, std::move(changed));
}

bool SystemClock::zoneWatched() const
{
    return m_zone->watching();
}

LocalTime SystemClock::now() const
{
    // One clock_gettime reading, broken down by the C library: the second is truncated (QDateTime would
    // round to the millisecond first, so 0.9996 s could already read as the next second), and the second
    // timer checks its wakes against this same clock.
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    // A change of the zone's file is applied as it comes (ZoneWatch). Where it cannot be watched,
    // tzset() looks at the file; once a second is soon enough, and a tick reads the clock a dozen times.
    if (!m_zone->watching() && ts.tv_sec != m_zoneLookedAt) {
        tzset();
        m_zoneLookedAt = ts.tv_sec;
    }
    tm local{};
    localtime_r(&ts.tv_sec, &local);

    LocalTime t;
    t.date = QDate(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
    t.time = local.tm_hour * 3600 + local.tm_min * 60 + qMin(local.tm_sec, 59); // a leap second reads as :59
    t.epochSecond = qint64(ts.tv_sec);
    return t;
}

int SystemClock::utcOffset(qint64 epochSecond) const
{
    // The C library's zone, as now() reads it.
    const time_t t = time_t(epochSecond);
    tm local{};
    localtime_r(&t, &local);
    return int(local.tm_gmtoff);
}

} // namespace desktop
