// The alarm window's words for an alarm that reached the user.
#pragma once

#include "schedule/tick.h"

#include <QString>

namespace schedule {

// The message for `raise`, under the schedule's `title`; CR breaks a line:
//   schedule rung   「昼食」 の時間です。
//   warning rung    「昼食」 まで、CR 残り 3分です。
//   schedule missed 「昼食」 の時間（12:45）を、CR お知らせできませんでした。
//   warning missed  「昼食」 の 3分前（12:42）を、CR お知らせできませんでした。
// A missed one of another day gives its date too (2月4日 12:45). Minutes are whole-number text,
// so 0 minutes would give none; the tick gives a warning 1 minute or more.
QString alarmMessage(const Raise &raise, const QString &title);

// Whether `newer` takes the place of `older`, told before it, in the alarm window: a newer one of
// the same kind, and a schedule's alarm that of its own warning.
bool takesThePlaceOf(const Raise &newer, const Raise &older);

// Whether `alarm` belongs to schedule 1 (else schedule 2): whose title its message names.
bool ofFirstSchedule(Alarm alarm);

} // namespace schedule
