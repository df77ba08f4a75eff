// The one-second timer: fires just after every wall-clock second boundary.
#pragma once

#include <QObject>
#include <QtGlobal>

#include <ctime>
#include <functional>
#include <memory>
#include <optional>

class QSocketNotifier;
class QTimer;

namespace desktop {

class SecondTimer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Starts (or restarts) the timer; the first timeout comes at the next second boundary.
    virtual void start() = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    // Starts the timer asleep: the one timeout comes just after the second `epochSecond` begins (at
    // once when it has begun), or at the next boundary when the clock is set back meanwhile; every
    // second again after it.
    virtual void sleepUntil(qint64 epochSecond) = 0;
    // Whether a clock set while it sleeps wakes it at once; otherwise a clock set forward is found
    // only at its next wake, and an owner that sleeps long must wake now and then.
    virtual bool toldOfClockSet() const { return true; }

signals:
    // Once per wall-clock second, just after it began; never twice for one second. A second in which
    // the event loop was blocked is not caught up.
    void timeout();
};

// Makes a stopped second timer. The unique_ptr owns it; `parent` may be null. When a parent is given,
// keep the pointer in a member of that parent (members go before the parent's children).
using SecondTimerFactory = std::function<std::unique_ptr<SecondTimer>(QObject *parent)>;

// Real second timer. On Linux a timerfd on the real-time clock, armed for an absolute time just after
// the next boundary and cancelled when the clock is set, so it follows clock changes and resumes after
// suspend by itself; otherwise a precise single-shot QTimer re-armed for each boundary. Nothing runs
// between two seconds.
class PreciseSecondTimer final : public SecondTimer {
    Q_OBJECT
public:
    enum class Backend { TimerFd, QtTimer };

    // Reads the wall clock; empty means CLOCK_REALTIME.
    using WallClock = std::function<timespec()>;

    // `preferred` TimerFd falls back to QtTimer when no timerfd can be made. `wallClock` is for tests:
    // the timer is still armed on the real clock, so a reading in the past wakes it at once.
    explicit PreciseSecondTimer(QObject *parent = nullptr, Backend preferred = Backend::TimerFd,
                                WallClock wallClock = {});
    ~PreciseSecondTimer() override;

    void start() override;
    void stop() override;
    bool isActive() const override { return m_active; }
    void sleepUntil(qint64 epochSecond) override;
    bool toldOfClockSet() const override { return backend() == Backend::TimerFd; }

    Backend backend() const { return m_fd >= 0 ? Backend::TimerFd : Backend::QtTimer; }

    // How long after a boundary the Qt timer is armed, so that a reading after its wake, rounded to
    // whole ms, is surely in the new second: 0.3 ms. A timerfd is armed on the boundary itself.
    static constexpr long kMarginNs = 300'000;

private:
    void run(std::optional<qint64> wakeSecond); // every second, or asleep until wakeSecond first
    void arm(timespec now);
    void onReadable();
    void onWake();
    // A reading before the second the timer was armed in: the clock went back, and a sleep ends.
    void endSleepIfSetBack(const timespec &now);
    void useQtTimer();
    void closeTimerFd();

    WallClock m_now;
    bool m_active = false;
    bool m_emitting = false;
    time_t m_armedSecond = 0;           // the second of the reading the timer was last armed from
    std::optional<qint64> m_wakeSecond; // asleep until this second
    int m_fd = -1;
    QSocketNotifier *m_notifier = nullptr;
    QTimer *m_fallback = nullptr;
};

} // namespace desktop
