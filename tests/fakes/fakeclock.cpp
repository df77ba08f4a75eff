// The fake clock and its second timers.
#include "fakes/fakeclock.h"

#include <utility>

namespace fakes {

void FakeSecondTimer::start()
{
    m_active = true;
    m_wakeSecond.reset();
}

void FakeSecondTimer::stop()
{
    m_active = false;
    m_wakeSecond.reset();
}

// Also starts a stopped timer. Once the wake second is reached the timer goes back to firing on
// each call, unless the handler sleeps again.
void FakeSecondTimer::sleepUntil(qint64 epochSecond)
{
    m_active = true;
    m_wakeSecond = epochSecond;
}

void FakeSecondTimer::fire(qint64 epochSecond)
{
    // With a wake second of 100, a call with 99 is ignored, while 100 or a jump straight to 105
    // fires once.
    if (!m_active || (m_wakeSecond && epochSecond < *m_wakeSecond))
        return;
    // Cleared before the signal, so that a sleepUntil() made by a handler is not wiped out.
    m_wakeSecond.reset();
    emit timeout();
}

void FakeSecondTimer::clockSet(bool back)
{
    // After a step back the old wake second could lie far ahead, so the next fire() wakes the
    // timer. A step forward needs nothing, as fire() compares with >=.
    if (back)
        m_wakeSecond.reset();
}

desktop::LocalTime FakeClock::now() const
{
    // Days since 1970-01-01 (Julian day 2 440 588); cheap, as a tick reads the clock a dozen times.
    const qint64 midnight = (m_date.toJulianDay() - 2440588) * common::kSecondsPerDay;
    return desktop::LocalTime{m_date, m_time, midnight + m_time};
}

void FakeClock::set(QDate date, common::TimeOfDay time)
{
    Q_ASSERT(date.isValid() && time >= 0 && time < common::kSecondsPerDay);
    const qint64 before = now().epochSecond;
    m_date = date;
    m_time = time;
    // Drops destroyed timers, which the loop below would otherwise dereference.
    m_timers.removeAll(nullptr);
    for (const QPointer<FakeSecondTimer> &timer : std::as_const(m_timers))
        timer->clockSet(now().epochSecond < before);
}

void FakeClock::advance(qint64 seconds)
{
    qint64 total = m_time + seconds;
    qint64 days = total / common::kSecondsPerDay;
    total %= common::kSecondsPerDay;
    // Division truncates toward zero: from second 10, advancing by -20 gives total -10 and days 0,
    // corrected to 10 seconds before midnight on the previous day.
    if (total < 0) {
        total += common::kSecondsPerDay;
        --days;
    }
    m_date = m_date.addDays(days);
    m_time = common::TimeOfDay(total);
}

void FakeClock::tick(int count)
{
    for (int i = 0; i < count; ++i) {
        // One second at a time, so timers see every second passed.
        advance(1);
        fireTimers();
    }
}

void FakeClock::fireTimers()
{
    m_timers.removeAll(nullptr);
    // A copy: a timeout handler may make or destroy timers.
    const QList<QPointer<FakeSecondTimer>> timers = m_timers;
    const qint64 epochSecond = now().epochSecond;
    for (const QPointer<FakeSecondTimer> &timer : timers) {
        if (timer)
            timer->fire(epochSecond);
    }
}

void FakeClock::onZoneChange(QObject *context, std::function<void()> changed)
{
    m_zoneListeners.append({context, std::move(changed)});
}

void FakeClock::announceZoneChange()
{
    const auto listeners = m_zoneListeners; // a listener may add more
    for (const auto &[context, changed] : listeners) {
        if (context)
            changed();
    }
}

desktop::SecondTimerFactory FakeClock::timerFactory()
{
    // The factory captures this clock, which must outlive it.
    return [this](QObject *parent) -> std::unique_ptr<desktop::SecondTimer> {
        auto timer = std::make_unique<FakeSecondTimer>(parent);
        m_timers.append(timer.get());
        return timer;
    };
}

int FakeClock::runningTimers() const
{
    int running = 0;
    for (const QPointer<FakeSecondTimer> &timer : m_timers) {
        if (timer && timer->isActive())
            ++running;
    }
    return running;
}

} // namespace fakes
