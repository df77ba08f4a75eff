// The one-second tick's texts, colours, gauge and alarms, computed from the clock and the settings.
#include "schedule/tick.h"

#include "common/readings.h"
#include "schedule/holidays.h"
#include "schedule/rows.h"
#include "settings/keys.h"

#include <algorithm>
#include <cstdlib>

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

// The zone around one tick: where its offset does not change two days either side of the tick
// (every day of the year but a few), the instants the tick looks at need no look at the zone's
// rules, which costs a lookup in the C library each. Its changes decide, not the offsets at the ends:
// a summer of a day within the span starts and ends with the same offset.
class SteadyZone final : public Zone {
public:
    SteadyZone(const Zone &zone, qint64 around)
        : m_zone(zone), m_from(around - kSpan), m_to(around + kSpan), m_offset(zone.offsetAt(m_from)),
          m_steady(!zone.nextChange(m_from, m_to))
    {}
    int offsetAt(qint64 epochSecond) const override
    {
        return m_steady && within(epochSecond) ? m_offset : m_zone.offsetAt(epochSecond);
    }
    std::optional<qint64> nextChange(qint64 after, qint64 until) const override
    {
        if (m_steady && within(after) && within(until))
            return std::nullopt;
        return m_zone.nextChange(after, until);
    }

private:
    bool within(qint64 epochSecond) const { return epochSecond >= m_from && epochSecond <= m_to; }

    static constexpr qint64 kSpan = 50 * 3600; // yesterday's and today's instants, and some
    const Zone &m_zone;
    qint64 m_from, m_to;
    int m_offset;
    bool m_steady;
};

// One of the four alarms with its time of day, when it reads and is switched on.
struct AlarmTime {
    Alarm alarm;
    std::optional<TimeOfDay> time;
    const TickSettings::Schedule *schedule;
    bool warning;
};

// In the order of the tick's steps: schedule 1, schedule 2, warning 1, warning 2.
std::array<AlarmTime, 4> alarmTimes(const TickSettings &settings)
{
    const auto &s = settings.schedules;
    const auto on = [](const TickSettings::Schedule &x, bool warning) {
        return x.inUse && (!warning || x.warns);
    };
    const auto at = [&](std::size_t i, bool warning) {
        return on(s[i], warning) ? (warning ? s[i].warning : s[i].time) : std::nullopt;
    };
    return {{{Alarm::Schedule1, at(0, false), &s[0], false},
             {Alarm::Schedule2, at(1, false), &s[1], false},
             {Alarm::Warning1, at(0, true), &s[0], true},
             {Alarm::Warning2, at(1, true), &s[1], true}}};
}

// The longest a schedule that rings on some day of the week waits for its next day, and some:
// 21 days for one of Mondays only that rests on holidays, across two Monday holidays (1974).
constexpr int kLongestRest = 28;

// Whether the schedule rings on `day`: one of its days of the week, and no national holiday
// where it rests on them.
bool ringsOn(const TickSettings::Schedule &s, QDate day)
{
    if (!(s.days & common::weekdayBit(common::weekdayNumber(day))))
        return false;
    return !s.holidaysOff || !isHoliday(day);
}

// The day whose schedule the alarm of `day` is: the next day's for a warning whose lead reaches
// back past midnight (a warning at 23:57 of a schedule at 0:02 rings only if that day rings).
QDate scheduleDayOf(const AlarmTime &t, QDate day)
{
    return t.warning && *t.schedule->time < t.schedule->lead ? day.addDays(1) : day;
}

// The latest instant by `now`, and not before `notBefore`, at which the alarm came on a day its
// schedule rings, and the local day it belongs to.
struct Occurrence {
    QDate day;
    qint64 at = 0;
};
std::optional<Occurrence> latestRinging(const AlarmTime &t, const Moment &now, qint64 notBefore,
                                        const Zone &zone)
{
    // A time the clock skips resolves to the end of the gap, which may lie on the next day.
    for (int back = 0; back <= kLongestRest + 2; ++back) {
        const QDate day = now.date.addDays(-back);
        const qint64 at = instantOf(day, *t.time, zone);
        if (at > now.epochSecond)
            continue;
        if (at < notBefore)
            break;
        if (ringsOn(*t.schedule, scheduleDayOf(t, day)))
            return Occurrence{day, at};
    }
    return std::nullopt;
}

