// Tests of the strict and lenient number readings, boolean text, number text and time readings.
#include "common/readings.h"

#include <QTest>

#include <cfloat>
#include <cmath>
#include <string>

using namespace common;
using namespace Qt::StringLiterals;

// Pins down how texts become numbers, switches, times and weekdays, and how values become text
// again. Most slots come in pairs: the _data slot fills a table and its partner runs once per row,
// fetching columns by name. Readers that can fail return an optional, so their tables carry a flag
// for whether a value is expected, and the value column is just filler where that flag is false.
// The lenient reading has no such flag, since it gives a number for whatever text it gets. The
// writing tests lean on the strict readers, because written text has to be readable again.
class ReadingsTest final : public QObject {
    Q_OBJECT

private slots:
    void strictReading_data();
    void strictReading();
    void singleReadingRange();
    void byteReading_data();
    void byteReading();
    void int32Reading_data();
    void int32Reading();
    void roundToByte_data();
    void roundToByte();
    void lenientReading_data();
    void lenientReading();
    void booleanReading_data();
    void booleanReading();
    void booleanTextIsCapitalised();
    void switchReadings_data();
    void switchReadings();
    void numberTextOfSingle_data();
    void numberTextOfSingle();
    void numberTextOfDouble_data();
    void numberTextOfDouble();
    void numberTextOfWholeNumbers();
    void numberTextReadsBack_data();
    void numberTextReadsBack();
    void timeOfDayReading_data();
    void timeOfDayReading();
    void leadReading_data();
    void leadReading();
    void weekdaysReading_data();
    void weekdaysReading();
};

// Which texts are numbers at all, read as double and as single.
void ReadingsTest::strictReading_data()
{
    // One flag serves both readers, so a row belongs here only if double and single agree on
    // whether the text is a number. Texts that fit just one of them are tested in
    // singleReadingRange().
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("value");

    QTest::newRow("integer") << u"3072"_s << true << 3072.0;
    QTest::newRow("fraction") << u"10.5"_s << true << 10.5;
    QTest::newRow("negative") << u"-120"_s << true << -120.0;
    QTest::newRow("plus sign") << u"+7"_s << true << 7.0;
    QTest::newRow("surrounding spaces") << u"  12.25 "_s << true << 12.25;
    QTest::newRow("no integer part") << u".5"_s << true << 0.5;
    QTest::newRow("no fraction part") << u"5."_s << true << 5.0;
    QTest::newRow("signed point fraction") << u"-.25"_s << true << -0.25;
    QTest::newRow("leading zeros") << u"0120"_s << true << 120.0;
    // The value is 1e-401, far below the smallest double above zero (about 4.9e-324). Too small is
    // not an error: the reading succeeds with 0, whereas too large fails.
    QTest::newRow("underflow is zero") << u"0."_s + QString(400, u'0') + u"1"_s << true << 0.0;

    QTest::newRow("empty") << QString() << false << 0.0;
    QTest::newRow("only spaces") << u" "_s << false << 0.0;
    // Exponents are refused even though they are common number syntax, which is why numberText()
    // must write long digits instead of "1e3".
    QTest::newRow("exponent") << u"1e3"_s << false << 0.0;
    QTest::newRow("two points") << u"1.2.3"_s << false << 0.0;
    QTest::newRow("lone plus") << u"+"_s << false << 0.0;
    QTest::newRow("lone minus") << u"-"_s << false << 0.0;
    QTest::newRow("lone point") << u"."_s << false << 0.0;
    QTest::newRow("sign and point") << u"-."_s << false << 0.0;
    QTest::newRow("two signs") << u"--1"_s << false << 0.0;
    QTest::newRow("space after sign") << u"- 1"_s << false << 0.0;
    QTest::newRow("space inside") << u"1 2"_s << false << 0.0;
    QTest::newRow("thousands separator") << u"1,000"_s << false << 0.0;
    QTest::newRow("hexadecimal") << u"0x10"_s << false << 0.0;
    QTest::newRow("word") << u"abc"_s << false << 0.0;
    QTest::newRow("trailing letters") << u"12abc"_s << false << 0.0;
    QTest::newRow("infinity") << u"inf"_s << false << 0.0;
    QTest::newRow("not a number") << u"nan"_s << false << 0.0;
    // Spaces around a number are accepted but a tab is not. The lenient reading differs: it skips
    // tabs and line breaks.
    QTest::newRow("tab around") << u"\t5"_s << false << 0.0;
    QTest::newRow("full-width digits") << u"１２"_s << false << 0.0;
    // 1e400 is beyond the largest double (about 1.8e308), so the result is no value rather than
    // infinity.
    QTest::newRow("too large for double") << u"1"_s + QString(400, u'0') << false << 0.0;
}

