// Tests of the date, weekday, time, whole-number and spoken countdown text forms.
#include "common/textforms.h"

#include <QTest>

using namespace common;
using namespace Qt::StringLiterals;

namespace {
// Gives the time as seconds since midnight, so hms(21, 7, 3) is 75600 + 420 + 3 = 76023. The parts
// are not range-checked: hms(24, 0, 0) would give 86400, one past the last second of the day.
constexpr TimeOfDay hms(int h, int m, int s)
{
    return h * 3600 + m * 60 + s;
}
} // namespace

// Qt Test pairs each slot with the _data slot of the same name, runs that first to fill a table,
// then runs the slot once for each row. Names and types in QFETCH must match the columns added
// there, or the test aborts at run time.
class TextFormsTest final : public QObject {
    Q_OBJECT

private slots:
    void dateForms_data();
    void dateForms();
    void weekday_data();
    void weekday();
    void timeForms_data();
    void timeForms();
    void wholeNumberText_data();
    void wholeNumberText();
    void spokenDuration_data();
    void spokenDuration();
};

void TextFormsTest::dateForms_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("english");

    QTest::newRow("month and day padded") << QDate(1997, 2, 5) << u"1997年02月05日"_s << u"1997/02/05"_s;
    QTest::newRow("two-digit parts") << QDate(2024, 12, 31) << u"2024年12月31日"_s << u"2024/12/31"_s;
    QTest::newRow("five-digit year") << QDate(12345, 1, 2) << u"12345年01月02日"_s << u"12345/01/02"_s;
    // A default QDate is invalid, and both forms must turn it into empty text. A null QString
    // equals an empty one here, so either passes.
    QTest::newRow("invalid") << QDate() << QString() << QString();
}

void TextFormsTest::dateForms()
{
    QFETCH(QDate, date);
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    QCOMPARE(japaneseDate(date), japanese);
    QCOMPARE(englishDate(date), english);
}

void TextFormsTest::weekday_data()
{
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("number");
    QTest::addColumn<QString>("japanese");
    QTest::addColumn<QString>("english");

    // Numbers run from Sunday as 1 to Saturday as 7, while QDate::dayOfWeek() runs from Monday as
    // 1 to Sunday as 7. Sunday is the row where the two differ by more than one step: 7 % 7 + 1 =
    // 1.
    QTest::newRow("Sunday") << QDate(2024, 6, 2) << 1 << u"日曜日"_s << u"Sunday"_s;
    QTest::newRow("Monday") << QDate(2024, 6, 3) << 2 << u"月曜日"_s << u"Monday"_s;
    QTest::newRow("Wednesday") << QDate(1997, 2, 5) << 4 << u"水曜日"_s << u"Wednesday"_s;
    QTest::newRow("Saturday") << QDate(2024, 6, 1) << 7 << u"土曜日"_s << u"Saturday"_s;
}

void TextFormsTest::weekday()
{
    QFETCH(QDate, date);
    QFETCH(int, number);
    QFETCH(QString, japanese);
    QFETCH(QString, english);
    QCOMPARE(weekdayNumber(date), number);
    // The name tables start at index 0, so number 1 reads entry 0. A row with number 0 would
    // become a huge index through the cast.
    QCOMPARE(kJapaneseWeekdays.at(std::size_t(number - 1)).toString(), japanese);
    QCOMPARE(kEnglishWeekdays.at(std::size_t(number - 1)).toString(), english);
}

void TextFormsTest::timeForms_data()
{
    QTest::addColumn<TimeOfDay>("t");
    QTest::addColumn<QString>("h24");
    QTest::addColumn<QString>("h12");

    QTest::newRow("midnight is 12 AM") << hms(0, 0, 0) << u"00:00:00"_s << u"12:00:00 (AM)"_s;
    QTest::newRow("last second of morning") << hms(11, 59, 59) << u"11:59:59"_s << u"11:59:59 (AM)"_s;
    QTest::newRow("noon is 12 PM") << hms(12, 0, 0) << u"12:00:00"_s << u"12:00:00 (PM)"_s;
    // From 13:00 on twelve is taken off and the hour stays padded: 13 - 12 gives 01.
    QTest::newRow("one in the afternoon") << hms(13, 0, 0) << u"13:00:00"_s << u"01:00:00 (PM)"_s;
    QTest::newRow("evening") << hms(21, 7, 3) << u"21:07:03"_s << u"09:07:03 (PM)"_s;
    QTest::newRow("last second of day") << hms(23, 59, 59) << u"23:59:59"_s << u"11:59:59 (PM)"_s;
}

