// Strict and lenient readings of number, truth-value and time-of-day texts, and number texts.
#include "common/readings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>
#include <system_error>

namespace common {

namespace {

// Turns user or stored text into numbers, truth values, times of day and weekday sets, and turns
// such values back into text. The strict readers pass through strictShape, which checks the form
// and collects the digits, then toNumber, which converts them; whole-number readers go on to
// half-even rounding and a range check. Text that does not fit gives nullopt, while readLenient
// always gives a number. Nothing here keeps state between calls.
bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// Strips U+0020 only, so a tab or a full-width space makes a strict reading fail. Text of nothing
// but spaces gives an empty view.
QStringView trimSpaces(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text[begin] == u' ')
        ++begin;
    while (end > begin && text[end - 1] == u' ')
        --end;
    return text.sliced(begin, end - begin);
}

// A number text taken apart: sign and the ASCII digits with their one optional ".".
struct NumberShape {
    // Kept apart from the digits because from_chars takes no leading "+".
    bool negative = false;
    std::string digits;          // "12.5", ".5", "5."; never empty of digits
    bool integerPartZero = true; // no non-zero digit before the "." (the value is below 1)
};

// From `digits` (plus sign) to T. Too large a value fails; too small a value gives zero.
template<typename T> std::optional<T> toNumber(const NumberShape &shape)
{
    T value{};
    const char *first = shape.digits.data();
    const char *last = first + shape.digits.size();
    const auto [ptr, ec] = std::from_chars(first, last, value, std::chars_format::fixed);
    if (ptr != last)
        return std::nullopt;
    // from_chars reports too large and too small with the same error and leaves the value
    // untouched, so the integer part decides: a 1 with 400 zeros fails, "0." with 400 zeros and a
    // 1 becomes 0.
    if (ec == std::errc::result_out_of_range) {
        if (!shape.integerPartZero)
            return std::nullopt;
        value = T(0);
    } else if (ec != std::errc()) {
        return std::nullopt;
    }
    return shape.negative ? -value : value;
}

// The strict shape: spaces around, an optional sign, digits with at most one ".", nothing else.
std::optional<NumberShape> strictShape(QStringView text)
{
    text = trimSpaces(text);
    NumberShape shape;
    qsizetype i = 0;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        shape.negative = text[i] == u'-';
        ++i;
    }
    bool seenPoint = false;
    bool seenDigit = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (isDigit(c)) {
            seenDigit = true;
            if (!seenPoint && c != u'0')
                shape.integerPartZero = false;
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
        } else {
            return std::nullopt;
        }
        shape.digits.push_back(char(c.unicode()));
    }
    // Refuses "", "+" and ".", which pass the loop without a digit.
    if (!seenDigit)
        return std::nullopt;
    return shape;
}

