// Local times of day resolved to instants, across the changes of daylight saving time.
#include "schedule/instants.h"

#include <QDateTime>

#include <algorithm>

namespace schedule {

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588; // 1970-01-01

// Local offsets lie within -12 h and +14 h: the instants a local reading can stand for lie within
// this much of the reading taken as UTC.
constexpr qint64 kOffsetSpan = 15 * 3600;

// `day` and `time` read as if the local clock were UTC.
qint64 asIfUtc(QDate day, common::TimeOfDay time)
{
    return (day.toJulianDay() - kUnixEpochJulianDay) * common::kSecondsPerDay + time;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)));
}

} // namespace

int TzZone::offsetAt(qint64 epochSecond) const
{
    if (!m_zone.isValid())
        return 0;
    return m_zone.offsetFromUtc(QDateTime::fromSecsSinceEpoch(epochSecond, Qt::UTC));
}

std::optional<qint64> TzZone::nextChange(qint64 after, qint64 until) const
{
    if (!m_zone.isValid())
        return std::nullopt;
    const QTimeZone::OffsetData next = m_zone.nextTransition(QDateTime::fromSecsSinceEpoch(after, Qt::UTC));
    if (!next.atUtc.isValid())
        return std::nullopt;
    if (const qint64 at = next.atUtc.toSecsSinceEpoch(); at <= until)
        return at;
    return std::nullopt;
}

qint64 instantOf(QDate day, common::TimeOfDay time, const Zone &zone)
{
    const qint64 local = asIfUtc(day, time);
    const qint64 to = local + kOffsetSpan;
    // Stretch by stretch between the zone's changes around the day, not the offsets at the span's
    // ends alone: a summer shorter than a day starts and ends within it. In each stretch the clock
    // reads `local` at `local - offset`, if that falls inside it; a stretch already past that reading
    // is the end of a gap that skipped it. The first such instant is the earliest occurrence.
    for (qint64 from = local - kOffsetSpan;;) {
        const qint64 first = std::max(from, local - zone.offsetAt(from));
        const std::optional<qint64> change = zone.nextChange(from, to);
        if (!change || first < *change)
            return first;
        from = *change;
    }
}

Moment momentAt(qint64 epochSecond, const Zone &zone)
{
    const qint64 local = epochSecond + zone.offsetAt(epochSecond);
    const qint64 days = floorDiv(local, common::kSecondsPerDay);
    return {QDate::fromJulianDay(kUnixEpochJulianDay + days),
            common::TimeOfDay(local - days * common::kSecondsPerDay), epochSecond};
}

} // namespace schedule