void TextFormsTest::timeForms()
{
    QFETCH(TimeOfDay, t);
    QFETCH(QString, h24);
    QFETCH(QString, h12);
    QCOMPARE(time24(t), h24);
    QCOMPARE(time12(t), h12);
}

void TextFormsTest::wholeNumberText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");

    QTest::newRow("leading zero dropped") << u"05"_s << u"5"_s;
    QTest::newRow("zero is empty") << u"0"_s << QString();
    QTest::newRow("plain") << u"15"_s << u"15"_s;
    QTest::newRow("spaces and zeros") << u" 007.0 "_s << u"7"_s;
    // 2.5 and 3.5 both lie halfway, and each goes to the even neighbour, 2 and 4. Rounding halves
    // upwards would give 3 here.
    QTest::newRow("half to even down") << u"2.5"_s << u"2"_s;
    QTest::newRow("half to even up") << u"3.5"_s << u"4"_s;
    QTest::newRow("negative") << u"-5"_s << u"-5"_s;
    // The result is tested for zero after rounding, so this gives empty text just as "0" does, not
    // "-0".
    QTest::newRow("rounds to zero") << u"-0.4"_s << QString();
    QTest::newRow("word unchanged") << u"abc"_s << u"abc"_s;
    QTest::newRow("exponent unchanged") << u"1e3"_s << u"1e3"_s;
    QTest::newRow("trailing letters unchanged") << u"12abc"_s << u"12abc"_s;
    QTest::newRow("empty unchanged") << QString() << QString();
}

void TextFormsTest::wholeNumberText()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    // The namespace is needed: inside this slot the bare name finds the slot itself, which takes
    // no arguments.
    QCOMPARE(common::wholeNumberText(text), expected);
}

// A countdown in the two largest units it needs, zero units left out; anything else as it is.
void TextFormsTest::spokenDuration_data()
{
    QTest::addColumn<QString>("countdown");
    QTest::addColumn<QString>("spoken");

    // The seconds are cut off, not rounded into the minutes: 52 minutes 30 seconds stays 52.
    QTest::newRow("hours and minutes") << u"02:52:30"_s << u"2時間52分"_s;
    QTest::newRow("whole hours") << u"03:00:59"_s << u"3時間"_s;
    // Hours are not wrapped into days, and the padded 01 loses its zero.
    QTest::newRow("a day and more") << u"25:01:00"_s << u"25時間1分"_s;
    QTest::newRow("minutes and seconds") << u"00:04:30"_s << u"4分30秒"_s;
    QTest::newRow("whole minutes") << u"00:05:00"_s << u"5分"_s;
    QTest::newRow("seconds") << u"00:00:09"_s << u"9秒"_s;
    // Leaving out every zero unit would give nothing to say, so the seconds stay here.
    QTest::newRow("the instant") << u"00:00:00"_s << u"0秒"_s;
    QTest::newRow("design text") << u"残り１"_s << u"残り１"_s;
    QTest::newRow("one digit minutes") << u"00:4:30"_s << u"00:4:30"_s;
    QTest::newRow("signed") << u"-1:00:00"_s << u"-1:00:00"_s;
    QTest::newRow("empty") << QString() << QString();
}

void TextFormsTest::spokenDuration()
{
    QFETCH(QString, countdown);
    QTEST(common::spokenDuration(countdown), "spoken");
}

// No window or font is used, so the tests run under a QCoreApplication and need no display.
QTEST_GUILESS_MAIN(TextFormsTest)
#include "tst_textforms.moc"
