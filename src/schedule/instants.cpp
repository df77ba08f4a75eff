// Local times of day resolved to instants, across the changes of daylight saving time.
#include "schedule/instants.h"

#include <QDateTime>

#include <algorithm>

namespace schedule {

namespace {

constexpr qint64 kUnixEpochJulianDay = 2440588; // 1970-01-01

// Local offsets lie within -12 h and +14 h: the instants a local reading can stand for lie within
// this much of the reading taken as UTC. One change of offset at most falls in that span.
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

qint64 instantOf(QDate day, common::TimeOfDay time, const Zone &zone)
{
    const qint64 local = asIfUtc(day, time);
    const int before = zone.offsetAt(local - kOffsetSpan);
    const int after = zone.offsetAt(local + kOffsetSpan);
    if (before == after)
        return local - before; // no change of offset near this day: the common case
    // The reading under the offset before the change and under the one after; each stands only
    // where its offset is in force. Both do where the clock was put back: the earlier comes first.
    const qint64 underBefore = local - before;
    const qint64 underAfter = local - after;
    const bool beforeHolds = zone.offsetAt(underBefore) == before;
    const bool afterHolds = zone.offsetAt(underAfter) == after;
    if (beforeHolds && afterHolds)
        return std::min(underBefore, underAfter);
    if (beforeHolds)
        return underBefore;
    if (afterHolds)
        return underAfter;
    // Skipped: the change itself, the first instant after the gap. It lies after underAfter,
    // where the old offset still holds, and no later than underBefore, where the new one does.
    qint64 old = underAfter, changed = underBefore;
    while (changed - old > 1) {
        const qint64 mid = old + (changed - old) / 2;
        (zone.offsetAt(mid) == after ? changed : old) = mid;
    }
    return changed;
}

Moment momentAt(qint64 epochSecond, const Zone &zone)
{
    const qint64 local = epochSecond + zone.offsetAt(epochSecond);
    const qint64 days = floorDiv(local, common::kSecondsPerDay);
    return {QDate::fromJulianDay(kUnixEpochJulianDay + days),
            common::TimeOfDay(local - days * common::kSecondsPerDay), epochSecond};
}

} // namespace schedule
