// The one-second tick's texts, colours, gauge and alarms, computed from the clock and the settings.
#include "schedule/tick.h"

#include "common/readings.h"

#include <algorithm>
#include <iterator>

namespace schedule {

namespace {

using common::TimeOfDay;

// Date colour by second: 0-9 blue (1), 10-19 green (2), ... 50-59 dark yellow (6).
int dateColourIndex(int second)
{
    return second / 10 + 1;
}
// Time colour by second: 0-10 dark yellow (6), 11-20 magenta (5), ... 51-60 blue (1).
int timeColourIndex(int second)
{
    return second <= 10 ? 6 : 6 - (second - 1) / 10;
}

// An alarm due at this tick, `late` seconds after its time (0: in its very second).
struct Due {
    Alarm alarm;
    int late;
};

// The alarms of one tick, at most one of each, before they are put in order.
class DueList {
public:
    void add(Alarm alarm, int late) { m_items[m_count++] = {alarm, late}; }
    bool has(Alarm alarm) const
    {
        return std::any_of(begin(), end(), [alarm](const Due &d) { return d.alarm == alarm; });
    }
    // Raises what was skipped in the order it came, oldest first; the alarms of one second in the
    // order of the tick's steps (schedule 1, schedule 2, warning 1, warning 2).
    void raiseInto(Tick &tick)
    {
        std::stable_sort(m_items.begin(), m_items.begin() + m_count,
                         [](const Due &a, const Due &b) { return a.late > b.late; });
        for (const Due &d : *this)
            tick.addRaise(d.alarm);
    }
    // A warning caught up late whose schedule rings in the same tick is dropped: "残り 3分" after
    // the time has come would be wrong, and the alarm says more.
    void dropLateWarningsOfRingingSchedules()
    {
        const auto kept = std::remove_if(m_items.begin(), m_items.begin() + m_count, [this](const Due &d) {
            return d.late > 0 && ((d.alarm == Alarm::Warning1 && has(Alarm::Schedule1)) ||
                                  (d.alarm == Alarm::Warning2 && has(Alarm::Schedule2)));
        });
        m_count = std::size_t(std::distance(m_items.begin(), kept));
    }
    const Due *begin() const { return m_items.data(); }
    const Due *end() const { return m_items.data() + m_count; }

private:
    std::array<Due, 4> m_items{};
    std::size_t m_count = 0;
};

TickSettings::Schedule readSchedule(const ScheduleTexts &texts)
{
    TickSettings::Schedule r;
    r.time = common::timeOfDay(texts.hour, texts.minute);
    // The warning comes the lead before the schedule time, the evening before for a schedule just
    // after midnight (0:00 with a lead of 3 warns at 23:57:00).
    if (const auto lead = common::leadAsTimeOfDay(texts.lead); r.time && lead)
        r.warning = common::withinDay(*r.time - *lead);
    // A switch that does not read is off: nothing rings on a text nobody can read.
    r.inUse = common::isOne(texts.use).value_or(false);
    r.warns = common::isOne(texts.warn).value_or(false);
    // The texts the row shows, the same every second until the settings change.
    r.sinceTitle = texts.title + QStringLiteral(" から");
    if (r.warning)
        r.warningTime = common::time24(*r.warning);
    return r;
}

std::optional<int> byteOf(QStringView text)
{
    if (const auto b = common::readByte(text))
        return int(*b);
    return std::nullopt;
}

} // namespace

QStringView kindText(Alarm alarm)
{
    switch (alarm) {
    case Alarm::Schedule1:
        return u"ｽｹｼﾞｭｰﾙ 1";
    case Alarm::Schedule2:
        return u"ｽｹｼﾞｭｰﾙ 2";
    case Alarm::Warning1:
        return u"警告 1";
    case Alarm::Warning2:
        return u"警告 2";
    }
    return {};
}

TickSettings readTickSettings(const TickTexts &texts)
{
    TickSettings settings;
    if (const auto colour = common::readInt32(texts.gaugeColour);
        colour && *colour >= 0 && *colour <= 0xFFFFFF)
        settings.gaugeColour = common::ColourValue(*colour);
    settings.language = byteOf(texts.language);
    settings.hourMode = byteOf(texts.hourMode);
    settings.colour = byteOf(texts.colour);
    for (std::size_t i = 0; i < 2; ++i)
        settings.schedules[i] = readSchedule(texts.schedules[i]);
    return settings;
}

Tick computeTick(const Moment &now, std::optional<qint64> lastHandled, const TickSettings &settings,
                 const Shown &shown)
{
    Tick tick;
    const int second = now.time % 60;

    // Gauge: 1/60 of the full bar per second, so it never reaches full length.
    tick.gaugeWidth = shown.fullGaugeWidth / 60.0f * float(second);
    tick.gaugeColour = settings.gaugeColour;

    // Weekend colour, from the text the previous tick wrote; other days keep their colour. The
    // weekday may be written in either language: Sunday is as red as 日曜日.
    const auto shownIs = [&shown](std::size_t day) {
        return shown.weekday == common::kJapaneseWeekdays[day] ||
               shown.weekday == common::kEnglishWeekdays[day];
    };
    if (shownIs(0))
        tick.weekdayColour = 12; // light red
    else if (shownIs(6))
        tick.weekdayColour = 9; // light blue

    // A clock that gives no valid date leaves date and weekday as they are rather than blank them
    // or look past the end of the weekday table.
    const int weekday = common::weekdayNumber(now.date);
    if (const auto language = settings.language; language && weekday >= 1 && weekday <= 7) {
        const bool japanese = *language == 0;
        tick.date = japanese ? common::japaneseDate(now.date) : common::englishDate(now.date);
        tick.weekday =
            (japanese ? common::kJapaneseWeekdays : common::kEnglishWeekdays)[std::size_t(weekday - 1)];
    }

    if (const auto hourMode = settings.hourMode)
        tick.time = *hourMode == 0 ? common::time12(now.time) : common::time24(now.time);

    if (const auto cycling = settings.colour) {
        const bool on = *cycling == 1;
        tick.dateColour = on ? dateColourIndex(second) : 0;
        tick.timeColour = on ? timeColourIndex(second) : 0;
    }

    // Alarms up to five minutes late still ring: a tick delayed by a suspend, a busy machine or a
    // clock set forward must not lose one. A second handled already rings nothing again.
    const qint64 skipped = lastHandled ? std::max<qint64>(0, now.epochSecond - *lastHandled - 1) : 0;
    const int window = int(std::min<qint64>(skipped, kLateLimitSeconds));
    const bool again = lastHandled && *lastHandled == now.epochSecond;
    DueList due;
    const auto consider = [&](Alarm alarm, std::optional<TimeOfDay> at, bool on) {
        if (!at || !on || again)
            return;
        // Seconds since `at` last came: 0 in its very second, 86 399 just before it.
        if (const int late = common::withinDay(now.time - *at); late <= window)
            due.add(alarm, late);
    };

    const auto &schedules = settings.schedules;
    for (std::size_t i = 0; i < 2; ++i) {
        ScheduleFace &out = tick.schedules[i];
        const TickSettings::Schedule &s = schedules[i];
        if (!s.time)
            continue; // a schedule whose time does not read shows and raises nothing new
        // The distance to the schedule time, before and after it; unsigned.
        out.countdown = common::timeDifference(*s.time, now.time);
        // From the schedule time until midnight the title says " から".
        if (now.time >= *s.time)
            out.title = s.sinceTitle;
        out.warningTime = s.warningTime;
    }
    consider(Alarm::Schedule1, schedules[0].time, schedules[0].inUse);
    consider(Alarm::Schedule2, schedules[1].time, schedules[1].inUse);
    consider(Alarm::Warning1, schedules[0].warning, schedules[0].inUse && schedules[0].warns);
    consider(Alarm::Warning2, schedules[1].warning, schedules[1].inUse && schedules[1].warns);
    due.dropLateWarningsOfRingingSchedules();
    due.raiseInto(tick);
    return tick;
}

} // namespace schedule
