// The schedule rows of the activation layout.
#include "schedule/rows.h"

#include "common/readings.h"

namespace schedule {

QString untilTitle(const QString &title)
{
    return title + QStringLiteral(" まで");
}

Place firstCountdownPlace(const Box &title1)
{
    return {(title1.left + title1.width) / 4 * 3, title1.top + title1.height + 25};
}

Place secondTitlePlace(const Box &title1, const Box &countdown1)
{
    return {title1.left + 10, countdown1.top + countdown1.height + 30};
}

Place secondCountdownPlace(const Box &title2, const Box &countdown1)
{
    return {countdown1.left, title2.top + title2.height + 20};
}

std::optional<bool> rowShown(QStringView use)
{
    return common::notZero(use);
}

} // namespace schedule
