// The schedule rows of the activation layout.
#include "schedule/rows.h"

#include "common/readings.h"

#include <algorithm>

namespace schedule {

QString untilTitle(const QString &title)
{
    return title + QStringLiteral(" まで");
}

QString sinceTitle(const QString &title)
{
    return title + QStringLiteral(" から");
}

Place firstCountdownPlace(const Box &title1)
{
    // The fraction is taken of the right edge's coordinate, not of the title's width: left 120 and
    // width 1080 give 1200 / 4 * 3 = 900.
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

float rowsWidth(float title1Left, const RowWidths &widths)
{
    // A title has the same room in either row, so that one title reads the same in both.
    const float room = std::max(widths.roomTitle1, widths.roomTitle2);
    const Box title1{title1Left, 0, std::min(widths.title1, room), 0};
    const float countdownRight = firstCountdownPlace(title1).left + widths.countdown;
    const float title2Right = secondTitlePlace(title1, {}).left + std::min(widths.title2, room);
    return std::max({title1.left + title1.width, countdownRight, title2Right}) + kRowsMargin;
}

TitleLimits titleLimits(float title1Left, float clientWidth, float countdownWidth)
{
    const float room = clientWidth - kRowsMargin;
    // The countdown starts three quarters of the way to the end of the title above it.
    const float forCountdown = (room - countdownWidth) / 3 * 4 - title1Left;
    const float title2Left = secondTitlePlace({title1Left, 0, 0, 0}, {}).left;
    // forCountdown is firstCountdownPlace solved for the width: client 3060, countdown 900 and
    // title at 100 give 2100 / 3 * 4 - 100 = 2700, less than the 2900 up to the margin. Too narrow
    // a window gives 0, not a negative width.
    return {std::max(0.0f, std::min(room - title1Left, forCountdown)), std::max(0.0f, room - title2Left)};
}

std::optional<bool> rowShown(QStringView use, QStringView days)
{
    if (common::readWeekdays(days) == common::Weekdays(0))
        return false; // it never rings: a countdown would say when it does
    return common::notZero(use);
}

} // namespace schedule
