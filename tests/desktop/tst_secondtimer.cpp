// The real second timer: one timeout just after each wall-clock second, none lost or repeated.
#include "desktop/clocksource.h"
#include "desktop/secondtimer.h"
#include "fakes/environmentguard.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <cerrno>
#include <cstdio>
#include <ctime>
#include <memory>

using desktop::PreciseSecondTimer;

namespace {

timespec realNow()
{
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return ts;
}

long millisecondsOf(const timespec &ts)
{
    return ts.tv_nsec / 1'000'000;
}

// A wall clock the test sets, far in the past and always late in its second: the timer, armed on
// the real clock, wakes again at once (timerfd) or within a millisecond (Qt timer), so every wake
// reads what the test set last.
struct FakeWallClock {
    static constexpr long kLateInSecondNs = 999'700'000;
    time_t second = 1'000'000'000; // 2001-09-09
    int reads = 0;

    PreciseSecondTimer::WallClock reader()
    {
        return [this] {
            ++reads;
            return timespec{second, kLateInSecondNs};
        };
    }
    // Lets the timer wake `count` more times, each reading the clock.
    bool wakes(int count)
    {
        const int until = reads + count;
        return QTest::qWaitFor([&] { return reads >= until; }, 10'000);
    }
};

// A timer on a fake clock, with the seconds of its timeouts as it read them.
struct FakeTimer {
    FakeWallClock clock;
    std::unique_ptr<PreciseSecondTimer> timer;
    QList<time_t> timeouts;

    explicit FakeTimer(PreciseSecondTimer::Backend backend)
        : timer(std::make_unique<PreciseSecondTimer>(nullptr, backend, clock.reader()))
    {
        QObject::connect(timer.get(), &desktop::SecondTimer::timeout, timer.get(),
                         [this] { timeouts.append(clock.second); });
    }
};

} // namespace

class TestSecondTimer : public QObject {
    Q_OBJECT
private slots:
    void followsTheWallClockSeconds();
    void onceForEachSecondItSees_data();
    void onceForEachSecondItSees();
    void noTimeoutInsideARunningHandler_data();
    void noTimeoutInsideARunningHandler();
    void stopStopsAndStartResumes_data();
    void stopStopsAndStartResumes();
    void sleepsUntilTheSecondAskedFor_data();
    void sleepsUntilTheSecondAskedFor();
    void systemClockFollowsAZoneChange_data();
    void systemClockFollowsAZoneChange();
};

static void backendRows()
{
    QTest::addColumn<PreciseSecondTimer::Backend>("backend");
    QTest::newRow("timerfd") << PreciseSecondTimer::Backend::TimerFd;
    QTest::newRow("qt timer") << PreciseSecondTimer::Backend::QtTimer;
}

// On the real clock, both kinds side by side: started 600 ms into a second, the first timeout comes
// at the next boundary and each one just after its boundary; a timer free-running from its start
// would come 600 ms in.
void TestSecondTimer::followsTheWallClockSeconds()
{
    struct Run {
        std::unique_ptr<PreciseSecondTimer> timer;
        QList<timespec> wakes;
        QList<desktop::LocalTime> readings;
    };
    const desktop::SystemClock clock;
    Run runs[2];
    const PreciseSecondTimer::Backend backends[2] = {PreciseSecondTimer::Backend::TimerFd,
                                                     PreciseSecondTimer::Backend::QtTimer};
    for (int k = 0; k < 2; ++k) {
        Run &run = runs[k];
        run.timer = std::make_unique<PreciseSecondTimer>(nullptr, backends[k]);
        QCOMPARE(run.timer->backend(), backends[k]);
        connect(run.timer.get(), &desktop::SecondTimer::timeout, this, [&run, &clock] {
            run.wakes.append(realNow());
            run.readings.append(clock.now());
        });
    }
    while (millisecondsOf(realNow()) < 600 || millisecondsOf(realNow()) >= 700)
        QThread::msleep(5);
    const timespec started = realNow();
    for (Run &run : runs) {
        run.timer->start();
        QVERIFY(run.timer->isActive());
    }
    QTRY_VERIFY_WITH_TIMEOUT(runs[0].wakes.size() >= 3 && runs[1].wakes.size() >= 3, 10'000);
    for (Run &run : runs)
        run.timer->stop();

    for (int k = 0; k < 2; ++k) {
        const Run &run = runs[k];
        const char *kind = k == 0 ? "timerfd" : "qt timer";
        QCOMPARE(run.wakes.first().tv_sec, started.tv_sec + 1);
        for (qsizetype i = 0; i < run.wakes.size(); ++i) {
            // Generous for a loaded machine; a timer not aligned to the boundary comes 600 ms in or later.
            QVERIFY2(millisecondsOf(run.wakes[i]) < 550,
                     qPrintable(QStringLiteral("%1: timeout %2 came %3 ms into its second")
                                    .arg(QLatin1String(kind))
                                    .arg(i)
                                    .arg(millisecondsOf(run.wakes[i]))));
            if (i > 0)
                QCOMPARE(run.wakes[i].tv_sec, run.wakes[i - 1].tv_sec + 1); // none skipped, none repeated

            // The clock read in the handler is in that same second, as local date and time of day.
            const desktop::LocalTime &t = run.readings[i];
            QCOMPARE(t.epochSecond, qint64(run.wakes[i].tv_sec));
            const QDateTime local = QDateTime::fromSecsSinceEpoch(t.epochSecond);
            QCOMPARE(t.date, local.date());
            QCOMPARE(t.time, local.time().msecsSinceStartOfDay() / 1000);
        }
    }
}

void TestSecondTimer::onceForEachSecondItSees_data()
{
    backendRows();
}

// Wakes within the second the timer was armed in give nothing; a new second gives one timeout however
// often the timer wakes in it; seconds skipped (the loop blocked, a suspend) are not caught up.
void TestSecondTimer::onceForEachSecondItSees()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    FakeTimer t(backend);
    const time_t start = t.clock.second;
    t.timer->start();
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, QList<time_t>{});

