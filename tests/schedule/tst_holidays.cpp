// Japan's national holidays: whole years against the published calendars, the equinox days, and
// each change of the law.
#include "schedule/holidays.h"

#include <QTest>

using namespace schedule;
using namespace Qt::StringLiterals;

namespace {

// "MM-DD name" of every holiday of `year`, in the order of the calendar.
QStringList holidaysOf(int year)
{
    // The walk asks holidayName() about each day of the year and keeps the days that have a name.
    // It ends when adding a day leaves the year, so leap years need no care, and the result is in
    // date order as the expected lists are.
    QStringList found;
    for (QDate d(year, 1, 1); d.year() == year; d = d.addDays(1)) {
        if (const auto name = holidayName(d))
            found << d.toString(u"MM-dd") + u' ' + name->toString();
    }
    return found;
}

} // namespace

// Three views of one function, holidayName(): whole years, which also catch a day wrongly named a
// holiday; a hundred years of equinoxes; and single dates on either side of each change of the
// rules.
class HolidaysTest : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The calendars the Cabinet Office published: every holiday and no other day.
    void everyHolidayOfAYear_data()
    {
        QTest::addColumn<int>("year");
        QTest::addColumn<QStringList>("holidays");
        // May 5, August 11 and November 3 fall on Sundays, so the following Mondays are
        // substitutes. April 30 and May 2 are holidays only because each lies between two others.
        QTest::newRow("2019: the new era, no emperor's birthday")
            << 2019 << QStringList{u"01-01 元日"_s,           u"01-14 成人の日"_s,   u"02-11 建国記念の日"_s,
                                   u"03-21 春分の日"_s,       u"04-29 昭和の日"_s,   u"04-30 国民の休日"_s,
                                   u"05-01 即位の日"_s,       u"05-02 国民の休日"_s, u"05-03 憲法記念日"_s,
                                   u"05-04 みどりの日"_s,     u"05-05 こどもの日"_s, u"05-06 振替休日"_s,
                                   u"07-15 海の日"_s,         u"08-11 山の日"_s,     u"08-12 振替休日"_s,
                                   u"09-16 敬老の日"_s,       u"09-23 秋分の日"_s,   u"10-14 体育の日"_s,
                                   u"10-22 即位礼正殿の儀"_s, u"11-03 文化の日"_s,   u"11-04 振替休日"_s,
                                   u"11-23 勤労感謝の日"_s};
        // May 3 is a Sunday and the next two days are holidays already, so the substitute moves on
        // to May 6. July 23 and 24 and August 10 replace the usual dates in this year alone.
        QTest::newRow("2020: the Olympic days in July and August")
            << 2020 << QStringList{u"01-01 元日"_s,         u"01-13 成人の日"_s,   u"02-11 建国記念の日"_s,
                                   u"02-23 天皇誕生日"_s,   u"02-24 振替休日"_s,   u"03-20 春分の日"_s,
                                   u"04-29 昭和の日"_s,     u"05-03 憲法記念日"_s, u"05-04 みどりの日"_s,
                                   u"05-05 こどもの日"_s,   u"05-06 振替休日"_s,   u"07-23 海の日"_s,
                                   u"07-24 スポーツの日"_s, u"08-10 山の日"_s,     u"09-21 敬老の日"_s,
                                   u"09-22 秋分の日"_s,     u"11-03 文化の日"_s,   u"11-23 勤労感謝の日"_s};
        // August 8 is a Sunday and gives a substitute on the 9th. October has no entry, as its
        // holiday was moved to July.
        QTest::newRow("2021: moved again, 山の日 on a Sunday")
            << 2021 << QStringList{u"01-01 元日"_s,       u"01-11 成人の日"_s,     u"02-11 建国記念の日"_s,
                                   u"02-23 天皇誕生日"_s, u"03-20 春分の日"_s,     u"04-29 昭和の日"_s,
                                   u"05-03 憲法記念日"_s, u"05-04 みどりの日"_s,   u"05-05 こどもの日"_s,
                                   u"07-22 海の日"_s,     u"07-23 スポーツの日"_s, u"08-08 山の日"_s,
                                   u"08-09 振替休日"_s,   u"09-20 敬老の日"_s,     u"09-23 秋分の日"_s,
                                   u"11-03 文化の日"_s,   u"11-23 勤労感謝の日"_s};
        // September 21 and 23 are holidays with one weekday between them, which makes the 22nd a
        // holiday too. May 3 is a Sunday, and its substitute comes after the 4th and 5th.
        QTest::newRow("2026: a substitute after three holidays, a day between two")
            << 2026 << QStringList{u"01-01 元日"_s,         u"01-12 成人の日"_s,   u"02-11 建国記念の日"_s,
                                   u"02-23 天皇誕生日"_s,   u"03-20 春分の日"_s,   u"04-29 昭和の日"_s,
                                   u"05-03 憲法記念日"_s,   u"05-04 みどりの日"_s, u"05-05 こどもの日"_s,
                                   u"05-06 振替休日"_s,     u"07-20 海の日"_s,     u"08-11 山の日"_s,
                                   u"09-21 敬老の日"_s,     u"09-22 国民の休日"_s, u"09-23 秋分の日"_s,
                                   u"10-12 スポーツの日"_s, u"11-03 文化の日"_s,   u"11-23 勤労感謝の日"_s};
        QTest::newRow("2027: the spring equinox on a Sunday")
            << 2027 << QStringList{u"01-01 元日"_s,       u"01-11 成人の日"_s,    u"02-11 建国記念の日"_s,
                                   u"02-23 天皇誕生日"_s, u"03-21 春分の日"_s,    u"03-22 振替休日"_s,
                                   u"04-29 昭和の日"_s,   u"05-03 憲法記念日"_s,  u"05-04 みどりの日"_s,
                                   u"05-05 こどもの日"_s, u"07-19 海の日"_s,      u"08-11 山の日"_s,
                                   u"09-20 敬老の日"_s,   u"09-23 秋分の日"_s,    u"10-11 スポーツの日"_s,
                                   u"11-03 文化の日"_s,   u"11-23 勤労感謝の日"_s};
    }
    void everyHolidayOfAYear()
    {
        QFETCH(int, year);
        // The entire lists are compared, so a missing day, an extra day and a wrong name each fail
        // the year.
        QTEST(holidaysOf(year), "holidays");
    }

    // The equinox days of 2000 to 2099 as the formula's published table gives them (checked here
    // against the sun's place too): March 19 + digit, September 21 + digit.
    void equinoxDays()
    {
        // One digit for each year, the first for 2000. That digit is 1, giving March 20, 2000; the
        // digit for 2002 is 2, giving March 21.
        const QString spring = u"11221122112211221122112211121112111211121112111211"
                               u"12111211111111111111111111111111111111111101110111"_s;
        const QString autumn = u"22222222222212221222122212221222122212221222112211"
                               u"22112211221122112211221122111211121112111211121112"_s;
        // A digit lost or doubled would shift all later years, so the lengths are checked before
        // the strings are indexed.
        QCOMPARE(spring.size(), 100);
        QCOMPARE(autumn.size(), 100);
        for (int year = 2000; year < 2100; ++year) {
            const QDate march(year, 3, 19 + spring[year - 2000].digitValue());
            const QDate september(year, 9, 21 + autumn[year - 2000].digitValue());
            QCOMPARE(holidayName(march).value_or(u""), u"春分の日");
            // The day before may be no holiday or one of another name; it just must not carry the
            // equinox's name. An absent name becomes an empty text, which contains nothing.
            QCOMPARE(holidayName(march.addDays(-1)).value_or(u"").contains(u"春分"), false);
            QCOMPARE(holidayName(september).value_or(u""), u"秋分の日");
        }
    }

    // Each change of the law, on the days it first and last held; "" where a day is no holiday.
    void theLawAsItStood_data()
    {
        QTest::addColumn<QDate>("date");
        QTest::addColumn<QString>("name");
        // The name is copied into a string that the test table owns; an empty view becomes the
        // empty text that stands for no holiday.
        const auto row = [](const char *what, QDate d, QStringView name) {
            QTest::newRow(what) << d << name.toString();
        };
        row("before the law", QDate(1948, 5, 5), u"");
        row("the law's first autumn", QDate(1948, 9, 23), u"秋分の日");
        // February 11, 1973 was a Sunday and a holiday, yet the Monday is an ordinary day. April
        // 29 of that year was a Sunday as well, and there the next row expects a substitute.
        row("a Sunday before substitutes began", QDate(1973, 2, 12), u"");
        row("the first substitute", QDate(1973, 4, 30), u"振替休日");
        row("a royal wedding, 1959", QDate(1959, 4, 10), u"皇太子明仁親王の結婚の儀");
        row("the Showa emperor's funeral", QDate(1989, 2, 24), u"昭和天皇の大喪の礼");
        row("the enthronement, 1990", QDate(1990, 11, 12), u"即位礼正殿の儀");
        row("a royal wedding, 1993", QDate(1993, 6, 9), u"皇太子徳仁親王の結婚の儀");
        row("emperor's birthday in April until 1988", QDate(1988, 4, 29), u"天皇誕生日");
        row("then みどりの日", QDate(1989, 4, 29), u"みどりの日");
        row("emperor's birthday in December from 1989", QDate(1989, 12, 23), u"天皇誕生日");
        row("last December birthday, a Sunday", QDate(2018, 12, 24), u"振替休日");
        row("no December birthday in 2019", QDate(2019, 12, 23), u"");
        row("昭和の日 from 2007, on a Sunday", QDate(2007, 4, 30), u"振替休日");
        row("May 4 a Sunday before the day between began", QDate(1986, 5, 4), u"");
        // May 3, 1987 was a Sunday, so the 4th counts as its substitute and not as the day between
        // two holidays. In 1988 no Sunday is involved and the other name applies.
        row("May 4 after a Sunday: the substitute", QDate(1987, 5, 4), u"振替休日");
        row("the first day between two holidays", QDate(1988, 5, 4), u"国民の休日");
        row("the last May 4 between two holidays", QDate(2006, 5, 4), u"国民の休日");
        row("May 4 a holiday of its own from 2007", QDate(2007, 5, 4), u"みどりの日");
        // May 4, 2008 was a Sunday and the 5th is a holiday itself, so the substitute is the first
        // free day, the 6th.
        row("a substitute past two holidays, 2008", QDate(2008, 5, 6), u"振替休日");
        row("成人の日 on the 15th until 1999", QDate(1999, 1, 15), u"成人の日");
        row("成人の日 a Monday from 2000", QDate(2000, 1, 10), u"成人の日");
        row("no 成人の日 on the 15th in 2000", QDate(2000, 1, 15), u"");
        row("no 海の日 before 1996", QDate(1995, 7, 20), u"");
        row("海の日 on the 20th", QDate(1996, 7, 20), u"海の日");
        row("海の日 a Monday from 2003", QDate(2003, 7, 21), u"海の日");
        row("敬老の日 on the 15th until 2002, a Sunday", QDate(2002, 9, 16), u"振替休日");
        row("敬老の日 a Monday from 2003", QDate(2003, 9, 15), u"敬老の日");
        row("体育の日 on the 10th until 1999, a Sunday", QDate(1999, 10, 11), u"振替休日");
        row("体育の日 a Monday from 2000", QDate(2000, 10, 9), u"体育の日");
        row("スポーツの日 from 2022", QDate(2022, 10, 10), u"スポーツの日");
        row("no October holiday in 2021", QDate(2021, 10, 11), u"");
        row("no 山の日 before 2016", QDate(2015, 8, 11), u"");
        row("the first 山の日", QDate(2016, 8, 11), u"山の日");
        row("a day between two holidays, 2009", QDate(2009, 9, 22), u"国民の休日");
        row("no 建国記念の日 before 1967", QDate(1966, 2, 11), u"");
        row("the first 敬老の日", QDate(1966, 9, 15), u"敬老の日");
        // The table in equinoxDays() stops at 2099; this row holds the calculation to a year
        // beyond it.
        row("an equinox after 2099", QDate(2100, 3, 20), u"春分の日");
        row("an ordinary day", QDate(2027, 1, 4), u"");
    }
    void theLawAsItStood()
    {
        QFETCH(QDate, date);
        // A day without a holiday gives no value, and it is turned into the empty text that the
        // rows use for it.
        QTEST(holidayName(date).value_or(u"").toString(), "name");
    }
};

QTEST_APPLESS_MAIN(HolidaysTest)
#include "tst_holidays.moc"
