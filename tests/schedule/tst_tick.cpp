// The tick's core: a time, the last second handled and the stored texts in; texts, colours, gauge
// and alarms out.
#include "schedule/tick.h"

#include <QDateTime>
#include <QMap>
#include <QTest>

#include <climits>

using namespace schedule;
using namespace Qt::StringLiterals;

namespace {

const QDate kDay(1997, 2, 5); // a Wednesday
constexpr int kNoTick = INT_MIN;
const QString kNothing = u"(nothing)"_s; // a field left empty: the label keeps what it shows

constexpr int hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

// `seconds` after kDay's midnight; negative is the day before.
Moment at(int seconds, QDate day = kDay)
{
    const qint64 midnight = QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch();
    const qint64 epoch = midnight + seconds;
    return {day.addDays(seconds < 0 ? -1 : seconds / common::kSecondsPerDay),
            int(((seconds % common::kSecondsPerDay) + common::kSecondsPerDay) % common::kSecondsPerDay),
            epoch};
}

// The tick's defaults with some texts replaced: "S1h=0;S1m=02" (names as the store spells them).
TickTexts texts(const QString &changes = {})
{
    TickTexts t{u"16711680"_s,
                u"0"_s,
                u"0"_s,
                u"1"_s,
                {{{u"12"_s, u"45"_s, u"3"_s, u"1"_s, u"1"_s, u"昼食"_s},
                  {u"16"_s, u"20"_s, u"3"_s, u"1"_s, u"1"_s, u"授業の終わり"_s}}}};
    const QMap<QString, QString *> fields{
        {u"GColor"_s, &t.gaugeColour},      {u"言語"_s, &t.language},
        {u"時間"_s, &t.hourMode},           {u"色"_s, &t.colour},
        {u"S1h"_s, &t.schedules[0].hour},   {u"S1m"_s, &t.schedules[0].minute},
        {u"S1b"_s, &t.schedules[0].lead},   {u"use1"_s, &t.schedules[0].use},
        {u"警告1"_s, &t.schedules[0].warn}, {u"txt1"_s, &t.schedules[0].title},
        {u"S2h"_s, &t.schedules[1].hour},   {u"S2m"_s, &t.schedules[1].minute},
        {u"S2b"_s, &t.schedules[1].lead},   {u"use2"_s, &t.schedules[1].use},
        {u"警告2"_s, &t.schedules[1].warn}, {u"txt2"_s, &t.schedules[1].title}};
    for (const QString &change : changes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = change.indexOf(u'=');
        QString *field = fields.value(change.left(eq));
        if (!field)
            qFatal("no such setting in a test row: %s", qPrintable(change));
        *field = change.mid(eq + 1);
    }
    return t;
}

Tick tickAt(int now, const QString &changes = {}, int last = kNoTick, Shown shown = {2604, u"水曜日"})
{
    const std::optional<qint64> lastHandled =
        last == kNoTick ? std::nullopt : std::optional<qint64>(at(last).epochSecond);
    return computeTick(at(now), lastHandled, readTickSettings(texts(changes)), shown);
}

template<class T> QString shown(const std::optional<T> &value)
{
    if (!value)
        return kNothing;
    if constexpr (std::is_same_v<T, QStringView>)
        return value->toString();
    else
        return *value;
}

QStringList kinds(const Tick &tick)
{
    QStringList out;
    for (const Alarm a : tick.raises())
        out << kindText(a).toString();
    return out;
}

const QString kS1 = u"ｽｹｼﾞｭｰﾙ 1"_s, kS2 = u"ｽｹｼﾞｭｰﾙ 2"_s, kW1 = u"警告 1"_s, kW2 = u"警告 2"_s;

} // namespace

class TickTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void dateWeekdayAndTimeByLanguageAndHourMode_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("weekday");
        QTest::addColumn<QString>("clock");
        QTest::newRow("defaults: Japanese, 12-hour") << "" << hms(21, 7, 3) << "1997年02月05日"
                                                     << "水曜日"
                                                     << "09:07:03 (PM)";
        QTest::newRow("English") << "言語=1" << 0 << "1997/02/05"
                                 << "Wednesday"
                                 << "12:00:00 (AM)";
        QTest::newRow("midnight is 12 AM") << "時間=0" << 0 << "1997年02月05日"
                                           << "水曜日"
                                           << "12:00:00 (AM)";
        QTest::newRow("noon is 12 PM") << "時間=0" << hms(12, 0, 0) << "1997年02月05日"
                                       << "水曜日"
                                       << "12:00:00 (PM)";
        QTest::newRow("last second, 12-hour") << "" << hms(23, 59, 59) << "1997年02月05日"
                                              << "水曜日"
                                              << "11:59:59 (PM)";
        QTest::newRow("last second, 24-hour") << "時間=1" << hms(23, 59, 59) << "1997年02月05日"
                                              << "水曜日"
                                              << "23:59:59";
        QTest::newRow("any language but 0 is English") << "言語=2" << hms(9, 0, 0) << "1997/02/05"
                                                       << "Wednesday"
                                                       << "09:00:00 (AM)";
    }
    void dateWeekdayAndTimeByLanguageAndHourMode()
    {
        QFETCH(QString, settings);
        QFETCH(int, time);
        const Tick t = tickAt(time, settings);
        QTEST(shown(t.date), "date");
        QTEST(shown(t.weekday), "weekday");
        QTEST(shown(t.time), "clock");
    }

    void colourBandsOfDateAndTime_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("second");
        QTest::addColumn<int>("dateIndex");
        QTest::addColumn<int>("timeIndex");
        QTest::newRow("on by default, 0") << "" << 0 << 1 << 6;
        QTest::newRow("9") << "色=1" << 9 << 1 << 6;
        QTest::newRow("10: green date, dark yellow time") << "色=1" << 10 << 2 << 6;
        QTest::newRow("11") << "色=1" << 11 << 2 << 5;
        QTest::newRow("20") << "色=1" << 20 << 3 << 5;
        QTest::newRow("50") << "色=1" << 50 << 6 << 2;
        QTest::newRow("51") << "色=1" << 51 << 6 << 1;
        QTest::newRow("59") << "色=1" << 59 << 6 << 1;
        QTest::newRow("off: both black") << "色=0" << 10 << 0 << 0;
        QTest::newRow("2 is not on") << "色=2" << 10 << 0 << 0;
    }
    void colourBandsOfDateAndTime()
    {
        QFETCH(QString, settings);
        QFETCH(int, second);
        const Tick t = tickAt(hms(8, 30, second), settings);
        QTEST(t.dateColour.value_or(-1), "dateIndex");
        QTEST(t.timeColour.value_or(-1), "timeIndex");
    }

    void gaugeGrowsWithTheSecondsInItsStoredColour_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("second");
        QTest::addColumn<float>("width");
        QTest::addColumn<QString>("colour");
        QTest::newRow("second 0: empty, pure blue by default") << "" << 0 << 0.0f << "16711680";
        QTest::newRow("second 30: half") << "" << 30 << 1302.0f << "16711680";
        QTest::newRow("second 59: never full") << "" << 59 << 2604.0f / 60.0f * 59.0f << "16711680";
        QTest::newRow("red") << "GColor=255" << 1 << 43.4f << "255";
        QTest::newRow("white, the largest") << "GColor=16777215" << 1 << 43.4f << "16777215";
        QTest::newRow("too large: colour kept") << "GColor=16777216" << 1 << 43.4f << kNothing;
        QTest::newRow("negative: colour kept") << "GColor=-1" << 1 << 43.4f << kNothing;
        QTest::newRow("no number: colour kept") << "GColor=abc" << 1 << 43.4f << kNothing;
    }
    void gaugeGrowsWithTheSecondsInItsStoredColour()
    {
        QFETCH(QString, settings);
        QFETCH(int, second);
        const Tick t = tickAt(hms(10, 0, second), settings);
        QTEST(t.gaugeWidth, "width");
        QTEST(t.gaugeColour ? QString::number(*t.gaugeColour) : kNothing, "colour");
    }

    // The weekday's colour comes from the text shown before the tick: only the two weekend days set
    // one, in either language, so the colour stays over the weekdays.
    void weekendColourFromTheWeekdayShownBefore_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<int>("index");
        QTest::newRow("日曜日: light red") << "日曜日" << 12;
        QTest::newRow("土曜日: light blue") << "土曜日" << 9;
        QTest::newRow("月曜日: unchanged") << "月曜日" << -1;
        QTest::newRow("Sunday: light red") << "Sunday" << 12;
        QTest::newRow("Saturday: light blue") << "Saturday" << 9;
        QTest::newRow("Monday: unchanged") << "Monday" << -1;
        QTest::newRow("design text: unchanged") << "曜日" << -1;
    }
    void weekendColourFromTheWeekdayShownBefore()
    {
        QFETCH(QString, before);
        QTEST(tickAt(hms(12, 0, 0), {}, kNoTick, {2604, before}).weekdayColour.value_or(-1), "index");
    }

    // A stored text that does not read leaves its own step undone; everything else still comes.
    void anUnreadableSettingUndoesOnlyItsStep_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("undone");
        QTest::newRow("gauge colour abc") << "GColor=abc"
                                          << "gauge colour";
        QTest::newRow("language 300") << "言語=300"
                                      << "date";
        QTest::newRow("hour mode empty") << "時間="
                                         << "time";
        QTest::newRow("colour cycling 1e3") << "色=1e3"
                                            << "colours";
    }
    void anUnreadableSettingUndoesOnlyItsStep()
    {
        QFETCH(QString, settings);
        QFETCH(QString, undone);
        const Tick t = tickAt(hms(9, 7, 3), settings);
        QCOMPARE(!t.gaugeColour, undone == u"gauge colour");
        QCOMPARE(!t.date, undone == u"date");
        QCOMPARE(!t.weekday, undone == u"date");
        QCOMPARE(!t.time, undone == u"time");
        QCOMPARE(!t.dateColour, undone == u"colours");
        QCOMPARE(!t.timeColour, undone == u"colours");
        QCOMPARE(t.gaugeWidth, 2604.0f / 60.0f * 3.0f);
        QVERIFY(t.schedules[0].countdown && t.schedules[1].countdown);
    }

    void anInvalidDateLeavesDateAndWeekdayAsTheyAre()
    {
        const Tick t = computeTick({QDate(), hms(12, 45, 0), 0}, std::nullopt, readTickSettings(texts()),
                                   {2604, u"水曜日"});
        QVERIFY(!t.date);
        QVERIFY(!t.weekday);
        QCOMPARE(shown(t.time), u"12:45:00 (PM)"_s);
        QCOMPARE(kinds(t), QStringList{kS1});
    }

    // What each schedule row shows: countdown, " から" title and the hidden warning time.
    void scheduleTexts_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("countdown1");
        QTest::addColumn<QString>("title1");
        QTest::addColumn<QString>("warning1");
        QTest::addColumn<QString>("countdown2");
        QTest::addColumn<QString>("title2");
        QTest::addColumn<QString>("warning2");
        QTest::newRow("defaults, a second before 12:45")
            << "" << hms(12, 44, 59) << "00:00:01" << kNothing << "12:42:00"
            << "03:35:01" << kNothing << "16:17:00";
        QTest::newRow("12:45: zero, and the title says から") << "" << hms(12, 45, 0) << "00:00:00"
                                                              << "昼食 から"
                                                              << "12:42:00"
                                                              << "03:35:00" << kNothing << "16:17:00";
        QTest::newRow("a second after: counts up") << "" << hms(12, 45, 1) << "00:00:01"
                                                   << "昼食 から"
                                                   << "12:42:00"
                                                   << "03:34:59" << kNothing << "16:17:00";
        QTest::newRow("16:20: schedule 2 from then on") << "" << hms(16, 20, 0) << "03:35:00"
                                                        << "昼食 から"
                                                        << "12:42:00"
                                                        << "00:00:00"
                                                        << "授業の終わり から"
                                                        << "16:17:00";
        QTest::newRow("the title as stored") << "txt2=会議" << hms(23, 59, 59) << "11:14:59"
                                             << "昼食 から"
                                             << "12:42:00"
                                             << "07:39:59"
                                             << "会議 から"
                                             << "16:17:00";
        QTest::newRow("midnight: no title written, counting down again")
            << "" << 0 << "12:45:00" << kNothing << "12:42:00"
            << "16:20:00" << kNothing << "16:17:00";
        QTest::newRow("schedule at 0:00 counts the time since midnight")
            << "S1h=0;S1m=00" << hms(13, 0, 0) << "13:00:00"
            << "昼食 から"
            << "23:57:00"
            << "03:20:00" << kNothing << "16:17:00";
        QTest::newRow("lead of 05 before 12:45")
            << "S1b=05" << hms(9, 0, 0) << "03:45:00" << kNothing << "12:40:00"
            << "07:20:00" << kNothing << "16:17:00";
        QTest::newRow("lead past midnight: the evening before")
            << "S1h=0;S1m=02;S1b=05" << hms(9, 0, 0) << "08:58:00"
            << "昼食 から"
            << "23:57:00"
            << "07:20:00" << kNothing << "16:17:00";
        QTest::newRow("lead of 0: the schedule time")
            << "S1h=9;S1m=40;S1b=0" << hms(9, 0, 0) << "00:40:00" << kNothing << "09:40:00"
            << "07:20:00" << kNothing << "16:17:00";
        QTest::newRow("lead 60 does not read: no warning time")
            << "S1b=60" << hms(9, 0, 0) << "03:45:00" << kNothing << kNothing << "07:20:00" << kNothing
            << "16:17:00";
        QTest::newRow("hour 25 does not read: the row shows nothing new")
            << "S1h=25" << hms(13, 0, 0) << kNothing << kNothing << kNothing << "03:20:00" << kNothing
            << "16:17:00";
        QTest::newRow("not in use: still counts") << "use1=0" << hms(13, 0, 0) << "00:15:00"
                                                  << "昼食 から"
                                                  << "12:42:00"
                                                  << "03:20:00" << kNothing << "16:17:00";
    }
    void scheduleTexts()
    {
        QFETCH(QString, settings);
        QFETCH(int, time);
        const Tick t = tickAt(time, settings);
        QTEST(shown(t.schedules[0].countdown), "countdown1");
        QTEST(shown(t.schedules[0].title), "title1");
        QTEST(shown(t.schedules[0].warningTime), "warning1");
        QTEST(shown(t.schedules[1].countdown), "countdown2");
        QTEST(shown(t.schedules[1].title), "title2");
        QTEST(shown(t.schedules[1].warningTime), "warning2");
    }

    // Which alarms a tick raises, and in which order, from the second before it (or none: the first
    // tick) to its own.
    void raises_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("now");
        QTest::addColumn<QStringList>("raised");
        const QStringList none;
        const int s1 = hms(12, 45, 0);

        QTest::newRow("a second before") << "" << s1 - 2 << s1 - 1 << none;
        QTest::newRow("in the very second") << "" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("a second after") << "" << s1 << s1 + 1 << none;
        QTest::newRow("first tick in the second") << "" << kNoTick << s1 << QStringList{kS1};
        QTest::newRow("first tick after it: nothing caught up") << "" << kNoTick << s1 + 30 << none;
        QTest::newRow("the same second again rings nothing") << "" << s1 << s1 << none;
        QTest::newRow("clock set back past the time: nothing stale")
            << "" << hms(13, 0, 0) << hms(12, 50, 0) << none;
        QTest::newRow("clock set back to the time: it comes again")
            << "" << hms(12, 46, 0) << s1 << QStringList{kS1};

        QTest::newRow("warning 3 minutes before by default")
            << "" << hms(12, 41, 59) << hms(12, 42, 0) << QStringList{kW1};
        QTest::newRow("warning with a lead of 05")
            << "S1b=05" << hms(12, 39, 59) << hms(12, 40, 0) << QStringList{kW1};
        QTest::newRow("lead of 0: the alarm, then the warning")
            << "S1b=0" << s1 - 1 << s1 << QStringList{kS1, kW1};
        QTest::newRow("warning the evening before a schedule at 0:02")
            << "S1h=0;S1m=02;S1b=05" << hms(23, 56, 59) << hms(23, 57, 0) << QStringList{kW1};
        QTest::newRow("no warning after its alarm")
            << "S1h=0;S1m=02;S1b=05" << hms(0, 2, 59) << hms(0, 3, 0) << none;
        QTest::newRow("warning the evening before a schedule at 0:00, default lead")
            << "S1h=0;S1m=00" << hms(23, 56, 59) << hms(23, 57, 0) << QStringList{kW1};
        QTest::newRow("use 0: neither alarm") << "use1=0" << s1 - 1 << s1 << none;
        QTest::newRow("use 0: neither warning") << "use1=0" << hms(12, 41, 59) << hms(12, 42, 0) << none;
        QTest::newRow("use 2 is not on") << "use1=2" << s1 - 1 << s1 << none;
        QTest::newRow("use 1.0 is on") << "use1=1.0" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("use that does not read is off") << "use1=yes" << s1 - 1 << s1 << none;
        QTest::newRow("warning switch off: no warning")
            << "警告1=0" << hms(12, 41, 59) << hms(12, 42, 0) << none;
        QTest::newRow("warning switch off: the alarm still") << "警告1=0" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("two in one second: in the order of the steps")
            << "S2h=12;S2m=48" << s1 - 1 << s1 << QStringList{kS1, kW2};
        QTest::newRow("an unreadable schedule rings nothing, the other does")
            << "S1h=25;S2h=12;S2m=45" << s1 - 1 << s1 << QStringList{kS2};
        QTest::newRow("an unreadable lead loses only the warning")
            << "S1b=60" << s1 - 1 << s1 << QStringList{kS1};

        // Late ticks: what fell in the skipped seconds rings up to five minutes late.
        QTest::newRow("30 s late") << "警告1=0" << s1 - 10 << s1 + 30 << QStringList{kS1};
        QTest::newRow("300 s late") << "警告1=0" << s1 - 10 << s1 + 300 << QStringList{kS1};
        QTest::newRow("301 s late: missed") << "警告1=0" << s1 - 10 << s1 + 301 << none;
        QTest::newRow("359 s late: missed") << "警告1=0" << s1 - 10 << s1 + 359 << none;
        QTest::newRow("long gap, the time within the last five minutes")
            << "警告1=0" << hms(12, 0, 0) << s1 + 60 << QStringList{kS1};
        QTest::newRow("across midnight: 23:59:50 to 00:00:20 rings 0:00")
            << "S1h=0;S1m=00" << hms(23, 59, 50) - common::kSecondsPerDay << hms(0, 0, 20)
            << QStringList{kS1};
        QTest::newRow("across midnight: a skipped warning at 00:01")
            << "S1h=0;S1m=02;S1b=01" << hms(23, 59, 58) - common::kSecondsPerDay << hms(0, 1, 30)
            << QStringList{kW1};
        QTest::newRow("a skipped warning alone")
            << "" << hms(12, 41, 52) << hms(12, 42, 30) << QStringList{kW1};
        QTest::newRow("warning and its alarm skipped: the alarm alone")
            << "" << hms(12, 41, 52) << hms(12, 45, 50) << QStringList{kS1};
        QTest::newRow("warning skipped, its alarm now: the alarm alone")
            << "" << hms(12, 41, 52) << s1 << QStringList{kS1};
        QTest::newRow("skipped ones in time order")
            << "S2h=12;S2m=43;警告2=0" << hms(12, 41, 52) << hms(12, 44, 10) << QStringList{kW1, kS2};
        QTest::newRow("a skipped alarm before a warning in the current second")
            << "S2h=12;S2m=49" << hms(12, 44, 50) << hms(12, 46, 0) << QStringList{kS1, kW2};
    }
    void raises()
    {
        QFETCH(QString, settings);
        QFETCH(int, last);
        QFETCH(int, now);
        QTEST(kinds(tickAt(now, settings, last)), "raised");
    }
};

QTEST_APPLESS_MAIN(TickTest)
#include "tst_tick.moc"