    t.clock.second = start + 1;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, QList<time_t>{start + 1});

    t.clock.second = start + 4;
    QVERIFY(t.clock.wakes(5));
    t.clock.second = start + 5;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 1, start + 4, start + 5}));
}

void TestSecondTimer::noTimeoutInsideARunningHandler_data()
{
    backendRows();
}

// A handler that runs an event loop of its own (a dialog) gets no timeout inside it, not even for a
// new second; the timeouts go on once it returns.
void TestSecondTimer::noTimeoutInsideARunningHandler()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    FakeTimer t(backend);
    const time_t start = t.clock.second;
    bool nestedWoke = false;
    connect(t.timer.get(), &desktop::SecondTimer::timeout, this, [&] {
        if (t.timeouts.size() != 1)
            return;
        t.clock.second = start + 2;
        nestedWoke = t.clock.wakes(5); // spins a nested event loop
    });
    t.timer->start();
    t.clock.second = start + 1;
    QTRY_VERIFY_WITH_TIMEOUT(nestedWoke, 10'000);
    QCOMPARE(t.timeouts, QList<time_t>{start + 1});

    t.clock.second = start + 3;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 1, start + 3}));
}

void TestSecondTimer::stopStopsAndStartResumes_data()
{
    backendRows();
}

// Stopped, the timer stays silent while a running one beside it goes on; started again, it resumes.
void TestSecondTimer::stopStopsAndStartResumes()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    FakeTimer t(backend);
    const time_t start = t.clock.second;
    t.timer->start();
    t.clock.second = start + 1;
    QTRY_COMPARE_WITH_TIMEOUT(t.timeouts.size(), 1, 10'000);

    t.timer->stop();
    QVERIFY(!t.timer->isActive());
    t.clock.second = start + 2;
    FakeTimer beside(PreciseSecondTimer::Backend::QtTimer);
    beside.timer->start();
    for (int i = 1; i <= 3; ++i) {
        beside.clock.second += 1;
        QTRY_COMPARE_WITH_TIMEOUT(beside.timeouts.size(), i, 10'000);
    }
    QCOMPARE(t.timeouts, QList<time_t>{start + 1});

    t.timer->start();
    QVERIFY(t.timer->isActive());
    t.clock.second = start + 3;
    QTRY_COMPARE_WITH_TIMEOUT(t.timeouts, (QList<time_t>{start + 1, start + 3}), 10'000);
}

void TestSecondTimer::sleepsUntilTheSecondAskedFor_data()
{
    backendRows();
}

// Asleep, the timer gives no timeout for the seconds before the one asked for, one once it has come
// (late too), then one every second; start() ends a sleep.
void TestSecondTimer::sleepsUntilTheSecondAskedFor()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    FakeTimer t(backend);
    const time_t start = t.clock.second;
    t.timer->sleepUntil(start + 2);
    QVERIFY(t.timer->isActive());
    t.clock.second = start + 1;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, QList<time_t>{});

    t.clock.second = start + 4;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, QList<time_t>{start + 4});
    t.clock.second = start + 5;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 4, start + 5}));

    t.timer->sleepUntil(start + 100);
    t.timer->start();
    t.clock.second = start + 6;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 4, start + 5, start + 6}));
}

