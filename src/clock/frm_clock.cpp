// frm_Clock: design properties and the one-second tick.
#include "clock/frm_clock.h"

#include "clock/frm_stime.h"
#include "common/palette.h"
#include "common/readings.h"
#include "common/textforms.h"
#include "settings/keys.h"
#include "settings/settingsstore.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/program.h"
#include "ui/services.h"

#include <QCursor>

#include <algorithm>
#include <cstdlib>

using namespace settings::keys;
using settings::setting;

namespace {

ui::LocalTime now()
{
    return ui::services().clock->now();
}

// An alarm whose second no tick handled is still raised up to this late; older ones are missed.
constexpr qint64 kLateLimitSeconds = 5 * 60;

// A switch is on when its text reads as the number 1; anything else (also unreadable) is off.
bool isOne(const QString &text)
{
    const auto v = common::readDouble(text);
    return v && *v == 1.0;
}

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

frm_Clock::MenuCommands &menuCommands()
{
    static frm_Clock::MenuCommands commands;
    return commands;
}

void run(const std::function<void()> &command)
{
    if (command)
        command();
}

// Applies a stored number read as a single to one property; an unreadable text leaves it as it is.
template<class Apply>
void withSingle(QStringView section, QStringView key, QStringView defaultValue, Apply apply)
{
    if (const auto v = common::readSingle(setting(section, key, defaultValue)))
        apply(*v);
}

} // namespace

frm_Clock::frm_Clock()
{
    setCaption(QStringLiteral("ソミラ"));
    setWindowIcon(ui::windowIcon(QStringLiteral("somira")));
    setBorderStyle(Border::Sizable);
    setTitleButtons(/*minimise=*/true, /*maximise=*/false);
    setGeometryTwips(2256, 2028, 2988, 2940);

    const QFont pGothic12(QStringLiteral("ＭＳ Ｐゴシック"), 12);
    for (ui::Label *l : {&lbl_day, &lbl_hour}) {
        l->setBackColor(common::colours::kLightYellow);
        l->setForeColor(common::colours::kBlack);
        l->setBorder(true);
        l->setFont(pGothic12);
    }
    ui::design(lbl_day, 120, 72, 528, 300, QStringLiteral("日付"));
    ui::design(lbl_hour, 216, 504, 528, 300, QStringLiteral("時間"));
    lbl_youbi.setForeColor(common::colours::kBlack);
    lbl_youbi.setFont(pGothic12);
    ui::design(lbl_youbi, 144, 1008, 480, 240, QStringLiteral("曜日"));

    for (ui::Shape *s : {&shp_long, &shp_short}) {
        s->setBackColor(common::colours::kWhite);
        s->setBackStyle(ui::BackStyle::Opaque);
    }
    shp_long.setGeometryTwips(216, 1368, 2604, 168);
    shp_short.setGeometryTwips(216, 1368, 252, 168);

    for (ui::Label *l : {&lbl_1, &lbl_3})
        l->setBackColor(common::colours::kLightGreen);
    for (ui::Label *l : {&lbl_2, &lbl_4}) {
        l->setBackColor(common::colours::kWhite);
        l->setBorder(true);
    }
    ui::design(lbl_1, 300, 1680, 480, 180, QStringLiteral("予定１"));
    ui::design(lbl_2, 900, 1740, 480, 228, QStringLiteral("残り１"));
    ui::design(lbl_3, 1620, 1680, 456, 180, QStringLiteral("予定2"));
    ui::design(lbl_4, 2280, 1620, 456, 228, QStringLiteral("残り2"));
    ui::design(lbl_5, 1380, 2760, 492, 300, QStringLiteral("Label1"));
    ui::design(lbl_6, 2160, 2220, 492, 180, QStringLiteral("Label2"));
    lbl_5.hide();
    lbl_6.hide();
    for (ui::Label *l : {&lbl_day, &lbl_hour, &lbl_youbi, &lbl_1, &lbl_2, &lbl_3, &lbl_4})
        l->setAutoSize(true);

    menu_1.setTitle(QStringLiteral("メニュー"));
    menu_propaty.setText(QStringLiteral("設定"));
    menu_propaty.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu_version.setText(QStringLiteral("バージョン"));
    menu_info.setText(QStringLiteral("作者より"));
    // A separator line and nothing else: a text given to it would be drawn beside the line.
    menu_.setSeparator(true);
    menu_end.setText(QStringLiteral("終了"));
    menu_end.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu_1.addActions({&menu_propaty, &menu_version, &menu_info, &menu_, &menu_end});
    // Added to the window too, so that the shortcuts work without the menu being open.
    addActions({&menu_propaty, &menu_end});
    connect(&menu_propaty, &QAction::triggered, this, handler([this] { menu_propaty_Click(1); }));
    connect(&menu_version, &QAction::triggered, this, handler([this] { menu_version_Click(2); }));
    connect(&menu_info, &QAction::triggered, this, handler([this] { menu_info_Click(3); }));
    connect(&menu_end, &QAction::triggered, this, handler([this] { menu_end_Click(4); }));

    tmr_tokei = ui::services().secondTimers(this);
    connect(tmr_tokei.get(), &ui::SecondTimer::timeout, this, handler([this] { tmr_tokei_Timer(); }));
    tmr_tokei->start();
}

