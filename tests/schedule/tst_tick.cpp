// The tick's core: a time, the last second handled and the stored texts in; texts, colours, gauge
// and alarms out.
#include "schedule/message.h"
#include "schedule/tick.h"
#include "settings/keys.h"

#include <QDateTime>
#include <QMap>
#include <QTest>

#include <climits>

using namespace schedule;
using namespace Qt::StringLiterals;

namespace {

// The weekday matters: tickAt() passes "水曜日" as the text shown before the tick, which fits this
// date. The day is not a holiday either, so rows about other things are not disturbed by a
// holiday's colour.
const QDate kDay(1997, 2, 5); // a Wednesday
// Marks "no previous tick". Zero or a small negative number would not do, since negative seconds
// are used for times on the day before kDay.
constexpr int kNoTick = INT_MIN;
const QString kNothing = u"(nothing)"_s; // a field left empty: the label keeps what it shows
const TzZone kUtc{QTimeZone::utc()};     // the rows without a zone of their own
// Zones written as TZ rules, with two changes close together: a summer of 23 hours, from 2:00 on
// the second Sunday of March to 2:00 on the Monday after; one of nine hours, over by 12:00 that
// Sunday; and a winter hour, the clock put back on the Sunday and forward on the Monday.
const QString kShortSummer = u"AAA-1BBB,M3.2.0/2,M3.2.1/2"_s;
// Signs in such rules are reversed: AAA-1 is one hour ahead of UTC, and BBB, without an offset of
// its own, one hour further. The end at 12:00 is read on the summer clock, which then goes back to
// 11:00, so 11:00 to 11:59 comes twice. From 2:00 AAA to 12:00 BBB nine real hours pass.
const QString kNineHourSummer = u"AAA-1BBB,M3.2.0/2,M3.2.0/12"_s;
// Here BBB has its own offset and is one hour behind AAA, so the rule's "summer" puts the clock
// back. On the Sunday 2:00 becomes 1:00 and that hour repeats; on the Monday 2:00 becomes 3:00 and
// an hour is skipped.
const QString kWinterHour = u"AAA-2BBB-1,M3.2.0/2,M3.2.1/2"_s;

// Seconds since midnight, with no range check: hms(12, 45, 0) is 45900. Rows add and subtract
// seconds from such values directly.
constexpr int hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}

// `seconds` after kDay's midnight on a clock that keeps UTC; negative is the day before.
Moment at(int seconds, QDate day = kDay)
{
    // Going through the epoch second lets a negative count cross midnight: hms(23, 59, 50) less a
    // day is -10 and reads as 23:59:50 on the day before.
    return momentAt(QDateTime(day, QTime(0, 0), Qt::UTC).toSecsSinceEpoch() + seconds, kUtc);
}

// An instant written with its offset, "2026-03-08T01:59:50-05:00", as the clock of `zone` reads it.
Moment reading(const QString &iso, const Zone &zone)
{
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    // An unreadable instant stops the whole run. Otherwise a typing mistake in a row would be
    // tested as some other time, and the row could pass or fail for the wrong reason.
    if (!t.isValid())
        qFatal("not an instant in a test row: %s", qPrintable(iso));
    return momentAt(t.toSecsSinceEpoch(), zone);
}

// An instant as a reader of `zone` writes it: "2026-03-08T03:00:00-04:00".
QString written(qint64 epochSecond, const QString &zone)
{
    // Ticks are whole seconds, so the milliseconds are ".000" and can be cut off. The offset stays
    // in the text and tells the two passes of a repeated hour apart: 01:30:00-04:00 and
    // 01:30:00-05:00. For UTC it is written "+00:00", as the expected texts have it.
    return QDateTime::fromSecsSinceEpoch(epochSecond, QTimeZone(zone.toUtf8()))
        .toString(Qt::ISODateWithMs)
        .remove(u".000"_s);
}

// The tick's texts with some replaced: "S1h=0;S1m=02" (names as the store spells them); the others
// are the defaults of the keys the tick reads.
TickTexts texts(const QString &changes = {})
{
    // Only the first equals sign divides name and value. "時間=" therefore replaces the setting by
    // an empty text, which is different from leaving it out and getting the default.
    QMap<QString, QString> changed;
    for (const QString &change : changes.split(u';', Qt::SkipEmptyParts)) {
        const qsizetype eq = change.indexOf(u'=');
        changed.insert(change.left(eq), change.mid(eq + 1));
    }
    QStringList read;
    // tickTexts() asks for each setting through this function. Noting the names as they are asked
    // for gives the list of settings the tick really reads, against which the row's names are
    // checked next.
    const TickTexts t = tickTexts([&](const settings::Key &key) {
        read << key.name.toString();
        return changed.value(key.name.toString(), key.defaultValue.toString());
    });
    // A misspelt name would otherwise leave the default in force unnoticed, and a row expecting no
    // change would pass without testing anything. The run stops instead and prints the name.
    for (const QString &name : changed.keys())
        if (!read.contains(name))
            qFatal("no setting the tick reads in a test row: %s", qPrintable(name));
    return t;
}

// One tick on kDay with the UTC clock. Both now and last count seconds from kDay's midnight. Left
// out, last makes this a first tick; the default for shown is the full gauge width of 2604 and a
// Wednesday's text.
Tick tickAt(int now, const QString &changes = {}, int last = kNoTick, Shown shown = {2604, u"水曜日"})
{
    AlarmMemory memory;
    // Without a previous tick the memory keeps its initial state, which makes computeTick() look
    // at the current second alone and catch nothing up.
    if (last != kNoTick)
        memory.lastHandled = at(last).epochSecond;
    return computeTick(at(now), memory, readTickSettings(texts(changes)), shown, kUtc);
}

// The tick of a row with the columns zone, settings, last (empty: the first tick) and now.
Tick tickOfRow()
{
    // Qt Test keeps the current row globally, so a helper can fetch its columns; the test using it
    // must have declared all four. The zone may be a name such as "Asia/Tokyo" or one of the rules
    // above. The weekday text passed as shown is fixed, since these rows do not look at colours.
    QFETCH(QString, zone);
    QFETCH(QString, settings);
    QFETCH(QString, last);
    QFETCH(QString, now);
    const TzZone z{QTimeZone(zone.toUtf8())};
    AlarmMemory memory;
    if (!last.isEmpty())
        memory.lastHandled = reading(last, z).epochSecond;
    return computeTick(reading(now, z), memory, readTickSettings(texts(settings)), {2604, u"日曜日"}, z);
}

// Turns an optional field into a text for comparison. An empty optional becomes "(nothing)", so a
// label left alone is told apart from one that is set to an empty text.
template<class T> QString shown(const std::optional<T> &value)
{
    if (!value)
        return kNothing;
    // The choice is made at compile time, because a view has to be copied into a string while
    // other values are returned as they are; each branch need only be valid for its own type.
    if constexpr (std::is_same_v<T, QStringView>)
        return value->toString();
    else
        return *value;
}

// The kinds raised, a missed one marked: "ｽｹｼﾞｭｰﾙ 1 missed".
QStringList kinds(const Tick &tick)
{
    // The order of the raises is kept, so comparing the list checks the order in which alarms come
    // as well as which ones come.
    QStringList out;
    for (const Raise &r : tick.raises())
        out << kindText(r.alarm).toString() + (r.missed ? u" missed"_s : QString());
    return out;
}

// The texts must equal those of kindText() to the letter, half-width kana included, since kinds()
// builds its list from them.
const QString kS1 = u"ｽｹｼﾞｭｰﾙ 1"_s, kS2 = u"ｽｹｼﾞｭｰﾙ 2"_s, kW1 = u"警告 1"_s, kW2 = u"警告 2"_s;
const QString kMissed = u" missed"_s;

// The columns of a tick by instants in a zone, and what it shows of schedule 1 and raises.
void addFirstRowAndRaisesColumns()
{
    // Must run before a data function adds its first row. The names are the contract with
    // tickOfRow() and checkFirstRowAndRaises(), which fetch these columns by name.
    QTest::addColumn<QString>("zone");
    QTest::addColumn<QString>("settings");
    QTest::addColumn<QString>("last"); // empty: the first tick
    QTest::addColumn<QString>("now");
    QTest::addColumn<QString>("countdown1");
    QTest::addColumn<QString>("title1");
    QTest::addColumn<QStringList>("raised");
}

// The tick of a row checked against its columns countdown1, title1 and raised; an activation at
// that second writes the title the tick shows.
void checkFirstRowAndRaises()
{
    // Only schedule 1's countdown and title are compared, while the raises of both schedules are.
    // Rows concerned with one alarm therefore switch schedule 2 or its warning off.
    const Tick t = tickOfRow();
    QTEST(shown(t.schedules[0].countdown), "countdown1");
    QTEST(shown(t.schedules[0].title), "title1");
    QTEST(kinds(t), "raised");
    QFETCH(QString, zone);
    QFETCH(QString, settings);
    QFETCH(QString, now);
    const TzZone z{QTimeZone(zone.toUtf8())};
    // The title is worked out a second time by titlesAt(), which gets no previous tick. Both ways
    // must agree, or a window activated between two ticks would show another title than the tick
    // does.
    QTEST(titlesAt(reading(now, z), readTickSettings(texts(settings)), z)[0], "title1");
}

} // namespace