// Reads the same text with both readers. A failed QCOMPARE leaves the slot at once, so past the
// two has_value() checks a true flag guarantees that dereferencing is valid.
void ReadingsTest::strictReading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(double, value);
    const auto d = readDouble(text);
    const auto f = readSingle(text);
    QCOMPARE(d.has_value(), ok);
    QCOMPARE(f.has_value(), ok);
    if (ok) {
        QCOMPARE(*d, value);
        // The expected single is the table's double narrowed to float, so one value column is
        // enough for both.
        QCOMPARE(*f, float(value));
    }
}

void ReadingsTest::singleReadingRange()
{
    // The largest float reads; a value that would round to infinity does not, yet fits a double.
    QCOMPARE(readSingle(u"340282346638528859811704183484516925440"), FLT_MAX);
    // A 1 and 39 zeros make 1e39, above FLT_MAX (about 3.4e38) but well inside the range of a
    // double.
    const QString tooLarge = u"1"_s + QString(39, u'0');
    QVERIFY(!readSingle(tooLarge));
    QCOMPARE(readDouble(tooLarge), 1e39);
}

void ReadingsTest::byteReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    // Exact halves go to the even neighbour: 10.5 lies between 10 and 11 and gives 10, while 11.5
    // gives 12. Rounding half up would give 11 for this row.
    QTest::newRow("half down to even") << u"10.5"_s << true << 10;
    QTest::newRow("half up to even") << u"11.5"_s << true << 12;
    QTest::newRow("above half") << u"12.6"_s << true << 13;
    QTest::newRow("zero half") << u"0.5"_s << true << 0;
    QTest::newRow("top") << u"255"_s << true << 255;
    QTest::newRow("half below top") << u"254.5"_s << true << 254;
    QTest::newRow("small negative rounds to 0") << u"-0.4"_s << true << 0;
    QTest::newRow("spaces") << u" 14 "_s << true << 14;

    // The range is judged after rounding. 255.5 becomes 256 and is refused, while 254.5 becomes
    // 254 and passes; likewise -0.4 becomes 0 but -0.6 becomes -1.
    QTest::newRow("rounds above top") << u"255.5"_s << false << 0;
    QTest::newRow("above top") << u"256"_s << false << 0;
    QTest::newRow("rounds to -1") << u"-0.6"_s << false << 0;
    QTest::newRow("word") << u"abc"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
}

void ReadingsTest::byteReading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto b = readByte(text);
    QCOMPARE(b.has_value(), ok);
    if (ok)
        QCOMPARE(int(*b), value);
}

void ReadingsTest::int32Reading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint32>("value");

    // The limits need more precision than a float has: its 24 significant bits cannot tell
    // 2147483647 from 2147483648, so a reading by way of single would fail the rows below.
    QTest::newRow("colour value") << u"16711680"_s << true << 16711680;
    QTest::newRow("half to even") << u"2.5"_s << true << 2;
    QTest::newRow("negative half to even") << u"-2.5"_s << true << -2;
    QTest::newRow("largest") << u"2147483647"_s << true << 2147483647;
    QTest::newRow("half below largest") << u"2147483646.5"_s << true << 2147483646;
    // Written as a subtraction because 2147483648 does not fit an int, so a plain negated literal
    // would have a wider type.
    QTest::newRow("smallest") << u"-2147483648"_s << true << qint32(-2147483647 - 1);
    // The half lies between -2147483649 and -2147483648. The even one is -2147483648, which is
    // still in range, so this succeeds although the text itself is below the minimum.
    QTest::newRow("half below smallest, to even") << u"-2147483648.5"_s << true << qint32(-2147483647 - 1);

    // Here the even neighbour is 2147483648, one past the maximum, so the same rounding rule leads
    // to a refusal.
    QTest::newRow("rounds above largest") << u"2147483647.5"_s << false << 0;
    QTest::newRow("below smallest") << u"-2147483649"_s << false << 0;
    QTest::newRow("exponent") << u"1e3"_s << false << 0;
}

