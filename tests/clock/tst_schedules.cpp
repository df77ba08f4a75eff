// The clock applies the schedules: countdowns, titles, warning times, and the alarm window with its beep.
#include "clock/frm_clock.h"
#include "clock/frm_stime.h"
#include "fakes/accessibleevents.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"

#include <QAccessible>
#include <QTest>

using namespace settings::keys;

namespace {

const QDate kDay(1997, 2, 5);

// A clock window with fake services; records the alarm kind shown at each beep.
struct Fixture {
    fakes::TestEnvironment env;
    frm_Clock &clock = ui::form<frm_Clock>();
    QStringList raised;

    Fixture()
    {
        env.fakes().beeper().onBeep = [this] { raised << ui::form<frm_stime>().lbl_2.text(); };
    }
    void at(int h, int m, int s)
    {
        env.clock().set(kDay, h, m, s);
        env.clock().fireTimers();
    }
    void put(QStringView key, const QString &value) { env.put(kStartUp, key, value); }
    QString message() { return ui::loaded<frm_stime>() ? ui::loaded<frm_stime>()->lbl_1.text() : QString(); }
};

} // namespace

class SchedulesTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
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

    void titlesSayKaraFromTheScheduleTimeUntilMidnightAndKeepItAfter()
    {
        Fixture f;
        f.at(16, 19, 59);
        QCOMPARE(f.clock.lbl_1.text(), QStringLiteral("昼食 から"));
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("予定2"));
        f.env.clock().tick();
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("授業の終わり から"));
        f.put(kTitle2, QStringLiteral("会議"));
        f.at(23, 59, 59);
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("会議 から"));
        f.put(kTitle2, QStringLiteral("帰宅"));
        f.env.clock().tick(); // midnight: no longer written
        QCOMPARE(f.clock.lbl_3.text(), QStringLiteral("会議 から"));
        QCOMPARE(f.clock.lbl_4.text(), QStringLiteral("16:20:00"));
    }

    void warnings_data()
    {
        QTest::addColumn<QString>("hour");
        QTest::addColumn<QString>("minute");
        QTest::addColumn<QString>("lead");
        QTest::addColumn<int>("warningTime");
        QTest::addColumn<QString>("warningText");
        QTest::addColumn<QString>("message");
        QTest::newRow("5 minutes before 12:45") << "12"
                                                << "45"
                                                << "05" << 12 * 3600 + 40 * 60 << "12:40:00"
                                                << "「昼食」 まで、\r 残り 5分です。";
        QTest::newRow("lead past midnight: the evening before") << "0"
                                                                << "02"
                                                                << "05" << 23 * 3600 + 57 * 60 << "23:57:00"
                                                                << "「昼食」 まで、\r 残り 5分です。";
        QTest::newRow("lead of 0: no number") << "9"
                                              << "40"
                                              << "0" << 9 * 3600 + 40 * 60 << "09:40:00"
                                              << "「昼食」 まで、\r 残り 分です。";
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
        QVERIFY(!f.raised.isEmpty());
        QCOMPARE(f.raised.last(), QStringLiteral("警告 1")); // a lead of 0 rings the schedule first
        QTEST(f.message(), "message");
    }

    void severalRaisesInOneTickComeInStepOrderAndTheLastKindStays()
    {
        Fixture f;
        f.put(kHour2, QStringLiteral("12"));
        f.put(kMinute2, QStringLiteral("48")); // warning 2 three minutes before: 12:45, with schedule 1
        f.at(12, 45, 0);
        QCOMPARE(f.raised, (QStringList{QStringLiteral("ｽｹｼﾞｭｰﾙ 1"), QStringLiteral("警告 2")}));
        QCOMPARE(ui::loaded<frm_stime>()->lbl_2.text(), QStringLiteral("警告 2"));
        QCOMPARE(f.message(),
                 QStringLiteral("「授業の終わり」 まで、\r 残り 5分です。")); // its own default lead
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
    void theMessageIsComposedFromKindAndSettingsOnActivation_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("title2");
        QTest::addColumn<QString>("message");
        const QString absent;
        QTest::newRow("schedule 2") << "ｽｹｼﾞｭｰﾙ 2" << absent << "「授業の終わり」 の時間です。";
        QTest::newRow("warning 2, lead absent: 5")
            << "警告 2" << absent << "「授業の終わり」 まで、\r 残り 5分です。";
        QTest::newRow("brackets in a title as typed") << "ｽｹｼﾞｭｰﾙ 2"
                                                      << "「会議」"
                                                      << "「「会議」」 の時間です。";
        QTest::newRow("no space: not a kind") << "ｽｹｼﾞｭｰﾙ2" << absent << "内容";
        QTest::newRow("design text") << "お知らせ" << absent << "内容";
    }
    void theMessageIsComposedFromKindAndSettingsOnActivation()
    {
        QFETCH(QString, kind);
        QFETCH(QString, title2);
        fakes::TestEnvironment env;
        if (!title2.isNull())
            env.put(kStartUp, kTitle2, title2);
        frm_stime &alarm = ui::form<frm_stime>();
        QCOMPARE(alarm.windowTitle(), QStringLiteral("アラーム"));
        alarm.lbl_2.setText(kind);
        QCOMPARE(alarm.lbl_1.text(), QStringLiteral("内容")); // nothing until it is activated
        ui::show<frm_stime>();
        QTEST(alarm.lbl_1.text(), "message");
    }

    void aTwoLineMessageIsTallerAndKeepsItsPlace()
    {
        fakes::TestEnvironment env;
        frm_stime &alarm = ui::form<frm_stime>();
        alarm.lbl_2.setText(QStringLiteral("ｽｹｼﾞｭｰﾙ 1"));
        ui::show<frm_stime>();
        // The whole message lies inside the window, which widens when it must.
        QVERIFY(alarm.lbl_1.geometry().right() < alarm.rect().right());
        const float oneLine = alarm.lbl_1.height();
        const float left = alarm.lbl_1.left(), top = alarm.lbl_1.top();
        alarm.lbl_2.setText(QStringLiteral("警告 1"));
        alarm.composeMessage();
        QVERIFY(alarm.lbl_1.height() > oneLine * 1.5f);
        QCOMPARE(alarm.lbl_1.left(), left);
        QCOMPARE(alarm.lbl_1.top(), top);
    }

    // The alarm is an alert: raised by the tick it tells a reader its kind and whole message, and
    // again with the new words when another alarm comes while it is the active window.
    void aReaderIsToldTheAlarmWithItsWords()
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
        const auto alerts = [&] {
            QStringList words;
            for (const auto &e : recorder.ofType(QAccessible::Alert))
                if (e.object == alarm)
                    words << e.description;
            return words;
        };
        QCOMPARE(alerts(), QStringList{QStringLiteral("ｽｹｼﾞｭｰﾙ 1\n「昼食」 の時間です。")});

        fakes::TestEnvironment::processEvents();
        QCOMPARE(f.env.program().activeForm(), alarm);
        f.put(kHour2, QStringLiteral("12"));
        f.put(kMinute2, QStringLiteral("49")); // its warning, 3 minutes before, is at 12:46:00
        f.at(12, 45, 59);
        f.env.clock().tick();
        QCOMPARE(alerts(), (QStringList{QStringLiteral("ｽｹｼﾞｭｰﾙ 1\n「昼食」 の時間です。"),
                                        QStringLiteral("警告 2\n「授業の終わり」 まで、\n 残り 5分です。")}));
        QCOMPARE(iface->text(QAccessible::Description), alerts().last());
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
