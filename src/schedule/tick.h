// The one-second tick without its window: the clock's reading and the stored texts in, what the
// clock shows and the alarms it raises out.
#pragma once

#include "common/palette.h"
#include "common/textforms.h"

#include <QDate>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace schedule {

// One reading of the local clock; all fields from the same instant.
struct Moment {
    QDate date;
    common::TimeOfDay time = 0; // whole seconds since local midnight, 0 to 86 399
    qint64 epochSecond = 0;     // the same instant in seconds since the epoch, to count skipped seconds
};

// One schedule's stored texts, as read (with the tick's defaults).
struct ScheduleTexts {
    QString hour, minute, lead, use, warn, title;
};

// Every stored text the tick reads.
struct TickTexts {
    QString gaugeColour, language, hourMode, colour;
    std::array<ScheduleTexts, 2> schedules;
};

// What the tick reads back from the window.
struct Shown {
    float fullGaugeWidth = 0; // twips
    QStringView weekday;      // the weekday text the previous tick wrote, or the design text
};

enum class Alarm : std::uint8_t { Schedule1, Schedule2, Warning1, Warning2 };
// The alarm kind the alarm window is told: "ｽｹｼﾞｭｰﾙ 1", "ｽｹｼﾞｭｰﾙ 2", "警告 1", "警告 2".
QStringView kindText(Alarm alarm);

// One schedule row's texts. Nothing where a stored text did not read, or, for the title, before
// the schedule time: the label then keeps what it shows.
struct ScheduleFace {
    std::optional<QString> countdown;   // "hh:mm:ss" to or since the schedule time
    std::optional<QString> title;       // title + " から", from the schedule time until midnight
    std::optional<QString> warningTime; // "hh:mm:ss" of the warning, the lead before the schedule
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

    // The alarms to raise, in this order.
    std::span<const Alarm> raises() const { return {m_raises.data(), m_raiseCount}; }
    void addRaise(Alarm alarm) { m_raises[m_raiseCount++] = alarm; }

private:
    std::array<Alarm, 4> m_raises{}; // each alarm at most once a tick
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
        bool inUse = false;
        bool warns = false;
        QString sinceTitle;                 // title + " から"
        std::optional<QString> warningTime; // "hh:mm:ss" of the warning
    };
    std::array<Schedule, 2> schedules;
};
TickSettings readTickSettings(const TickTexts &texts);

// An alarm whose second no tick handled is still raised up to this late; older ones are missed.
inline constexpr int kLateLimitSeconds = 5 * 60;

// The tick at `now`. `lastHandled` is the epoch second of the previous tick, none before the first:
// alarms of the seconds between the two, up to kLateLimitSeconds back, are raised too.
Tick computeTick(const Moment &now, std::optional<qint64> lastHandled, const TickSettings &settings,
                 const Shown &shown);

} // namespace schedule
