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
    void aSleepWakesOnceForItsSecond_data();
    void aSleepWakesOnceForItsSecond();
    void aClockSetBackEndsASleep_data();
    void aClockSetBackEndsASleep();
    void systemClockFollowsAZoneChange_data();
    void systemClockFollowsAZoneChange();
    void systemClockTellsEachChangeOfItsZone_data();
    void systemClockTellsEachChangeOfItsZone();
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

// Asleep, the timer gives no timeout for the seconds before the one asked for, one in that second
// or once it has come (late), then one every second; start() ends a sleep.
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

    t.clock.second = start + 2;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, QList<time_t>{start + 2});

    t.timer->sleepUntil(start + 4);
    t.clock.second = start + 6;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 2, start + 6}));
    t.clock.second = start + 7;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 2, start + 6, start + 7}));

    t.timer->sleepUntil(start + 100);
    t.timer->start();
    t.clock.second = start + 8;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{start + 2, start + 6, start + 7, start + 8}));
}

void TestSecondTimer::aSleepWakesOnceForItsSecond_data()
{
    backendRows();
}

// On the real clock, a timer asleep until the next second wakes for it once or so, not over and
// over until that second is gone.
void TestSecondTimer::aSleepWakesOnceForItsSecond()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    int reads = 0; // two a wake: the reading, and the one after arming again
    PreciseSecondTimer timer(nullptr, backend, [&reads] {
        ++reads;
        return realNow();
    });
    QList<time_t> timeouts;
    connect(&timer, &desktop::SecondTimer::timeout, this, [&] {
        timeouts.append(realNow().tv_sec);
        timer.stop();
    });
    const time_t due = realNow().tv_sec + 1;
    timer.sleepUntil(due);
    const int readsToArm = reads;
    QTRY_COMPARE_WITH_TIMEOUT(timeouts.size(), 1, 10'000);
    QVERIFY(timeouts.front() >= due);
    // A Qt timer may wake a little early once, as the wall clock is slewed against the monotonic one.
    QVERIFY2(reads - readsToArm <= 8, qPrintable(QString::number(reads - readsToArm)));
}

void TestSecondTimer::aClockSetBackEndsASleep_data()
{
    backendRows();
}

// A clock set back while the timer sleeps ends the sleep: a timeout in the new time, where the
// owner plans again, and every second after it; not a sleep on toward the old wake, an hour more.
void TestSecondTimer::aClockSetBackEndsASleep()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    FakeTimer t(backend);
    const time_t start = t.clock.second;
    t.timer->sleepUntil(start + 2);
    QVERIFY(t.clock.wakes(1));
    QCOMPARE(t.timeouts, QList<time_t>{});

    const time_t back = start - 3600;
    t.clock.second = back;
    QVERIFY(t.clock.wakes(2));
    QCOMPARE(t.timeouts, QList<time_t>{back});
    t.clock.second = back + 1;
    QVERIFY(t.clock.wakes(5));
    QCOMPARE(t.timeouts, (QList<time_t>{back, back + 1}));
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

void TestSecondTimer::systemClockTellsEachChangeOfItsZone_data()
{
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("days");
    const QByteArray shortSummer = "AAA-1BBB,M3.2.0/2,M3.2.1/2";
    QTest::newRow("a summer of 23 hours") << shortSummer << QDate(2026, 3, 1) << 14;
    QTest::newRow("a summer of nine hours")
        << QByteArray("AAA-1BBB,M3.2.0/2,M3.2.0/12") << QDate(2026, 3, 1) << 14;
    // Where the summer would end before it starts (2027), the C library's reading of the rule is
    // not Qt's.
    QTest::newRow("a year the two libraries read otherwise") << shortSummer << QDate(2026, 12, 20) << 100;
    QTest::newRow("a zone file") << QByteArray("America/New_York") << QDate(2026, 1, 1) << 366;
    // Summer time at the offset the clock had: a change for Qt, none of the offset.
    QTest::newRow("a change of name alone") << QByteArray("Europe/Moscow") << QDate(1991, 3, 1) << 60;
    QTest::newRow("no changes") << QByteArray("JST-9") << QDate(2026, 1, 1) << 366;
}

// The changes of offset the clock tells are those of the offsets it gives, the C library's, also
// where two of them fall within a day; a change of TZ shows once the C library has looked at it.
void TestSecondTimer::systemClockTellsEachChangeOfItsZone()
{
    QFETCH(QByteArray, tz);
    QFETCH(QDate, from);
    QFETCH(int, days);
    const qint64 start = QDateTime(from, QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    const qint64 end = start + qint64(days) * 86400;
    const auto changesTold = [&](const desktop::SystemClock &clock) {
        QList<qint64> told;
        for (auto c = clock.nextUtcOffsetChange(start, end); c; c = clock.nextUtcOffsetChange(*c, end))
            told.append(*c);
        return told;
    };
    QList<qint64> told, quarters;
    constexpr qint64 kQuarter = 900;
    {
        const fakes::EnvironmentGuard zone("TZ", QStringLiteral("UTC0"));
        tzset();
        const desktop::SystemClock clock;
        QCOMPARE(changesTold(clock), QList<qint64>{});
        qputenv("TZ", tz);
        tzset();
        told = changesTold(clock);
        // The C library's own, found a quarter of an hour at a time.
        for (qint64 t = start; t < end; t += kQuarter)
            if (clock.utcOffset(t + kQuarter) != clock.utcOffset(t))
                quarters.append(t);
        for (const qint64 change : told)
            QVERIFY(clock.utcOffset(change - 1) != clock.utcOffset(change));
    }
    tzset();
    QCOMPARE(told.size(), quarters.size());
    for (qsizetype i = 0; i < told.size(); ++i)
        QVERIFY(told[i] > quarters[i] && told[i] <= quarters[i] + kQuarter);
}

QTEST_GUILESS_MAIN(TestSecondTimer)
#include "tst_secondtimer.moc"