// The instant a schedule's row counts to or from on the local day `today`: today's on a day it
// rings, else its next day's, days away perhaps; today's too for a schedule that rings on no day
// (its row is hidden).
qint64 rowInstant(const TickSettings::Schedule &s, QDate today, const Zone &zone)
{
    if (s.days && !ringsOn(s, today)) {
        for (int ahead = 1; ahead <= kLongestRest; ++ahead) {
            if (const QDate day = today.addDays(ahead); ringsOn(s, day))
                return instantOf(day, *s.time, zone);
        }
    }
    return instantOf(today, *s.time, zone);
}

int minutesRoundedUp(qint64 seconds)
{
    return int((seconds + 59) / 60);
}

// "hh:mm:ss" of a count of seconds; a day that the clock put back has 25 hours.
QString durationText(qint64 seconds)
{
    if (seconds < common::kSecondsPerDay)
        return common::time24(TimeOfDay(seconds));
    return QStringLiteral("%1:%2").arg(seconds / 3600).arg(common::time24(TimeOfDay(seconds % 3600)).mid(3));
}

TickSettings::Schedule readSchedule(const ScheduleTexts &texts)
{
    TickSettings::Schedule r;
    r.time = common::timeOfDay(texts.hour, texts.minute);
    // The warning comes the lead before the schedule time, the evening before for a schedule just
    // after midnight (0:00 with a lead of 3 warns at 23:57:00).
    if (const auto lead = common::leadAsTimeOfDay(texts.lead); r.time && lead) {
        r.warning = common::withinDay(*r.time - *lead);
        r.lead = *lead;
    }
    // A switch that does not read is off: nothing rings on a text nobody can read.
    r.inUse = common::isOne(texts.use).value_or(false);
    r.warns = common::isOne(texts.warn).value_or(false);
    // Days that do not read are every day, as with none stored: an alarm is not lost to a slip of
    // the keyboard (the clock says so); a holiday switch that does not read is off, as today.
    r.days = common::readWeekdays(texts.days).value_or(common::kEveryDay);
    r.holidaysOff = common::isOne(texts.holidaysOff).value_or(false);
    // The texts the row shows, the same every second until the settings change.
    r.untilTitle = untilTitle(texts.title);
    r.sinceTitle = sinceTitle(texts.title);
    if (r.warning)
        r.warningTime = common::time24(*r.warning);
    return r;
}

// The title's form follows the countdown: " まで" while it counts down to the row's instant
// `instant`, " から" from that instant on, midnight included (a title kept from the day before
// would say " から" over a countdown to today's time).
const QString &titleAt(const TickSettings::Schedule &s, qint64 nowSecond, qint64 instant)
{
    return nowSecond >= instant ? s.sinceTitle : s.untilTitle;
}

std::optional<int> byteOf(QStringView text)
{
    if (const auto b = common::readByte(text))
        return int(*b);
    return std::nullopt;
}

// Weekend colour, from the text the previous tick wrote; other days keep their colour. The
// weekday may be written in either language: Sunday is as red as 日曜日, and a national
// holiday as red as a Sunday, as on any Japanese calendar (a Saturday holiday too).
std::optional<int> weekendColour(const Shown &shown)
{
    const auto shownIs = [&shown](std::size_t day) {
        return shown.weekday == common::kJapaneseWeekdays[day] ||
               shown.weekday == common::kEnglishWeekdays[day];
    };
    if (shownIs(0) || isHoliday(shown.weekdayDate))
        return 12; // light red
    if (shownIs(6))
        return 9; // light blue
    return std::nullopt;
}

// The date and weekday texts in the stored language. A clock that gives no valid date leaves date
// and weekday as they are rather than blank them or look past the end of the weekday table.
void setDateAndWeekday(Tick &tick, QDate date, std::optional<int> language)
{
    const int weekday = common::weekdayNumber(date);
    if (!language || weekday < 1 || weekday > 7)
        return;
    const bool japanese = *language == 0;
    tick.date = japanese ? common::japaneseDate(date) : common::englishDate(date);
    tick.weekday =
        (japanese ? common::kJapaneseWeekdays : common::kEnglishWeekdays)[std::size_t(weekday - 1)];
}