void ReadingsTest::int32Reading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(qint32, value);
    const auto i = readInt32(text);
    QCOMPARE(i.has_value(), ok);
    if (ok)
        QCOMPARE(*i, value);
}

// A font size in points rounded to a byte.
void ReadingsTest::roundToByte_data()
{
    QTest::addColumn<double>("size");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    QTest::newRow("10.5") << 10.5 << true << 10;
    QTest::newRow("11.5") << 11.5 << true << 12;
    QTest::newRow("12.6") << 12.6 << true << 13;
    QTest::newRow("300") << 300.0 << false << 0;
    // NaN and infinity can reach this function because it takes a double directly; the strict text
    // readings refuse "nan" and "inf" beforehand. Neither has a byte value, so the result must be
    // empty.
    QTest::newRow("NaN") << std::nan("") << false << 0;
    QTest::newRow("infinity") << HUGE_VAL << false << 0;
}

void ReadingsTest::roundToByte()
{
    QFETCH(double, size);
    QFETCH(bool, ok);
    QFETCH(int, value);
    // The namespace is needed: inside this slot the bare name would find the slot itself, which
    // takes no arguments.
    const auto b = common::roundToByte(size);
    QCOMPARE(b.has_value(), ok);
    if (ok)
        QCOMPARE(int(*b), value);
}

void ReadingsTest::lenientReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");

    // The reading keeps the number at the front and stops at the first character that cannot
    // continue it, so a unit after the number does no harm.
    QTest::newRow("size text") << u" 14 ﾎﾟｲﾝﾄ"_s << 14.0;
    QTest::newRow("word") << u"abc"_s << 0.0;
    QTest::newRow("empty") << QString() << 0.0;
    // The comma ends the number, so "1,000" gives 1, not 1000. The strict reading refuses the same
    // text.
    QTest::newRow("thousands separator stops") << u"1,000"_s << 1.0;
    QTest::newRow("leading zero") << u"0120"_s << 120.0;
    QTest::newRow("fraction") << u"12.5"_s << 12.5;
    QTest::newRow("negative") << u"-100"_s << -100.0;
    QTest::newRow("plus") << u"+8"_s << 8.0;
    QTest::newRow("spaces inside skipped") << u"1 2 3"_s << 123.0;
    // White space is skipped wherever it stands, even between sign and digits and across a line
    // break: what remains is "-15".
    QTest::newRow("tabs and line breaks skipped") << u"\t- 1\r\n5"_s << -15.0;
    QTest::newRow("second point stops") << u"1.2.3"_s << 1.2;
    QTest::newRow("exponent stops") << u"1e3"_s << 1.0;
    QTest::newRow("point fraction") << u".5"_s << 0.5;
    QTest::newRow("sign without digits") << u"-abc"_s << 0.0;
    QTest::newRow("sign after digits stops") << u"5-3"_s << 5.0;
    // The second sign stops the reading before a digit was seen, and no digits means 0, not an
    // error.
    QTest::newRow("two signs") << u"--5"_s << 0.0;
    // These are 401 nines, too large for a double. The result is capped at DBL_MAX, so callers get
    // a finite number where the strict reading gives none.
    QTest::newRow("too many digits") << u"9"_s + QString(400, u'9') << DBL_MAX;
}

void ReadingsTest::lenientReading()
{
    QFETCH(QString, text);
    QFETCH(double, value);
    QCOMPARE(readLenient(text), value);
}

