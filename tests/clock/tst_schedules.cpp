// The clock applies the schedules: countdowns, titles, warning times, and the alarm window with its
// beep, every message it was told and what a reader hears of it.
#include "clock/frm_clock.h"
#include "clock/frm_stime.h"
#include "fakes/accessibleevents.h"
#include "fakes/fakeclock.h"
#include "fakes/syscallfaults.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"
#include "settings/settingsstore.h"

#include <QAccessible>
#include <QApplication>
#include <QMap>
#include <QPointer>
#include <QRegularExpression>
#include <QTest>

#include <cerrno>
#include <optional>

using namespace settings::keys;

namespace {

const QDate kDay(1997, 2, 5);

// A clock window with fake services; records the alarm kind shown at each beep.
struct Fixture {
    fakes::TestEnvironment env;
    frm_Clock &clock = ui::form<frm_Clock>();
    QStringList raised;  // the alarm window's message at each beep
    QList<int> beepedAt; // the clock's second of the day at each beep

    Fixture()
    {
        env.fakes().beeper().onBeep = [this] {
            raised << ui::form<frm_stime>().lbl_2.text();
            beepedAt << env.clock().now().time;
        };
    }
    void at(int h, int m, int s)
    {
        env.clock().set(kDay, h, m, s);
        env.clock().fireTimers();
    }
    void put(QStringView key, const QString &value) { env.put(kStartUp, key, value); }
    fakes::FakeSecondTimer &timer() { return static_cast<fakes::FakeSecondTimer &>(*clock.tmr_tokei); }
    // The clock on the screen, then on it no more (iconified, unmapped).
    bool showThenHide()
    {
        ui::show<frm_Clock>();
        if (!QTest::qWaitForWindowExposed(&clock))
            return false;
        fakes::setExposed(clock, false);
        return true;
    }
    // The epoch second of today's h:m:s on the fake clock.
    qint64 epochAt(int h, int m, int s)
    {
        const desktop::LocalTime now = env.clock().now();
        return now.epochSecond - now.time + h * 3600 + m * 60 + s;
    }
    QString message() { return ui::loaded<frm_stime>() ? ui::loaded<frm_stime>()->lbl_1.text() : QString(); }
};

// The Alert events a reader got about alarm windows, one for each window that came up.
int alerts(const fakes::AccessibleEvents &recorder)
{
    int count = 0;
    for (const auto &e : recorder.ofType(QAccessible::Alert))
        count += qobject_cast<frm_stime *>(e.object.data()) != nullptr || !e.object;
    return count;
}

schedule::Raise rung(schedule::Alarm alarm, int minutes = 0)
{
    return {alarm, false, {kDay, 12 * 3600, 0}, false, minutes};
}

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

// The words of the alarm window that a reader speaks: its labels' names.
QStringList spokenWords(frm_stime *alarm)
{
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(alarm);
    QStringList words;
    for (int i = 0; i < iface->childCount(); ++i)
        if (iface->child(i)->role() == QAccessible::StaticText)
            words << iface->child(i)->text(QAccessible::Name);
    return words;
}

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

class AlarmWindowTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The message is composed when the window is activated, from the titles stored then.
    void theMessageIsComposedFromTheStoredTitlesOnActivation_data()
    {
        QTest::addColumn<int>("alarm");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("title2");
        QTest::addColumn<QString>("message");
        const QString absent;
        const int s2 = int(schedule::Alarm::Schedule2), w2 = int(schedule::Alarm::Warning2);
        QTest::newRow("schedule 2") << s2 << 0 << absent << "「授業の終わり」 の時間です。";
        QTest::newRow("warning 2, the minutes it was told")
            << w2 << 3 << absent << "「授業の終わり」 まで、\r 残り 3分です。";
        QTest::newRow("brackets in a title as typed") << s2 << 0 << "「会議」"
                                                      << "「「会議」」 の時間です。";
    }
    void theMessageIsComposedFromTheStoredTitlesOnActivation()
    {
        QFETCH(int, alarm);
        QFETCH(int, minutes);
        QFETCH(QString, title2);
        fakes::TestEnvironment env;
        frm_stime &w = ui::form<frm_stime>();
        QCOMPARE(w.windowTitle(), QStringLiteral("アラーム"));
        w.tell(rung(schedule::Alarm(alarm), minutes));
        QCOMPARE(w.lbl_2.text(), schedule::kindText(schedule::Alarm(alarm)));
        if (!title2.isNull())
            env.put(kStartUp, kTitle2, title2);
        QCOMPARE(w.lbl_1.text(), QStringLiteral("内容")); // nothing until it is activated
        ui::show<frm_stime>();
        QTEST(w.lbl_1.text(), "message");
    }

