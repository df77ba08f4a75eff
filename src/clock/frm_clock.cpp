// frm_Clock: design properties and the one-second tick.
#include "clock/frm_clock.h"

#include "clock/frm_stime.h"
#include "common/palette.h"
#include "common/readings.h"
#include "common/textforms.h"
#include "desktop/clocksource.h"
#include "desktop/fontpages.h"
#include "desktop/services.h"
#include "schedule/holidays.h"
#include "schedule/rows.h"
#include "settings/keys.h"
#include "settings/reads.h"
#include "settings/settingsstore.h"
#include "ui/accessible.h"
#include "ui/fonts.h"
#include "ui/icons.h"
#include "ui/program.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QKeyEvent>
#include <QList>
#include <QRectF>
#include <QTimer>

#include <utility>

using namespace settings::keys;

namespace {

// The stored texts the tick reads.
schedule::TickTexts readTickTexts()
{
    return schedule::tickTexts([](const settings::Key &key) { return settings::read(key); });
}

// Where a change of the settings file or of the zone is not told (no watch could be had), an
// unseen clock still wakes once a minute besides its alarms to look at them: an alarm changed
// meanwhile must ring well within the five minutes an alarm is caught up late.
constexpr qint64 kUnseenWakeSeconds = 60;

// Whether the clock is told of every change of the settings file and the zone as it comes.
bool toldOfChanges()
{
    return settings::defaultStore().watching() && desktop::services().clock->zoneWatched();
}

// The clock source's time zone, as the schedules reckon their instants in it.
class SourceZone final : public schedule::Zone {
public:
    explicit SourceZone(const desktop::ClockSource &source) : m_source(source) {}
    int offsetAt(qint64 epochSecond) const override { return m_source.utcOffset(epochSecond); }
    std::optional<qint64> nextChange(qint64 after, qint64 until) const override
    {
        return m_source.nextUtcOffsetChange(after, until);
    }

private:
    const desktop::ClockSource &m_source;
};

schedule::Box boxOf(const ui::Label &label)
{
    return {.left = label.left(), .top = label.top(), .width = label.width(), .height = label.height()};
}

void place(ui::Label &label, schedule::Place p)
{
    label.setLeft(p.left);
    label.setTop(p.top);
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
template<class Apply> void withSingle(const settings::Key &key, Apply apply)
{
    if (const auto v = common::readSingle(settings::read(key)))
        apply(*v);
}

// What the store found out about its file (damaged, kept aside, read as Shift_JIS) is told once,
// in a box that leaves the tick running, once the clock is on the screen: a box shown before the
// clock's window opens behind it. The values of the file it uses otherwise are told the same way,
// all in one box: by the time the clock is seen, its layout has bounded them all.
void tellAboutTheSettingsFile(QWidget *clock)
{
    if (!clock->windowHandle() || !clock->windowHandle()->isExposed())
        return; // the store keeps them until the clock is seen
    QStringList notices = settings::defaultStore().takeNotices();
    if (std::optional<QString> outOfRange = settings::takeOutOfRangeNotice())
        notices.append(*outOfRange);
    for (const QString &text : std::as_const(notices)) {
        qWarning("ソミラ: %s", qUtf8Printable(text));
        desktop::services().messageBox->notice(clock, QStringLiteral("ソミラ"), text);
    }
}

} // namespace

frm_Clock::frm_Clock()
{
    // The labels are measured once, as the first frame shows them, not for each design text and font.
    deferLabelSizesUntilShown();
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
    // To a reader the two bars are one gauge, the seconds of the minute as its value, read when
    // asked: nothing is told as they go by.
    ui::presentAsGauge(shp_long, QStringLiteral("秒"), 0, 59, [this] { return m_second; }, {&shp_short});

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
    for (ui::Label *l : {&lbl_day, &lbl_hour, &lbl_2, &lbl_4})
        l->setShowsTimes(true);
    // The time, the countdowns and the gauge change every second: one paint pass for all of them.
    drawControlsInOnePass({&lbl_day, &lbl_hour, &lbl_youbi, &shp_long, &shp_short, &lbl_1, &lbl_2, &lbl_3,
                           &lbl_4, &lbl_5, &lbl_6});

    menu_1.setTitle(QStringLiteral("メニュー"));
    // Each item has its mnemonic as Japanese programs write it, a Latin letter in brackets; a
    // reader hears the item's name without it, and its shortcut.
    menu_propaty.setText(QStringLiteral("設定(&S)"));
    menu_propaty.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    menu_version.setText(QStringLiteral("バージョン(&V)"));
    menu_info.setText(QStringLiteral("作者より(&A)"));
    // A separator line and nothing else: a text given to it would be drawn beside the line.
    menu_.setSeparator(true);
    menu_end.setText(QStringLiteral("終了(&X)"));
    menu_end.setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    menu_1.addActions({&menu_propaty, &menu_version, &menu_info, &menu_, &menu_end});
    // Added to the window too, so that the shortcuts work without the menu being open.
    addActions({&menu_propaty, &menu_end});
    connect(&menu_propaty, &QAction::triggered, this, handler([this] { menu_propaty_Click(1); }));
    connect(&menu_version, &QAction::triggered, this, handler([this] { menu_version_Click(2); }));
    connect(&menu_info, &QAction::triggered, this, handler([this] { menu_info_Click(3); }));
    connect(&menu_end, &QAction::triggered, this, handler([this] { menu_end_Click(4); }));

    tmr_tokei = desktop::services().secondTimers(this);
    connect(tmr_tokei.get(), &desktop::SecondTimer::timeout, this, handler([this] { tmr_tokei_Timer(); }));
    tmr_tokei->start();
    // A clock nobody sees sleeps through everything but its alarms: a change made elsewhere wakes it.
    settings::defaultStore().onChange(this, handler([this] { changedElsewhere(); }));
    desktop::services().clock->onZoneChange(this, handler([this] { changedElsewhere(); }));
}

frm_Clock::~frm_Clock()
{
    if (m_watchedWindow)
        m_watchedWindow->removeEventFilter(this);
}

void frm_Clock::setVisible(bool visible)
{
    // The first frame shows the time: the first tick runs after the activation layout and before the
    // window first appears, not at the next second.
    if (visible && labelSizesDeferred()) {
        ui::Program::current().runHandler([this] {
            if (!m_alarms.lastHandled)
                tmr_tokei_Timer();
            if (std::exchange(m_keepInsideAtShow, false))
                keepEverythingInside();
        });
    }
    Form::setVisible(visible);
    if (visible && windowHandle() && windowHandle() != m_watchedWindow) {
        m_watchedWindow = windowHandle();
        m_watchedWindow->installEventFilter(this);
    }
}

bool frm_Clock::eventFilter(QObject *watched, QEvent *event)
{
    // Taken for seen until the window system says otherwise; before Qt's own handling of the expose,
    // so that the frame shown again is painted with the tick's texts.
    if (event->type() == QEvent::Expose && watched == m_watchedWindow) {
        if (const bool unseen = !m_watchedWindow->isExposed(); unseen != m_unseen) {
            m_unseen = unseen;
            ui::Program::current().runHandler([this] { followExposure(); });
        }
        // What waited for the window to be seen comes after its frame, in front of it.
        if (m_watchedWindow->isExposed())
            QMetaObject::invokeMethod(this, handler([this] { tellAboutTheSettingsFile(this); }),
                                      Qt::QueuedConnection);
    }
    return ui::Form::eventFilter(watched, event);
}

void frm_Clock::schedulesStored()
{
    // A minimised clock is not activated by the dialog's OK: it plans its sleep from the new times here.
    if (m_unseen)
        sleepUntilDue();
}

void frm_Clock::changedElsewhere()
{
    // Seen, the next tick shows the change, within the second.
    if (!m_unseen)
        return;
    // Told at once, the seconds it slept through had nothing due by what it knew then: an alarm set
    // elsewhere for one of them is as gone as it is for a clock on the screen.
    if (toldOfChanges() && m_alarms.lastHandled)
        m_alarms.lastHandled =
            std::max(*m_alarms.lastHandled, desktop::services().clock->now().epochSecond - 1);
    tmr_tokei_Timer();
}

void frm_Clock::followExposure()
{
    if (m_unseen) {
        sleepUntilDue();
        return;
    }
    // The window shows again with the texts of this second, then ticks every second.
    tmr_tokei_Timer();
    tmr_tokei->start();
}

void frm_Clock::sleepUntilDue()
{
    // Nobody sees the seconds: wake on the second an alarm or warning falls due, as a visible tick
    // would, and not at all while none is in use; a change of the settings, the zone or the
    // system clock wakes it meanwhile.
    const desktop::ClockSource &clock = *desktop::services().clock;
    const qint64 from = m_alarms.lastHandled.value_or(clock.now().epochSecond);
    std::optional<qint64> wake = schedule::nextDue(from, tickSettings(), SourceZone(clock));
    // A timer no clock set wakes would ring late by as much as the clock was set forward.
    if (!toldOfChanges() || !tmr_tokei->toldOfClockSet())
        wake = std::min(wake.value_or(from + kUnseenWakeSeconds), from + kUnseenWakeSeconds);
    if (wake)
        tmr_tokei->sleepUntil(*wake);
    else
        tmr_tokei->stop();
}

const schedule::TickSettings &frm_Clock::tickSettings()
{
    const settings::Store &store = settings::defaultStore();
    if (const quint64 revision = store.revision(); !m_tickSettings || revision != m_tickSettingsRevision) {
        const schedule::TickTexts texts = readTickTexts();
        m_tickSettings = schedule::readTickSettings(texts);
        m_tickSettingsRevision = revision;
        // Days the schedule cannot read ring every day, and the user is told so, once.
        for (const auto &[key, days] :
             {std::pair{&kDays1, texts.schedules[0].days}, {&kDays2, texts.schedules[1].days}}) {
            if (!common::readWeekdays(days))
                settings::noteOutOfRange(*key, common::weekdaysText(common::kEveryDay),
                                         settings::Bound::Weekdays);
        }
    }
    return *m_tickSettings;
}

void frm_Clock::setMenuCommands(MenuCommands commands)
{
    menuCommands() = std::move(commands);
}

void frm_Clock::Form_Activate()
{
    // Each step reads its settings afresh; a text that does not read leaves its property as it is.
    // The file is looked at once for all of them.
    const settings::Store::ReadBatch batch(settings::defaultStore());
    withSingle(kWidth, [this](float v) { setWidth(v); });
    withSingle(kHeight, [this](float v) { setHeight(v); });
    withSingle(kLeft, [this](float v) { setLeft(v); });
    withSingle(kTop, [this](float v) { setTop(v); });
    keepSizeWithinScreen();

    // The label's font reads the four texts itself (size as a number, bold and italic as boolean text).
    lbl_day.setFont(ui::fontFromTexts(lbl_day.font(), settings::read(kDateFace), settings::read(kDateSize),
                                      settings::read(kDateBold), settings::read(kDateItalic)));
    lbl_hour.setFont(ui::fontFromTexts(lbl_hour.font(), settings::read(kTimeFace), settings::read(kTimeSize),
                                       settings::read(kTimeBold), settings::read(kTimeItalic)));

    withSingle(kDateLeft, [this](float v) { lbl_day.setLeft(v); });
    withSingle(kDateTop, [this](float v) { lbl_day.setTop(v); });
    withSingle(kWeekdayLeft, [this](float v) { lbl_youbi.setLeft(v); });
    withSingle(kWeekdayTop, [this](float v) { lbl_youbi.setTop(v); });
    withSingle(kTimeLeft, [this](float v) { lbl_hour.setLeft(v); });
    withSingle(kTimeTop, [this](float v) { lbl_hour.setTop(v); });
    for (ui::Shape *bar : {&shp_long, &shp_short}) {
        withSingle(kGaugeLeft, [bar](float v) { bar->setLeft(v); });
        withSingle(kGaugeTop, [bar](float v) { bar->setTop(v); });
    }
    withSingle(kGaugeWidth, [this](float v) { shp_long.setWidth(v); });
    for (ui::Shape *bar : {&shp_long, &shp_short})
        withSingle(kGaugeHeight, [bar](float v) { bar->setHeight(v); });

    withSingle(kWeekdaySize, [this](float v) { lbl_youbi.setFontSize(v); });

    // The titles in the form the tick gives them this second: a passed schedule says " から" from
    // the first frame of the activation on, not " まで" until the next tick.
    const desktop::ClockSource &clock = *desktop::services().clock;
    const desktop::LocalTime now = clock.now();
    const auto titles =
        schedule::titlesAt({now.date, now.time, now.epochSecond}, tickSettings(), SourceZone(clock));
    // The schedule rows hang from lbl_1, which keeps its design place; each is placed from the
    // auto-sized labels above it.
    applyScheduleFont(lbl_1);
    lbl_1.setText(titles[0]);
    place(lbl_2, schedule::firstCountdownPlace(boxOf(lbl_1)));
    applyScheduleFont(lbl_2);
    place(lbl_3, schedule::secondTitlePlace(boxOf(lbl_1), boxOf(lbl_2)));
    applyScheduleFont(lbl_3);
    lbl_3.setText(titles[1]);
    place(lbl_4, schedule::secondCountdownPlace(boxOf(lbl_3), boxOf(lbl_2)));
    applyScheduleFont(lbl_4);

    if (const auto shown = schedule::rowShown(settings::read(kUse1), settings::read(kDays1))) {
        lbl_1.setVisible(*shown);
        lbl_2.setVisible(*shown);
    }
    if (const auto shown = schedule::rowShown(settings::read(kUse2), settings::read(kDays2))) {
        lbl_3.setVisible(*shown);
        lbl_4.setVisible(*shown);
    }
    // Before the first show, after the first tick: the window holds the texts it appears with.
    m_keepInsideAtShow = labelSizesDeferred();
    if (!m_keepInsideAtShow)
        keepEverythingInside();
}

void frm_Clock::keepEverythingInside()
{
    // A larger or bold font would cut the last rows or the countdowns at the window's edge: the
    // window grows to hold them, never shrinking below its stored size. Pixels.
    const int margin = ui::toPixels(schedule::kRowsMargin);
    // Their sizes as the window will show them, measured now when they wait for its first show.
    for (ui::Label *l : {&lbl_day, &lbl_hour, &lbl_youbi, &lbl_1, &lbl_2, &lbl_3, &lbl_4})
        l->fitIfPending();
    keepElementsWithinRoom(margin);
    int right = 0, bottom = 0;
    for (const QWidget *w : std::initializer_list<const QWidget *>{&lbl_day, &lbl_hour, &lbl_youbi, &shp_long,
                                                                   &lbl_1, &lbl_2, &lbl_3, &lbl_4}) {
        if (w->isHidden())
            continue;
        bottom = std::max(bottom, w->geometry().bottom() + 1 + margin);
        if (w != &lbl_1 && w != &lbl_2 && w != &lbl_3 && w != &lbl_4)
            right = std::max(right, w->geometry().right() + 1 + margin);
    }
    const float countdown = countdownWidth();
    if (!lbl_1.isHidden() || !lbl_3.isHidden()) {
        // Room for the title in both its forms: " から" is wider than " まで" in some faces (IPA P
        // Gothic), and the title takes that form at its schedule time without a new layout.
        const auto &titles = tickSettings().schedules;
        const auto wider = [](const ui::Label &l, const QString &until, const QString &since) {
            return std::max(l.widthFor(until), l.widthFor(since));
        };
        const auto room = [&wider](const ui::Label &l, QStringView title) {
            return wider(l, schedule::untilTitle(title.toString()), schedule::sinceTitle(title.toString()));
        };
        const schedule::RowWidths widths{.title1 = wider(lbl_1, titles[0].untilTitle, titles[0].sinceTitle),
                                         .title2 = wider(lbl_3, titles[1].untilTitle, titles[1].sinceTitle),
                                         .roomTitle1 = room(lbl_1, schedule::kRoomTitle1),
                                         .roomTitle2 = room(lbl_3, schedule::kRoomTitle2),
                                         .countdown = countdown};
        right = std::max(right, ui::toPixels(schedule::rowsWidth(lbl_1.left(), widths)));
    }
    setLeastClientSize(QSize(right, bottom));
    m_rowsLaidOut = true;
    fitTitlesToWidth();
}

void frm_Clock::keepSizeWithinScreen()
{
    // A size beyond the screen's work area (a slip of the keyboard in the file) would put the
    // title bar and the date and time out of reach: no larger than the screen it comes up on.
    const QSize fitted = fittedOnScreen().size();
    if (ui::toPixels(width()) > fitted.width()) {
        setWidth(ui::toTwips(fitted.width()));
        settings::noteOutOfRange(kWidth, common::numberText(width()), settings::Bound::Screen);
    }
    if (ui::toPixels(height()) > fitted.height()) {
        setHeight(ui::toTwips(fitted.height()));
        settings::noteOutOfRange(kHeight, common::numberText(height()), settings::Bound::Screen);
    }
}

void frm_Clock::keepElementsWithinRoom(int margin)
{
    // Placed beyond the room the screen leaves the window, the date, time, weekday or gauge would
    // be out of sight: each is moved back just inside it, the gauge shortened to it, and told.
    const QSize room = clientRoom();
    const auto within = [margin](int start, int length, int roomLength) {
        return std::max(0, std::min(start, roomLength - margin - length));
    };
    const auto moveBack = [&](ui::Label &label, const settings::Key &leftKey, const settings::Key &topKey) {
        const QRect g = label.geometry();
        if (const int x = within(g.x(), g.width(), room.width()); x != g.x()) {
            label.setLeft(ui::toTwips(x));
            settings::noteOutOfRange(leftKey, common::numberText(label.left()), settings::Bound::Window);
        }
        if (const int y = within(g.y(), g.height(), room.height()); y != g.y()) {
            label.setTop(ui::toTwips(y));
            settings::noteOutOfRange(topKey, common::numberText(label.top()), settings::Bound::Window);
        }
    };
    moveBack(lbl_day, kDateLeft, kDateTop);
    moveBack(lbl_hour, kTimeLeft, kTimeTop);
    moveBack(lbl_youbi, kWeekdayLeft, kWeekdayTop);

    // Shortened from where it stands, so that a gauge too long for the room keeps its place.
    const int from = std::clamp(shp_long.geometry().x(), 0, std::max(0, room.width() - margin - 1));
    const int longest = std::max(0, room.width() - margin - from);
    if (shp_long.geometry().width() > longest) {
        shp_long.setWidth(ui::toTwips(longest));
        settings::noteOutOfRange(kGaugeWidth, common::numberText(shp_long.width()), settings::Bound::Window);
    }
    const int thickest = std::max(0, room.height() - margin);
    if (shp_long.geometry().height() > thickest) {
        for (ui::Shape *bar : {&shp_long, &shp_short})
            bar->setHeight(ui::toTwips(thickest));
        settings::noteOutOfRange(kGaugeHeight, common::numberText(shp_long.height()),
                                 settings::Bound::Window);
    }
    const QRect g = shp_long.geometry();
    if (const int x = within(g.x(), g.width(), room.width()); x != g.x()) {
        for (ui::Shape *bar : {&shp_long, &shp_short})
            bar->setLeft(ui::toTwips(x));
        settings::noteOutOfRange(kGaugeLeft, common::numberText(shp_long.left()), settings::Bound::Window);
    }
    if (const int y = within(g.y(), g.height(), room.height()); y != g.y()) {
        for (ui::Shape *bar : {&shp_long, &shp_short})
            bar->setTop(ui::toTwips(y));
        settings::noteOutOfRange(kGaugeTop, common::numberText(shp_long.top()), settings::Bound::Window);
    }
    // The growing bar never longer than the full one it grows in (the tick sets it anew each second).
    if (shp_short.width() > shp_long.width())
        shp_short.setWidth(shp_long.width());
}

float frm_Clock::countdownWidth()
{
    // A schedule that rests on some days counts down to its next day, with hours past 99 at times.
    const auto rests = [](const schedule::TickSettings::Schedule &s) {
        return s.days != common::kEveryDay || s.holidaysOff;
    };
    const auto &schedules = tickSettings().schedules;
    const QStringView widest = rests(schedules[0]) || rests(schedules[1]) ? schedule::kRestingCountdownSample
                                                                          : schedule::kCountdownSample;
    return std::max(lbl_2.width(), lbl_2.widthFor(widest.toString()));
}

void frm_Clock::fitTitlesToWidth()
{
    // A title longer than the room is cut, and the countdowns hang from the title as cut.
    const schedule::TitleLimits limits =
        schedule::titleLimits(lbl_1.left(), ui::toTwips(QWidget::width()), countdownWidth());
    lbl_1.setWidthLimit(limits.title1);
    lbl_3.setWidthLimit(limits.title2);
    place(lbl_2, schedule::firstCountdownPlace(boxOf(lbl_1)));
    place(lbl_4, schedule::secondCountdownPlace(boxOf(lbl_3), boxOf(lbl_2)));
}

void frm_Clock::resizeEvent(QResizeEvent *event)
{
    ui::Form::resizeEvent(event);
    // The window manager's frame, known once the window is up, or the user's own size leave the
    // rows another width than the layout had: the titles give way to the countdowns again.
    if (m_rowsLaidOut)
        fitTitlesToWidth();
}

void frm_Clock::applyScheduleFont(ui::Label &label)
{
    label.setFontName(settings::read(kScheduleFace));
    withSingle(kScheduleSize, [&label](float v) { label.setFontSize(v); });
    if (const auto bold = common::readBoolean(settings::read(kScheduleBold)))
        label.setFontBold(*bold);
    if (const auto italic = common::readBoolean(settings::read(kScheduleItalic)))
        label.setFontItalic(*italic);
}

void frm_Clock::Form_MouseUp(int button, int /*shift*/, float /*x*/, float /*y*/)
{
    if (button == RightButton)
        menu_1.exec(QCursor::pos());
}

QString frm_Clock::accessibleSummary() const
{
    // A reader asking where it is hears the clock's texts, read from the labels when it asks:
    // the clock itself tells the reader nothing as the seconds go by. A national holiday's name
    // follows its date, as the red weekday says it to the eye. The schedule rows shown follow,
    // each countdown in words ("2時間52分"): its digits would be read out one by one.
    QStringList clock{lbl_day.text()};
    if (const auto holiday = schedule::holidayName(m_shownDate))
        clock << holiday->toString();
    clock << lbl_hour.text() << lbl_youbi.text();
    QStringList parts{clock.join(u' ')};
    for (const auto &[title, countdown] : {std::pair{&lbl_1, &lbl_2}, std::pair{&lbl_3, &lbl_4}})
        if (!title->isHidden())
            parts << ui::spokenLines(title->text()).simplified() + u' ' +
                         common::spokenDuration(countdown->text());
    return parts.join(u'、');
}

void frm_Clock::keyPressEvent(QKeyEvent *event)
{
    // Shift+F10 and the Menu key open the popup, as in any desktop program: the menu's items are
    // reached without a mouse. F10, which opens a window's menu elsewhere, opens it too.
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    const bool menuKey =
        (event->key() == Qt::Key_Menu && modifiers == Qt::NoModifier) ||
        (event->key() == Qt::Key_F10 && (modifiers == Qt::ShiftModifier || modifiers == Qt::NoModifier));
    if (!menuKey) {
        ui::Form::keyPressEvent(event);
        return;
    }
    event->accept();
    if (!event->isAutoRepeat())
        ui::Program::current().runHandler([this] { popUpMenuAtWindow(); });
}

void frm_Clock::popUpMenuAtWindow()
{
    // No pointer position means anything to a keyboard user: the menu opens on the window itself.
    menu_1.popup(mapToGlobal(QPoint(0, 0)));
    // Highlighted after the events of the popup's opening: Qt tells a reader that the clock is
    // active again as a popup opens, and a reader told so after the item says the clock instead.
    QMetaObject::invokeMethod(
        &menu_1,
        [this] {
            if (menu_1.isVisible())
                menu_1.setActiveAction(menu_1.actions().value(0));
        },
        Qt::QueuedConnection);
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
    // One reading of the clock for the whole tick, so that every text shows the same second.
    const desktop::ClockSource &clock = *desktop::services().clock;
    const desktop::LocalTime now = clock.now();
    // The store's view is taken once a tick, not once a setting, and its texts are read again only
    // when it changed. The store looks at its file on a thread of its own, when the file system
    // tells it of a change, so that a slow disk never holds a tick: a setting saved here or
    // elsewhere shows at the next tick.
    const settings::Store::ReadBatch batch(settings::defaultStore());
    const quint64 revisionBefore = m_tickSettingsRevision;
    const schedule::TickSettings &stored = tickSettings();
    tellAboutTheSettingsFile(this);
    schedule::AlarmMemory memory = m_alarms;
    // Not told of changes, an unseen tick read what the store saw at the tick before it, a minute
    // earlier: an alarm that another program set to fall due in between rings now, caught up,
    // rather than never.
    if (m_unseenTickFrom && m_tickSettingsRevision != revisionBefore && memory.lastHandled)
        memory.lastHandled = std::min(*memory.lastHandled, *m_unseenTickFrom);
    m_unseenTickFrom = m_unseen && !toldOfChanges() ? m_alarms.lastHandled : std::nullopt;
    const QString shownWeekday = lbl_youbi.text();
    const schedule::Tick tick =
        schedule::computeTick({now.date, now.time, now.epochSecond}, memory, stored,
                              {shp_long.width(), shownWeekday, m_shownDate}, SourceZone(clock));
    m_alarms = tick.memory;

    // What the tick leaves empty stays as it is: a setting that does not read undoes its step only.
    shp_short.setWidth(tick.gaugeWidth);
    m_second = now.second();
    if (tick.gaugeColour)
        shp_short.setBackColor(*tick.gaugeColour);
    if (tick.weekdayColour)
        lbl_youbi.setForeColor(common::palette(*tick.weekdayColour));
    lbl_youbi.setFontBold(true);
    if (tick.date)
        lbl_day.setText(*tick.date);
    if (tick.weekday) {
        lbl_youbi.setText(tick.weekday->toString());
        m_shownDate = now.date;
    }
    if (tick.time)
        lbl_hour.setText(*tick.time);
    if (tick.dateColour)
        lbl_day.setForeColor(common::palette(*tick.dateColour));
    if (tick.timeColour)
        lbl_hour.setForeColor(common::palette(*tick.timeColour));

    const struct {
        ui::Label &title, &countdown, &warningTime;
    } rows[2] = {{.title = lbl_1, .countdown = lbl_2, .warningTime = lbl_6},
                 {.title = lbl_3, .countdown = lbl_4, .warningTime = lbl_5}};
    for (std::size_t i = 0; i < 2; ++i) {
        const schedule::ScheduleFace &face = tick.schedules[i];
        if (face.countdown)
            rows[i].countdown.setText(*face.countdown);
        if (face.title)
            rows[i].title.setText(*face.title);
        if (face.warningTime)
            rows[i].warningTime.setText(*face.warningTime);
    }

    raiseAlarms(tick.raises());

    // By the third tick (the first runs as the window appears) the first frames' glyphs are drawn
    // and cached: the font files' pages read for them, and the start-up's code, need not stay in
    // the program's memory. Read from the page maps after the tick, not in it (2 ms).
    if (m_ticksHandled < 3 && ++m_ticksHandled == 3)
        QTimer::singleShot(0, this, [] { desktop::releaseFilePages(); });
    if (m_unseen)
        sleepUntilDue();
}

void frm_Clock::raiseAlarms(std::span<const schedule::Raise> raises)
{
    if (raises.empty())
        return;
    // A reader speaks a window when it appears, not when an open one changes: alarms that come
    // while the alarm window is open come in a fresh one, in its place, with what it still told.
    QList<schedule::Raise> earlier;
    std::optional<QRectF> place;
    std::optional<bool> focusWasElsewhere;
    if (frm_stime *open = ui::loaded<frm_stime>(); open && open->isVisible()) {
        earlier = open->told();
        focusWasElsewhere = open->focusWasElsewhere();
        place = QRectF(open->left(), open->top(), open->width(), open->height());
        ui::unload<frm_stime>();
    }
    frm_stime &alarm = ui::form<frm_stime>();
    if (place) {
        alarm.setLeft(float(place->left()));
        alarm.setTop(float(place->top()));
        alarm.setWidth(float(place->width()));
        alarm.setHeight(float(place->height()));
    }
    if (focusWasElsewhere)
        alarm.setFocusWasElsewhere(*focusWasElsewhere);
    for (auto r = earlier.crbegin(); r != earlier.crend(); ++r)
        alarm.tell(*r);
    for (const schedule::Raise &r : raises) {
        alarm.tell(r);
        // A missed alarm is told, not rung: its time is long past.
        if (!r.missed)
            desktop::services().beeper->beep();
    }
    ui::show<frm_stime>();
    // Staying on top is not enough when the window manager keeps the focus in another program:
    // the task bar flags the alarm until the user comes to it.
    QApplication::alert(&alarm);
}