void ReadingsTest::booleanReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<bool>("value");

    // Two forms are accepted: the words true and false in any letter case, or a number, where 0 is
    // false and anything else is true. Spaces around either are ignored.
    QTest::newRow("True") << u"True"_s << true << true;
    QTest::newRow("FALSE") << u"FALSE"_s << true << false;
    QTest::newRow("mixed case, spaces") << u" tRuE "_s << true << true;
    QTest::newRow("zero") << u"0"_s << true << false;
    QTest::newRow("zero with fraction") << u"-0.0"_s << true << false;
    QTest::newRow("one") << u"1"_s << true << true;
    QTest::newRow("negative") << u"-1"_s << true << true;
    QTest::newRow("fraction") << u"0.5"_s << true << true;

    QTest::newRow("empty") << QString() << false << false;
    QTest::newRow("other word") << u"yes"_s << false << false;
    // The whole word has to match; neither a longer word nor an abbreviation counts.
    QTest::newRow("longer word") << u"truex"_s << false << false;
    QTest::newRow("abbreviation") << u"t"_s << false << false;
}

void ReadingsTest::booleanReading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    QFETCH(bool, value);
    const auto b = readBoolean(text);
    QCOMPARE(b.has_value(), ok);
    if (ok)
        QCOMPARE(*b, value);
}

void ReadingsTest::booleanTextIsCapitalised()
{
    QCOMPARE(booleanText(true), u"True"_s);
    QCOMPARE(booleanText(false), u"False"_s);
}

// The two rules for switches stored as numbers: "is 1" (alarms, check boxes) and "not 0" (rows shown).
void ReadingsTest::switchReadings_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<bool>("one");
    QTest::addColumn<bool>("nonZero");

    QTest::newRow("1") << u"1"_s << true << true << true;
    QTest::newRow("0") << u"0"_s << true << false << false;
    // This is where the two rules part: 2 is not 1, so isOne() says false, but it is not 0 either,
    // so notZero() says true. Swapping one function for the other would change such values.
    QTest::newRow("2: not 0, not 1") << u"2"_s << true << false << true;
    QTest::newRow("-1") << u"-1"_s << true << false << true;
    QTest::newRow("0.5") << u"0.5"_s << true << false << true;
    // The comparison is by numeric value, not by characters, so "1.0" and " +1 " are 1 as well.
    QTest::newRow("1.0 is 1") << u"1.0"_s << true << true << true;
    QTest::newRow("spaces and sign") << u" +1 "_s << true << true << true;
    QTest::newRow("-0.0 is 0") << u"-0.0"_s << true << false << false;
    // Neither function knows the boolean words, unlike readBoolean(). The result is empty, which a
    // caller must keep apart from a readable false.
    QTest::newRow("True is a word, not a number") << u"True"_s << false << false << false;
    QTest::newRow("empty") << QString() << false << false << false;
    QTest::newRow("full-width 1") << u"１"_s << false << false << false;
}

void ReadingsTest::switchReadings()
{
    QFETCH(QString, text);
    QFETCH(bool, readable);
    const auto one = isOne(text);
    const auto nonZero = notZero(text);
    QCOMPARE(one.has_value(), readable);
    QCOMPARE(nonZero.has_value(), readable);
    if (readable) {
        QTEST(*one, "one");
        QTEST(*nonZero, "nonZero");
    }
}

void ReadingsTest::numberTextOfSingle_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction") << 10.5f << u"10.5"_s;
    QTest::newRow("whole") << 3072.0f << u"3072"_s;
    QTest::newRow("whole without point") << 12.0f << u"12"_s;
    QTest::newRow("negative") << -120.0f << u"-120"_s;
    // The float nearest 0.1 is really 0.100000001490116 and so on. The text is the shortest one
    // that still reads back as that float, so the extra digits must not show.
    QTest::newRow("shortest, not the exact float") << 0.1f << u"0.1"_s;
    QTest::newRow("font size") << 10.2f << u"10.2"_s;
    // The sign of a negative zero is dropped, so "-0" is not written.
    QTest::newRow("negative zero") << -0.0f << u"0"_s;
    QTest::newRow("small, no exponent") << 1e-7f << u"0.0000001"_s;
}

void ReadingsTest::numberTextOfSingle()
{
    // The type matters: fetched as double, the value would pick the other overload and 0.1f would
    // be written with its extra digits.
    QFETCH(float, value);
    QFETCH(QString, text);
    QCOMPARE(numberText(value), text);
}

