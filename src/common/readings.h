// Readings of setting and typed texts as numbers, truth values and times of day, and the texts
// the program writes for them.
#pragma once

#include "common/textforms.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace common {

// Strict number reading: the whole text is a number, surrounding spaces allowed, an optional
// sign, digits with at most one "." (no exponent, no thousands separator). "" fails.
std::optional<float> readSingle(QStringView text);
std::optional<double> readDouble(QStringView text);
// Rounded to the nearest whole number, halves to the even neighbour; must then fit the range.
std::optional<std::uint8_t> readByte(QStringView text); // 0 to 255
std::optional<std::int32_t> readInt32(QStringView text);

// Lenient reading: white space anywhere is skipped, then an optional sign and the longest run of
// digits with at most one "."; stops at the first other character. No digits gives 0.
double readLenient(QStringView text);

// Boolean text: "true"/"false" in any letter case, or a number text (0 false, else true).
std::optional<bool> readBoolean(QStringView text);
QString booleanText(bool value); // "True" / "False"

// Number text: the shortest decimal text that reads back as the same number; no exponent,
// "." as decimal point, no sign for positive values (3072, 10.5, -120, 0.1).
QString numberText(float value);
QString numberText(double value);
QString numberText(std::int64_t value);

// "h:m:00" from an hour text and a minute text, each part one or two digits, hours 0 to 23,
// minutes 0 to 59 ("12","45" -> 12:45:00; "0","00" -> 0:00:00).
std::optional<TimeOfDay> timeOfDay(QStringView hour, QStringView minute);
// Lead minutes as a time of day: "00:" + lead + ":00" read the same way ("05" -> 00:05:00).
std::optional<TimeOfDay> leadAsTimeOfDay(QStringView lead);

} // namespace common