// All instants, stored texts and zones are given by the rows, and no test reads the real clock, so
// results do not depend on when or where they run. Most rows go through texts(),
// readTickSettings() and computeTick(), and then compare single fields of the Tick.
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
        // 21:07:03 is twelve hours past 9, hence 09 with (PM). Hours are written with two digits
        // in both modes.
        QTest::newRow("defaults: Japanese, 12-hour") << "" << hms(21, 7, 3) << "1997年02月05日"
                                                     << "水曜日"
                                                     << "09:07:03 (PM)";
        // The language changes the form of the date along with the weekday's name, and the hour 0
        // is written as 12.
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
        QTest::newRow("any hour mode but 0 is 24-hour") << "時間=2" << hms(21, 7, 3) << "1997年02月05日"
                                                        << "水曜日"
                                                        << "21:07:03";
    }
    // A first tick is enough here, since date, weekday and time follow from the current moment and
    // the settings alone.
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
        // The two bands do not change at the same second. The date's index is the tens digit plus
        // one, so 10 already gives 2. The time's index falls from 6 to 5 only at 11, which is why
        // second 10 still expects 6; likewise 50 gives 2 and 51 gives 1.
        QTest::newRow("10: green date, dark yellow time") << "色=1" << 10 << 2 << 6;
        QTest::newRow("11") << "色=1" << 11 << 2 << 5;
        QTest::newRow("20") << "色=1" << 20 << 3 << 5;
        QTest::newRow("50") << "色=1" << 50 << 6 << 2;
        QTest::newRow("51") << "色=1" << 51 << 6 << 1;
        QTest::newRow("59") << "色=1" << 59 << 6 << 1;
        // Switched off, cycling still sets a colour, index 0, so that both labels return to black.
        // Any number but 1 counts as off.
        QTest::newRow("off: both black") << "色=0" << 10 << 0 << 0;
        QTest::newRow("2 is not on") << "色=2" << 10 << 0 << 0;
    }
    void colourBandsOfDateAndTime()
    {
        QFETCH(QString, settings);
        QFETCH(int, second);
        const Tick t = tickAt(hms(8, 30, second), settings);
        // -1 stands for a colour the tick did not set. No row here expects it, so a missing colour
        // fails.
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
        // The full width shown is 2604, so each second adds 2604 / 60 = 43.4 and second 30 gives
        // 1302. The seconds go up to 59 only, and the gauge therefore stops at 59 sixtieths.
        QTest::newRow("second 30: half") << "" << 30 << 1302.0f << "16711680";
        QTest::newRow("second 59: never full") << "" << 59 << 2604.0f / 60.0f * 59.0f << "16711680";
        QTest::newRow("red") << "GColor=255" << 1 << 43.4f << "255";
        // The largest 24-bit value is still accepted, and one more, in the row after next, is not.
        // Beyond the range the tick leaves the colour unset but still reports the width.
        QTest::newRow("white, the largest") << "GColor=16777215" << 1 << 43.4f << "16777215";
        QTest::newRow("black, the smallest") << "GColor=0" << 1 << 43.4f << "0";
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
        // The number is written as text so that an unset colour can be compared as "(nothing)" in
        // the same column as a valid 0, which is black.
        QTEST(t.gaugeColour ? QString::number(*t.gaugeColour) : kNothing, "colour");
    }

    // The weekday's colour comes from the text shown before the tick: only the two weekend days and
    // the national holidays set one, in either language, so the colour stays over the weekdays.
    void weekendColourFromTheWeekdayShownBefore_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QDate>("ofDate");
        QTest::addColumn<int>("index");
        // Each date matches the weekday text it is paired with and none of the three is a holiday,
        // so only the weekend rule is at work in those rows.
        const QDate sunday(2026, 10, 18), monday(2026, 10, 19), saturday(2026, 10, 17);
        QTest::newRow("日曜日: light red") << "日曜日" << sunday << 12;
        QTest::newRow("土曜日: light blue") << "土曜日" << saturday << 9;
        QTest::newRow("月曜日: unchanged") << "月曜日" << monday << -1;
        QTest::newRow("Sunday: light red") << "Sunday" << sunday << 12;
        QTest::newRow("Saturday: light blue") << "Saturday" << saturday << 9;
        QTest::newRow("Monday: unchanged") << "Monday" << monday << -1;
        // Before the first tick the label shows its design text and there is no date for it.
        // Neither may set a colour or count as a holiday.
        QTest::newRow("design text: unchanged") << "曜日" << QDate() << -1;
        QTest::newRow("a holiday, 振替休日: light red") << "水曜日" << QDate(2026, 5, 6) << 12;
        QTest::newRow("a holiday in English: light red") << "Wednesday" << QDate(2026, 5, 6) << 12;
        // May 3, 2025 is both a Saturday and a holiday. The holiday decides: 12, not the
        // Saturday's 9.
        QTest::newRow("a Saturday holiday: light red") << "土曜日" << QDate(2025, 5, 3) << 12;
        QTest::newRow("the day after a holiday: unchanged") << "木曜日" << QDate(2026, 5, 7) << -1;
    }
    void weekendColourFromTheWeekdayShownBefore()
    {
        QFETCH(QString, before);
        QFETCH(QDate, ofDate);
        // The tick itself takes place on kDay, a Wednesday, so a colour can come only from the
        // text and date shown before. A tick that used its own date would give -1 in every row.
        QTEST(tickAt(hms(12, 0, 0), {}, kNoTick, {2604, before, ofDate}).weekdayColour.value_or(-1), "index");
    }

    // A stored text that does not read leaves its own step undone; everything else still comes.
    void anUnreadableSettingUndoesOnlyItsStep_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("undone");
        QTest::newRow("gauge colour abc") << "GColor=abc"
                                          << "gauge colour";
        // Date and weekday both depend on the language, so one unreadable text leaves the two
        // undone together.
        QTest::newRow("language 300") << "言語=300"
                                      << "date";
        QTest::newRow("hour mode empty") << "時間="
                                         << "time";
        // An exponent is not read as a number here, and both colours stay unset. That is different
        // from a readable value other than 1, which sets them to black.
        QTest::newRow("colour cycling 1e3") << "色=1e3"
                                            << "colours";
    }
    void anUnreadableSettingUndoesOnlyItsStep()
    {
        QFETCH(QString, settings);
        QFETCH(QString, undone);
        const Tick t = tickAt(hms(9, 7, 3), settings);
        // Each comparison works in both directions: the field must be empty in the row that names
        // it and filled in the others. One unreadable setting that stopped a later step would show
        // up here.
        QCOMPARE(!t.gaugeColour, undone == u"gauge colour");
        QCOMPARE(!t.date, undone == u"date");
        QCOMPARE(!t.weekday, undone == u"date");
        QCOMPARE(!t.time, undone == u"time");
        QCOMPARE(!t.dateColour, undone == u"colours");
        QCOMPARE(!t.timeColour, undone == u"colours");
        // No setting enters into the width. At second 3 it is 43.4 * 3 = 130.2 in each row, even
        // when the gauge's colour cannot be read.
        QCOMPARE(t.gaugeWidth, 2604.0f / 60.0f * 3.0f);
        QVERIFY(t.schedules[0].countdown && t.schedules[1].countdown);
    }

    void anInvalidDateLeavesDateAndWeekdayAsTheyAre()
    {
        // The moment is built by hand, with an invalid date but a proper time and epoch second.
        // Those last two are enough for the time label and the alarms, so just the date and the
        // weekday may be missing.
        const Tick t = computeTick({QDate(), hms(12, 45, 0), at(hms(12, 45, 0)).epochSecond}, {},
                                   readTickSettings(texts()), {2604, u"水曜日"}, kUtc);
        QVERIFY(!t.date);
        QVERIFY(!t.weekday);
        QCOMPARE(shown(t.time), u"12:45:00 (PM)"_s);
        // 12:45:00 is schedule 1's default time, and with no previous tick the current second is
        // looked at, so its alarm must come despite the missing date.
        QCOMPARE(kinds(t), QStringList{kS1});
    }

    // What each schedule row shows: countdown, the title in the form of the countdown's direction
    // (" まで" down to today's time, " から" up from it) and the hidden warning time.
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
        // The default titles with both endings. The ending follows the direction of the count: a
        // time still to come takes まで, and from the very second it falls due the title takes から.
        const QString until1 = u"昼食 まで"_s, since1 = u"昼食 から"_s;
        const QString until2 = u"授業の終わり まで"_s, since2 = u"授業の終わり から"_s;
        QTest::newRow("defaults, a second before 12:45")
            << "" << hms(12, 44, 59) << "00:00:01" << until1 << "12:42:00"
            << "03:35:01" << until2 << "16:17:00";
        QTest::newRow("12:45: zero, and the title says から")
            << "" << hms(12, 45, 0) << "00:00:00" << since1 << "12:42:00"
            << "03:35:00" << until2 << "16:17:00";
        QTest::newRow("a second after: counts up")
            << "" << hms(12, 45, 1) << "00:00:01" << since1 << "12:42:00"
            << "03:34:59" << until2 << "16:17:00";
        QTest::newRow("16:20: schedule 2 from then on")
            << "" << hms(16, 20, 0) << "03:35:00" << since1 << "12:42:00"
            << "00:00:00" << since2 << "16:17:00";
        // After both times have passed, the rows count up until midnight: 23:59:59 less 12:45:00
        // is 11:14:59. A second later the count starts again, down to the new day's times, as the
        // next row shows.
        QTest::newRow("the title as stored, a second before midnight")
            << "txt2=会議" << hms(23, 59, 59) << "11:14:59" << since1 << "12:42:00"
            << "07:39:59"
            << "会議 から"
            << "16:17:00";
        QTest::newRow("midnight: まで again, counting down to today's time")
            << "" << 0 << "12:45:00" << until1 << "12:42:00"
            << "16:20:00" << until2 << "16:17:00";
        QTest::newRow("nine seconds past midnight") << "" << 9 << "12:44:51" << until1 << "12:42:00"
                                                    << "16:19:51" << until2 << "16:17:00";
        // The warning time wraps around midnight: three minutes before 0:00 is 23:57. The
        // countdown does not wrap, as the schedule's instant is the midnight that has just come.
        QTest::newRow("schedule at 0:00: から from midnight on")
            << "S1h=0;S1m=00" << 0 << "00:00:00" << since1 << "23:57:00"
            << "16:20:00" << until2 << "16:17:00";
        QTest::newRow("schedule at 0:00 counts the time since midnight")
            << "S1h=0;S1m=00" << hms(13, 0, 0) << "13:00:00" << since1 << "23:57:00"
            << "03:20:00" << until2 << "16:17:00";
        // The title is stored text plus ending. With nothing stored the ending remains with its
        // leading space, and the default title must not come back.
        QTest::newRow("an empty title: the form alone")
            << "txt1=" << hms(13, 0, 0) << "00:15:00" << u" から"_s << "12:42:00"
            << "03:20:00" << until2 << "16:17:00";
        QTest::newRow("lead of 05 before 12:45")
            << "S1b=05" << hms(9, 0, 0) << "03:45:00" << until1 << "12:40:00"
            << "07:20:00" << until2 << "16:17:00";
        // 0:02 less five minutes is 23:57 of the evening before. The row still counts from today's
        // 0:02, so at 9:00 it shows 8:58:00.
        QTest::newRow("lead past midnight: the evening before")
            << "S1h=0;S1m=02;S1b=05" << hms(9, 0, 0) << "08:58:00" << since1 << "23:57:00"
            << "07:20:00" << until2 << "16:17:00";
        QTest::newRow("lead of 0: the schedule time")
            << "S1h=9;S1m=40;S1b=0" << hms(9, 0, 0) << "00:40:00" << until1 << "09:40:00"
            << "07:20:00" << until2 << "16:17:00";
        // The lead concerns the warning alone, so countdown and title are still set.
        QTest::newRow("lead 60 does not read: no warning time")
            << "S1b=60" << hms(9, 0, 0) << "03:45:00" << until1 << kNothing << "07:20:00" << until2
            << "16:17:00";
        // Without a schedule time none of the row's three texts can be worked out, and the labels
        // keep what they show. Schedule 2 is worked out on its own and is complete.
        QTest::newRow("hour 25 does not read: the row shows nothing new")
            << "S1h=25" << hms(13, 0, 0) << kNothing << kNothing << kNothing << "03:20:00" << until2
            << "16:17:00";
        // Switching a schedule off silences it, as the rows of raises_data() show, but its texts
        // are still kept up to date.
        QTest::newRow("not in use: still counts")
            << "use1=0" << hms(13, 0, 0) << "00:15:00" << since1 << "12:42:00"
            << "03:20:00" << until2 << "16:17:00";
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
        // An activation at that second writes what the tick shows (" まで" where the time does not read).
        const auto titles = titlesAt(at(time), readTickSettings(texts(settings)), kUtc);
        // Where the tick leaves the title alone, titlesAt() must still supply one, with まで. The
        // fallback can use the default title because the one row in which the time does not read
        // leaves the stored title unchanged.
        QCOMPARE(titles[0], t.schedules[0].title.value_or(u"昼食 まで"_s));
        QCOMPARE(titles[1], t.schedules[1].title.value_or(u"授業の終わり まで"_s));
    }

    // Which alarms a tick raises or tells as missed, and in which order, from the second after the
    // previous tick (or none: the first tick) to its own.
    void raises_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("now");
        QTest::addColumn<QStringList>("raised");
        const QStringList none;
        // Schedule 1's default time as seconds since midnight, 45900. Rows place their ticks
        // relative to it.
        const int s1 = hms(12, 45, 0);

        // The seconds looked at run from just after the previous tick up to and including the
        // current one. For s1 - 2 and s1 - 1 that leaves out s1 itself; the next two rows show it
        // counted in its own second and not again in the following one.
        QTest::newRow("a second before") << "" << s1 - 2 << s1 - 1 << none;
        QTest::newRow("in the very second") << "" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("a second after") << "" << s1 << s1 + 1 << none;
        QTest::newRow("first tick in the second") << "" << kNoTick << s1 << QStringList{kS1};
        // Thirty seconds late would still ring if there had been an earlier tick. With none there
        // is no stretch of skipped seconds, so starting the program shortly after a time stays
        // silent.
        QTest::newRow("first tick after it: nothing caught up") << "" << kNoTick << s1 + 30 << none;
        // 12:45 is exactly five minutes back, which would not be too late to ring. It is silent
        // because it lies before the last second handled, 13:00.
        QTest::newRow("clock set back past the time: nothing stale")
            << "" << hms(13, 0, 0) << hms(12, 50, 0) << none;

        QTest::newRow("warning 3 minutes before by default")
            << "" << hms(12, 41, 59) << hms(12, 42, 0) << QStringList{kW1};
        QTest::newRow("warning with a lead of 05")
            << "S1b=05" << hms(12, 39, 59) << hms(12, 40, 0) << QStringList{kW1};
        // With no lead, warning and alarm fall in the same second, and the warning is dropped
        // because the alarm already says it.
        QTest::newRow("lead of 0: the alarm alone, its warning says nothing more")
            << "S1b=0" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("lead of 0, the first tick in the second: the alarm alone")
            << "S1b=0" << kNoTick << s1 << QStringList{kS1};
        QTest::newRow("warning the evening before a schedule at 0:02")
            << "S1h=0;S1m=02;S1b=05" << hms(23, 56, 59) << hms(23, 57, 0) << QStringList{kW1};
        // The lead is counted back from 0:02. Counting it forward would put a false warning after
        // the alarm, in the minutes this row looks at.
        QTest::newRow("no warning after its alarm")
            << "S1h=0;S1m=02;S1b=05" << hms(0, 2, 59) << hms(0, 3, 0) << none;
        QTest::newRow("warning the evening before a schedule at 0:00, default lead")
            << "S1h=0;S1m=00" << hms(23, 56, 59) << hms(23, 57, 0) << QStringList{kW1};
        QTest::newRow("use 0: neither alarm") << "use1=0" << s1 - 1 << s1 << none;
        QTest::newRow("use 0: neither warning") << "use1=0" << hms(12, 41, 59) << hms(12, 42, 0) << none;
        QTest::newRow("use 2 is not on") << "use1=2" << s1 - 1 << s1 << none;
        // The switch is compared as a number, so 1.0 equals 1. A readable 2 and an unreadable text
        // are both off, as the rows around it show.
        QTest::newRow("use 1.0 is on") << "use1=1.0" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("use that does not read is off") << "use1=yes" << s1 - 1 << s1 << none;
        QTest::newRow("warning switch off: no warning")
            << "警告1=0" << hms(12, 41, 59) << hms(12, 42, 0) << none;
        QTest::newRow("warning switch off: the alarm still") << "警告1=0" << s1 - 1 << s1 << QStringList{kS1};
        QTest::newRow("warning 2 switch off: no warning 2")
            << "警告2=0" << hms(16, 16, 59) << hms(16, 17, 0) << none;
        // Schedule 2 at 12:48 has its warning at 12:45, the second of schedule 1's alarm. When
        // instants are equal, the fixed order of the steps decides, with schedule 1's alarm before
        // warning 2.
        QTest::newRow("two in one second: in the order of the steps")
            << "S2h=12;S2m=48" << s1 - 1 << s1 << QStringList{kS1, kW2};
        QTest::newRow("two schedules at one time: both")
            << "S2h=12;S2m=45" << s1 - 1 << s1 << QStringList{kS1, kS2};
        // Different instants are ordered by time, not by number: 12:44 belongs to schedule 2 and
        // is raised first. The warnings are off to keep them out of the list.
        QTest::newRow("two caught up in one tick: both, oldest first")
            << "S2h=12;S2m=44;警告1=0;警告2=0" << hms(12, 43, 0) << hms(12, 46, 0) << QStringList{kS2, kS1};
        QTest::newRow("an unreadable schedule rings nothing, the other does")
            << "S1h=25;S2h=12;S2m=45" << s1 - 1 << s1 << QStringList{kS2};
        QTest::newRow("an unreadable lead loses only the warning")
            << "S1b=60" << s1 - 1 << s1 << QStringList{kS1};

        // Late ticks: what fell in the skipped seconds rings up to five minutes late.
        QTest::newRow("30 s late") << "警告1=0" << s1 - 10 << s1 + 30 << QStringList{kS1};
        // The limit is inclusive: 300 seconds late still rings, and 301 in the next row is told as
        // missed.
        QTest::newRow("300 s late") << "警告1=0" << s1 - 10 << s1 + 300 << QStringList{kS1};
        QTest::newRow("301 s late: told as missed")
            << "警告1=0" << s1 - 10 << s1 + 301 << QStringList{kS1 + kMissed};
        QTest::newRow("359 s late: told as missed")
            << "警告1=0" << s1 - 10 << s1 + 359 << QStringList{kS1 + kMissed};
        // The age of the due time counts, not the length of the gap. The ticks are 46 minutes
        // apart, but at 12:46 the alarm is just 60 seconds old.
        QTest::newRow("long gap, the time within the last five minutes")
            << "警告1=0" << hms(12, 0, 0) << s1 + 60 << QStringList{kS1};
        // Subtracting a day puts the previous tick ten seconds before kDay's midnight. The
        // schedule at 0:00 belongs to the new day and has to be found from a tick on the old one.
        QTest::newRow("across midnight: 23:59:50 to 00:00:20 rings 0:00")
            << "S1h=0;S1m=00" << hms(23, 59, 50) - common::kSecondsPerDay << hms(0, 0, 20)
            << QStringList{kS1};
        // The warning falls due at 0:01 and the alarm at 0:02. At 0:01:30 the alarm is still to
        // come, so the late warning has something to say and is raised.
        QTest::newRow("across midnight: a skipped warning at 00:01")
            << "S1h=0;S1m=02;S1b=01" << hms(23, 59, 58) - common::kSecondsPerDay << hms(0, 1, 30)
            << QStringList{kW1};
        QTest::newRow("a skipped warning alone")
            << "" << hms(12, 41, 52) << hms(12, 42, 30) << QStringList{kW1};
        // Both 12:42 and 12:45 were skipped, and both are within five minutes. The warning is left
        // out because its schedule has already come.
        QTest::newRow("warning and its alarm skipped: the alarm alone")
            << "" << hms(12, 41, 52) << hms(12, 45, 50) << QStringList{kS1};
        QTest::newRow("warning skipped, its alarm now: the alarm alone")
            << "" << hms(12, 41, 52) << s1 << QStringList{kS1};
        QTest::newRow("skipped ones in time order")
            << "S2h=12;S2m=43;警告2=0" << hms(12, 41, 52) << hms(12, 44, 10) << QStringList{kW1, kS2};
        // Schedule 2's warning is due at 12:46, the current second, and schedule 1's alarm a
        // minute earlier. What is caught up goes before what falls due now.
        QTest::newRow("a skipped alarm before a warning in the current second")
            << "S2h=12;S2m=49" << hms(12, 44, 50) << hms(12, 46, 0) << QStringList{kS1, kW2};

        // Missed: more than five minutes late, since the previous tick.
        QTest::newRow("a suspend over warning and alarm: the alarm told, not its warning")
            << "" << hms(12, 0, 0) << hms(13, 0, 0) << QStringList{kS1 + kMissed};
        // The warning was due at 12:30 and is ten minutes late, but its schedule at 12:45 is still
        // ahead. It is told as missed rather than dropped.
        QTest::newRow("a missed warning whose schedule is still to come is told")
            << "S1b=15" << hms(12, 20, 0) << hms(12, 40, 0) << QStringList{kW1 + kMissed};
        // At 12:47 schedule 2 is 17 minutes late and schedule 1 two minutes. One tick can
        // therefore report one as missed and ring the other, in order of time.
        QTest::newRow("a missed one and one caught up in one tick")
            << "S2h=12;S2m=30;警告1=0;警告2=0" << hms(12, 20, 0) << hms(12, 47, 0)
            << QStringList{kS2 + kMissed, kS1};
        // Both times fell due the previous afternoon and are told once each. Their warnings are
        // not told, since the schedules themselves have passed.
        QTest::newRow("asleep over a night: the latest time of each")
            << "" << hms(10, 0, 0) - common::kSecondsPerDay << hms(10, 0, 0)
            << QStringList{kS1 + kMissed, kS2 + kMissed};
        // At 12:50:01 the alarm is 301 seconds old, but the previous tick at 12:50:00 had already
        // covered it. Being old does not make it missed; it must lie in the seconds since that
        // tick.
        QTest::newRow("missed before the previous tick: not this tick's")
            << "警告1=0" << hms(12, 50, 0) << hms(12, 50, 1) << none;
    }
    void raises()
    {
        QFETCH(QString, settings);
        QFETCH(int, last);
        QFETCH(int, now);
        QTEST(kinds(tickAt(now, settings, last)), "raised");
    }

    // An instant handled once, rung or told as missed, is never handled again as the clock goes
    // on, steps back or ticks the same second twice; the tick carries its memory to the next.
    void anInstantRingsOnceWhateverTheClockDoes_data()
    {
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QList<int>>("ticks"); // seconds after kDay's midnight, one tick each
        QTest::addColumn<QStringList>("raised");
        const int s1 = hms(12, 45, 0);
        // Makes one tick for each second, both ends included, as a clock running normally would.
        const auto run = [](int from, int to) {
            QList<int> ticks;
            for (int t = from; t <= to; ++t)
                ticks << t;
            return ticks;
        };
        const int day = common::kSecondsPerDay;
        // Leaves schedule 1's alarm as the only thing that can be raised, so the expected lists
        // count its rings alone.
        const QString quiet = u"警告1=0;use2=0"_s;
        QTest::newRow("the same second twice") << quiet << QList<int>{s1 - 1, s1, s1} << QStringList{kS1};
        // The clock passes s1, goes back 30 seconds and passes s1 again, with a tick in every
        // second. Remembering just the previous tick's time would ring twice; the memory has to
        // keep what was already handled.
        QTest::newRow("set back 30 s after it rang")
            << quiet << run(s1 - 2, s1 + 5) + run(s1 - 25, s1 + 5) << QStringList{kS1};
        QTest::newRow("set back an hour after it rang")
            << quiet << run(s1 - 1, s1 + 1) + QList<int>{s1 - 3600} + run(s1 - 2, s1 + 1) << QStringList{kS1};
        // The alarm rings two minutes late, at s1 + 120. Setting the clock back then brings the
        // time itself round, and the late ring must count as the one for that instant.
        QTest::newRow("set back after a late ring")
            << quiet << QList<int>{s1 - 60, s1 + 120} + run(s1 - 5, s1 + 1) << QStringList{kS1};
        QTest::newRow("set back after a missed one: told once")
            << quiet << QList<int>{s1 - 600, s1 + 600} + run(s1 - 5, s1 + 1) << QStringList{kS1 + kMissed};
        // Two days back is another day's 12:45, an instant of its own. The memory of the later
        // date must not silence it, so two rings are expected.
        QTest::newRow("set back two days, a wrong date put right: it rings as the day comes")
            << quiet << QList<int>{s1 - 1, s1} + run(s1 - 2 * day - 1, s1 - 2 * day) << QStringList{kS1, kS1};
        // No tick comes between s1 and the second before the next day's time. The long gap holds
        // nothing new to report, and the alarm then rings at s1 + day.
        QTest::newRow("the next day it rings again")
            << quiet << QList<int>{s1 - 1, s1, s1 + day - 1, s1 + day} << QStringList{kS1, kS1};
    }
    void anInstantRingsOnceWhateverTheClockDoes()
    {
        QFETCH(QString, settings);
        QFETCH(QList<int>, ticks);
        const TickSettings read = readTickSettings(texts(settings));
        AlarmMemory memory;
        QStringList raised;
        for (const int t : ticks) {
            // Each tick gets the memory that the one before it returned. Starting each with a
            // fresh memory would make them all first ticks and hide both the catching up and the
            // repeated rings.
            const Tick tick = computeTick(at(t), memory, read, {2604, u"水曜日"}, kUtc);
            raised << kinds(tick);
            memory = tick.memory;
        }
        QTEST(raised, "raised");
    }

    // A time of day resolved to an instant: a time the day skips gives the first instant after the
    // gap, a time it has twice the first of the two.
    void aTimeOfDayIsOneInstantOfItsDay_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<int>("time");
        QTest::addColumn<QString>("instant");
        QTest::addColumn<bool>("skipped");
        const QString ny = u"America/New_York"_s, berlin = u"Europe/Berlin"_s;
        // The days on which the clocks change, spring forward and autumn back, for the two named
        // zones.
        const QDate nySpring(2026, 3, 8), nyFall(2026, 11, 1), deSpring(2026, 3, 29), deFall(2026, 10, 25);
        QTest::newRow("New York, a plain day")
            << ny << QDate(2026, 2, 5) << hms(12, 45, 0) << "2026-02-05T12:45:00-05:00" << false;
        QTest::newRow("New York, before the gap")
            << ny << nySpring << hms(1, 59, 59) << "2026-03-08T01:59:59-05:00" << false;
        // Both 2:00 and 2:30 lead to the same instant, 03:00:00-04:00. A skipped time is moved to
        // the end of the gap and not shifted by the hour, which would turn 2:30 into 3:30.
        QTest::newRow("New York, skipped 2:00")
            << ny << nySpring << hms(2, 0, 0) << "2026-03-08T03:00:00-04:00" << true;
        QTest::newRow("New York, skipped 2:30")
            << ny << nySpring << hms(2, 30, 0) << "2026-03-08T03:00:00-04:00" << true;
        // The same instant as for the skipped times, but here the clock really reads 3:00, so the
        // flag is false.
        QTest::newRow("New York, 3:00 after the gap")
            << ny << nySpring << hms(3, 0, 0) << "2026-03-08T03:00:00-04:00" << false;
        QTest::newRow("New York, repeated 1:00: the first")
            << ny << nyFall << hms(1, 0, 0) << "2026-11-01T01:00:00-04:00" << false;
        // 1:30 exists at offset -04:00 and an hour later at -05:00; the earlier one is chosen.
        QTest::newRow("New York, repeated 1:30: the first")
            << ny << nyFall << hms(1, 30, 0) << "2026-11-01T01:30:00-04:00" << false;
        QTest::newRow("New York, 2:00 once, after")
            << ny << nyFall << hms(2, 0, 0) << "2026-11-01T02:00:00-05:00" << false;
        QTest::newRow("Berlin, skipped 2:30")
            << berlin << deSpring << hms(2, 30, 0) << "2026-03-29T03:00:00+02:00" << true;
        QTest::newRow("Berlin, repeated 2:30: the first")
            << berlin << deFall << hms(2, 30, 0) << "2026-10-25T02:30:00+02:00" << false;
        QTest::newRow("Berlin, 3:00 once, after")
            << berlin << deFall << hms(3, 0, 0) << "2026-10-25T03:00:00+01:00" << false;
        const QDate sunday(2026, 3, 8), monday(2026, 3, 9);
        QTest::newRow("23-hour summer, 14:00 the day before")
            << kShortSummer << QDate(2026, 3, 7) << hms(14, 0, 0) << "2026-03-07T14:00:00+01:00" << false;
        // The rows for this zone put two changes within a day of each other. Taking the offset
        // from a day before or after would miss the short summer and be an hour off at 14:00.
        QTest::newRow("23-hour summer, 14:00 in it")
            << kShortSummer << sunday << hms(14, 0, 0) << "2026-03-08T14:00:00+02:00" << false;
        QTest::newRow("23-hour summer, 23:30 in it")
            << kShortSummer << sunday << hms(23, 30, 0) << "2026-03-08T23:30:00+02:00" << false;
        QTest::newRow("23-hour summer, 14:00 the day after")
            << kShortSummer << monday << hms(14, 0, 0) << "2026-03-09T14:00:00+01:00" << false;
        QTest::newRow("23-hour summer, skipped 2:30")
            << kShortSummer << sunday << hms(2, 30, 0) << "2026-03-08T03:00:00+02:00" << true;
        QTest::newRow("23-hour summer, repeated 1:30 at its end: the first")
            << kShortSummer << monday << hms(1, 30, 0) << "2026-03-09T01:30:00+02:00" << false;
        // The summer starts and ends within one day, so looking at the offsets of the two
        // midnights would show no change at all. The gap at 2:00 has to be found all the same.
        QTest::newRow("nine-hour summer, skipped 2:30")
            << kNineHourSummer << sunday << hms(2, 30, 0) << "2026-03-08T03:00:00+02:00" << true;
        QTest::newRow("nine-hour summer, 7:00 in it")
            << kNineHourSummer << sunday << hms(7, 0, 0) << "2026-03-08T07:00:00+02:00" << false;
        QTest::newRow("nine-hour summer, repeated 11:30: the first")
            << kNineHourSummer << sunday << hms(11, 30, 0) << "2026-03-08T11:30:00+02:00" << false;
        // The summer clock goes back as it reaches 12:00, so 11:59:59+02:00 is followed by
        // 11:00:00+01:00. Noon itself is read only once, at +01:00.
        QTest::newRow("nine-hour summer, 12:00 once, after")
            << kNineHourSummer << sunday << hms(12, 0, 0) << "2026-03-08T12:00:00+01:00" << false;
        QTest::newRow("winter hour, repeated 1:30: the first")
            << kWinterHour << sunday << hms(1, 30, 0) << "2026-03-08T01:30:00+02:00" << false;
        QTest::newRow("winter hour, 14:00 in it")
            << kWinterHour << sunday << hms(14, 0, 0) << "2026-03-08T14:00:00+01:00" << false;
        // The clock goes from 2:00 at +01:00 to 3:00 at +02:00, so the gap comes at the end of the
        // odd period and not at its start.
        QTest::newRow("winter hour, skipped 2:30 the day after")
            << kWinterHour << monday << hms(2, 30, 0) << "2026-03-09T03:00:00+02:00" << true;
    }
    void aTimeOfDayIsOneInstantOfItsDay()
    {
        QFETCH(QString, zone);
        QFETCH(QDate, day);
        QFETCH(int, time);
        const TzZone z{QTimeZone(zone.toUtf8())};
        const qint64 instant = instantOf(day, time, z);
        QTEST(written(instant, zone), "instant");
        // The clock reads that instant back as the time, unless the day skips it.
        const Moment back = momentAt(instant, z);
        // Even a skipped time stays on its own day; resolving it must not slip into the next or
        // the previous date.
        QCOMPARE(back.date, day);
        QFETCH(bool, skipped);
        // For a skipped 2:30 the clock reads 3:00 back, so the times differ; for any other row
        // they must be equal.
        QCOMPARE(back.time != time, skipped);
    }

    // Across a change of daylight saving time the countdowns count real seconds, the title says
    // " から" from the instant on, and each alarm rings once, at its instant.
    void theNightsOfTheChange_data()
    {
        addFirstRowAndRaisesColumns();
        const QString ny = u"America/New_York"_s, berlin = u"Europe/Berlin"_s;
        const QStringList none;
        // Added to a row's settings, this silences warning 1 and all of schedule 2, so that what
        // is raised can only be schedule 1's alarm.
        const QString quiet = u"警告1=0;use2=0"_s;

        // From 01:59:50-05:00 to 03:00:00-04:00 ten real seconds pass, although the clock's
        // readings are over an hour apart.
        QTest::newRow("NY spring: a skipped 2:30 counts down to 3:00")
            << ny << "S1h=2;S1m=30;" + quiet << ""
            << "2026-03-08T01:59:50-05:00"
            << "00:00:10" << u"昼食 まで"_s << none;
        QTest::newRow("NY spring: a skipped 2:30 rings at 3:00")
            << ny << "S1h=2;S1m=30;" + quiet << "2026-03-08T01:59:59-05:00"
            << "2026-03-08T03:00:00-04:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        // The default lead puts the warning at 2:27, which is skipped as well and also resolves to
        // 3:00. Alarm and warning then meet in one second, and the alarm alone is raised.
        QTest::newRow("NY spring: its skipped warning is left out, the alarm says more")
            << ny << "S1h=2;S1m=30;use2=0"
            << "2026-03-08T01:59:59-05:00"
            << "2026-03-08T03:00:00-04:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("NY spring: 3:30 is 30 minutes after 1:59:50") << ny << "S1h=3;S1m=30;" + quiet << ""
                                                                     << "2026-03-08T01:59:50-05:00"
                                                                     << "00:30:10" << u"昼食 まで"_s << none;
        // 1:00 to 12:45 looks like 11:45 on the clock, but the skipped hour does not pass, so
        // 10:45 really remains.
        QTest::newRow("NY spring: 12:45 is 10:45 after 1:00") << ny << quiet << ""
                                                              << "2026-03-08T01:00:00-05:00"
                                                              << "10:45:00" << u"昼食 まで"_s << none;
        // 2:59 resolves to 3:00, one minute before this tick, and 1:59 lies two real minutes back.
        // Both are well inside the five minutes, though the clock's reading of 3:01 makes 1:59
        // look an hour old.
        QTest::newRow("NY spring: a late tick across the gap rings 1:59 and the skipped 2:59")
            << ny << "S1h=1;S1m=59;S2h=2;S2m=59;警告1=0;警告2=0"
            << "2026-03-08T01:58:00-05:00"
            << "2026-03-08T03:01:00-04:00"
            << "00:02:00"
            << "昼食 から" << QStringList{kS1, kS2};
        QTest::newRow("NY fall: a repeated 1:30 rings the first time")
            << ny << "S1h=1;S1m=30;" + quiet << "2026-11-01T01:29:59-04:00"
            << "2026-11-01T01:30:00-04:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        // The schedule has one instant that day, the first 1:30. At the second, one hour has gone
        // by since then, which the countdown shows and no alarm repeats.
        QTest::newRow("NY fall: and not the second time")
            << ny << "S1h=1;S1m=30;" + quiet << "2026-11-01T01:29:59-05:00"
            << "2026-11-01T01:30:00-05:00"
            << "01:00:00"
            << "昼食 から" << none;
        // The repeated hour really passes, so it is 13:45 until 12:45.
        QTest::newRow("NY fall: 12:45 is 12:45 after 0:00") << ny << quiet << ""
                                                            << "2026-11-01T00:00:00-04:00"
                                                            << "13:45:00" << u"昼食 まで"_s << none;
        QTest::newRow("NY fall: the day has 25 hours") << ny << "S1h=0;S1m=00;" + quiet << ""
                                                       << "2026-11-01T23:59:59-05:00"
                                                       << "24:59:59"
                                                       << "昼食 から" << none;
        // The clock reads 1:01 at the tick, which looks earlier than 1:58 at the previous one. In
        // instants three minutes have passed and 1:59 is two minutes old, so the alarm rings.
        QTest::newRow("NY fall: a late tick across the change rings 1:59 EDT")
            << ny << "S1h=1;S1m=59;" + quiet << "2026-11-01T01:58:00-04:00"
            << "2026-11-01T01:01:00-05:00"
            << "00:02:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("Berlin spring: a skipped 2:30 rings at 3:00")
            << berlin << "S1h=2;S1m=30;" + quiet << "2026-03-29T01:59:59+01:00"
            << "2026-03-29T03:00:00+02:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("Berlin spring: 12:45 is 11:45 after 0:00") << berlin << quiet << ""
                                                                  << "2026-03-29T00:00:00+01:00"
                                                                  << "11:45:00" << u"昼食 まで"_s << none;
        QTest::newRow("Berlin fall: a repeated 2:30 rings the first time")
            << berlin << "S1h=2;S1m=30;" + quiet << "2026-10-25T02:29:59+02:00"
            << "2026-10-25T02:30:00+02:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("Berlin fall: and not the second time")
            << berlin << "S1h=2;S1m=30;" + quiet << "2026-10-25T02:29:59+01:00"
            << "2026-10-25T02:30:00+01:00"
            << "01:00:00"
            << "昼食 から" << none;
        const QString at14 = "S1h=14;S1m=00;" + quiet;
        QTest::newRow("23-hour summer: 14:00 rings at 14:00")
            << kShortSummer << at14 << "2026-03-08T13:59:59+02:00"
            << "2026-03-08T14:00:00+02:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        // An hour after the alarm the zone's normal clock would read 14:00, while the summer clock
        // reads 15:00. A schedule resolved with the wrong offset would ring here.
        QTest::newRow("23-hour summer: and not at 15:00")
            << kShortSummer << at14 << "2026-03-08T14:59:59+02:00"
            << "2026-03-08T15:00:00+02:00"
            << "01:00:00"
            << "昼食 から" << none;
        // 14:00+02:00 is 13:00+01:00, so from 1:59:59+01:00 the distance is 11:00:01.
        QTest::newRow("23-hour summer: from 1:59:59 before it, 14:00 is 11:00:01 away")
            << kShortSummer << at14 << ""
            << "2026-03-08T01:59:59+01:00"
            << "11:00:01" << u"昼食 まで"_s << none;
        QTest::newRow("23-hour summer: the day after, 14:00 as every day")
            << kShortSummer << at14 << "2026-03-09T13:59:59+01:00"
            << "2026-03-09T14:00:00+01:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("23-hour summer: a repeated 1:30 at its end rings the first time")
            << kShortSummer << "S1h=1;S1m=30;" + quiet << "2026-03-09T01:29:59+02:00"
            << "2026-03-09T01:30:00+02:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("23-hour summer: and not the second time")
            << kShortSummer << "S1h=1;S1m=30;" + quiet << "2026-03-09T01:29:59+01:00"
            << "2026-03-09T01:30:00+01:00"
            << "01:00:00"
            << "昼食 から" << none;
        // Midnight is still at +01:00, and 11:30 in the short summer is 10:30 by that offset. The
        // count has to use the offset valid at the schedule, not the one valid now.
        QTest::newRow("nine-hour summer: at midnight, 11:30 is 10:30 away")
            << kNineHourSummer << "S1h=11;S1m=30;" + quiet << ""
            << "2026-03-08T00:00:00+01:00"
            << "10:30:00" << u"昼食 まで"_s << none;
        // 11:01+01:00 comes three minutes after 11:58+02:00. The first 11:59 lies in between and
        // is two minutes old.
        QTest::newRow("nine-hour summer: a late tick across its end rings 11:59 of the summer")
            << kNineHourSummer << "S1h=11;S1m=59;" + quiet << "2026-03-08T11:58:00+02:00"
            << "2026-03-08T11:01:00+01:00"
            << "00:02:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("winter hour: the day after, a skipped 2:30 rings at 3:00")
            << kWinterHour << "S1h=2;S1m=30;" + quiet << "2026-03-09T01:59:59+01:00"
            << "2026-03-09T03:00:00+02:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
    }
    void theNightsOfTheChange() { checkFirstRowAndRaises(); }

    // A schedule rings on its days of the week and, where it says so, not on national holidays:
    // on a day it does not ring its row counts down to its next day's instant, and no alarm of
    // that day rings, caught up late or told as missed; a warning the evening before belongs to
    // its schedule's day.
    void theDaysAScheduleRingsOn_data()
    {
        addFirstRowAndRaisesColumns();
        const QString tokyo = u"Asia/Tokyo"_s, ny = u"America/New_York"_s;
        const QStringList none;
        // Schedule 1 rings from Monday to Friday. Its warning and schedule 2 are off, so rows
        // built on this see one alarm at most.
        const QString weekdays = u"曜日1=月火水木金;警告1=0;use2=0"_s;
        // 2026-10-16 is a Friday; 2026-05-06 a 振替休日 (a Wednesday), 5/2 to 5/6 Golden Week.
        QTest::newRow("weekdays: Friday rings") << tokyo << weekdays << "2026-10-16T12:44:59+09:00"
                                                << "2026-10-16T12:45:00+09:00"
                                                << "00:00:00"
                                                << "昼食 から" << QStringList{kS1};
        // On a day off the row does not count up from a time that never rang. It counts to
        // Monday's 12:45, 48 hours away, and the title stays with まで.
        QTest::newRow("weekdays: Saturday does not, and counts down to Monday")
            << tokyo << weekdays << "2026-10-17T12:44:59+09:00"
            << "2026-10-17T12:45:00+09:00"
            << "48:00:00"
            << "昼食 まで" << none;
        QTest::newRow("weekdays: Saturday's midnight, まで Monday") << tokyo << weekdays << ""
                                                                    << "2026-10-17T00:00:00+09:00"
                                                                    << "60:45:00"
                                                                    << "昼食 まで" << none;
        QTest::newRow("weekdays: Monday rings") << tokyo << weekdays << "2026-10-19T12:44:59+09:00"
                                                << "2026-10-19T12:45:00+09:00"
                                                << "00:00:00"
                                                << "昼食 から" << QStringList{kS1};
        // The text "月曜日" also contains the character for Sunday. The tick is on a Sunday to prove
        // that it is not taken as such: nothing rings, and Monday is 24 hours away.
        QTest::newRow("a day written with 曜日 is that day alone")
            << tokyo << u"曜日1=月曜日;警告1=0;use2=0"_s << "2026-10-18T12:44:59+09:00"
            << "2026-10-18T12:45:00+09:00"
            << "24:00:00"
            << "昼食 まで" << none;
        // A text that cannot be read as days falls back to every day, so a mistake in the setting
        // does not silence the schedule.
        QTest::newRow("days that do not read: every day")
            << tokyo << u"曜日1=平日;警告1=0;use2=0"_s << "2026-10-17T12:44:59+09:00"
            << "2026-10-17T12:45:00+09:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("a holiday rings by default")
            << tokyo << u"警告1=0;use2=0"_s << "2026-05-06T12:44:59+09:00"
            << "2026-05-06T12:45:00+09:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("祝日休み: a holiday skipped, the next day counted to")
            << tokyo << u"祝日休み1=1;警告1=0;use2=0"_s << "2026-05-06T12:44:59+09:00"
            << "2026-05-06T12:45:00+09:00"
            << "24:00:00"
            << "昼食 まで" << none;
        // Both schedules are set to 12:45 on a holiday, and only the second rests on holidays. A
        // switch applied to the wrong schedule would show in the raises.
        QTest::newRow("祝日休み of the other schedule: this one rings")
            << tokyo << u"祝日休み2=1;S2h=12;S2m=45;警告1=0;警告2=0"_s << "2026-05-06T12:44:59+09:00"
            << "2026-05-06T12:45:00+09:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        // May 2 is a Saturday, the 3rd to the 6th are holidays, and Thursday the 7th is the next
        // day that rings. That is five days and 12:45 away, 132:45:00, so the hours are not cut to
        // two digits.
        QTest::newRow("Golden Week: three digits of hours") << tokyo << weekdays + u";祝日休み1=1"_s << ""
                                                            << "2026-05-02T00:00:00+09:00"
                                                            << "132:45:00"
                                                            << "昼食 まで" << none;
        // The skipped seconds contain Saturday's 0:00, which does not ring. Monday's 0:00 is two
        // days less 20 seconds away.
        QTest::newRow("late across midnight into Saturday: nothing of Saturday")
            << tokyo << weekdays + u";S1h=0;S1m=00"_s << "2026-10-16T23:59:50+09:00"
            << "2026-10-17T00:00:20+09:00"
            << "47:59:40"
            << "昼食 まで" << none;
        QTest::newRow("late across midnight into Monday: Monday's rings")
            << tokyo << weekdays + u";S1h=0;S1m=00"_s << "2026-10-18T23:59:50+09:00"
            << "2026-10-19T00:00:20+09:00"
            << "00:00:20"
            << "昼食 から" << QStringList{kS1};
        // The warning at 23:57 on Friday would belong to Saturday's 0:02. Friday itself rings, but
        // the day of the schedule decides, so there is none. The countdown still runs up from
        // Friday's 0:02.
        QTest::newRow("Friday evening's warning of Saturday 0:02: none")
            << tokyo << u"曜日1=月火水木金;S1h=0;S1m=02;S1b=05;use2=0"_s << "2026-10-16T23:56:59+09:00"
            << "2026-10-16T23:57:00+09:00"
            << "23:55:00"
            << "昼食 から" << none;
        // The reverse case: Sunday does not ring, but the warning belongs to Monday and comes on
        // Sunday evening.
        QTest::newRow("Sunday evening's warning of Monday 0:02")
            << tokyo << u"曜日1=月火水木金;S1h=0;S1m=02;S1b=05;use2=0"_s << "2026-10-18T23:56:59+09:00"
            << "2026-10-18T23:57:00+09:00"
            << "00:05:00"
            << "昼食 まで" << QStringList{kW1};
        // Friday's 12:45 had passed before the sleep, Saturday and Sunday do not ring, and
        // Monday's is still 45 minutes off. Schedule 1 has nothing missed, while schedule 2 rings
        // daily and has.
        QTest::newRow("asleep Friday 13:00 to Monday: only the days that ring are told")
            << tokyo << u"曜日1=月火水木金;警告1=0;警告2=0"_s << "2026-10-16T13:00:00+09:00"
            << "2026-10-19T12:00:00+09:00"
            << "00:45:00"
            << "昼食 まで" << QStringList{kS2 + kMissed};
        // An hour earlier, the sleep takes in Friday's 12:45. It must be found across two days
        // that do not ring; looking only at the day of the tick or the one before would lose it.
        QTest::newRow("asleep Friday noon to Monday: Friday's told, over the weekend")
            << tokyo << u"曜日1=月火水木金;警告1=0;警告2=0"_s << "2026-10-16T12:00:00+09:00"
            << "2026-10-19T12:00:00+09:00"
            << "00:45:00"
            << "昼食 まで" << QStringList{kS1 + kMissed, kS2 + kMissed};
        // Two days and 45 minutes by the clock, less the hour skipped on Sunday morning.
        QTest::newRow("NY spring weekend: Saturday noon to Monday 12:45, an hour short")
            << ny << weekdays << ""
            << "2026-03-07T12:00:00-05:00"
            << "47:45:00"
            << "昼食 まで" << none;
        QTest::newRow("NY fall weekend: Saturday noon to Monday 12:45, an hour more")
            << ny << weekdays << ""
            << "2026-10-31T12:00:00-04:00"
            << "49:45:00"
            << "昼食 まで" << none;
        // On the Sunday the time is both skipped and on a day that does not ring. Monday's 2:30 is
        // an ordinary time again, 23:30 after 3:00.
        QTest::newRow("NY spring Sunday: weekdays leave the skipped 2:30 for Monday")
            << ny << weekdays + u";S1h=2;S1m=30"_s << "2026-03-08T01:59:59-05:00"
            << "2026-03-08T03:00:00-04:00"
            << "23:30:00"
            << "昼食 まで" << none;
        QTest::newRow("NY spring Sunday: Sundays ring the skipped 2:30 at 3:00")
            << ny << u"曜日1=日;S1h=2;S1m=30;警告1=0;use2=0"_s << "2026-03-08T01:59:59-05:00"
            << "2026-03-08T03:00:00-04:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
        QTest::newRow("NY fall Sunday: Sundays ring a repeated 1:30 the first time")
            << ny << u"曜日1=日;S1h=1;S1m=30;警告1=0;use2=0"_s << "2026-11-01T01:29:59-04:00"
            << "2026-11-01T01:30:00-04:00"
            << "00:00:00"
            << "昼食 から" << QStringList{kS1};
    }
    void theDaysAScheduleRingsOn() { checkFirstRowAndRaises(); }

    // A warning says the minutes that really remain until its schedule: its lead when on time,
    // fewer, rounded up, when caught up late; a missed one says how long before it came.
    void aWarningTellsTheMinutesLeft_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("now");
        QTest::addColumn<int>("minutes");
        const QString utc = u"UTC"_s, ny = u"America/New_York"_s;
        QTest::newRow("on time, the default lead") << utc << ""
                                                   << "1997-02-05T12:41:59Z"
                                                   << "1997-02-05T12:42:00Z" << 3;
        QTest::newRow("on time, lead 15") << utc << "S1b=15"
                                          << "1997-02-05T12:29:59Z"
                                          << "1997-02-05T12:30:00Z" << 15;
        // At 12:42:30 there are 150 seconds until 12:45, which round up to 3. At 12:43:01 there
        // are 119, which give 2.
        QTest::newRow("30 s late: 2.5 minutes left, rounded up") << utc << ""
                                                                 << "1997-02-05T12:41:50Z"
                                                                 << "1997-02-05T12:42:30Z" << 3;
        QTest::newRow("61 s late") << utc << ""
                                   << "1997-02-05T12:41:50Z"
                                   << "1997-02-05T12:43:01Z" << 2;
        QTest::newRow("150 s late: half a minute left") << utc << ""
                                                        << "1997-02-05T12:41:50Z"
                                                        << "1997-02-05T12:44:30Z" << 1;
        // The warning falls exactly on midnight, 0:05 less five minutes. It is raised on the new
        // day's first second and not a day early or late.
        QTest::newRow("a lead as long as the time since midnight: at midnight, that day's")
            << utc << "S1h=0;S1m=05;S1b=05"
            << "1997-02-04T23:59:59Z"
            << "1997-02-05T00:00:00Z" << 5;
        // At 12:40 five minutes remain, but a missed warning tells how long before the schedule it
        // was due, which is 15.
        QTest::newRow("missed: how long before it came") << utc << "S1b=15"
                                                         << "1997-02-05T12:20:00Z"
                                                         << "1997-02-05T12:40:00Z" << 15;
        // 2:55 does not exist that night and becomes 3:00, so the warning comes 10 minutes before
        // 3:10 and must say so instead of its lead of 15.
        QTest::newRow("NY spring: a 2:55 warning of 3:10 comes at 3:00, 10 minutes before")
            << ny << "S1h=3;S1m=10;S1b=15"
            << "2026-03-08T01:59:59-05:00"
            << "2026-03-08T03:00:00-04:00" << 10;
    }
    void aWarningTellsTheMinutesLeft()
    {
        const Tick t = tickOfRow();
        // Checked before the list is indexed, and it also rules out that the alarm itself or the
        // other schedule adds a raise.
        QCOMPARE(kinds(t).size(), 1);
        QCOMPARE(t.raises()[0].alarm, Alarm::Warning1);
        QTEST(t.raises()[0].minutes, "minutes");
    }

    // What the alarm window says for each raise.
    void theWordsOfEachAlarm_data()
    {
        QTest::addColumn<int>("alarm");
        QTest::addColumn<bool>("missed");
        QTest::addColumn<QDate>("dueDate");
        QTest::addColumn<int>("dueTime");
        QTest::addColumn<bool>("otherDay");
        QTest::addColumn<int>("minutes");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("message");
        // The kinds are passed as plain numbers, since the table's column is an int; the test
        // turns them back into Alarm.
        const int s1 = int(Alarm::Schedule1), w2 = int(Alarm::Warning2);
        QTest::newRow("schedule") << s1 << false << kDay << hms(12, 45, 0) << false << 0 << "昼食"
                                  << "「昼食」 の時間です。";
        QTest::newRow("warning") << w2 << false << kDay << hms(16, 17, 0) << false << 3 << "会議"
                                 << "「会議」 まで、\r 残り 3分です。";
        // When no minute is left the number is omitted, but the words and spaces around it remain,
        // so no "0分" is shown.
        QTest::newRow("warning, no minute left: no number")
            << w2 << false << kDay << hms(16, 20, 0) << false << 0 << "会議"
            << "「会議」 まで、\r 残り 分です。";
        QTest::newRow("missed schedule") << s1 << true << kDay << hms(12, 45, 0) << false << 0 << "昼食"
                                         << "「昼食」 の時間（12:45）を、\r お知らせできませんでした。";
        // The due date is written only when the raise is marked as of another day; otherwise the
        // time alone is given. Hour and minute have two digits, while month and day have no
        // leading zero.
        QTest::newRow("missed schedule of another day")
            << s1 << true << kDay << hms(9, 5, 0) << true << 0 << "昼食"
            << "「昼食」 の時間（2月5日 09:05）を、\r お知らせできませんでした。";
        QTest::newRow("missed warning") << w2 << true << kDay << hms(16, 5, 0) << false << 15 << "会議"
                                        << "「会議」 の 15分前（16:05）を、\r お知らせできませんでした。";
        // The title contains a placeholder mark. It has to come out as typed, so inserting the
        // title must not make its text a place for another value.
        QTest::newRow("a title as typed") << s1 << false << kDay << 0 << false << 0 << "「%1」"
                                          << "「「%1」」 の時間です。";
    }
    void theWordsOfEachAlarm()
    {
        QFETCH(int, alarm);
        QFETCH(bool, missed);
        QFETCH(QDate, dueDate);
        QFETCH(int, dueTime);
        QFETCH(bool, otherDay);
        QFETCH(int, minutes);
        QFETCH(QString, title);
        // The due moment's epoch second is 0 in all rows, so the expected words can come only from
        // its date and time, the flags and the minutes.
        const Raise r{Alarm(alarm), missed, {dueDate, dueTime, 0}, otherDay, minutes};
        QTEST(alarmMessage(r, title), "message");
    }

    // The next instant at which an alarm or a warning in use falls due, for a timer to sleep until.
    void theNextAlarmOrWarningDue_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("settings");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("next");
        const QString utc = u"UTC"_s, ny = u"America/New_York"_s, berlin = u"Europe/Berlin"_s;
        QTest::newRow("the morning: warning 1") << utc << ""
                                                << "1997-02-05T09:00:00+00:00"
                                                << "1997-02-05T12:42:00+00:00";
        // A timer that has just fired at 12:42 asks again with that instant. Returning it once
        // more would wake the timer at once without moving on, so the answer must be later.
        QTest::newRow("strictly after: at 12:42, the alarm") << utc << ""
                                                             << "1997-02-05T12:42:00+00:00"
                                                             << "1997-02-05T12:45:00+00:00";
        // Today's four instants are all used up at 16:20:00, so the search has to go on into the
        // next day.
        QTest::newRow("after the last: tomorrow's first") << utc << ""
                                                          << "1997-02-05T16:20:00+00:00"
                                                          << "1997-02-06T12:42:00+00:00";
        QTest::newRow("warnings off") << utc << "警告1=0;警告2=0"
                                      << "1997-02-05T09:00:00+00:00"
                                      << "1997-02-05T12:45:00+00:00";
        // With nothing in use there is no instant to sleep until, and the result is empty instead
        // of some far date.
        QTest::newRow("nothing in use: none") << utc << "use1=0;use2=0"
                                              << "1997-02-05T09:00:00+00:00"
                                              << "";
        QTest::newRow("NY spring: a skipped 2:30 at 3:00") << ny << "S1h=2;S1m=30;警告1=0;use2=0"
                                                           << "2026-03-08T01:00:00-05:00"
                                                           << "2026-03-08T03:00:00-04:00";
        // At 1:45 the first 1:30 has passed and a second one is still to come that night. It does
        // not ring, so the answer is the next night's.
        QTest::newRow("NY fall: a repeated 1:30 not again that night") << ny << "S1h=1;S1m=30;警告1=0;use2=0"
                                                                       << "2026-11-01T01:45:00-04:00"
                                                                       << "2026-11-02T01:30:00-05:00";
        QTest::newRow("Berlin spring: a skipped 2:30 at 3:00") << berlin << "S1h=2;S1m=30;警告1=0;use2=0"
                                                               << "2026-03-29T00:00:00+01:00"
                                                               << "2026-03-29T03:00:00+02:00";
        QTest::newRow("23-hour summer: 14:00 at 14:00") << kShortSummer << "S1h=14;S1m=00;警告1=0;use2=0"
                                                        << "2026-03-08T09:00:00+02:00"
                                                        << "2026-03-08T14:00:00+02:00";
        // Days a schedule does not ring on are slept over.
        const QString tokyo = u"Asia/Tokyo"_s;
        // After Friday 16:20 both schedules rest for two days. The first thing due is Monday's
        // warning at 12:42, not the alarm.
        QTest::newRow("weekdays, after Friday's last: Monday's first")
            << tokyo << "曜日1=月火水木金;曜日2=月火水木金"
            << "2026-10-16T16:20:00+09:00"
            << "2026-10-19T12:42:00+09:00";
        // Friday's 23:58 lies after the moment at which Saturday's warning would have come. The
        // next one belongs to Monday and is due on Sunday, a day that itself does not ring.
        QTest::newRow("weekdays at 0:02: Sunday evening's warning of Monday")
            << tokyo << "曜日1=月火水木金;S1h=0;S1m=02;S1b=05;use2=0"
            << "2026-10-16T23:58:00+09:00"
            << "2026-10-18T23:57:00+09:00";
        QTest::newRow("weekdays resting on holidays: over Golden Week")
            << tokyo << "曜日1=月火水木金;祝日休み1=1;警告1=0;use2=0"
            << "2026-05-01T12:45:00+09:00"
            << "2026-05-07T12:45:00+09:00";
        // January 1 and January 8, 2024 are both Mondays and holidays, so from December 25 the
        // next due time is 21 days away. A search that stopped after one or two weeks would report
        // none.
        QTest::newRow("Mondays resting on holidays: three weeks over New Year")
            << tokyo << "曜日1=月;祝日休み1=1;警告1=0;use2=0"
            << "2023-12-25T12:45:00+09:00"
            << "2024-01-15T12:45:00+09:00";
        // An empty text reads as no day at all, unlike an unreadable one such as 平日, which means
        // every day. The search has to end without a result even though both schedules are in use.
        QTest::newRow("no day at all: none") << tokyo << "曜日1=;曜日2="
                                             << "2026-10-16T09:00:00+09:00"
                                             << "";
        // Sunday's skipped 2:30 is not a ringing day, so the answer is Monday's 2:30, already at
        // the summer offset.
        QTest::newRow("NY spring, weekdays: the skipped Sunday slept over")
            << ny << "曜日1=月火水木金;S1h=2;S1m=30;警告1=0;use2=0"
            << "2026-03-07T03:00:00-05:00"
            << "2026-03-09T02:30:00-04:00";
    }
    void theNextAlarmOrWarningDue()
    {
        QFETCH(QString, zone);
        QFETCH(QString, settings);
        QFETCH(QString, after);
        const TzZone z{QTimeZone(zone.toUtf8())};
        const auto next = nextDue(reading(after, z).epochSecond, readTickSettings(texts(settings)), z);
        // No result is compared as an empty text, which the rows without anything due expect;
        // otherwise the instant is written with the offset valid at that moment.
        QTEST(next ? written(*next, zone) : QString(), "next");
    }
};

QTEST_APPLESS_MAIN(TickTest)
#include "tst_tick.moc"