void ReadingsTest::numberTextOfDouble_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");

    QTest::newRow("fraction") << 0.1 << u"0.1"_s;
    QTest::newRow("colour value") << 16711680.0 << u"16711680"_s;
    QTest::newRow("negative zero") << -0.0 << u"0"_s;
    // Plain digits are kept at this size too, since the strict reading takes no exponent.
    QTest::newRow("large, no exponent") << 1e21 << u"1000000000000000000000"_s;
}

void ReadingsTest::numberTextOfDouble()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QCOMPARE(numberText(value), text);
}

// Covers a wide, a narrow and a plain int, each of which must find an overload for whole numbers
// without an ambiguous call.
void ReadingsTest::numberTextOfWholeNumbers()
{
    QCOMPARE(numberText(std::int64_t(-120)), u"-120"_s);
    QCOMPARE(numberText(std::uint8_t(255)), u"255"_s); // a byte must not pick the float overload
    QCOMPARE(numberText(0), u"0"_s);
}

// What the program writes, its strict reading gives back unchanged.
void ReadingsTest::numberTextReadsBack_data()
{
    QTest::addColumn<float>("value");

    // The ends of the float range are the hard cases. A text rounded up too far from FLT_MAX would
    // be refused as too large, and FLT_TRUE_MIN (about 1.4e-45) needs over forty zeros after the
    // point.
    QTest::newRow("largest") << FLT_MAX;
    QTest::newRow("smallest normal") << FLT_MIN;
    QTest::newRow("smallest subnormal") << FLT_TRUE_MIN;
    QTest::newRow("third") << 1.0f / 3.0f;
    QTest::newRow("negative fraction") << -16.2f;
}

void ReadingsTest::numberTextReadsBack()
{
    QFETCH(float, value);
    const QString text = numberText(value);
    QVERIFY(!text.contains(u'e'));
    // Compares the optional itself with the number, so an empty reading fails here too without a
    // separate has_value() check.
    QCOMPARE(readSingle(text), value);
    // Widening to double is exact, but the shortest text of the double may be longer than that of
    // the float, so this tests the other overload on its own digits.
    QCOMPARE(readDouble(numberText(double(value))), double(value));
}

void ReadingsTest::timeOfDayReading_data()
{
    QTest::addColumn<QString>("hour");
    QTest::addColumn<QString>("minute");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    // The value is seconds since midnight: 12 * 3600 + 45 * 60 = 43200 + 2700 = 45900.
    QTest::newRow("12:45") << u"12"_s << u"45"_s << true << 45900;
    QTest::newRow("0:00") << u"0"_s << u"00"_s << true << 0;
    QTest::newRow("one digit each") << u"7"_s << u"5"_s << true << 7 * 3600 + 5 * 60;
    QTest::newRow("last minute") << u"23"_s << u"59"_s << true << 86340;

    // Midnight is written 0:00 only; 24:00 is refused, so the largest result is 23:59, or 86340.
    QTest::newRow("hour 24") << u"24"_s << u"00"_s << false << 0;
    QTest::newRow("hour 25") << u"25"_s << u"00"_s << false << 0;
    QTest::newRow("minute 60") << u"12"_s << u"60"_s << false << 0;
    QTest::newRow("word") << u"ab"_s << u"00"_s << false << 0;
    QTest::newRow("empty hour") << QString() << u"00"_s << false << 0;
    QTest::newRow("empty minute") << u"12"_s << QString() << false << 0;
    // Stricter than the number readings: each part is one or two ASCII digits, with no spaces,
    // sign or point. Leading zeros count towards the length, so "005" is refused.
    QTest::newRow("leading space") << u" 7"_s << u"00"_s << false << 0;
    QTest::newRow("three digits") << u"123"_s << u"00"_s << false << 0;
    QTest::newRow("three-digit minute") << u"1"_s << u"005"_s << false << 0;
    QTest::newRow("negative") << u"-1"_s << u"00"_s << false << 0;
    QTest::newRow("fraction") << u"7.5"_s << u"00"_s << false << 0;
    QTest::newRow("colon in hour") << u"1:2"_s << u"00"_s << false << 0;
    // The colon comes right after '9' in character order, so a digit test reaching one too far
    // would take "2:" for 2 * 10 + 10 = 30 minutes.
    QTest::newRow("colon in minute") << u"1"_s << u"2:"_s << false << 0;
    QTest::newRow("full-width digit") << u"１"_s << u"00"_s << false << 0;
}