// The palette indexes of date and time: cycling with the second when the stored switch is 1, else 0.
void setCyclingColours(Tick &tick, int second, std::optional<int> cycling)
{
    if (!cycling)
        return;
    const bool on = *cycling == 1;
    tick.dateColour = on ? dateColourIndex(second) : 0;
    tick.timeColour = on ? timeColourIndex(second) : 0;
}

// The two schedule rows at `nowSecond` on the local day `today`, written into the tick's (no copy
// of their texts).
void setScheduleFaces(Tick &tick, qint64 nowSecond, QDate today, const TickSettings &settings,
                      const Zone &zone)
{
    for (std::size_t i = 0; i < 2; ++i) {
        ScheduleFace &out = tick.schedules[i];
        const TickSettings::Schedule &s = settings.schedules[i];
        if (!s.time)
            continue; // a schedule whose time does not read shows and raises nothing new
        // The real seconds to or since today's instant of the schedule, or to its next day's.
        const qint64 instant = rowInstant(s, today, zone);
        out.countdown = durationText(std::abs(nowSecond - instant));
        out.title = titleAt(s, nowSecond, instant);
        out.warningTime = s.warningTime;
    }
}

// The seconds one tick handles: those from `ringsFrom` ring, those from `missedFrom` until then
// are told as missed.
struct CatchUp {
    qint64 ringsFrom = 0;
    std::optional<qint64> missedFrom;
    // Nothing before this rings or is told by this tick.
    qint64 notBefore() const { return missedFrom.value_or(ringsFrom); }
};

// Alarms up to five minutes late still ring: a tick delayed by a suspend, a busy machine or a
// clock set forward must not lose one; older ones since the previous tick are told as missed.
CatchUp catchUpSince(std::optional<qint64> lastHandled, qint64 nowSecond)
{
    CatchUp span{nowSecond, std::nullopt};
    if (lastHandled && *lastHandled < nowSecond) {
        span.ringsFrom = std::max(*lastHandled + 1, nowSecond - kLateLimitSeconds);
        if (*lastHandled + 1 < span.ringsFrom)
            span.missedFrom = *lastHandled + 1;
    }
    return span;
}

// The instants handled already that the next tick still keeps, written into its memory.
void keepHandledMarks(AlarmMemory &kept, const AlarmMemory &memory, qint64 nowSecond)
{
    for (std::size_t a = 0; a < 4; ++a) {
        // An instant handled already never rings again, whatever the clock does; a mark more than a
        // day ahead is from a clock that was wrong (set back since), and is forgotten.
        if (const auto mark = memory.handled[a]; mark && *mark <= nowSecond + common::kSecondsPerDay)
            kept.handled[a] = mark;
    }
}