// One or two ASCII digits, nothing else.
std::optional<int> timePart(QStringView text)
{
    // "7" and "07" both give 7; "007" and " 7" fail, as no spaces are trimmed here. Two digits at
    // most also keep the sum below 100.
    if (text.isEmpty() || text.size() > 2)
        return std::nullopt;
    int value = 0;
    for (const QChar c : text) {
        if (!isDigit(c))
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}

// Without a precision, to_chars writes the shortest digits that read back as the same T. The type
// therefore matters: 0.1f gives "0.1", but widened to double first it would show the float's
// error.
template<typename T> QString fixedText(T value)
{
    if (value == T(0))
        return QStringLiteral("0"); // also for -0
    // The longest fixed text, that of the smallest double, has about 330 characters.
    char buffer[400];
    const auto [ptr, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    if (ec != std::errc())
        return QString();
    return QString::fromLatin1(buffer, ptr - buffer);
}

} // namespace

double roundHalfEven(double value)
{
    if (!std::isfinite(value))
        return value;
    // A tie goes to the even neighbour by rounding half the value: 2.5 gives round(1.25) = 1, so
    // 2; 3.5 gives round(1.75) = 2, so 4.
    if (std::fabs(value - std::trunc(value)) == 0.5)
        return 2.0 * std::round(value / 2.0);
    return std::round(value);
}

std::optional<std::uint8_t> roundToByte(double value)
{
    const double rounded = roundHalfEven(value);
    // Written as a negated "inside" test so that NaN, for which every comparison is false, is
    // refused too. The check follows the rounding: 255.4 fits as 255, 255.5 becomes 256 and fails.
    if (!(rounded >= 0.0 && rounded <= 255.0))
        return std::nullopt;
    return std::uint8_t(rounded);
}

std::optional<std::int32_t> roundToInt32(double value)
{
    const double rounded = roundHalfEven(value);
    // A double holds both limits exactly, so the comparison is exact and the cast below cannot
    // overflow.
    if (!(rounded >= double(std::numeric_limits<std::int32_t>::min()) &&
          rounded <= double(std::numeric_limits<std::int32_t>::max())))
        return std::nullopt;
    return std::int32_t(rounded);
}

std::optional<float> readSingle(QStringView text)
{
    const auto shape = strictShape(text);
    if (!shape)
        return std::nullopt;
    // Converted straight to float; going through double could round twice.
    return toNumber<float>(*shape);
}

std::optional<double> readDouble(QStringView text)
{
    const auto shape = strictShape(text);
    if (!shape)
        return std::nullopt;
    return toNumber<double>(*shape);
}

// Fractions are rounded, not refused: "12.5" gives 12 and "13.5" gives 14, while "256" fails.
std::optional<std::uint8_t> readByte(QStringView text)
{
    const auto value = readDouble(text);
    if (!value)
        return std::nullopt;
    return roundToByte(*value);
}

std::optional<std::int32_t> readInt32(QStringView text)
{
    const auto value = readDouble(text);
    if (!value)
        return std::nullopt;
    return roundToInt32(*value);
}

// Reads as far as the text makes sense: "12abc" gives 12, "1.2.3" gives 1.2, and "abc" gives 0.
// Blanks are skipped even between digits, so "1 2" gives 12.
double readLenient(QStringView text)
{
    NumberShape shape;
    bool signAllowed = true;
    bool seenPoint = false;
    bool seenDigit = false;
    for (const QChar c : text) {
        // Skipping leaves signAllowed as it is, so a sign may follow leading blanks.
        if (c == u' ' || c == u'\t' || c == u'\n' || c == u'\r')
            continue;
        if (signAllowed && (c == u'+' || c == u'-')) {
            shape.negative = c == u'-';
        } else if (isDigit(c)) {
            seenDigit = true;
            if (!seenPoint && c != u'0')
                shape.integerPartZero = false;
            shape.digits.push_back(char(c.unicode()));
        } else if (c == u'.' && !seenPoint) {
            seenPoint = true;
            shape.digits.push_back('.');
        } else {
            break;
        }
        signAllowed = false;
    }
    // Must come before the conversion: text without digits would fail there and turn into the huge
    // limit below.
    if (!seenDigit)
        return 0.0;
    // Too many digits for a double: the largest finite value, so that the result stays a number.
    const double limit = std::numeric_limits<double>::max();
    return toNumber<double>(shape).value_or(shape.negative ? -limit : limit);
}

std::optional<bool> readBoolean(QStringView text)
{
    const QStringView word = trimSpaces(text);
    if (word.compare(u"true", Qt::CaseInsensitive) == 0)
        return true;
    if (word.compare(u"false", Qt::CaseInsensitive) == 0)
        return false;
    // Any other number than zero counts as true, so "2" is true; "yes" and empty text give
    // nullopt.
    return notZero(text);
}

std::optional<bool> isOne(QStringView text)
{
    // A number other than 1 gives false, and only text that is no number gives nullopt.
    const auto number = readDouble(text);
    return number ? std::optional(*number == 1.0) : std::nullopt;
}

std::optional<bool> notZero(QStringView text)
{
    const auto number = readDouble(text);
    return number ? std::optional(*number != 0.0) : std::nullopt;
}

QString booleanText(bool value)
{
    return value ? QStringLiteral("True") : QStringLiteral("False");
}

QString numberText(float value)
{
    return fixedText(value);
}

QString numberText(double value)
{
    return fixedText(value);
}

QString numberText(std::int64_t value)
{
    // Formatted as an integer, since a double would lose digits beyond 2^53.
    return QString::number(value);
}

std::optional<TimeOfDay> timeOfDay(QStringView hour, QStringView minute)
{
    const auto h = timePart(hour);
    const auto m = timePart(minute);
    if (!h || !m || *h > 23 || *m > 59)
        return std::nullopt;
    // Seconds since midnight: "7" and "05" give 25200 + 300 = 25500.
    return *h * 3600 + *m * 60;
}

std::optional<TimeOfDay> leadAsTimeOfDay(QStringView lead)
{
    // The lead is read as the minutes of hour 0, which limits it to 0 to 59: "15" gives 900
    // seconds, "60" fails.
    return timeOfDay(u"00", lead);
}

// Empty text or separators alone give the empty set, not a failure; a repeated day changes
// nothing, and one unknown character refuses the whole text.
std::optional<Weekdays> readWeekdays(QStringView text)
{
    Weekdays days = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u' ' || c == u'\u3000' || c == u'\t' || c == u',' || c == u'，' || c == u'、' || c == u'・')
            continue;
        const auto day = std::find_if(kJapaneseWeekdays.begin(), kJapaneseWeekdays.end(),
                                      [c](QStringView name) { return name.front() == c; });
        if (day == kJapaneseWeekdays.end())
            return std::nullopt;
        // Day numbers start at 1, table positions at 0.
        days |= weekdayBit(int(day - kJapaneseWeekdays.begin()) + 1);
        // 曜日 after a day is its name, not a Sunday.
        if (text.mid(i + 1).startsWith(u"曜日"))
            i += 2;
        else if (text.mid(i + 1).startsWith(u"曜"))
            i += 1;
    }
    return days;
}

// Days come out in table order without separators, a form readWeekdays accepts; an empty set gives
// empty text.
QString weekdaysText(Weekdays days)
{
    QString text;
    for (int n = 1; n <= 7; ++n) {
        if (days & weekdayBit(n))
            text += kJapaneseWeekdays[std::size_t(n - 1)].front();
    }
    return text;
}

} // namespace common