    // A schedule's alarm takes the place of its own warning, rung or missed, which it outdates;
    // the other schedule's lines and a warning that comes after the alarm stay.
    void anAlarmTakesItsOwnWarningsPlace_data()
    {
        QTest::addColumn<QStringList>("told"); // oldest first; "missed" marks one told as missed
        QTest::addColumn<QString>("message");
        QTest::newRow("its warning goes") << QStringList{"W1", "S1"} << "「昼食」 の時間です。";
        QTest::newRow("a missed warning of its own too")
            << QStringList{"W1 missed", "S1"} << "「昼食」 の時間です。";
        QTest::newRow("a missed alarm outdates its warning too")
            << QStringList{"W1", "S1 missed"} << "「昼食」 の時間（12:00）を、\r お知らせできませんでした。";
        QTest::newRow("the other schedule's warning stays")
            << QStringList{"W2", "S1"} << "「昼食」 の時間です。\r「授業の終わり」 まで、\r 残り 3分です。";
        QTest::newRow("a warning after the alarm stays")
            << QStringList{"S1", "W1"} << "「昼食」 まで、\r 残り 3分です。\r「昼食」 の時間です。";
        QTest::newRow("schedule 2 alike, schedule 1's lines stay")
            << QStringList{"W1", "W2", "S2"}
            << "「授業の終わり」 の時間です。\r「昼食」 まで、\r 残り 3分です。";
    }
    void anAlarmTakesItsOwnWarningsPlace()
    {
        QFETCH(QStringList, told);
        fakes::TestEnvironment env;
        frm_stime &alarm = ui::form<frm_stime>();
        using schedule::Alarm;
        const QMap<QString, Alarm> kinds{{"S1", Alarm::Schedule1},
                                         {"S2", Alarm::Schedule2},
                                         {"W1", Alarm::Warning1},
                                         {"W2", Alarm::Warning2}};
        for (const QString &t : told) {
            schedule::Raise r = rung(kinds.value(t.section(u' ', 0, 0)), 3);
            r.missed = t.endsWith(u" missed");
            alarm.tell(r);
        }
        ui::show<frm_stime>();
        QTEST(alarm.lbl_1.text(), "message");
    }

    // The message and 確認 stand in the middle of the window, however wide it is, the message with
    // room beside it; each alarm's lines stand a blank line apart from the next alarm's.
    void theMessagesStandCentredAndApart()
    {
        fakes::TestEnvironment env;
        frm_stime &alarm = ui::form<frm_stime>();
        alarm.tell(rung(schedule::Alarm::Schedule1));
        ui::show<frm_stime>();
        const int line = alarm.lbl_1.QWidget::height();
        const float top = alarm.lbl_1.top();
        const QRect button = alarm.Command1.geometry();
        alarm.tell(rung(schedule::Alarm::Warning1, 3));
        alarm.composeMessage();
        QCOMPARE(alarm.lbl_1.shownLines().size(), 3);
        QCOMPARE(alarm.lbl_1.QWidget::height(), 4 * line);
        QCOMPARE(alarm.lbl_1.top(), top);
        QCOMPARE(alarm.Command1.geometry().top(), button.top()); // room enough for two alarms
        for (const int wider : {0, 200}) {
            alarm.resize(alarm.size() + QSize(wider, 0));
            const int twiceTheMiddle = alarm.rect().left() + alarm.rect().right();
            for (const QWidget *w : std::initializer_list<const QWidget *>{&alarm.lbl_1, &alarm.Command1})
                QVERIFY2(qAbs(w->geometry().left() + w->geometry().right() - twiceTheMiddle) <= 1,
                         qPrintable(QStringLiteral("%1 to %2 in a window %3 wide")
                                        .arg(w->geometry().left())
                                        .arg(w->geometry().right())
                                        .arg(alarm.QWidget::width())));
            QVERIFY(alarm.lbl_1.geometry().left() >= line);
        }
    }

    // However many alarms wait for 確認, each is in view, the button below them all.
    void everyMessageStaysInViewAboveTheButton()
    {
        fakes::TestEnvironment env;
        frm_stime &alarm = ui::form<frm_stime>();
        using schedule::Alarm;
        for (const Alarm a : {Alarm::Schedule1, Alarm::Warning1, Alarm::Schedule2, Alarm::Warning2})
            alarm.tell(rung(a, 3));
        alarm.tell(rung(Alarm::Warning1, 2)); // a newer one of a kind takes the older one's place
        ui::show<frm_stime>();
        QCOMPARE(alarm.told().size(), 4);
        QCOMPARE(alarm.lbl_1.text().count(u'「'), 4);
        QVERIFY(alarm.lbl_1.text().startsWith(QStringLiteral("「昼食」 まで、\r 残り 2分です。")));
        QVERIFY(alarm.Command1.geometry().top() > alarm.lbl_1.geometry().bottom());
        QVERIFY(alarm.Command1.geometry().bottom() < alarm.rect().bottom());
        QVERIFY(alarm.lbl_1.geometry().right() < alarm.rect().right());
    }