// The clock follows a change of its zone: a zone file replaced by rename at once, and tells of it;
// where no watch can be had, it looks at the zone once a second, and a change shows from the next
// second at the latest.
void TestSecondTimer::systemClockFollowsAZoneChange_data()
{
    QTest::addColumn<bool>("watched");
    QTest::newRow("the file TZ names replaced") << true;
    QTest::newRow("no inotify left: TZ changed") << false;
}

void TestSecondTimer::systemClockFollowsAZoneChange()
{
    QFETCH(bool, watched);
    static const common::FileWatch::Calls noInotify = {
        [](int) { return errno = EMFILE, -1; },
        [](int, const char *, std::uint32_t) { return errno = EBADF, -1; },
        [](int, int) { return errno = EBADF, -1; },
    };
    QTemporaryDir tmp;
    const QString file = tmp.filePath(QStringLiteral("zone"));
    const QString replacement = tmp.filePath(QStringLiteral("zone.new"));
    QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/UTC"), file));
    desktop::LocalTime utc, tokyo;
    {
        const fakes::EnvironmentGuard zone("TZ");
        qputenv("TZ", ":" + QFile::encodeName(file));
        if (!watched)
            QTest::ignoreMessage(QtWarningMsg,
                                 QRegularExpression(QStringLiteral("タイムゾーンのファイル .*zone の変更")));
        desktop::SystemClock clock(watched ? common::FileWatch::systemCalls() : noInotify);
        QCOMPARE(clock.zoneWatched(), watched);
        QObject context;
        int told = 0;
        clock.onZoneChange(&context, [&told] { ++told; });
        utc = clock.now();
        if (watched) {
            QVERIFY(QFile::copy(QStringLiteral("/usr/share/zoneinfo/Asia/Tokyo"), replacement));
            QCOMPARE(
                std::rename(QFile::encodeName(replacement).constData(), QFile::encodeName(file).constData()),
                0);
            QTRY_VERIFY_WITH_TIMEOUT(told > 0, 30000);
        } else {
            qputenv("TZ", "JST-9");
            while (realNow().tv_sec == utc.epochSecond)
                QThread::msleep(5);
        }
        tokyo = clock.now();
    }
    tzset();
    const qint64 elapsed = tokyo.epochSecond - utc.epochSecond;
    QCOMPARE((tokyo.time - utc.time - elapsed + 2 * 86400) % 86400, 9 * 3600);
}

QTEST_GUILESS_MAIN(TestSecondTimer)
#include "tst_secondtimer.moc"
