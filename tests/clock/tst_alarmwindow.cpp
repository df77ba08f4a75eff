// The alarm window: every message it was told, the kind in its corner, and what a reader hears of it.
#include "schedulefixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMap>
#include <QTest>

using namespace clocktests;

namespace {

schedule::Raise rung(schedule::Alarm alarm, int minutes = 0)
{
    return {alarm, false, {kDay, 12 * 3600, 0}, false, minutes};
}

} // namespace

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

QTEST_MAIN(AlarmWindowTest)
#include "tst_alarmwindow.moc"
