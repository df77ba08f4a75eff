// Text forms of dates, weekdays and times of day.
#include "common/textforms.h"

#include "common/readings.h"

#include <algorithm>

namespace common {

namespace {

// Decimal digits, zeros in front up to `width`. The clock writes several of these every second,
// so the usual case skips QString::arg's formatting machinery.
QString padded(int value, int width)
{
    // The digit loop below needs a value of 0 or more, because `%` on a negative one gives a
    // negative digit.
    if (value < 0)
        return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
    // Ten places hold the longest int, 2147483647.
    char16_t digits[10];
    int n = 0;
    // The test comes last so that 0 still yields one digit.
    do {
        digits[n++] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value != 0);
    // The digits were stored lowest first, so they are written from the end backwards over the
    // zeros: 7 at width 2 gives "07", and a value longer than `width` keeps all its digits.
    QString out(std::max(n, width), u'0');
    QChar *end = out.data() + out.size();
    for (int i = 0; i < n; ++i)
        *--end = QChar(digits[i]);
    return out;
}

// "hh:mm:ss" for a time of day already within the day, then `suffix`.
QString clockText(TimeOfDay t, QStringView suffix, int hour)
{
    // The hour is passed in because the 12-hour form differs from t / 3600. For 76023 the minute
    // is 1267 % 60 = 7 and the second 3.
    const int minute = t / 60 % 60;
    const int second = t % 60;
    const char16_t text[8] = {char16_t(u'0' + hour / 10),   char16_t(u'0' + hour % 10),   u':',
                              char16_t(u'0' + minute / 10), char16_t(u'0' + minute % 10), u':',
                              char16_t(u'0' + second / 10), char16_t(u'0' + second % 10)};
    QString out;
    out.reserve(8 + suffix.size());
    // The array has no terminating zero, so the length must be given.
    out.append(reinterpret_cast<const QChar *>(text), 8);
    out.append(suffix);
    return out;
}

} // namespace

TimeOfDay withinDay(TimeOfDay t)
{
    // `%` keeps the sign of `t`, so a day is added and the remainder taken again: -60 becomes
    // 86340, which is 23:59:00.
    return ((t % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
}

const std::array<QStringView, 7> kJapaneseWeekdays = {
    u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日",
};
const std::array<QStringView, 7> kEnglishWeekdays = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday",
};

namespace {

// "yyyy" + s1 + "mm" + s2 + "dd" + s3; the clock writes a date every second.
QString dateText(QDate date, char16_t afterYear, char16_t afterMonth, char16_t afterDay)
{
    if (!date.isValid())
        return QString();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    if (year < 0 || year > 9999) { // beyond four digits: the general form
        QString out =
            padded(year, 4) + QChar(afterYear) + padded(month, 2) + QChar(afterMonth) + padded(day, 2);
        if (afterDay)
            out += QChar(afterDay);
        return out;
    }
    const char16_t text[11] = {char16_t(u'0' + year / 1000),
                               char16_t(u'0' + year / 100 % 10),
                               char16_t(u'0' + year / 10 % 10),
                               char16_t(u'0' + year % 10),
                               afterYear,
                               char16_t(u'0' + month / 10),
                               char16_t(u'0' + month % 10),
                               afterMonth,
                               char16_t(u'0' + day / 10),
                               char16_t(u'0' + day % 10),
                               afterDay};
    // With no closing character the last slot holds 0, and length 10 keeps that out of the text.
    return QString(reinterpret_cast<const QChar *>(text), afterDay ? 11 : 10);
}

} // namespace

QString japaneseDate(QDate date)
{
    return dateText(date, u'年', u'月', u'日');
}

QString englishDate(QDate date)
{
    return dateText(date, u'/', u'/', 0);
}

QString time24(TimeOfDay t)
{
    t = withinDay(t);
    return clockText(t, {}, t / 3600);
}

QString time12(TimeOfDay t)
{
    t = withinDay(t);
    // Midnight and noon both leave 0 here and are written as 12; 76023 gives 21 % 12 = 9.
    const int hour = t / 3600 % 12;
    return clockText(t, t < 12 * 3600 ? u" (AM)" : u" (PM)", hour == 0 ? 12 : hour);
}

QString wholeNumberText(const QString &text)
{
    const auto number = readDouble(text);
    if (!number)
        return text;
    const double whole = roundHalfEven(*number);
    // The test follows the rounding, so "0.4" and "-0.5" give the empty text too; -0.0 equals 0.0.
    return whole == 0.0 ? QString() : numberText(whole);
}

int weekdayNumber(QDate date)
{
    // Qt counts Monday 1 .. Sunday 7, and 0 for an invalid date.
    const int isoDay = date.dayOfWeek();
    // Sunday's 7 wraps to 1 and Saturday's 6 becomes 7. Without the test an invalid date would
    // come out as Sunday.
    return isoDay == 0 ? 0 : isoDay % 7 + 1;
}

QString spokenDuration(const QString &countdown)
{
    const QStringList parts = countdown.split(u':');
    if (parts.size() != 3)
        return countdown;
    qint64 units[3] = {};
    for (int i = 0; i < 3; ++i) {
        bool ok = false;
        units[i] = parts[i].toLongLong(&ok);
        const bool twoDigits = i == 0 || parts[i].size() == 2;
        // toLongLong() also accepts a sign or leading spaces, so the first character must be a
        // digit: "+5" fails. The empty test must stay ahead of front(), which needs a character.
        if (!ok || units[i] < 0 || !twoDigits || parts[i].isEmpty() || !parts[i].front().isDigit())
            return countdown;
    }
    const auto [hours, minutes, seconds] = units;
    auto say = [](qint64 larger, QStringView largerUnit, qint64 smaller, QStringView smallerUnit) {
        QString spoken = QString::number(larger);
        spoken += largerUnit;
        if (smaller > 0) {
            spoken += QString::number(smaller);
            spoken += smallerUnit;
        }
        return spoken;
    };
    // Seconds are dropped here, not rounded: "02:52:59" gives "2時間52分".
    if (hours > 0)
        return say(hours, u"時間", minutes, u"分");
    if (minutes > 0)
        return say(minutes, u"分", seconds, u"秒");
    // The last unit is written even when zero, so "00:00:00" gives "0秒".
    return QString::number(seconds) + QStringLiteral("秒");
}

} // namespace common
