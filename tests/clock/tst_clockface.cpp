// The clock face: design texts until the first tick, then date, weekday, time, gauge and colours.
#include "clock/frm_clock.h"
#include "common/palette.h"
#include "fakes/testenvironment.h"
#include "settings/keys.h"
#include "ui/units.h"

#include <QTest>

using namespace settings::keys;

namespace {
const QDate kWednesday(1997, 2, 5);
const QDate kSaturday(1997, 2, 8);

int pixelWidth(const ui::Shape &s)
{
    return ui::toPixels(s.width());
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

    void gaugeGrowsWithTheSeconds_data()
    {
        QTest::addColumn<int>("second");
        QTest::newRow("second 0: empty") << 0;
        QTest::newRow("second 30: half") << 30;
        QTest::newRow("second 59: never full") << 59;
    }
    void gaugeGrowsWithTheSeconds()
    {
        QFETCH(int, second);
        fakes::TestEnvironment env;
        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, 10, 0, second);
        env.clock().fireTimers();
        const float expected = c.shp_long.width() / 60.0f * float(second);
        QCOMPARE(pixelWidth(c.shp_short), ui::toPixels(expected));
        QVERIFY(pixelWidth(c.shp_short) < pixelWidth(c.shp_long));
        QCOMPARE(c.shp_short.backColor(), common::colours::kPureBlue); // "GColor" absent
    }

    void dateWeekdayAndTimeByLanguageAndHourMode_data()
    {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("hourMode");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("clock");
        const QString absent;
        QTest::newRow("defaults: Japanese, 12-hour")
            << absent << absent << 21 * 3600 + 7 * 60 + 3 << "1997年02月05日"
            << "水曜日"
            << "09:07:03 (PM)";
        QTest::newRow("English") << "1" << absent << 0 << "1997/02/05"
                                 << "Wednesday"
                                 << "12:00:00 (AM)";
        QTest::newRow("midnight is 12 AM") << "0"
                                           << "0" << 0 << "1997年02月05日"
                                           << "水曜日"
                                           << "12:00:00 (AM)";
        QTest::newRow("noon is 12 PM") << "0"
                                       << "0" << 12 * 3600 << "1997年02月05日"
                                       << "水曜日"
                                       << "12:00:00 (PM)";
        QTest::newRow("last second, 12-hour") << "0"
                                              << "0" << 86399 << "1997年02月05日"
                                              << "水曜日"
                                              << "11:59:59 (PM)";
        QTest::newRow("last second, 24-hour") << "0"
                                              << "1" << 86399 << "1997年02月05日"
                                              << "水曜日"
                                              << "23:59:59";
    }
    void dateWeekdayAndTimeByLanguageAndHourMode()
    {
        QFETCH(QString, language);
        QFETCH(QString, hourMode);
        QFETCH(int, time);
        fakes::TestEnvironment env;
        if (!language.isNull())
            env.put(kStartUp, kLanguage, language);
        if (!hourMode.isNull())
            env.put(kStartUp, kHourMode, hourMode);
        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, time);
        env.clock().fireTimers();
        QTEST(c.lbl_day.text(), "date");
        QTEST(c.lbl_youbi.text(), "weekday");
        QTEST(c.lbl_hour.text(), "clock");
        QVERIFY(c.lbl_youbi.fontBold());
    }

    void colourBandsOfDateAndTime_data()
    {
        QTest::addColumn<QString>("cycling");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("dateIndex");
        QTest::addColumn<int>("timeIndex");
        const QString absent;
        QTest::newRow("absent means on, 0") << absent << 0 << 1 << 6;
        QTest::newRow("9") << "1" << 9 << 1 << 6;
        QTest::newRow("10: green date, dark yellow time") << "1" << 10 << 2 << 6;
        QTest::newRow("11") << "1" << 11 << 2 << 5;
        QTest::newRow("20") << "1" << 20 << 3 << 5;
        QTest::newRow("50") << "1" << 50 << 6 << 2;
        QTest::newRow("51") << "1" << 51 << 6 << 1;
        QTest::newRow("59") << "1" << 59 << 6 << 1;
        QTest::newRow("off: both black") << "0" << 10 << 0 << 0;
        QTest::newRow("2 is not on") << "2" << 10 << 0 << 0;
    }
    void colourBandsOfDateAndTime()
    {
        QFETCH(QString, cycling);
        QFETCH(int, second);
        QFETCH(int, dateIndex);
        QFETCH(int, timeIndex);
        fakes::TestEnvironment env;
        if (!cycling.isNull())
            env.put(kStartUp, kColour, cycling);
        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, 8, 30, second);
        env.clock().fireTimers();
        QCOMPARE(c.lbl_day.foreColor(), common::palette(dateIndex));
        QCOMPARE(c.lbl_hour.foreColor(), common::palette(timeIndex));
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

    // A stored text that does not read leaves its own step undone; everything else still runs
    // and nothing is written.
    void anUnreadableSettingLeavesOnlyItsStepUndone_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::newRow("gauge colour abc") << QString(kGaugeColour.toString()) << "abc";
        QTest::newRow("gauge colour too large") << QString(kGaugeColour.toString()) << "16777216";
        QTest::newRow("language 300") << QString(kLanguage.toString()) << "300";
        QTest::newRow("hour mode empty") << QString(kHourMode.toString()) << "";
        QTest::newRow("colour cycling 1e3") << QString(kColour.toString()) << "1e3";
    }
    void anUnreadableSettingLeavesOnlyItsStepUndone()
    {
        QFETCH(QString, key);
        QFETCH(QString, value);
        fakes::TestEnvironment env;
        const bool gauge = key == kGaugeColour;
        env.put(gauge ? kParts : kStartUp, key, value);
        const QByteArray before = env.storeBytes();

        frm_Clock &c = ui::form<frm_Clock>();
        env.clock().set(kWednesday, 9, 7, 3);
        env.clock().fireTimers();

        const bool language = key == kLanguage, hour = key == kHourMode, colour = key == kColour;
        QCOMPARE(c.shp_short.backColor(), gauge ? common::colours::kWhite : common::colours::kPureBlue);
        QCOMPARE(c.lbl_day.text(), language ? QStringLiteral("日付") : QStringLiteral("1997年02月05日"));
        QCOMPARE(c.lbl_youbi.text(), language ? QStringLiteral("曜日") : QStringLiteral("水曜日"));
        QCOMPARE(c.lbl_hour.text(), hour ? QStringLiteral("時間") : QStringLiteral("09:07:03 (AM)"));
        QCOMPARE(c.lbl_day.foreColor(), colour ? common::colours::kBlack : common::palette(1));
        QVERIFY(c.shp_short.width() > 0);

        QCOMPARE(env.storeBytes(), before);
    }
};

QTEST_MAIN(ClockFaceTest)
#include "tst_clockface.moc"
