// The real second timer against the wall clock: one timeout just after each second, none lost or repeated.
#include "ui/clocksource.h"
#include "ui/secondtimer.h"

#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <ctime>

using ui::PreciseSecondTimer;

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

// Generous: the timer aims 0.3 ms past the boundary; this only has to prove it is not a free-running
// 1000 ms timer started at some arbitrary phase.
constexpr long kLatestMs = 200;

} // namespace

class TestSecondTimer : public QObject {
    Q_OBJECT
private slots:
    void firesJustAfterEachSecondBoundary_data();
    void firesJustAfterEachSecondBoundary();
    void lateWakeFiresOnceThenRealigns_data();
    void lateWakeFiresOnceThenRealigns();
    void stopStopsAndStartResumes_data();
    void stopStopsAndStartResumes();
    void systemClockFollowsTimeZoneBySecond();
};

static void backendRows()
{
    QTest::addColumn<PreciseSecondTimer::Backend>("backend");
    QTest::newRow("timerfd") << PreciseSecondTimer::Backend::TimerFd;
    QTest::newRow("qt timer") << PreciseSecondTimer::Backend::QtTimer;
}

void TestSecondTimer::firesJustAfterEachSecondBoundary_data()
{
    backendRows();
}

void TestSecondTimer::firesJustAfterEachSecondBoundary()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    PreciseSecondTimer timer(nullptr, backend);
    QCOMPARE(timer.backend(), backend);

    const ui::SystemClock clock;
    QList<timespec> wakes;
    QList<ui::LocalTime> readings;
    connect(&timer, &ui::SecondTimer::timeout, this, [&] {
        wakes.append(realNow());
        readings.append(clock.now());
    });
    const timespec started = realNow();
    timer.start();
    QVERIFY(timer.isActive());
    QTRY_VERIFY_WITH_TIMEOUT(wakes.size() >= 4, 6000);
    timer.stop();

    QCOMPARE(wakes.first().tv_sec, started.tv_sec + 1); // the first timeout at the next boundary
    for (qsizetype i = 0; i < wakes.size(); ++i) {
        QVERIFY2(millisecondsOf(wakes[i]) < kLatestMs,
                 qPrintable(QStringLiteral("timeout %1 came %2 ms into its second")
                                .arg(i)
                                .arg(millisecondsOf(wakes[i]))));
        if (i > 0)
            QCOMPARE(wakes[i].tv_sec, wakes[i - 1].tv_sec + 1); // none skipped, none repeated

        // The clock read in the handler is in that same second, as local date and time of day.
        const ui::LocalTime &t = readings[i];
        QCOMPARE(t.epochSecond, qint64(wakes[i].tv_sec));
        const QDateTime local = QDateTime::fromSecsSinceEpoch(t.epochSecond);
        QCOMPARE(t.date, local.date());
        QCOMPARE(t.time, local.time().msecsSinceStartOfDay() / 1000);
    }
}

void TestSecondTimer::lateWakeFiresOnceThenRealigns_data()
{
    backendRows();
}

// A handler that blocks the event loop past the next boundary (load, or a suspend) gives one late
// timeout for the second it returns in, not a burst of catch-up ones, and the next one is on time.
void TestSecondTimer::lateWakeFiresOnceThenRealigns()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    PreciseSecondTimer timer(nullptr, backend);
    QList<timespec> wakes;
    connect(&timer, &ui::SecondTimer::timeout, this, [&] {
        wakes.append(realNow());
        if (wakes.size() == 1)
            QThread::msleep(1500);
    });
    timer.start();
    QTRY_VERIFY_WITH_TIMEOUT(wakes.size() >= 4, 7000);
    timer.stop();

    const time_t first = wakes[0].tv_sec;
    QCOMPARE(wakes[1].tv_sec, first + 1); // late, once
    QVERIFY(millisecondsOf(wakes[1]) >= 400);
    QCOMPARE(wakes[2].tv_sec, first + 2); // back on the boundary
    QVERIFY(millisecondsOf(wakes[2]) < kLatestMs);
    QCOMPARE(wakes[3].tv_sec, first + 3);
}

void TestSecondTimer::stopStopsAndStartResumes_data()
{
    backendRows();
}

void TestSecondTimer::stopStopsAndStartResumes()
{
    QFETCH(PreciseSecondTimer::Backend, backend);
    PreciseSecondTimer timer(nullptr, backend);
    QSignalSpy spy(&timer, &ui::SecondTimer::timeout);
    timer.start();
    QVERIFY(spy.wait(1500));
    timer.stop();
    QVERIFY(!timer.isActive());
    QTest::qWait(1300);
    QCOMPARE(spy.count(), 1);

    timer.start();
    QVERIFY(spy.wait(1500));
    QCOMPARE(spy.count(), 2);
}

// The clock looks at the time zone once a second: a change shows from the next second at the latest.
void TestSecondTimer::systemClockFollowsTimeZoneBySecond()
{
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    const QByteArray oldZone = qgetenv("TZ");
    const ui::SystemClock clock;
    qputenv("TZ", "UTC0");
    const ui::LocalTime utc = clock.now();
    qputenv("TZ", "JST-9");
    while (realNow().tv_sec == utc.epochSecond)
        QThread::msleep(5);
    const ui::LocalTime tokyo = clock.now();
    if (hadZone)
        qputenv("TZ", oldZone);
    else
        qunsetenv("TZ");
    tzset();
    const qint64 elapsed = tokyo.epochSecond - utc.epochSecond;
    QCOMPARE((tokyo.time - utc.time - elapsed + 2 * 86400) % 86400, 9 * 3600);
}

QTEST_GUILESS_MAIN(TestSecondTimer)
#include "tst_secondtimer.moc"
