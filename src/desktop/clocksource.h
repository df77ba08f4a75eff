// The local clock as the windows see it: date and time of day in whole seconds.
#pragma once

#include "common/filewatch.h"
#include "common/textforms.h"

#include <QDate>
#include <QList>
#include <QTimeZone>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QObject;

namespace desktop {

// One reading of the local clock. All fields come from the same instant.
struct LocalTime {
    QDate date;
    common::TimeOfDay time = 0; // whole seconds since local midnight, 0 to 86 399
    qint64 epochSecond = 0;     // whole seconds since 1970-01-01 00:00 UTC of the same reading

    int hour() const { return time / 3600; }
    int minute() const { return time / 60 % 60; }
    int second() const { return time % 60; }
};

class ClockSource {
public:
    virtual ~ClockSource() = default;
    virtual LocalTime now() const = 0;
    // Seconds the local clock is (or was, or will be) ahead of UTC at `epochSecond`: the zone's
    // changes of daylight saving time, for alarms that are instants.
    virtual int utcOffset(qint64 epochSecond) const = 0;
    // Runs `changed` on `context`'s thread each time the local zone changed (its file replaced),
    // once now() and utcOffset() follow it. Not at all for a source whose zone never changes.
    virtual void onZoneChange(QObject * /*context*/, std::function<void()> /*changed*/) {}
    // Whether onZoneChange() tells every change of the zone; otherwise a clock that sleeps must
    // wake now and then to see one.
    virtual bool zoneWatched() const { return true; }
    // The first instant after `after`, and no later than `until`, at which utcOffset() changes. A
    // source that knows no rules finds one change, by halving between the two ends.
    virtual std::optional<qint64> nextUtcOffsetChange(qint64 after, qint64 until) const;

protected:
    // The change by halving, in a span whose offset at `after` is `offsetAfter`.
    std::optional<qint64> halvedChange(qint64 after, qint64 until, int offsetAfter) const;
};

class ZoneWatch;

// The system's real-time clock in the local time zone, truncated to the whole second.
class SystemClock final : public ClockSource {
public:
    // Watches the zone file on this thread, with `calls` (tests make them fail).
    explicit SystemClock(const common::FileWatch::Calls &calls = common::FileWatch::systemCalls());
    ~SystemClock() override;

    LocalTime now() const override;
    int utcOffset(qint64 epochSecond) const override;
    void onZoneChange(QObject *context, std::function<void()> changed) override;
    bool zoneWatched() const override;
    std::optional<qint64> nextUtcOffsetChange(qint64 after, qint64 until) const override;

private:
    void takeRulesAgainIfTheZoneChanged() const;

    std::unique_ptr<ZoneWatch> m_zone;
    mutable qint64 m_zoneLookedAt = -1; // epoch second of the last look at the time zone
    // The rules of the zone the C library reads, as Qt reads the same TZ or zone file, and what the
    // C library's zone looked like when they were taken.
    mutable QTimeZone m_rules;
    mutable std::string m_rulesNames[2];
    mutable long m_rulesWestOfUtc = 0;
    mutable int m_rulesDaylight = -1;
    // The changes of m_rules in a span of days, earliest first, epoch seconds.
    mutable qint64 m_changesFrom = 0, m_changesTo = -1;
    mutable QList<qint64> m_changes;
};

} // namespace desktop
