// Instants of the local clock: a time of day on a date resolved in a time zone, and back.
#pragma once

#include "common/textforms.h"

#include <QDate>
#include <QTimeZone>
#include <QtGlobal>

#include <optional>

namespace schedule {

// One reading of the local clock; all fields from the same instant.
struct Moment {
    QDate date;
    common::TimeOfDay time = 0; // whole seconds since local midnight, 0 to 86 399
    qint64 epochSecond = 0;     // the same instant in seconds since the epoch
};

// The local time zone, as far as the schedules need it.
class Zone {
public:
    virtual ~Zone() = default;
    // Seconds the local clock is ahead of UTC at the instant `epochSecond`.
    virtual int offsetAt(qint64 epochSecond) const = 0;
    // The first instant after `after`, and no later than `until`, at which the offset changes.
    virtual std::optional<qint64> nextChange(qint64 after, qint64 until) const = 0;
};

// A zone of the tz database ("America/New_York") or a TZ rule ("EST5EDT,M3.2.0,M11.1.0"); UTC when
// the zone is not valid.
class TzZone final : public Zone {
public:
    explicit TzZone(QTimeZone zone) : m_zone(std::move(zone)) {}
    int offsetAt(qint64 epochSecond) const override;
    std::optional<qint64> nextChange(qint64 after, qint64 until) const override;

private:
    QTimeZone m_zone;
};

// The instant at which the local clock reads `time` on `day`. A time that day skips (the clock
// put forward) gives the first instant after the gap; a time it has twice (the clock put back)
// its first occurrence. Any number of changes of offset may fall around the day.
qint64 instantOf(QDate day, common::TimeOfDay time, const Zone &zone);

// The local reading at the instant `epochSecond`.
Moment momentAt(qint64 epochSecond, const Zone &zone);

} // namespace schedule