frm_Clock::~frm_Clock() = default;

void frm_Clock::setMenuCommands(MenuCommands commands)
{
    menuCommands() = std::move(commands);
}

void frm_Clock::Form_Activate()
{
    // Each step reads its settings afresh; a text that does not read leaves its property as it is.
    // The file is looked at once for all of them.
    const settings::Store::ReadBatch batch(settings::defaultStore());
    withSingle(kPlace, kWidth, u"3072", [this](float v) { setWidth(v); });
    withSingle(kPlace, kHeight, u"3240", [this](float v) { setHeight(v); });
    withSingle(kPlace, kLeft, u"3144", [this](float v) { setLeft(v); });
    withSingle(kPlace, kTop, u"2508", [this](float v) { setTop(v); });

    // The label's font reads the four texts itself (size as a number, bold and italic as boolean text).
    lbl_day.setFont(ui::fontFromTexts(
        lbl_day.font(), setting(kStartUp, kDateFace, u"ＭＳ 明朝"), setting(kStartUp, kDateSize, u"15"),
        setting(kStartUp, kDateBold, u"false"), setting(kStartUp, kDateItalic, u"false")));
    lbl_hour.setFont(ui::fontFromTexts(
        lbl_hour.font(), setting(kStartUp, kTimeFace, u"ＭＳ 明朝"), setting(kStartUp, kTimeSize, u"12"),
        setting(kStartUp, kTimeBold, u"false"), setting(kStartUp, kTimeItalic, u"false")));

    withSingle(kParts, kDateLeft, u"120", [this](float v) { lbl_day.setLeft(v); });
    withSingle(kParts, kDateTop, u"72", [this](float v) { lbl_day.setTop(v); });
    withSingle(kParts, kWeekdayLeft, u"144", [this](float v) { lbl_youbi.setLeft(v); });
    withSingle(kParts, kWeekdayTop, u"1008", [this](float v) { lbl_youbi.setTop(v); });
    withSingle(kParts, kTimeLeft, u"216", [this](float v) { lbl_hour.setLeft(v); });
    withSingle(kParts, kTimeTop, u"504", [this](float v) { lbl_hour.setTop(v); });
    for (ui::Shape *bar : {&shp_long, &shp_short}) {
        withSingle(kParts, kGaugeLeft, u"216", [bar](float v) { bar->setLeft(v); });
        withSingle(kParts, kGaugeTop, u"1368", [bar](float v) { bar->setTop(v); });
    }
    withSingle(kParts, kGaugeWidth, u"2604", [this](float v) { shp_long.setWidth(v); });
    for (ui::Shape *bar : {&shp_long, &shp_short})
        withSingle(kParts, kGaugeHeight, u"168", [bar](float v) { bar->setHeight(v); });

    withSingle(kParts, kWeekdaySize, u"12", [this](float v) { lbl_youbi.setFontSize(v); });

    // The schedule rows hang from lbl_1, which keeps its design place; each is placed from the
    // auto-sized labels above it.
    applyScheduleFont(lbl_1);
    lbl_1.setText(setting(kStartUp, kTitle1, u"昼食") + QStringLiteral(" まで"));
    lbl_2.setTop(lbl_1.top() + lbl_1.height() + 25);
    lbl_2.setLeft((lbl_1.left() + lbl_1.width()) / 4 * 3);
    applyScheduleFont(lbl_2);
    lbl_3.setLeft(lbl_1.left() + 10);
    lbl_3.setTop(lbl_2.top() + lbl_2.height() + 30);
    applyScheduleFont(lbl_3);
    lbl_3.setText(setting(kStartUp, kTitle2, u"学校の終わり") + QStringLiteral(" まで"));
    lbl_4.setTop(lbl_3.top() + lbl_3.height() + 20);
    lbl_4.setLeft(lbl_2.left());
    applyScheduleFont(lbl_4);

    if (const auto use = common::readDouble(setting(kStartUp, kUse1, u"1"))) {
        lbl_1.setVisible(*use != 0);
        lbl_2.setVisible(*use != 0);
    }
    if (const auto use = common::readDouble(setting(kStartUp, kUse2, u"1"))) {
        lbl_3.setVisible(*use != 0);
        lbl_4.setVisible(*use != 0);
    }
}

