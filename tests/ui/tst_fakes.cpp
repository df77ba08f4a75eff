// The fakes tests use in place of the real clock, timers, pickers, message box and beep.
#include "fakes/fakes.h"

#include <QSignalSpy>
#include <QTest>

// Checks that the test doubles behave predictably when reached through desktop::services(), the
// same route by which callers get a clock, timer, picker, message box or beeper. Each test holds a
// FakeServicesScope, scripts or moves a fake through it, calls the service, then compares the
// result with what the fake recorded. Scripting has to come before the call that uses it. No state
// passes between the two tests, as each makes its own scope.
class FakesTest : public QObject {
    Q_OBJECT
private slots:
    void clockAndTimers();
    void scriptedDialogsAndBeep();
};

void FakesTest::clockAndTimers()
{
    QVERIFY(!desktop::hasServices());
    {
        // The inner braces end this scope before the last check, so its destructor has already run
        // when hasServices() is asked again.
        fakes::FakeServicesScope fx;
        fx.clock().set(QDate(2024, 12, 31), 23, 59, 59);

        std::unique_ptr<desktop::SecondTimer> running = desktop::services().secondTimers(nullptr);
        std::unique_ptr<desktop::SecondTimer> stopped = desktop::services().secondTimers(nullptr);
        QSignalSpy runningSpy(running.get(), &desktop::SecondTimer::timeout);
        QSignalSpy stoppedSpy(stopped.get(), &desktop::SecondTimer::timeout);
        running->start();
        QCOMPARE(fx.clock().runningTimers(), 1);

        const desktop::LocalTime before = desktop::services().clock->now();
        QList<desktop::LocalTime> seen;
        // Reading the clock inside the slot proves that tick() moves the time before it emits
        // timeout; the other order would record 86399 here, not 0.
        connect(running.get(), &desktop::SecondTimer::timeout, this,
                [&] { seen.append(desktop::services().clock->now()); });
        fx.clock().tick();
        QCOMPARE(runningSpy.count(), 1);
        QCOMPARE(stoppedSpy.count(), 0);
        QCOMPARE(seen.last().date, QDate(2025, 1, 1)); // across midnight and the year
        QCOMPARE(seen.last().time, 0);
        QCOMPARE(seen.last().epochSecond, before.epochSecond + 1);

        // A late tick: the clock jumps, one timeout; a repeated one: same second again.
        fx.clock().advance(3);
        fx.clock().fireTimers();
        fx.clock().fireTimers();
        QCOMPARE(runningSpy.count(), 3);
        QCOMPARE(seen[1].time, 3);
        QCOMPARE(seen[2].epochSecond, seen[1].epochSecond);

        // From 00:00:03, four seconds back crosses midnight to 23:59:59, which is 86399 seconds
        // into the previous day.
        fx.clock().advance(-4);
        QCOMPARE(fx.clock().now().date, QDate(2024, 12, 31));
        QCOMPARE(fx.clock().now().time, 86399);

        running.reset(); // a destroyed timer is dropped
        // 86399 + 2 wraps to second 1 of the next day.
        fx.clock().tick(2);
        QCOMPARE(fx.clock().runningTimers(), 0);
        QCOMPARE(fx.clock().now().time, 1);
    }
    QVERIFY(!desktop::hasServices()); // the scope put back what was there
}

void FakesTest::scriptedDialogsAndBeep()
{
    fakes::FakeServicesScope fx;
    desktop::Services &s = desktop::services();

    const desktop::FontChoice gothic{QStringLiteral("IPAGothic"), 10.5f, true, false};
    // Answers are used up in the order queued, one per pick().
    fx.fontPicker().willChoose(gothic);
    fx.fontPicker().willCancel();
    QCOMPARE(s.fontPicker->pick(nullptr, std::nullopt), std::optional(gothic));
    QCOMPARE(s.fontPicker->pick(nullptr, gothic), std::nullopt);
    QCOMPARE(s.fontPicker->pick(nullptr, gothic), std::nullopt); // nothing scripted: cancel
    // Presets are recorded for cancelled picks too, hence three entries from two scripted answers.
    QCOMPARE(fx.fontPicker().presets,
             (QList<std::optional<desktop::FontChoice>>{std::nullopt, gothic, gothic}));

    fx.colourPicker().willChoose(255);
    QCOMPARE(s.colourPicker->pick(nullptr, 16711680), std::optional<common::ColourValue>(255));
    QCOMPARE(s.colourPicker->pick(nullptr, 255), std::nullopt);
    QCOMPARE(fx.colourPicker().initials, (QList<common::ColourValue>{16711680, 255}));

    fx.messageBox().willAnswer(true);
    QVERIFY(s.messageBox->askYesNo(nullptr, QStringLiteral("処理の確認"),
                                   QStringLiteral("標準値に戻しますか？")));
    // The scripted yes served one question only, so this one falls back to No.
    QVERIFY(!s.messageBox->askYesNo(nullptr, QStringLiteral("t"), QStringLiteral("q"))); // default No
    s.messageBox->tell(nullptr, QStringLiteral("ソミラ"), QStringLiteral("保存できません"));
    // Questions and warnings share one list in call order: two asks, then the tell at index 2.
    QCOMPARE(fx.messageBox().calls.size(), 3);
    QCOMPARE(fx.messageBox().calls[0].title, QStringLiteral("処理の確認"));
    QCOMPARE(fx.messageBox().calls[2].kind, fakes::FakeMessageBox::Call::Warning);
    QCOMPARE(fx.messageBox().calls[2].text, QStringLiteral("保存できません"));

    int beepsSeen = -1;
    // The hook must run after the count goes up; if it ran before, the second beep would leave 1
    // here.
    fx.beeper().onBeep = [&] { beepsSeen = fx.beeper().count; };
    s.beeper->beep();
    s.beeper->beep();
    QCOMPARE(fx.beeper().count, 2);
    QCOMPARE(beepsSeen, 2);
}

// Qt Test runs the private slots in turn; the moc include below is needed because Q_OBJECT is used
// in a .cpp file.
QTEST_MAIN(FakesTest)
#include "tst_fakes.moc"