// The alarms of the span that reach the user, oldest first, each marked handled in the tick's memory.
void addDueRaises(Tick &tick, const Moment &local, const CatchUp &span, const TickSettings &settings,
                  const Zone &zone)
{
    const qint64 nowSecond = local.epochSecond;
    std::array<Raise, 4> due{};
    std::size_t dueCount = 0;
    for (const AlarmTime &t : alarmTimes(settings)) {
        if (!t.time)
            continue;
        // Days it does not ring on are passed over: a late tick into a day off rings nothing of
        // it, and a missed alarm is told only of a day it rings.
        const auto occurrence = latestRinging(t, local, span.notBefore(), zone);
        std::optional<qint64> &mark = tick.memory.handled[std::size_t(t.alarm)];
        if (!occurrence || (mark && occurrence->at <= *mark))
            continue;
        const bool missed = occurrence->at < span.ringsFrom;
        if (missed && !(span.missedFrom && occurrence->at >= *span.missedFrom))
            continue; // before the previous tick: not this tick's
        mark = occurrence->at;
        Raise r{t.alarm, missed, momentAt(occurrence->at, zone), false, 0};
        r.dueOtherDay = r.due.date != local.date;
        if (t.warning) {
            const qint64 warned = instantOf(scheduleDayOf(t, occurrence->day), *t.schedule->time, zone);
            // Once its schedule's time has come, the alarm says more than "残り 3分": a lead of 0
            // gives the alarm alone, one line and one beep, rather than "残り 0分" beside it.
            if (warned <= nowSecond)
                continue;
            r.minutes = minutesRoundedUp(warned - (missed ? occurrence->at : nowSecond));
        }
        due[dueCount++] = r;
    }
    // Oldest first; the alarms of one second in the order of the steps.
    std::stable_sort(due.begin(), due.begin() + dueCount,
                     [](const Raise &a, const Raise &b) { return a.due.epochSecond < b.due.epochSecond; });
    for (std::size_t i = 0; i < dueCount; ++i)
        tick.addRaise(due[i]);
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

TickTexts tickTexts(const std::function<QString(const settings::Key &)> &textOf)
{
    using namespace settings::keys;
    return {.gaugeColour = textOf(kGaugeColour),
            .language = textOf(kLanguage),
            .hourMode = textOf(kHourMode),
            .colour = textOf(kColour),
            .schedules = {{{.hour = textOf(kHour1),
                            .minute = textOf(kMinute1),
                            .lead = textOf(kLead1),
                            .use = textOf(kUse1),
                            .warn = textOf(kWarn1),
                            .title = textOf(kTitle1),
                            .days = textOf(kDays1),
                            .holidaysOff = textOf(kHolidaysOff1)},
                           {.hour = textOf(kHour2),
                            .minute = textOf(kMinute2),
                            .lead = textOf(kLead2),
                            .use = textOf(kUse2),
                            .warn = textOf(kWarn2),
                            .title = textOf(kTitle2),
                            .days = textOf(kDays2),
                            .holidaysOff = textOf(kHolidaysOff2)}}}};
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

Tick computeTick(const Moment &now, const AlarmMemory &memory, const TickSettings &settings,
                 const Shown &shown, const Zone &localZone)
{
    const SteadyZone zone(localZone, now.epochSecond);
    Tick tick;
    const int second = now.time % 60;

    // Gauge: 1/60 of the full bar per second, so it never reaches full length.
    tick.gaugeWidth = shown.fullGaugeWidth / 60.0f * float(second);
    tick.gaugeColour = settings.gaugeColour;
    tick.weekdayColour = weekendColour(shown);
    setDateAndWeekday(tick, now.date, settings.language);
    if (const auto hourMode = settings.hourMode)
        tick.time = *hourMode == 0 ? common::time12(now.time) : common::time24(now.time);
    setCyclingColours(tick, second, settings.colour);

    // The schedules reckon in instants of the zone: a day with a change of daylight saving time
    // counts its real seconds, and the local day comes from the instant, not from the date shown.
    const Moment local = momentAt(now.epochSecond, zone);
    setScheduleFaces(tick, now.epochSecond, local.date, settings, zone);

    const CatchUp span = catchUpSince(memory.lastHandled, now.epochSecond);
    tick.memory.lastHandled = now.epochSecond;
    keepHandledMarks(tick.memory, memory, now.epochSecond);
    addDueRaises(tick, local, span, settings, zone);
    return tick;
}

std::array<QString, 2> titlesAt(const Moment &now, const TickSettings &settings, const Zone &zone)
{
    const QDate day = momentAt(now.epochSecond, zone).date;
    std::array<QString, 2> titles;
    for (std::size_t i = 0; i < 2; ++i) {
        const TickSettings::Schedule &s = settings.schedules[i];
        titles[i] = s.time ? titleAt(s, now.epochSecond, rowInstant(s, day, zone)) : s.untilTitle;
    }
    return titles;
}

std::optional<qint64> nextDue(qint64 epochSecond, const TickSettings &settings, const Zone &zone)
{
    const QDate today = momentAt(epochSecond, zone).date;
    std::optional<qint64> next;
    for (const AlarmTime &t : alarmTimes(settings)) {
        if (!t.time)
            continue;
        // Past the days its schedule does not ring on: an unseen clock sleeps over a weekend.
        for (int ahead = -1; ahead <= kLongestRest + 1; ++ahead) {
            const QDate day = today.addDays(ahead);
            if (!ringsOn(*t.schedule, scheduleDayOf(t, day)))
                continue;
            if (const qint64 at = instantOf(day, *t.time, zone); at > epochSecond) {
                if (!next || at < *next)
                    next = at;
                break;
            }
        }
    }
    return next;
}

} // namespace schedule
