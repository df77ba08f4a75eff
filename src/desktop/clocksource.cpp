// The system clock read as local date and time of day.
#include "desktop/clocksource.h"

#include "desktop/zonewatch.h"

#include <QDateTime>

#include <algorithm>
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

std::optional<qint64> ClockSource::nextUtcOffsetChange(qint64 after, qint64 until) const
{
    return halvedChange(after, until, utcOffset(after));
}

std::optional<qint64> ClockSource::halvedChange(qint64 after, qint64 until, int offsetAfter) const
{
    if (until <= after || utcOffset(until) == offsetAfter)
        return std::nullopt;
    qint64 same = after, changed = until;
    while (changed - same > 1) {
        const qint64 mid = same + (changed - same) / 2;
        (utcOffset(mid) == offsetAfter ? same : changed) = mid;
    }
    return changed;
}

void SystemClock::takeRulesAgainIfTheZoneChanged() const
{
    // A zone the C library has looked at again shows in its names and offsets; one that shows in
    // none of them keeps Qt's rules, and its own changes are still found by halving below.
    if (m_rulesDaylight == daylight && m_rulesWestOfUtc == timezone && m_rulesNames[0] == tzname[0] &&
        m_rulesNames[1] == tzname[1])
        return;
    m_rules = QTimeZone::systemTimeZone();
    m_rulesNames[0] = tzname[0];
    m_rulesNames[1] = tzname[1];
    m_rulesWestOfUtc = timezone;
    m_rulesDaylight = daylight;
    m_changesTo = m_changesFrom - 1;
}

std::optional<qint64> SystemClock::nextUtcOffsetChange(qint64 after, qint64 until) const
{
    // The C library's offsets alone cannot tell a summer of a day within a span, which starts and
    // ends with the same offset; Qt reads the same zone's rules and gives their changes.
    const int offsetAfter = utcOffset(after); // also sets up the C library's zone on a first call
    takeRulesAgainIfTheZoneChanged();
    if (after < m_changesFrom || until > m_changesTo) {
        // A week at a time: every tick asks about the same few days.
        constexpr qint64 kWeek = 7 * 86400;
        m_changesFrom = after;
        m_changesTo = std::max(until, after + kWeek);
        m_changes.clear();
        if (m_rules.isValid()) {
            const auto at = [](qint64 s) { return QDateTime::fromSecsSinceEpoch(s, Qt::UTC); };
            for (const QTimeZone::OffsetData &change :
                 m_rules.transitions(at(m_changesFrom), at(m_changesTo)))
                m_changes.append(change.atUtc.toSecsSinceEpoch());
        }
    }
    // The C library's offsets are the ones the clock shows: a change at one of Qt's that the C
    // library does not make is passed over, and one of its own before Qt's next one (a rule the two
    // read otherwise) is found by halving.
    qint64 from = after;
    for (auto it = std::upper_bound(m_changes.cbegin(), m_changes.cend(), after);
         it != m_changes.cend() && *it <= until; ++it) {
        if (const auto own = halvedChange(from, *it - 1, offsetAfter))
            return own;
        if (utcOffset(*it) != offsetAfter)
            return *it;
        from = *it;
    }
    return halvedChange(from, until, offsetAfter);
}

} // namespace desktop
