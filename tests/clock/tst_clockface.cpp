// The clock face: design texts until the first tick, which comes as it is first shown, then date,
// weekday, time, gauge and colours.
#include "clock/frm_clock.h"
#include "common/palette.h"
#include "desktop/qtservices.h"
#include "desktop/services.h"
#include "fakes/accessibleevents.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"
#include "settings/settingsstore.h"
#include "ui/label.h"
#include "ui/shape.h"
#include "ui/units.h"

#include <QAccessible>
#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPointer>
#include <QResource>
#include <QScreen>
#include <QTest>

#include <utility>

using namespace settings::keys;

namespace {
const QDate kWednesday(1997, 2, 5);
const QDate kSaturday(1997, 2, 8);

int pixelWidth(const ui::Shape &s)
{
    return ui::toPixels(s.width());
}

// What the window shows on the screen, then what its controls draw when each paints all of itself.
std::pair<QImage, QImage> shownAndSelfDrawn(frm_Clock &c)
{
    const QImage shown = c.screen()->grabWindow(c.winId()).toImage().convertToFormat(QImage::Format_RGB32);
    for (QObject *child : c.children())
        if (auto *control = qobject_cast<ui::PaintedControl *>(child))
            control->setDrawnByParent(false);
    return {shown, c.grab().toImage().convertToFormat(QImage::Format_RGB32)};
}
} // namespace

class ClockFaceTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void designTextsUntilTheFirstTick()
    {
        fakes::TestEnvironment env;
        frm_Clock &c = ui::form<frm_Clock>();
        QCOMPARE(c.windowTitle(), QStringLiteral("ソミラ"));
        // Drawn at build time at the sizes the X window icon is made of.
        QCOMPARE(c.windowIcon().availableSizes(), (QList<QSize>{{16, 16}, {32, 32}, {64, 64}, {128, 128}}));
        // Made from those pixels whenever asked; none is kept.
        for (const QSize &size : c.windowIcon().availableSizes()) {
            const QResource pixels(QStringLiteral(":/icons/somira-%1.rgba").arg(size.width()));
            const QImage drawn(pixels.data(), size.width(), size.height(),
                               QImage::Format_RGBA8888_Premultiplied);
            QCOMPARE(c.windowIcon().pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32),
                     drawn.convertToFormat(QImage::Format_ARGB32));
        }
        QCOMPARE(c.lbl_day.text(), QStringLiteral("日付"));
        QCOMPARE(c.lbl_youbi.text(), QStringLiteral("曜日"));
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("時間"));
        QCOMPARE(c.lbl_2.text(), QStringLiteral("残り１"));
        QCOMPARE(c.lbl_4.text(), QStringLiteral("残り2"));
        QVERIFY(c.lbl_5.isHidden() && c.lbl_6.isHidden());
        QVERIFY(c.tmr_tokei->isActive());
        QVERIFY(!c.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        QVERIFY(c.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    }

    void aTickShowsDateWeekdayTimeGaugeAndColours()
    {
        fakes::TestEnvironment env;
        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, 21, 7, 33);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_day.text(), QStringLiteral("1997年02月05日"));
        QCOMPARE(c.lbl_youbi.text(), QStringLiteral("水曜日"));
        QVERIFY(c.lbl_youbi.fontBold());
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("09:07:33 (PM)"));
        QCOMPARE(c.lbl_day.foreColor(), common::palette(4));
        QCOMPARE(c.lbl_hour.foreColor(), common::palette(3));
        QCOMPARE(pixelWidth(c.shp_short), ui::toPixels(c.shp_long.width() / 60.0f * 33.0f));
        QCOMPARE(c.shp_short.backColor(), common::colours::kPureBlue); // "GColor" absent
        QCOMPARE(c.lbl_2.text(), QStringLiteral("08:22:33"));
        QCOMPARE(c.lbl_1.text(), QStringLiteral("昼食 から"));
        QCOMPARE(c.lbl_6.text(), QStringLiteral("12:42:00"));
        QCOMPARE(c.lbl_4.text(), QStringLiteral("04:47:33"));
        QCOMPARE(c.lbl_3.text(), QStringLiteral("授業の終わり から"));
        QCOMPARE(c.lbl_5.text(), QStringLiteral("16:17:00"));
    }

    // The window appears with the time, not with its design texts: the first tick runs as it is
    // shown, and every label has the size of the text it then shows.
    void theFirstFrameShowsTheTime()
    {
        fakes::TestEnvironment env;
        env.clock().set(kWednesday, 21, 7, 33);
        ui::show<frm_Clock>();
        frm_Clock &c = ui::form<frm_Clock>();
        QCOMPARE(c.lbl_day.text(), QStringLiteral("1997年02月05日"));
        QCOMPARE(c.lbl_youbi.text(), QStringLiteral("水曜日"));
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("09:07:33 (PM)"));
        QCOMPARE(c.lbl_2.text(), QStringLiteral("08:22:33"));
        QCOMPARE(c.lbl_4.text(), QStringLiteral("04:47:33"));
        for (const ui::Label *l :
             {&c.lbl_day, &c.lbl_hour, &c.lbl_youbi, &c.lbl_1, &c.lbl_2, &c.lbl_3, &c.lbl_4})
            QCOMPARE(l->QWidget::size(), l->sizeHint());
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const auto [shown, selfDrawn] = shownAndSelfDrawn(c);
        QCOMPARE(shown, selfDrawn);
    }

    // A reader asking about the clock (its focus, Where Am I) hears the date, time and weekday and
    // the schedule rows shown, as they are at that moment, the countdowns in words; the seconds
    // gauge is one slider whose value is the second. The ticks tell it nothing about the window.
    void aReaderAskingHearsTheClockAsItIs()
    {
        fakes::TestEnvironment env;
        frm_Clock &c = ui::form<frm_Clock>();
        QAccessibleInterface *clock = QAccessible::queryAccessibleInterface(&c);
        QCOMPARE(clock->text(QAccessible::Name), QStringLiteral("ソミラ"));
        QCOMPARE(clock->text(QAccessible::Description),
                 QStringLiteral("日付 時間 曜日、予定１ 残り１、予定2 残り2"));
        fakes::AccessibleEvents recorder;
        env.clock().set(kWednesday, 21, 7, 33);
        env.clock().fireTimers();
        QCOMPARE(clock->text(QAccessible::Description),
                 QStringLiteral("1997年02月05日 09:07:33 (PM) 水曜日、昼食 から 8時間22分、%1 4時間47分")
                     .arg(c.lbl_3.text()));
        env.clock().tick();
        QCOMPARE(clock->text(QAccessible::Description),
                 QStringLiteral("1997年02月05日 09:07:34 (PM) 水曜日、昼食 から 8時間22分、%1 4時間47分")
                     .arg(c.lbl_3.text()));

        QAccessibleInterface *gauge = QAccessible::queryAccessibleInterface(&c.shp_long);
        QCOMPARE(gauge->role(), QAccessible::Slider);
        QCOMPARE(gauge->text(QAccessible::Name), QStringLiteral("秒"));
        QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 34);
        QCOMPARE(gauge->valueInterface()->maximumValue().toInt(), 59);
        QVERIFY(gauge->state().readOnly);
        int shapes = 0;
        for (int i = 0; i < clock->childCount(); ++i)
            shapes += qobject_cast<ui::Shape *>(clock->child(i)->object()) != nullptr;
        QCOMPARE(shapes, 1);
        QCOMPARE(clock->indexOfChild(gauge), 3); // after the date, time and weekday
        env.clock().tick();
        QCOMPARE(gauge->valueInterface()->currentValue().toInt(), 35);
        QVERIFY(recorder.about(&c).isEmpty());
        QVERIFY(recorder.about(&c.shp_long).isEmpty());

        // A row the settings hide is not told.
        env.put(kStartUp, kUse2, QStringLiteral("0"));
        ui::show<frm_Clock>();
        QVERIFY(c.lbl_3.isHidden());
        env.clock().tick();
        QCOMPARE(clock->text(QAccessible::Description),
                 QStringLiteral("1997年02月05日 09:07:36 (PM) 水曜日、昼食 から 8時間22分"));
    }

    // The weekend colour follows the text the previous tick wrote, so it comes one tick late
    // and stays on the weekdays until the next weekend day.
    void weekendColourComesOneTickLateAndStays()
    {
        fakes::TestEnvironment env;
        frm_Clock &c = ui::form<frm_Clock>();
        const common::ColourValue lightRed = common::palette(12), lightBlue = common::palette(9);
        env.clock().set(kSaturday, 23, 59, 58);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_youbi.text(), QStringLiteral("土曜日"));
        QCOMPARE(c.lbl_youbi.foreColor(), common::colours::kBlack);
        env.clock().tick(); // 23:59:59
        QCOMPARE(c.lbl_youbi.foreColor(), lightBlue);
        env.clock().tick(); // Sunday 00:00:00
        QCOMPARE(c.lbl_youbi.text(), QStringLiteral("日曜日"));
        QCOMPARE(c.lbl_youbi.foreColor(), lightBlue);
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.foreColor(), lightRed);
        env.clock().set(kSaturday.addDays(2), 12, 0, 0); // Monday
        env.clock().fireTimers();
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.text(), QStringLiteral("月曜日"));
        QCOMPARE(c.lbl_youbi.foreColor(), lightRed);
        env.clock().set(kSaturday.addDays(7), 12, 0, 0);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_youbi.foreColor(), lightRed);
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.foreColor(), lightBlue);
    }

    // On a national holiday the weekday turns the Sunday colour, one tick late as on a Sunday, and
    // keeps it the day after as a Monday does; a reader asking hears the holiday's name with the
    // date, and the row of a schedule resting on holidays counting to its next day.
    void aHolidayIsRedAndNamedToAReader()
    {
        fakes::TestEnvironment env;
        env.put(kHolidaysOff1, QStringLiteral("1"));
        frm_Clock &c = ui::form<frm_Clock>();
        QAccessibleInterface *clock = QAccessible::queryAccessibleInterface(&c);
        const auto heard = [clock] { return clock->text(QAccessible::Description).section(u'、', 0, 0); };
        env.clock().set(QDate(2026, 5, 1), 12, 0, 0); // a Friday
        env.clock().fireTimers();
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.foreColor(), common::colours::kBlack);
        QCOMPARE(heard(), QStringLiteral("2026年05月01日 12:00:01 (PM) 金曜日"));
        env.clock().set(QDate(2026, 5, 6), 12, 0, 0);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_youbi.foreColor(), common::colours::kBlack);
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.foreColor(), common::palette(12));
        QCOMPARE(clock->text(QAccessible::Description),
                 QStringLiteral("2026年05月06日 振替休日 12:00:01 (PM) 水曜日、昼食 まで 24時間44分、"
                                "授業の終わり まで 4時間19分"));
        env.put(kLanguage, QStringLiteral("1"));
        env.clock().tick();
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.foreColor(), common::palette(12));
        QCOMPARE(heard(), QStringLiteral("2026/05/06 振替休日 12:00:03 (PM) Wednesday"));
        env.clock().set(QDate(2026, 5, 7), 12, 0, 0);
        env.clock().fireTimers();
        env.clock().tick();
        QCOMPARE(c.lbl_youbi.foreColor(), common::palette(12));
        QCOMPARE(heard(), QStringLiteral("2026/05/07 12:00:01 (PM) Thursday"));
    }

    void aChangedSettingShowsAtTheNextTick()
    {
        fakes::TestEnvironment env;
        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, 14, 0, 0);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("02:00:00 (PM)"));
        env.put(kStartUp, kHourMode, QStringLiteral("1"));
        env.put(kStartUp, kLanguage, QStringLiteral("1"));
        env.put(kStartUp, kColour, QStringLiteral("0"));
        env.put(kParts, kGaugeColour, QStringLiteral("255"));
        env.clock().tick();
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("14:00:01"));
        QCOMPARE(c.lbl_day.text(), QStringLiteral("1997/02/05"));
        QCOMPARE(c.lbl_hour.foreColor(), common::colours::kBlack);
        QCOMPARE(c.shp_short.backColor(), common::rgb(255, 0, 0));
    }

    // Another program's edit shows at the tick after the store's own thread was told of it and
    // looked; a file that holds no settings is told about once, in a box that leaves the clock
    // ticking.
    void anEditElsewhereShowsAndADamagedFileIsToldOnce()
    {
        fakes::TestEnvironment env;
        env.clock().set(kWednesday, 14, 0, 0);
        ui::show<frm_Clock>(); // the clock tells once it is seen
        frm_Clock &c = ui::form<frm_Clock>();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        const quint64 before = env.store().revision();
        QVERIFY(settings::Store::atPath(env.storePath()).write(kStartUp, kHourMode, QStringLiteral("1")));
        QTRY_VERIFY_WITH_TIMEOUT(env.store().revision() != before, 30000);
        env.clock().tick();
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("14:00:01"));

        const quint64 good = env.store().revision();
        QFile file(env.storePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("[Start_up]\n\xe6\x99\x82\xe9\x96\x93=1\n\xff\n"); // 時間=1, then a byte no text has
        file.close();
        QTRY_VERIFY_WITH_TIMEOUT(env.store().revision() != good, 30000);
        for (int i = 0; i < 3; ++i) {
            env.clock().tick();
            env.waitForStore();
        }
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("02:00:04 (PM)")); // the defaults
        const auto &calls = env.fakes().messageBox().calls;
        QCOMPARE(calls.size(), 1);
        QCOMPARE(calls[0].kind, fakes::FakeMessageBox::Call::Notice);
        QCOMPARE(calls[0].parent, &c);
        QVERIFY2(calls[0].text.contains(env.storePath()), qUtf8Printable(calls[0].text));
    }

    // The notice about a damaged settings file stands in front of the clock: shown once the
    // clock's window is on the screen (the first tick, which finds it, runs before), transient for
    // it and active; a reader is told of it as an alert, with its words.
    void theSettingsFileNoticeStandsInFrontOfTheClock()
    {
        fakes::TestEnvironment env;
        desktop::services().messageBox = std::make_unique<desktop::DialogMessageBox>(); // the real box
        const quint64 before = env.store().revision();
        QFile file(env.storePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QByteArray("[Start_up]\nA=1\0\n", 16)); // a NUL byte: no settings in it
        file.close();
        // The store's thread hears of the write from the file system, in its own time: the fake
        // clock ticks only when told, so the notice must be there before the clock's first tick.
        QTRY_VERIFY_WITH_TIMEOUT(env.store().revision() != before, 30000);

        // Whether the clock's window was on the screen when the box came.
        struct Watch : QObject {
            QPointer<QMessageBox> box;
            bool clockSeen = false;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (auto *b = qobject_cast<QMessageBox *>(o); b && e->type() == QEvent::Show && !box) {
                    box = b;
                    const QWindow *clock = ui::loaded<frm_Clock>()->windowHandle();
                    clockSeen = clock && clock->isExposed();
                }
                return false;
            }
        } watch;
        qApp->installEventFilter(&watch);
        fakes::AccessibleEvents recorder;
        ui::show<frm_Clock>();
        frm_Clock &c = ui::form<frm_Clock>();
        QTRY_VERIFY_WITH_TIMEOUT(watch.box, 30000);
        qApp->removeEventFilter(&watch);
        QVERIFY(watch.clockSeen);
        QVERIFY(watch.box->isVisible());
        QCOMPARE(watch.box->windowHandle()->transientParent(), c.windowHandle());
        QTRY_COMPARE(QApplication::activeWindow(), watch.box.data());
        QVERIFY2(watch.box->text().contains(env.storePath()), qUtf8Printable(watch.box->text()));

        bool alerted = false;
        for (const auto &e : recorder.ofType(QAccessible::Alert))
            alerted = alerted || e.object == watch.box;
        QVERIFY(alerted);
        QStringList words;
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(watch.box);
        for (int i = 0; i < box->childCount(); ++i)
            words << box->child(i)->text(QAccessible::Name);
        QVERIFY2(words.contains(watch.box->text()), qUtf8Printable(words.join(u'|')));
        watch.box->close();
    }

    // The window draws its face in one pass and repaints only what each tick changed: after a
    // minute's roll-over, colour changes and the gauge starting again, what shows is what the
    // controls draw when each paints all of itself.
    void theFaceShowsWhatItsControlsDrawThemselves()
    {
        fakes::TestEnvironment env;
        ui::show<frm_Clock>();
        frm_Clock &c = ui::form<frm_Clock>();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        env.clock().set(kWednesday, 9, 59, 48);
        env.clock().fireTimers();
        for (int i = 0; i < 25; ++i) { // to 10:00:13
            env.clock().tick();
            QCoreApplication::processEvents();
        }
        const auto [shown, selfDrawn] = shownAndSelfDrawn(c);
        QCOMPARE(shown, selfDrawn);
    }

    // Every label a tick changes takes its glyphs from the glyph table, whichever schedule rows the
    // settings turn off: a hidden row's countdown is not laid out every second either.
    void aTickLaysOutNoLineWhicheverRowsAreOff_data()
    {
        QTest::addColumn<QString>("use1");
        QTest::addColumn<QString>("use2");
        QTest::newRow("both rows") << "1"
                                   << "1";
        QTest::newRow("row 1 off") << "0"
                                   << "1";
        QTest::newRow("row 2 off") << "1"
                                   << "0";
        QTest::newRow("both off") << "0"
                                  << "0";
    }
    void aTickLaysOutNoLineWhicheverRowsAreOff()
    {
        QFETCH(QString, use1);
        QFETCH(QString, use2);
        fakes::TestEnvironment env;
        env.put(kUse1, use1);
        env.put(kUse2, use2);
        env.clock().set(kWednesday, 9, 0, 0);
        ui::show<frm_Clock>();
        frm_Clock &c = ui::form<frm_Clock>();
        QVERIFY(QTest::qWaitForWindowExposed(&c));
        QCOMPARE(c.lbl_2.isHidden(), use1 == u"0");
        QCOMPARE(c.lbl_4.isHidden(), use2 == u"0");
        // The fonts' tables are built once the first frame is out.
        for (int i = 0; i < 2; ++i) {
            env.clock().tick();
            QCoreApplication::processEvents();
        }
        const quint64 shaped = ui::Label::linesShaped();
        for (int i = 0; i < 10; ++i) { // to 09:00:12
            env.clock().tick();
            QCoreApplication::processEvents();
        }
        QCOMPARE(ui::Label::linesShaped(), shaped);
        QCOMPARE(c.lbl_4.text(), QStringLiteral("07:19:48"));
    }

    // A stored text that does not read leaves what its step would write as it is; the tick
    // writes nothing to the store.
    void anUnreadableSettingLeavesItsLabelAndWritesNothing_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("language 300") << QString(kLanguage.toString()) << "300";
        QTest::newRow("schedule hour 25") << QString(kHour1.toString()) << "25";
    }
    void anUnreadableSettingLeavesItsLabelAndWritesNothing()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        fakes::TestEnvironment env;
        env.put(kStartUp, key, value);
        const QByteArray before = env.storeBytes();

        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, 9, 7, 3);
        env.clock().fireTimers();

        const bool language = key == kLanguage.name;
        QCOMPARE(c.lbl_day.text(), language ? QStringLiteral("日付") : QStringLiteral("1997年02月05日"));
        QCOMPARE(c.lbl_youbi.text(), language ? QStringLiteral("曜日") : QStringLiteral("水曜日"));
        QCOMPARE(c.lbl_2.text(), language ? QStringLiteral("03:37:57") : QStringLiteral("残り１"));
        QCOMPARE(c.lbl_hour.text(), QStringLiteral("09:07:03 (AM)"));
        QCOMPARE(env.storeBytes(), before);
    }
};

QTEST_MAIN(ClockFaceTest)
#include "tst_clockface.moc"
