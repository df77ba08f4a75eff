// The precise second timer: a timerfd on the real-time clock, or a re-armed QTimer.
#include "desktop/secondtimer.h"

#include <QPointer>
#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <utility>

#ifdef Q_OS_LINUX
#include <sys/timerfd.h>
#include <unistd.h>
#endif

namespace desktop {

namespace {

timespec realNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

} // namespace

PreciseSecondTimer::PreciseSecondTimer(QObject *parent, Backend preferred, WallClock wallClock)
    : SecondTimer(parent), m_now(wallClock ? std::move(wallClock) : WallClock(realNow))
{
#ifdef Q_OS_LINUX
    if (preferred == Backend::TimerFd) {
        m_fd = timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
        if (m_fd >= 0) {
            m_notifier = new QSocketNotifier(m_fd, QSocketNotifier::Read, this);
            m_notifier->setEnabled(false);
            connect(m_notifier, &QSocketNotifier::activated, this, &PreciseSecondTimer::onReadable);
        }
    }
#else
    Q_UNUSED(preferred);
#endif
    if (m_fd < 0)
        useQtTimer();
}

PreciseSecondTimer::~PreciseSecondTimer()
{
    if (m_notifier)
        m_notifier->setEnabled(false); // goes with this object's children, after the descriptor
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
}

void PreciseSecondTimer::start()
{
    run(std::nullopt);
}

void PreciseSecondTimer::sleepUntil(qint64 epochSecond)
{
    run(epochSecond);
}

void PreciseSecondTimer::run(std::optional<qint64> wakeSecond)
{
    m_active = true;
    m_wakeSecond = wakeSecond;
    if (m_notifier)
        m_notifier->setEnabled(true);
    arm(m_now());
}

void PreciseSecondTimer::stop()
{
    m_active = false;
    m_wakeSecond.reset();
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        const itimerspec disarmed{};
        timerfd_settime(m_fd, 0, &disarmed, nullptr);
        m_notifier->setEnabled(false);
    }
#endif
    if (m_fallback)
        m_fallback->stop();
}

void PreciseSecondTimer::arm(timespec now)
{
#ifdef Q_OS_LINUX
    if (m_fd >= 0) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            m_armedSecond = now.tv_sec;
            itimerspec due{};
            // On the boundary itself, asleep or not: a timerfd never fires before its time, so a
            // reading after the wake is in the new second, and the pixels leave as early as can be.
            due.it_value.tv_sec = time_t(m_wakeSecond.value_or(now.tv_sec + 1));
            due.it_value.tv_nsec = 0;
            if (timerfd_settime(m_fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &due, nullptr) != 0)
                break;
            // A clock set back between the reading and the arming is not reported as a cancel; the
            // timer would wait as long as the clock went back. Aim again from the new time; a sleep
            // gives way to the next boundary, where its owner plans again.
            const timespec after = m_now();
            if (after.tv_sec >= now.tv_sec || attempt == 2)
                return;
            m_wakeSecond.reset();
            now = after;
        }
        useQtTimer(); // the kernel refused the timer
    }
#endif
    m_armedSecond = now.tv_sec;
    const qint64 target = m_wakeSecond.value_or(now.tv_sec + 1);
    const qint64 nsToGo = (target - now.tv_sec) * 1'000'000'000LL - now.tv_nsec + kMarginNs;
    // Whole ms, rounded up; a longer sleep wakes early once an hour and is armed again.
    constexpr qint64 kLongestWaitMs = 3'600'000;
    m_fallback->start(int(std::clamp<qint64>((nsToGo + 999'999) / 1'000'000, 0, kLongestWaitMs)));
}

void PreciseSecondTimer::onReadable()
{
#ifdef Q_OS_LINUX
    if (!m_active)
        return;
    quint64 expirations = 0;
    if (::read(m_fd, &expirations, sizeof expirations) < 0) {
        if (errno == ECANCELED) {
            // The clock was set: aim at the next boundary of the new time. A sleep keeps its second,
            // an instant, unless the clock went back.
            const timespec now = m_now();
            endSleepIfSetBack(now);
            arm(now);
        } else if (errno != EAGAIN && errno != EINTR) {
            useQtTimer();
            arm(m_now());
        }
        return; // EAGAIN: re-armed since the wake, nothing is due
    }
#endif
    onWake();
}

void PreciseSecondTimer::onWake()
{
    if (!m_active)
        return;
    const timespec now = m_now();
    // A Qt timer is not told of a clock set back, and waits on as long as it went back: its next
    // wake finds it.
    endSleepIfSetBack(now);
    // Still in the second the timer was armed in, or asleep before its second (an early wake), or a
    // timeout handler is still running in a nested event loop: aim again without a timeout, so no
    // second shows twice and handlers never overlap.
    const bool due = m_wakeSecond ? now.tv_sec >= *m_wakeSecond : now.tv_sec != m_armedSecond;
    if (due)
        m_wakeSecond.reset(); // one timeout for a sleep, then every second
    const bool emitNow = due && !m_emitting;
    arm(now);
    if (!emitNow)
        return;
    // A late wake (load, suspend) gives one timeout; the next one is at the next boundary.
    QPointer<PreciseSecondTimer> self(this);
    m_emitting = true;
    emit timeout();
    if (self)
        m_emitting = false;
}

void PreciseSecondTimer::endSleepIfSetBack(const timespec &now)
{
    // Its owner plans again from the new time at the timeout that follows.
    if (now.tv_sec < m_armedSecond)
        m_wakeSecond.reset();
}

void PreciseSecondTimer::useQtTimer()
{
    closeTimerFd();
    if (m_fallback)
        return;
    m_fallback = new QTimer(this);
    m_fallback->setSingleShot(true);
    m_fallback->setTimerType(Qt::PreciseTimer);
    connect(m_fallback, &QTimer::timeout, this, &PreciseSecondTimer::onWake);
}

void PreciseSecondTimer::closeTimerFd()
{
    if (m_notifier) {
        // Off before its descriptor goes; deleted later, as this may run in its own activation.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
#ifdef Q_OS_LINUX
    if (m_fd >= 0)
        ::close(m_fd);
#endif
    m_fd = -1;
}

} // namespace desktop
