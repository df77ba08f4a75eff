// The clock applies the schedules: countdowns, titles, warning times, the alarm window's beep,
// and the timer's sleep while nobody sees the seconds.
#include "fakes/syscallfaults.h"
#include "schedulefixture.h"
#include "settings/settingsstore.h"

#include <QApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace clocktests;

namespace {

// While it lives, a store made cannot watch its file (no inotify instance left), and says so.
struct UnwatchedStore {
    UnwatchedStore()
    {
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("の変更を知らせてもらえないため")));
    }
    fakes::ReplacedCall<int (*)(int)> noInotify{&settings::sys::Table::inotifyInit, [](int) {
                                                    errno = EMFILE;
                                                    return -1;
                                                }};
};

} // namespace

class SchedulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Nobody sees the seconds: the timer sleeps until the next alarm or warning, or for good when
    // none is in use; a minute at most where changes of the settings file, the zone or the system
    // clock go untold.
    void anUnseenClockSleepsUntilItsNextAlarm_data()
    {
        QTest::addColumn<QStringList>("stored");
        QTest::addColumn<int>("at");
        QTest::addColumn<QString>("unwatched");
        QTest::addColumn<int>("wakesIn"); // -1: never
        QTest::newRow("nothing in use: no wake") << QStringList{"use1=0", "use2=0"} << 9 * 3600 << "" << -1;
        QTest::newRow("warning 1 in 40 s") << QStringList{} << 12 * 3600 + 41 * 60 + 20 << "" << 40;
        QTest::newRow("schedule 1 in 30 s, no warning")
            << QStringList{"警告1=0"} << 12 * 3600 + 44 * 60 + 30 << "" << 30;
        QTest::newRow("warning 2 in 90 s") << QStringList{} << 16 * 3600 + 15 * 60 + 30 << "" << 90;
        QTest::newRow("tomorrow's warning 1 in 20 s")
            << QStringList{"S1h=0", "S1m=03"} << 86400 - 20 << "" << 20;
        QTest::newRow("store unwatched, nothing in use: a minute")
            << QStringList{"use1=0", "use2=0"} << 9 * 3600 << "store" << 60;
        QTest::newRow("zone unwatched, warning 2 in 90 s: a minute")
            << QStringList{} << 16 * 3600 + 15 * 60 + 30 << "zone" << 60;
        QTest::newRow("no timer told of a clock set, nothing in use: a minute")
            << QStringList{"use1=0", "use2=0"} << 9 * 3600 << "clock set" << 60;
    }
    void anUnseenClockSleepsUntilItsNextAlarm()
    {
        QFETCH(QStringList, stored);
        QFETCH(int, at);
        QFETCH(QString, unwatched);
        QFETCH(int, wakesIn);
        std::optional<UnwatchedStore> noWatch;
        if (unwatched == u"store")
            noWatch.emplace();
        Fixture f;
        f.env.clock().setZoneWatched(unwatched != u"zone");
        f.timer().setToldOfClockSet(unwatched != u"clock set");
        for (const QString &kv : stored)
            f.put(kv.section(u'=', 0, 0), kv.section(u'=', 1));
        f.env.clock().set(kDay, at);
        f.env.clock().fireTimers();
        QVERIFY(f.showThenHide());
        QCOMPARE(f.timer().isActive(), wakesIn >= 0);
        if (wakesIn >= 0)
            QCOMPARE(f.timer().wakeSecond(), f.env.clock().now().epochSecond + wakesIn);
    }

    // Hidden, the clock ticks only at the alarm's second, rings it then, and sleeps again.
    void anAlarmDueWhileUnseenRingsInItsSecond()
    {
        Fixture f;
        f.at(12, 44, 50);
        QVERIFY(f.showThenHide());
        f.env.clock().tick(9);
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:00:10")); // no tick since it was hidden
        QVERIFY(f.beepedAt.isEmpty());
        f.env.clock().tick();
        QCOMPARE(f.beepedAt, QList<int>{12 * 3600 + 45 * 60});
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:00:00"));
        QVERIFY(ui::loaded<frm_stime>() && ui::loaded<frm_stime>()->isVisible());
        QCOMPARE(f.timer().wakeSecond(), f.epochAt(16, 17, 0)); // schedule 2's warning
    }

    // A change of the settings file made by another program, or of the zone, wakes a clock nobody
    // sees at once: it ticks, and plans its sleep from what changed. The seconds it slept through
    // count as handled, so an alarm set elsewhere for one of them does not ring, as on the screen.
    void anUnseenClockWakesAtOnceForAChangeMadeElsewhere_data()
    {
        QTest::addColumn<QString>("minute1"); // schedule 1's minute stored elsewhere; empty: the zone changes
        QTest::addColumn<int>("wakesAt");
        QTest::addColumn<QList<int>>("beepedAt");
        QTest::newRow("a schedule set elsewhere rings in its second")
            << "01" << 12 * 3600 + 60 << QList<int>{12 * 3600 + 60};
        QTest::newRow("a schedule set elsewhere for a second slept through stays unrung")
            << "00" << 16 * 3600 + 17 * 60 << QList<int>{};
        QTest::newRow("a zone change") << "" << 12 * 3600 + 42 * 60 << QList<int>{};
    }
    void anUnseenClockWakesAtOnceForAChangeMadeElsewhere()
    {
        QFETCH(QString, minute1);
        QFETCH(int, wakesAt);
        Fixture f;
        f.at(11, 59, 50);
        QVERIFY(f.showThenHide());
        f.env.clock().advance(35); // asleep until the warning at 12:42
        if (minute1.isEmpty()) {
            f.env.clock().announceZoneChange();
        } else {
            const settings::Change changes[] = {
                {kStartUp, kHour1, QStringLiteral("12")},
                {kStartUp, kMinute1, minute1},
                {kStartUp, kWarn1, QStringLiteral("0")},
            };
            QVERIFY(settings::Store::atPath(f.env.storePath()).write(changes));
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.clock.lbl_hour.text(), QStringLiteral("12:00:25 (PM)"), 30000);
        QCOMPARE(f.timer().wakeSecond(), f.epochAt(0, 0, 0) + wakesAt);
        f.env.clock().tick(95);
        QTEST(f.beepedAt, "beepedAt");
    }

    // Where the store cannot watch its file, an unseen tick reads what the store saw at the wake
    // before: an alarm that another program set to fall due before the next wake rings once the
    // wake's look finds it, caught up, not never.
    void anAlarmSetElsewhereRingsCaughtUpWhereTheStoreCannotWatch()
    {
        const UnwatchedStore noWatch;
        Fixture f;
        f.at(12, 0, 0);
        QVERIFY(f.showThenHide());
        fakes::TestEnvironment::waitForStore();
        QVERIFY(settings::Store::atPath(f.env.storePath()).write(kStartUp, kMinute1, QStringLiteral("01")));
        // 12:01:00, the minute's wake, reads what the store saw before the edit, unless the look
        // it asks for beats its read; the look tells the clock, which ticks again there.
        f.env.clock().tick(60);
        fakes::TestEnvironment::waitForStore();
        f.env.clock().tick(60);
        QCOMPARE(f.beepedAt, QList<int>{12 * 3600 + 60});
        QCOMPARE(ui::form<frm_stime>().lbl_2.text(), QStringLiteral("ｽｹｼﾞｭｰﾙ 1"));
    }

    // A clock set back while nobody sees it gives a tick at once, which plans from the new time.
    void anUnseenClockSetBackPlansAgain()
    {
        Fixture f;
        f.at(12, 44, 50);
        QVERIFY(f.showThenHide());
        QCOMPARE(f.timer().wakeSecond(), f.epochAt(12, 45, 0));
        f.env.clock().setTime(12, 40, 0);
        f.env.clock().fireTimers();
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:05:00"));
        QCOMPARE(f.timer().wakeSecond(), f.epochAt(12, 42, 0));
    }

    // Seen again, the window shows this second's texts at once, then ticks every second.
    void aClockSeenAgainTicksAtOnceThenEverySecond()
    {
        Fixture f;
        f.at(9, 0, 0);
        QVERIFY(f.showThenHide());
        f.env.clock().advance(25);
        f.env.clock().fireTimers();
        QCOMPARE(f.clock.lbl_hour.text(), QStringLiteral("09:00:00 (AM)"));
        fakes::setExposed(f.clock, true);
        QCOMPARE(f.clock.lbl_hour.text(), QStringLiteral("09:00:25 (AM)"));
        QCOMPARE(f.timer().wakeSecond(), std::nullopt);
        f.env.clock().tick();
        QCOMPARE(f.clock.lbl_hour.text(), QStringLiteral("09:00:26 (AM)"));
    }

    void theAlarmComesInTheVerySecondOfTheSchedule()
    {
        Fixture f; // nothing stored: schedule 1 at 12:45, schedule 2 at 16:20, both in use
        f.at(12, 44, 59);
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:00:01"));
        QCOMPARE(f.clock.lbl_4.text(), QStringLiteral("03:35:01"));
        QVERIFY(f.raised.isEmpty());
        QVERIFY(!ui::loaded<frm_stime>());

        f.env.clock().tick();
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:00:00"));
        QCOMPARE(f.raised, QStringList{QStringLiteral("ｽｹｼﾞｭｰﾙ 1")});
        frm_stime *alarm = ui::loaded<frm_stime>();
        QVERIFY(alarm && alarm->isVisible());
        QCOMPARE(alarm->lbl_1.text(), QStringLiteral("「昼食」 の時間です。"));

        f.env.clock().tick();
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:00:01"));
        QCOMPARE(f.raised.size(), 1);

        alarm->Command1.click(); // 確認
        fakes::TestEnvironment::processEvents();
        QVERIFY(!ui::loaded<frm_stime>());
    }

    // The title's form follows its countdown: " から" from the schedule time until midnight,
    // " まで" again from midnight on, as the countdown counts down to the new day's time.
    void titlesSayKaraFromTheScheduleTimeUntilMidnight()
    {
        Fixture f;
        f.at(16, 19, 59);
        QCOMPARE(f.clock.lbl_1.text(), QStringLiteral("昼食 から"));
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("授業の終わり まで"));
        f.env.clock().tick();
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("授業の終わり から"));
        f.put(kTitle2, QStringLiteral("会議"));
        f.at(23, 59, 59);
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("会議 から"));
        f.env.clock().tick(10); // 00:00:09
        QCOMPARE(f.clock.lbl_1.text(), QStringLiteral("昼食 まで"));
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("12:44:51"));
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("会議 まで"));
    }

    // A warning tells the minutes left; a lead of 0 leaves the schedule's own alarm to speak alone,
    // one line and one beep, rather than "残り 分です" beside it.
    void warnings_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<int>("warningTime");
        QTest::addColumn<QString>("warningText");
        QTest::addColumn<QStringList>("raised");
        QTest::addColumn<QString>("message");
        QTest::newRow("5 minutes before 12:45")
            << "12"
            << "45"
            << "05" << 12 * 3600 + 40 * 60 << "12:40:00" << QStringList{"警告 1"}
            << "「昼食」 まで、\r 残り 5分です。";
        QTest::newRow("lead past midnight: the evening before")
            << "0"
            << "02"
            << "05" << 23 * 3600 + 57 * 60 << "23:57:00" << QStringList{"警告 1"}
            << "「昼食」 まで、\r 残り 5分です。";
        QTest::newRow("lead of 0: the alarm alone")
            << "9"
            << "40"
            << "0" << 9 * 3600 + 40 * 60 << "09:40:00" << QStringList{"ｽｹｼﾞｭｰﾙ 1"} << "「昼食」 の時間です。";
    }
    void warnings()
    {
        QFETCH(QString, hour);
        QFETCH(QString, minute);
        QFETCH(QString, lead);
        QFETCH(int, warningTime);
        Fixture f;
        f.put(kHour1, hour);
        f.put(kMinute1, minute);
        f.put(kLead1, lead);
        f.env.clock().set(kDay, warningTime - 1);
        f.env.clock().fireTimers();
        QTEST(f.clock.lbl_6.text(), "warningText");
        QVERIFY(f.raised.isEmpty());
        f.env.clock().tick();
        QTEST(f.raised, "raised"); // one beep each
        QTEST(f.message(), "message");
    }

    // Alarms of one tick all reach the user: one beep each, and every message in the window, the
    // kind told last in its corner, its message on top.
    void allRaisesOfOneTickAreShown_data()
    {
        QTest::addColumn<QString>("hour2");
        QTest::addColumn<QString>("minute2");
        QTest::addColumn<int>("last");
        QTest::addColumn<QStringList>("raised");
        QTest::addColumn<QString>("message");
        const int s1 = 12 * 3600 + 45 * 60;
        QTest::newRow("schedule 1 and warning 2 in one second")
            << "12"
            << "48" << s1 - 1 << QStringList{"ｽｹｼﾞｭｰﾙ 1", "警告 2"}
            << "「授業の終わり」 まで、\r 残り 3分です。\r「昼食」 の時間です。";
        QTest::newRow("two schedules at one time") << "12"
                                                   << "45" << s1 - 1 << QStringList{"ｽｹｼﾞｭｰﾙ 1", "ｽｹｼﾞｭｰﾙ 2"}
                                                   << "「授業の終わり」 の時間です。\r「昼食」 の時間です。";
        QTest::newRow("two caught up by a late tick")
            << "12"
            << "44" << s1 - 100 << QStringList{"ｽｹｼﾞｭｰﾙ 2", "ｽｹｼﾞｭｰﾙ 1"}
            << "「昼食」 の時間です。\r「授業の終わり」 の時間です。";
    }
    void allRaisesOfOneTickAreShown()
    {
        QFETCH(int, last);
        Fixture f;
        QFETCH(QString, hour2);
        QFETCH(QString, minute2);
        f.put(kHour2, hour2);
        f.put(kMinute2, minute2);
        f.put(kWarn1, QStringLiteral("0"));
        f.env.clock().set(kDay, last);
        f.env.clock().fireTimers();
        f.at(12, 45, 0);
        QTEST(f.raised, "raised");
        QCOMPARE(ui::loaded<frm_stime>()->lbl_2.text(), f.raised.last());
        QTEST(f.message(), "message");
    }

    // A raise while the alarm window is open comes in a fresh window where the old one was, with
    // the messages not yet confirmed: a reader is told of a window that appears, as of the first.
    void aRaiseOverAnOpenWindowIsAnnouncedAsTheFirst()
    {
        Fixture f;
        fakes::AccessibleEvents recorder;
        f.at(12, 41, 59);
        f.env.clock().tick(); // 12:42:00, warning 1
        QPointer<frm_stime> first = ui::loaded<frm_stime>();
        QVERIFY(first && first->isVisible());
        QCOMPARE(alerts(recorder), 1);
        fakes::TestEnvironment::processEvents();
        first->setLeft(600); // the user put it aside
        first->setTop(900);
        const float left = first->left(), top = first->top();

        f.at(12, 44, 59);
        f.env.clock().tick(); // 12:45:00, schedule 1
        fakes::TestEnvironment::processEvents();
        QVERIFY(!first);
        frm_stime *alarm = ui::loaded<frm_stime>();
        QVERIFY(alarm && alarm->isVisible());
        QCOMPARE(f.env.program().activeForm(), alarm);
        QCOMPARE(alarm->left(), left);
        QCOMPARE(alarm->top(), top);
        QCOMPARE(f.raised, (QStringList{"警告 1", "ｽｹｼﾞｭｰﾙ 1"}));
        QCOMPARE(alarm->lbl_2.text(), QStringLiteral("ｽｹｼﾞｭｰﾙ 1"));
        // The alarm takes its own warning's place: "残り 3分" is no longer true.
        QCOMPARE(f.message(), QStringLiteral("「昼食」 の時間です。"));
        QCOMPARE(spokenWords(alarm), (QStringList{"ｽｹｼﾞｭｰﾙ 1", "「昼食」 の時間です。"}));
        bool shownAgain = false;
        for (const auto &e : recorder.ofType(QAccessible::ObjectShow))
            shownAgain = shownAgain || e.object == alarm;
        QVERIFY(shownAgain);
        QCOMPARE(alerts(recorder), 2);

        // 確認 takes every message away; the next alarm comes alone.
        alarm->Command1.click();
        fakes::TestEnvironment::processEvents();
        QVERIFY(!ui::loaded<frm_stime>());
        f.at(16, 16, 59);
        f.env.clock().tick();
        QCOMPARE(f.message(), QStringLiteral("「授業の終わり」 まで、\r 残り 3分です。"));
    }

    // An alarm more than five minutes late (the machine slept) is not rung, but told once.
    void aMissedAlarmIsToldNotRung()
    {
        Fixture f;
        f.at(12, 0, 0);
        f.at(13, 0, 0);
        QVERIFY(f.raised.isEmpty()); // no beep
        frm_stime *alarm = ui::loaded<frm_stime>();
        QVERIFY(alarm && alarm->isVisible());
        QCOMPARE(alarm->lbl_2.text(), QStringLiteral("ｽｹｼﾞｭｰﾙ 1"));
        QCOMPARE(f.message(), QStringLiteral("「昼食」 の時間（12:45）を、\r お知らせできませんでした。"));
        f.env.clock().tick();
        QCOMPARE(f.message(), QStringLiteral("「昼食」 の時間（12:45）を、\r お知らせできませんでした。"));
    }

    // The clock hands the core the second it handled last: a tick that skipped a warning and its
    // schedule's time rings the schedule alone.
    void aLateTickRingsWhatItSkippedOnce()
    {
        Fixture f;
        f.at(12, 41, 52);
        f.at(12, 45, 50);
        QCOMPARE(f.raised, QStringList{QStringLiteral("ｽｹｼﾞｭｰﾙ 1")});
        QCOMPARE(f.message(), QStringLiteral("「昼食」 の時間です。"));
        QCOMPARE(f.clock.lbl_2.text(), QStringLiteral("00:00:50"));
        f.env.clock().fireTimers(); // the same second again
        f.env.clock().tick();
        QCOMPARE(f.raised.size(), 1);
    }
};

QTEST_MAIN(SchedulesTest)
#include "tst_schedules.moc"
