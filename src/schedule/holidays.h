// Japan's national holidays, by the law as it stood on each date.
#pragma once

#include <QDate>
#include <QStringView>

#include <optional>

namespace schedule {

// The name of the national holiday `date` is, as the law named it that year: the holidays of the
// law (祝日), the days made holidays by a law of their own (即位の日, …), 振替休日 and 国民の休日.
// None on any other day, before the law (20 July 1948), and for the equinox days after 2150,
// which are only known a few years ahead and not computed that far.
std::optional<QStringView> holidayName(QDate date);

inline bool isHoliday(QDate date)
{
    return holidayName(date).has_value();
}

} // namespace schedule
