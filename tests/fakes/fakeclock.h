// A settable clock and the second timers it fires when a test moves it on.
#pragma once

#include "desktop/clocksource.h"
#include "desktop/secondtimer.h"

#include <QList>
#include <QPointer>

#include <functional>
#include <optional>
#include <utility>

namespace fakes {

// A second timer that fires only when its FakeClock says so.
class FakeSecondTimer final : public desktop::SecondTimer {
    Q_OBJECT
public:
    using desktop::SecondTimer::SecondTimer;

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }
    void sleepUntil(qint64 epochSecond) override;
    bool toldOfClockSet() const override { return m_toldOfClockSet; }
    // Says it is not told of a clock set, as a timer without a timerfd.
    void setToldOfClockSet(bool told) { m_toldOfClockSet = told; }

    // The second it sleeps until; none while it fires every second.
    std::optional<qint64> wakeSecond() const { return m_wakeSecond; }

    // Emits timeout() when running and, asleep, once its second has come on the clock that reads
    // `epochSecond`; the sleep ends then.
    void fire(qint64 epochSecond);
    // The clock was set: set back, a sleep ends and the next fire() times out.
    void clockSet(bool back);

private:
    bool m_active = false;
    bool m_toldOfClockSet = true;
    std::optional<qint64> m_wakeSecond;
};

// A local clock without daylight saving time, starting at 1997-02-05 09:00:00. Its epochSecond counts
// that local time as if it were UTC, so it moves with every advance and set.
class FakeClock final : public desktop::ClockSource {
public:
    desktop::LocalTime now() const override;
    int utcOffset(qint64 /*epochSecond*/) const override { return 0; } // local time counts as UTC
    void onZoneChange(QObject *context, std::function<void()> changed) override;
    bool zoneWatched() const override { return m_zoneWatched; }

    // Tells of a change of the zone's file, as the system clock does; the zone stays the same.
    void announceZoneChange();
    // As a system clock whose zone file cannot be watched.
    void setZoneWatched(bool watched) { m_zoneWatched = watched; }

    // Sets the clock, as the system's is set: set back, sleeping timers wake at the next fire.
    void set(QDate date, common::TimeOfDay time);
    void set(QDate date, int hour, int minute, int second) { set(date, hour * 3600 + minute * 60 + second); }
    void setTime(common::TimeOfDay time) { set(m_date, time); } // same date
    void setTime(int hour, int minute, int second) { set(m_date, hour, minute, second); }
    // Moves on (or back, with a negative count) by whole seconds, across midnight as needed.
    void advance(qint64 seconds);

    // `count` times: one second on, then every running timer fires.
    void tick(int count = 1);
    // Every running timer fires once (a sleeping one only once its second has come), the clock
    // staying where it is (a late or repeated tick).
    void fireTimers();

    // Hands out FakeSecondTimers that this clock fires; they may outlive the clock.
    desktop::SecondTimerFactory timerFactory();
    int runningTimers() const;

private:
    QDate m_date{1997, 2, 5};
    common::TimeOfDay m_time = 9 * 3600;
    QList<QPointer<FakeSecondTimer>> m_timers;
    QList<std::pair<QPointer<QObject>, std::function<void()>>> m_zoneListeners;
    bool m_zoneWatched = true;
};

} // namespace fakes