void frm_Clock::applyScheduleFont(ui::Label &label)
{
    label.setFontName(setting(kStartUp, kScheduleFace, u"ＭＳ 明朝"));
    withSingle(kStartUp, kScheduleSize, u"12", [&label](float v) { label.setFontSize(v); });
    if (const auto bold = common::readBoolean(setting(kStartUp, kScheduleBold, u"false")))
        label.setFontBold(*bold);
    if (const auto italic = common::readBoolean(setting(kStartUp, kScheduleItalic, u"false")))
        label.setFontItalic(*italic);
}

void frm_Clock::Form_MouseUp(int button, int /*shift*/, float /*x*/, float /*y*/)
{
    if (button == RightButton)
        menu_1.exec(QCursor::pos());
}

void frm_Clock::menu_propaty_Click(int /*index*/)
{
    run(menuCommands().showProperties);
}
void frm_Clock::menu_version_Click(int /*index*/)
{
    run(menuCommands().showVersion);
}
void frm_Clock::menu_info_Click(int /*index*/)
{
    run(menuCommands().showFromAuthor);
}
void frm_Clock::menu_end_Click(int /*index*/)
{
    ui::Program::current().exitNow();
}

void frm_Clock::tmr_tokei_Timer()
{
    const ui::LocalTime tick = now();
    m_missedSeconds = m_lastTick ? std::max<qint64>(0, tick.epochSecond - *m_lastTick - 1) : 0;

    // Every step reads the clock and the settings it needs at that moment. A setting that does
    // not read leaves its step undone; the other steps still run. The settings file is looked at
    // once a tick, not once a setting.
    const settings::Store::ReadBatch batch(settings::defaultStore());

    // Gauge: 1/60 of the full bar per second, so it never reaches full length.
    shp_short.setWidth(shp_long.width() / 60.0f * float(now().second()));

    if (const auto colour = common::readInt32(setting(kParts, kGaugeColour, u"16711680"));
        colour && *colour >= 0 && *colour <= 0xFFFFFF)
        shp_short.setBackColor(common::ColourValue(*colour));

    // Weekend colour, from the text the previous tick wrote; other days keep their colour.
    if (lbl_youbi.text() == u"日曜日")
        lbl_youbi.setForeColor(common::palette(12));
    else if (lbl_youbi.text() == u"土曜日")
        lbl_youbi.setForeColor(common::palette(9));
    lbl_youbi.setFontBold(true);

    if (const auto language = common::readByte(setting(kStartUp, kLanguage, u"0"))) {
        const bool japanese = *language == 0;
        const QDate today = now().date;
        lbl_day.setText(japanese ? common::japaneseDate(today) : common::englishDate(today));
        const auto &weekdays = japanese ? common::kJapaneseWeekdays : common::kEnglishWeekdays;
        lbl_youbi.setText(weekdays[size_t(common::weekdayNumber(now().date) - 1)].toString());
    }

    if (const auto hourMode = common::readByte(setting(kStartUp, kHourMode, u"0")))
        lbl_hour.setText(*hourMode == 0 ? common::time12(now().time) : common::time24(now().time));

    if (const auto cycling = common::readByte(setting(kStartUp, kColour, u"1"))) {
        const bool on = *cycling == 1;
        lbl_day.setForeColor(common::palette(on ? dateColourIndex(now().second()) : 0));
        lbl_hour.setForeColor(common::palette(on ? timeColourIndex(now().second()) : 0));
    }

    tickSchedules(tick);
    m_lastTick = tick.epochSecond;
}

