// Japan's national holidays: the law's days as they moved over the years, its equinox days, and
// the days its rules add (振替休日, 国民の休日).
#include "schedule/holidays.h"

namespace schedule {

namespace {

// The day of the month of the spring or autumn equinox in Japan, by the formula the calendar
// offices publish for 1900 to 2150 (millionths of a day, so that no rounding of a float moves a
// day); 0 outside those years.
int equinoxDay(int year, bool spring)
{
    struct Span {
        int from, to;
        long long springBase, autumnBase; // millionths of a day
        int leapFrom;                     // the year the leap-day correction counts from
    };
    static constexpr Span kSpans[] = {{1900, 1979, 20'835'700, 23'258'800, 1983},
                                      {1980, 2099, 20'843'100, 23'248'800, 1980},
                                      {2100, 2150, 21'851'000, 24'248'800, 1980}};
    for (const Span &s : kSpans) {
        if (year < s.from || year > s.to)
            continue;
        const long long day =
            ((spring ? s.springBase : s.autumnBase) + 242'194LL * (year - 1980)) / 1'000'000;
        // Whole years over four, cut towards zero as the formula has it (negative before 1983).
        return int(day) - (year - s.leapFrom) / 4;
    }
    return 0;
}

// The `n`th Monday of `month`.
QDate nthMonday(int year, int month, int n)
{
    const QDate first(year, month, 1);
    const int toMonday = (Qt::Monday - first.dayOfWeek() + 7) % 7;
    return first.addDays(toMonday + 7 * (n - 1));
}

// A day the law names (祝日), or a day a law of its own made a holiday, with its name; nothing on
// any other day. The days the rules add are not here.
std::optional<QStringView> namedHoliday(QDate date)
{
    const int y = date.year(), m = date.month(), d = date.day();
    if (date < QDate(1948, 7, 20))
        return std::nullopt;
    // Days made holidays once, each by a law of its own.
    static constexpr struct {
        int y, m, d;
        QStringView name;
    } kOnce[] = {{1959, 4, 10, u"皇太子明仁親王の結婚の儀"},
                 {1989, 2, 24, u"昭和天皇の大喪の礼"},
                 {1990, 11, 12, u"即位礼正殿の儀"},
                 {1993, 6, 9, u"皇太子徳仁親王の結婚の儀"},
                 {2019, 5, 1, u"即位の日"},
                 {2019, 10, 22, u"即位礼正殿の儀"}};
    for (const auto &once : kOnce) {
        if (once.y == y && once.m == m && once.d == d)
            return once.name;
    }
    const auto is = [&date](QDate other) { return date == other; };
    switch (m) {
    case 1:
        if (d == 1 && y >= 1949)
            return u"元日";
        if (y >= 1949 && (y < 2000 ? d == 15 : is(nthMonday(y, 1, 2))))
            return u"成人の日";
        break;
    case 2:
        if (d == 11 && y >= 1967)
            return u"建国記念の日";
        if (d == 23 && y >= 2020)
            return u"天皇誕生日";
        break;
    case 3:
        if (y >= 1949 && d == equinoxDay(y, true))
            return u"春分の日";
        break;
    case 4:
        if (d == 29 && y >= 1949)
            return y < 1989 ? u"天皇誕生日" : y < 2007 ? u"みどりの日" : u"昭和の日";
        break;
    case 5:
        if (d == 3 && y >= 1949)
            return u"憲法記念日";
        if (d == 4 && y >= 2007)
            return u"みどりの日";
        if (d == 5 && y >= 1949)
            return u"こどもの日";
        break;
    case 7:
        // The Olympic years moved 海の日 and スポーツの日 next to the opening.
        if (y == 2020   ? d == 23
            : y == 2021 ? d == 22
            : y >= 2003 ? is(nthMonday(y, 7, 3))
                        : y >= 1996 && d == 20)
            return u"海の日";
        if ((y == 2020 && d == 24) || (y == 2021 && d == 23))
            return u"スポーツの日";
        break;
    case 8:
        // …and 山の日 next to the closing.
        if (y == 2020 ? d == 10 : y == 2021 ? d == 8 : y >= 2016 && d == 11)
            return u"山の日";
        break;
    case 9:
        if (y >= 1966 && (y < 2003 ? d == 15 : is(nthMonday(y, 9, 3))))
            return u"敬老の日";
        if (d == equinoxDay(y, false))
            return u"秋分の日";
        break;
    case 10:
        if (y >= 1966 && y <= 2019 && (y < 2000 ? d == 10 : is(nthMonday(y, 10, 2))))
            return u"体育の日";
        if (y >= 2022 && is(nthMonday(y, 10, 2)))
            return u"スポーツの日";
        break;
    case 11:
        if (d == 3)
            return u"文化の日";
        if (d == 23)
            return u"勤労感謝の日";
        break;
    case 12:
        if (d == 23 && y >= 1989 && y <= 2018)
            return u"天皇誕生日";
        break;
    default:
        break;
    }
    return std::nullopt;
}

// Whether `date` is the 振替休日 of a holiday that fell on a Sunday: from 12 April 1973 the day
// after it; from 2007 the first day after it that is no holiday itself.
bool isSubstitute(QDate date)
{
    QDate day = date.addDays(-1);
    if (day < QDate(1973, 4, 12))
        return false;
    if (day.year() < 2007)
        return day.dayOfWeek() == Qt::Sunday && namedHoliday(day);
    for (; namedHoliday(day); day = day.addDays(-1)) {
        if (day.dayOfWeek() == Qt::Sunday)
            return true;
    }
    return false;
}

// Whether `date` is a 国民の休日: a day between two holidays of the law, from 27 December 1985;
// until 2006 not on a Sunday.
bool isBetweenHolidays(QDate date)
{
    if (date < QDate(1985, 12, 27) || (date.year() < 2007 && date.dayOfWeek() == Qt::Sunday))
        return false;
    return namedHoliday(date.addDays(-1)) && namedHoliday(date.addDays(1));
}

} // namespace

std::optional<QStringView> holidayName(QDate date)
{
    if (!date.isValid())
        return std::nullopt;
    if (const auto name = namedHoliday(date))
        return name;
    if (isSubstitute(date))
        return u"振替休日";
    if (isBetweenHolidays(date))
        return u"国民の休日";
    return std::nullopt;
}

} // namespace schedule
