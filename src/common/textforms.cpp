// Text forms of dates, weekdays and times of day.
#include "common/textforms.h"

#include "common/readings.h"

#include <cstdlib>

namespace common {

namespace {

QString padded(int value, int width)
{
    return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0'));
}

TimeOfDay withinDay(TimeOfDay t)
{
    return ((t % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
}

} // namespace

const std::array<QStringView, 7> kJapaneseWeekdays = {
    u"日曜日", u"月曜日", u"火曜日", u"水曜日", u"木曜日", u"金曜日", u"土曜日",
};
const std::array<QStringView, 7> kEnglishWeekdays = {
    u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday",
};

QString japaneseDate(QDate date)
{
    if (!date.isValid())
        return QString();
    return padded(date.year(), 4) + u'年' + padded(date.month(), 2) + u'月' + padded(date.day(), 2) + u'日';
}

QString englishDate(QDate date)
{
    if (!date.isValid())
        return QString();
    return padded(date.year(), 4) + u'/' + padded(date.month(), 2) + u'/' + padded(date.day(), 2);
}

QString time24(TimeOfDay t)
{
    t = withinDay(t);
    return padded(t / 3600, 2) + u':' + padded(t / 60 % 60, 2) + u':' + padded(t % 60, 2);
}

QString time12(TimeOfDay t)
{
    t = withinDay(t);
    const int hour = t / 3600 % 12;
    const auto half = t < 12 * 3600 ? QStringLiteral(" (AM)") : QStringLiteral(" (PM)");
    return padded(hour == 0 ? 12 : hour, 2) + u':' + padded(t / 60 % 60, 2) + u':' + padded(t % 60, 2) + half;
}

QString timeDifference(TimeOfDay a, TimeOfDay b)
{
    return time24(std::abs(a - b));
}

QString wholeNumberText(const QString &text)
{
    const auto number = readDouble(text);
    if (!number)
        return text;
    const double whole = roundHalfEven(*number);
    return whole == 0.0 ? QString() : numberText(whole);
}

int weekdayNumber(QDate date)
{
    // Qt counts Monday 1 .. Sunday 7, and 0 for an invalid date.
    const int isoDay = date.dayOfWeek();
    return isoDay == 0 ? 0 : isoDay % 7 + 1;
}

} // namespace common
