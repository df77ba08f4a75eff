// Readings of setting and typed texts as numbers, truth values and times of day, and the texts
// the program writes for them.
#pragma once

#include "common/textforms.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace common {

// Strict number reading: the whole text is a number, surrounding spaces (U+0020) allowed, an
// optional sign, ASCII digits with at most one "." (".5" and "5." are numbers; no exponent, no
// thousands separator). "" fails, and so does a value too large for the type; a value too small
// for it gives zero.
std::optional<float> readSingle(QStringView text);
std::optional<double> readDouble(QStringView text);
// Rounded to the nearest whole number, halves to the even neighbour; must then fit the range.
std::optional<std::uint8_t> readByte(QStringView text); // 0 to 255
std::optional<std::int32_t> readInt32(QStringView text);

// The rounding of the two readings above, for numbers that are not texts (a font size in
// points): 10.5 -> 10, 11.5 -> 12, -0.5 -> 0. Infinity and NaN fail.
double roundHalfEven(double value);
std::optional<std::uint8_t> roundToByte(double value);
std::optional<std::int32_t> roundToInt32(double value);

// Lenient reading: spaces, tabs, line feeds and carriage returns anywhere are skipped, then an
// optional sign and the longest run of digits with at most one "."; stops at the first other
// character. No digits gives 0; more digits than a double holds give the largest finite double.
double readLenient(QStringView text);

// Boolean text: "true"/"false" in any letter case, or a number text (0 false, else true).
std::optional<bool> readBoolean(QStringView text);
QString booleanText(bool value); // "True" / "False"

// Switches stored as number texts, by the strict double reading; a text that is no number gives
// nothing, so that each reader keeps its own state or default for it.
std::optional<bool> isOne(QStringView text);   // exactly 1: "1", "1.0", " +1 "; "2" is not
std::optional<bool> notZero(QStringView text); // anything but 0: "2", "-1", "0.5"; "0.0" is 0

// Number text: the shortest decimal text that reads back as the same number; no exponent,
// "." as decimal point, no sign for positive values (3072, 10.5, -120, 0.1; -0 gives "0").
// Infinity and NaN, which no reading gives, are written "inf", "-inf", "nan", which no strict
// reading accepts. Large whole numbers are written with all their digits (1e30 has 31).
QString numberText(float value);
QString numberText(double value);
QString numberText(std::int64_t value);
// Without it a byte or an int would be ambiguous between the three above.
inline QString numberText(int value)
{
    return numberText(std::int64_t(value));
}

// "h:m:00" from an hour text and a minute text, each part one or two digits, hours 0 to 23,
// minutes 0 to 59 ("12","45" -> 12:45:00; "0","00" -> 0:00:00). A part with anything but ASCII
// digits fails (" 7", "-1", "7.5", "1:2").
std::optional<TimeOfDay> timeOfDay(QStringView hour, QStringView minute);
// Lead minutes as a time of day: "00:" + lead + ":00" read the same way ("05" -> 00:05:00).
std::optional<TimeOfDay> leadAsTimeOfDay(QStringView lead);

// Days of the week as bits, bit (weekday number - 1): Sunday 0x01 .. Saturday 0x40.
using Weekdays = std::uint8_t;
inline constexpr Weekdays kEveryDay = 0x7F;
inline constexpr Weekdays weekdayBit(int weekdayNumber)
{
    return weekdayNumber >= 1 && weekdayNumber <= 7 ? Weekdays(1u << (weekdayNumber - 1)) : 0;
}
// The days a text names by their first characters 日 月 火 水 木 金 土, in any order, each may be
// followed by 曜 or 曜日, with spaces, commas, 、 or ・ between ("月火水木金", "月, 水", "月曜日・金曜");
// "" names none. Any other character gives nothing ("平日", "Mon").
std::optional<Weekdays> readWeekdays(QStringView text);
// The days as that text writes them, from Sunday on: "月火水木金"; "" for none.
QString weekdaysText(Weekdays days);

} // namespace common
