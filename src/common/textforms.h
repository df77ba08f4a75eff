// Text forms of dates, weekdays and times of day shared by every window.
#pragma once

#include <QDate>
#include <QString>
#include <QStringView>

#include <array>

namespace common {

// A time of day: whole seconds since midnight, 0 to 86 399.
using TimeOfDay = int;
inline constexpr TimeOfDay kSecondsPerDay = 86400;
// `t` brought into one day, 0 to 86 399 (a time before midnight from a negative one).
TimeOfDay withinDay(TimeOfDay t);

// An invalid date gives the empty text.
QString japaneseDate(QDate date); // "1997年02月05日"
QString englishDate(QDate date);  // "1997/02/05"
// A time outside 0 to 86 399 is first brought into the day (modulo 86 400 seconds).
QString time24(TimeOfDay t); // "21:07:03"
QString time12(TimeOfDay t); // "09:07:03 (PM)"; hour 0 is 12 (AM), 12:00:00 is (PM)

// A countdown "hh:mm:ss" (any number of hours) as a reader says it, in the two largest units it
// needs: "2時間52分" an hour or more ahead, "4分30秒" within the hour, "30秒" within the minute,
// a zero unit left out ("3時間", "5分"). Any other text is given back as it is.
QString spokenDuration(const QString &countdown);

// Pattern "#": a readable number rounded to a whole number without leading zeros, zero giving "";
// any other text is given back unchanged ("05" -> "5", "0" -> "", "abc" -> "abc"). Readable means
// by the strict double reading; halves round to the even neighbour ("2.5" -> "2").
QString wholeNumberText(const QString &text);

// Weekday number: 1 Sunday .. 7 Saturday; 0, which names no table entry, for an invalid date.
int weekdayNumber(QDate date);
// The weekday tables, indexed by weekday number - 1.
extern const std::array<QStringView, 7> kJapaneseWeekdays; // "日曜日" ..
extern const std::array<QStringView, 7> kEnglishWeekdays;  // "Sunday" ..

} // namespace common