    // The alarm is an alert told once; its kind and whole message are 確認's description, so that a
    // reader hears them with the focused button, on Where Am I and in Say All. The kind captions
    // the message: neither is a loose text a reader would speak with the alert a second time.
    void aReaderIsToldTheAlarmOnceWithItsWords()
    {
        Fixture f;
        fakes::AccessibleEvents recorder;
        f.at(12, 44, 59);
        f.env.clock().tick();
        frm_stime *alarm = ui::loaded<frm_stime>();
        QVERIFY(alarm);
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(alarm);
        QCOMPARE(iface->role(), QAccessible::AlertMessage);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("アラーム"));
        QCOMPARE(iface->text(QAccessible::Description), QString());
        QCOMPARE(spokenWords(alarm), (QStringList{"ｽｹｼﾞｭｰﾙ 1", "「昼食」 の時間です。"}));
        for (int i = 0; i < iface->childCount(); ++i)
            if (iface->child(i)->role() == QAccessible::StaticText)
                QVERIFY(!iface->child(i)->relations().isEmpty());
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(&alarm->Command1);
        QCOMPARE(button->text(QAccessible::Name), QStringLiteral("確認"));
        QCOMPARE(button->text(QAccessible::Description), QStringLiteral("ｽｹｼﾞｭｰﾙ 1 「昼食」 の時間です。"));
        QCOMPARE(alerts(recorder), 1);

        // Coming back to it from another window of ours tells nothing new.
        ui::show<frm_Clock>();
        ui::show<frm_stime>();
        QCOMPARE(alerts(recorder), 1);

        // A second alarm: the description holds every message, line breaks as spaces.
        f.at(16, 16, 59);
        f.env.clock().tick();
        button = QAccessible::queryAccessibleInterface(&ui::loaded<frm_stime>()->Command1);
        QCOMPARE(button->text(QAccessible::Description),
                 QStringLiteral("警告 2 「授業の終わり」 まで、 残り 3分です。 「昼食」 の時間です。"));
    }

    // After 確認 the focus goes back where the user was when the alarm came: to the window of ours
    // that had it, through a fresh window in the first one's place too; when the user was in
    // another program, the clock is not brought forward over it.
    void confirmGivesTheFocusBackWhereItWas_data()
    {
        QTest::addColumn<bool>("inAnotherProgram");
        QTest::addColumn<bool>("secondAlarm");
        QTest::newRow("in the clock") << false << false;
        QTest::newRow("in the clock, a second alarm over the first") << false << true;
        QTest::newRow("in another program") << true << false;
        QTest::newRow("in another program, a second alarm over the first") << true << true;
    }
    void confirmGivesTheFocusBackWhereItWas()
    {
        QFETCH(bool, inAnotherProgram);
        QFETCH(bool, secondAlarm);
        Fixture f;
        ui::show<frm_Clock>();
        QTRY_COMPARE(QApplication::activeWindow(), &f.clock);
        QWidget other; // stands for the other program's window
        if (inAnotherProgram) {
            other.show();
            other.activateWindow();
            QTRY_COMPARE(QApplication::activeWindow(), &other);
        }
        f.at(12, 41, 59);
        f.env.clock().tick(); // 12:42:00, warning 1
        QTRY_COMPARE(QApplication::activeWindow(), ui::loaded<frm_stime>());
        if (secondAlarm) {
            f.at(12, 44, 59);
            f.env.clock().tick();
            fakes::TestEnvironment::processEvents();
        }
        QTest::keyClick(&ui::loaded<frm_stime>()->Command1, Qt::Key_Return);
        fakes::TestEnvironment::processEvents();
        QVERIFY(!ui::loaded<frm_stime>());
        QCOMPARE(f.env.program().activeForm(), inAnotherProgram ? nullptr : &f.clock);
    }

    void escapeIsConfirm()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        ui::show<frm_stime>();
        QTest::keyClick(&ui::loaded<frm_stime>()->Command1, Qt::Key_Escape);
        fakes::TestEnvironment::processEvents();
        QVERIFY(!ui::loaded<frm_stime>());
        QVERIFY(ui::loaded<frm_Clock>());
    }

    void theCloseBoxUnloadsIt()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        ui::show<frm_stime>();
        ui::loaded<frm_stime>()->close();
        fakes::TestEnvironment::processEvents();
        QVERIFY(!ui::loaded<frm_stime>());
        QVERIFY(ui::loaded<frm_Clock>());
    }
};

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    SchedulesTest schedules;
    AlarmWindowTest alarmWindow;
    return QTest::qExec(&schedules, argc, argv) | QTest::qExec(&alarmWindow, argc, argv);
}
#include "tst_schedules.moc"