void frm_Clock::tickSchedules(const ui::LocalTime &tick)
{
    // A schedule whose hour, minute or lead does not read as a time leaves the steps that need it
    // undone: its countdown keeps its text and nothing of it is raised.
    const auto time1 = [] {
        return common::timeOfDay(setting(kStartUp, kHour1, u"12"), setting(kStartUp, kMinute1, u"45"));
    };
    const auto time2 = [] {
        return common::timeOfDay(setting(kStartUp, kHour2, u"16"), setting(kStartUp, kMinute2, u"20"));
    };

    // Countdowns: the distance to the schedule time, before and after it.
    const auto t1 = time1();
    if (t1)
        lbl_2.setText(common::timeDifference(*t1, now().time));
    const auto t2 = time2();
    if (t2)
        lbl_4.setText(common::timeDifference(*t2, now().time));

    // Alarms at the schedule times.
    if (t1 && isOne(setting(kStartUp, kUse1, u"1")) && (lbl_2.text() == u"00:00:00" || missed(*t1, tick)))
        raiseAlarm(QStringLiteral("ｽｹｼﾞｭｰﾙ 1"));
    if (t2 && isOne(setting(kStartUp, kUse2, u"1")) && (lbl_4.text() == u"00:00:00" || missed(*t2, tick)))
        raiseAlarm(QStringLiteral("ｽｹｼﾞｭｰﾙ 2"));

    // From the schedule time until midnight the title says " から".
    if (const auto t = time1(); t && now().time >= *t)
        lbl_1.setText(setting(kStartUp, kTitle1, u"昼食") + QStringLiteral(" から"));
    if (const auto t = time2(); t && now().time >= *t)
        lbl_3.setText(setting(kStartUp, kTitle2, u"授業の終わり") + QStringLiteral(" から"));

    // Warnings, the lead before the schedule time (the distance of the two, across midnight too).
    const auto warn = [&](const std::optional<common::TimeOfDay> &t, QStringView leadKey, ui::Label &timeText,
                          QStringView warnKey, QStringView useKey, const QString &kind) {
        const auto lead = common::leadAsTimeOfDay(setting(kStartUp, leadKey, u"3"));
        if (!t || !lead)
            return;
        timeText.setText(common::timeDifference(*t, *lead));
        const bool due = timeText.text() == common::time24(now().time) || missed(std::abs(*t - *lead), tick);
        if (due && isOne(setting(kStartUp, warnKey, u"1")) && isOne(setting(kStartUp, useKey, u"1")))
            raiseAlarm(kind);
    };
    warn(time1(), kLead1, lbl_6, kWarn1, kUse1, QStringLiteral("警告 1"));
    warn(time2(), kLead2, lbl_5, kWarn2, kUse2, QStringLiteral("警告 2"));
}

bool frm_Clock::missed(int t, const ui::LocalTime &tick) const
{
    const qint64 late = (tick.time - t + common::kSecondsPerDay) % common::kSecondsPerDay;
    return late >= 1 && late <= std::min(m_missedSeconds, kLateLimitSeconds);
}

void frm_Clock::raiseAlarm(const QString &kind)
{
    frm_stime &alarm = ui::form<frm_stime>();
    alarm.lbl_2.setText(kind);
    ui::services().beeper->beep();
    // An alarm window that is already the active one is not activated again; it still tells the new kind.
    const bool wasActive = ui::Program::current().activeForm() == &alarm;
    ui::show<frm_stime>();
    if (wasActive)
        alarm.composeMessage();
}