void ReadingsTest::timeOfDayReading()
{
    QFETCH(QString, hour);
    QFETCH(QString, minute);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto t = timeOfDay(hour, minute);
    QCOMPARE(t.has_value(), ok);
    if (ok)
        QCOMPARE(*t, value);
}

void ReadingsTest::leadReading_data()
{
    QTest::addColumn<QString>("lead");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("value");

    // The lead is a number of minutes, handled like the minutes of hour 0: 5 * 60 = 300 seconds.
    // The limit is therefore 59, and a lead of a full hour is refused.
    QTest::newRow("05") << u"05"_s << true << 300;
    QTest::newRow("0") << u"0"_s << true << 0;
    QTest::newRow("59") << u"59"_s << true << 3540;
    QTest::newRow("60") << u"60"_s << false << 0;
    QTest::newRow("empty") << QString() << false << 0;
    QTest::newRow("colon") << u"5:00"_s << false << 0;
}

void ReadingsTest::leadReading()
{
    QFETCH(QString, lead);
    QFETCH(bool, ok);
    QFETCH(int, value);
    const auto t = leadAsTimeOfDay(lead);
    QCOMPARE(t.has_value(), ok);
    if (ok)
        QCOMPARE(*t, value);
}

// The days of a schedule as a hand edit may write them, and as the program writes them back.
void ReadingsTest::weekdaysReading_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<QString>("written"); // the days read, as weekdaysText() writes them

    QTest::newRow("every day") << u"日月火水木金土"_s << true << u"日月火水木金土"_s;
    QTest::newRow("weekdays") << u"月火水木金"_s << true << u"月火水木金"_s;
    // The days form a set: the order typed is lost and writing starts from Sunday. For the same
    // reason a repeated day, as in the next row, appears once.
    QTest::newRow("any order, written from Sunday") << u"土日"_s << true << u"日土"_s;
    QTest::newRow("a day twice") << u"月月"_s << true << u"月"_s;
    QTest::newRow("spaces, commas, 、 and ・ between") << u" 月, 水、金・土　"_s << true << u"月水金土"_s;
    // The ending 曜日 has to be consumed together with the day before it. Read character by
    // character, its 日 would add Sunday to the schedule.
    QTest::newRow("曜日 after a day is no Sunday") << u"月曜日水曜日"_s << true << u"月水"_s;
    QTest::newRow("曜 after a day") << u"月曜・金曜"_s << true << u"月金"_s;
    QTest::newRow("日曜日 is Sunday") << u"日曜日"_s << true << u"日"_s;
    // Unlike the other readings, empty text succeeds here and means a schedule without days. It
    // must stay distinct from an unreadable text, which gives no value.
    QTest::newRow("empty: no day") << QString() << true << QString();
    QTest::newRow("a word") << u"平日"_s << false << QString();
    QTest::newRow("English") << u"Mon"_s << false << QString();
    QTest::newRow("a number") << u"1"_s << false << QString();
    // The ending counts only after a day; on its own it is refused, and its 日 is not taken as
    // Sunday.
    QTest::newRow("曜日 alone") << u"曜日"_s << false << QString();
}

void ReadingsTest::weekdaysReading()
{
    QFETCH(QString, text);
    QFETCH(bool, ok);
    const auto days = readWeekdays(text);
    QCOMPARE(days.has_value(), ok);
    // The days are compared through weekdaysText(), so the test does not depend on how the set is
    // stored, but a fault in the writer would show here as well.
    if (ok)
        QTEST(weekdaysText(*days), "written");
}

// Supplies a main() without a GUI application. The .moc included below holds the meta-object code
// for the Q_OBJECT class, which is needed here because the class is declared in a .cpp.
QTEST_GUILESS_MAIN(ReadingsTest)
#include "tst_readings.moc"
