// The one-second tick without its window: the clock's reading and the stored texts in, what the
// clock shows and the alarms it raises out.
#pragma once

#include "common/palette.h"
#include "common/readings.h"
#include "common/textforms.h"
#include "schedule/instants.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>

namespace settings {
struct Key;
}

namespace schedule {

// One schedule's stored texts, as read (with their defaults).
struct ScheduleTexts {
    QString hour, minute, lead, use, warn, title;
    QString days, holidaysOff; // the days of the week it rings on; "1" to rest on national holidays
};

// Every stored text the tick reads.
struct TickTexts {
    QString gaugeColour, language, hourMode, colour;
    std::array<ScheduleTexts, 2> schedules;
};
// The texts of the keys the tick reads, each as `textOf` gives it, in the order the tick reads them.
TickTexts tickTexts(const std::function<QString(const settings::Key &)> &textOf);

// What the tick reads back from the window.
struct Shown {
    float fullGaugeWidth = 0; // twips
    QStringView weekday;      // the weekday text the previous tick wrote, or the design text
    QDate weekdayDate = {};   // the date whose weekday that is; none for the design text
};

enum class Alarm : std::uint8_t { Schedule1, Schedule2, Warning1, Warning2 };
// The alarm kind the alarm window is told: "ｽｹｼﾞｭｰﾙ 1", "ｽｹｼﾞｭｰﾙ 2", "警告 1", "警告 2".
QStringView kindText(Alarm alarm);

// One schedule row's texts. Nothing where a stored text did not read: the label then keeps what
// it shows.
struct ScheduleFace {
    // "hh:mm:ss" to or since today's schedule time; on a day it does not ring, to its next day's,
    // the hours going past 24 ("68:24:59" from Friday 16:20:01 to Monday 12:45)
    std::optional<QString> countdown;
    // title + " まで" while the countdown counts down, title + " から" from today's instant until
    // midnight, as it counts up
    std::optional<QString> title;
    std::optional<QString> warningTime; // "hh:mm:ss" of the warning, the lead before the schedule
};

// One alarm that reaches the user: rung at its instant or caught up late, or told as missed.
struct Raise {
    Alarm alarm = Alarm::Schedule1;
    bool missed = false;      // more than kLateLimitSeconds late: told, not rung
    Moment due;               // the instant it fell due, on the local clock
    bool dueOtherDay = false; // due on another local day than the tick's
    // A warning rung: whole minutes left until its schedule's instant, rounded up. A warning
    // missed: the minutes it came before its schedule. At least 1 either way: a warning that
    // falls on its schedule's instant is left to the alarm.
    int minutes = 0;
};

// What the tick keeps from one second to the next.
struct AlarmMemory {
    std::optional<qint64> lastHandled; // epoch second of the previous tick; none before the first
    // For each alarm, the latest instant it rang or told as missed: it is not handled again.
    std::array<std::optional<qint64>, 4> handled{};
};

// What one tick shows and raises. Nothing in a field means: leave that property as it is.
struct Tick {
    float gaugeWidth = 0; // twips of the growing bar
    std::optional<common::ColourValue> gaugeColour;
    std::optional<int> weekdayColour; // palette index, from the weekday shown before this tick
    std::optional<QString> date;
    std::optional<QStringView> weekday; // an entry of the static weekday tables
    std::optional<QString> time;
    std::optional<int> dateColour, timeColour; // palette indexes
    std::array<ScheduleFace, 2> schedules;
    AlarmMemory memory; // for the next tick

    // The alarms that reach the user, oldest first.
    std::span<const Raise> raises() const { return {m_raises.data(), m_raiseCount}; }
    void addRaise(const Raise &raise) { m_raises[m_raiseCount++] = raise; }

private:
    std::array<Raise, 4> m_raises{}; // each alarm at most once a tick
    std::size_t m_raiseCount = 0;
};

// The stored texts as the tick reads them. Reading them is most of a tick's own work, so the
// window reads them again only when the texts changed. Nothing where a text does not read.
struct TickSettings {
    std::optional<common::ColourValue> gaugeColour;
    std::optional<int> language, hourMode, colour;
    struct Schedule {
        std::optional<common::TimeOfDay> time;
        std::optional<common::TimeOfDay> warning; // the lead before the time
        common::TimeOfDay lead = 0;               // seconds, where the warning reads
        bool inUse = false;
        bool warns = false;
        common::Weekdays days = common::kEveryDay; // the days of the week it rings on
        bool holidaysOff = false;                  // and not on Japan's national holidays
        QString untilTitle, sinceTitle;            // title + " まで", title + " から"
        std::optional<QString> warningTime;        // "hh:mm:ss" of the warning
    };
    std::array<Schedule, 2> schedules;
};
TickSettings readTickSettings(const TickTexts &texts);

// The titles of the schedule rows at `now`, in the form the tick gives them then (the " まで" form
// for a time that does not read): what an activation writes.
std::array<QString, 2> titlesAt(const Moment &now, const TickSettings &settings, const Zone &zone);

// An alarm whose second no tick handled is still raised up to this late; older ones are missed.
inline constexpr int kLateLimitSeconds = 5 * 60;

// The tick at `now` in the local zone `zone`. Alarms of the seconds since the previous tick
// (`memory.lastHandled`) ring up to kLateLimitSeconds late; older ones are told as missed.
Tick computeTick(const Moment &now, const AlarmMemory &memory, const TickSettings &settings,
                 const Shown &shown, const Zone &zone);

// The first instant after `epochSecond` at which an alarm or warning in use falls due on a day
// its schedule rings (a warning the evening before belongs to its schedule's day); none when no
// alarm is in use or its schedule rings on no day.
std::optional<qint64> nextDue(qint64 epochSecond, const TickSettings &settings, const Zone &zone);

} // namespace schedule
