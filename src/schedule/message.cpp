// The alarm window's words.
#include "schedule/message.h"

#include "common/readings.h"

namespace schedule {

namespace {

bool isWarning(Alarm alarm)
{
    return alarm == Alarm::Warning1 || alarm == Alarm::Warning2;
}

QString minutesText(int minutes)
{
    return common::wholeNumberText(common::numberText(minutes));
}

// "12:45", or "2月4日 12:45" for another day than the one it is told on.
QString dueText(const Raise &raise)
{
    const QString time = common::time24(raise.due.time).left(5);
    if (!raise.dueOtherDay)
        return time;
    return QStringLiteral("%1月%2日 %3").arg(raise.due.date.month()).arg(raise.due.date.day()).arg(time);
}

} // namespace

bool ofFirstSchedule(Alarm alarm)
{
    return alarm == Alarm::Schedule1 || alarm == Alarm::Warning1;
}

bool takesThePlaceOf(const Raise &newer, const Raise &older)
{
    if (newer.alarm == older.alarm)
        return newer.missed == older.missed;
    // Once the schedule's time has come, "残り 3分" beside "の時間です" is no longer true.
    return !isWarning(newer.alarm) && isWarning(older.alarm) &&
           ofFirstSchedule(newer.alarm) == ofFirstSchedule(older.alarm);
}

QString alarmMessage(const Raise &raise, const QString &title)
{
    const bool warning = isWarning(raise.alarm);
    if (raise.missed) {
        // Not rung, as it is stale; still told, so that nobody wonders why it never came.
        const QString what =
            warning ? QStringLiteral("の %1分前").arg(minutesText(raise.minutes)) : QStringLiteral("の時間");
        return QStringLiteral("「%1」 %2（%3）を、\r お知らせできませんでした。")
            .arg(title, what, dueText(raise));
    }
    if (warning)
        return QStringLiteral("「%1」 まで、\r 残り %2分です。").arg(title, minutesText(raise.minutes));
    return QStringLiteral("「%1」 の時間です。").arg(title);
}

} // namespace schedule
