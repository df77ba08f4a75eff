// frm_stime: design properties, the messages composed on activation, and "確認".
#include "clock/frm_stime.h"

#include "common/palette.h"
#include "schedule/message.h"
#include "settings/keys.h"
#include "settings/reads.h"
#include "ui/accessible.h"
#include "ui/icons.h"
#include "ui/program.h"
#include "ui/units.h"

#include <QApplication>

#include <algorithm>

using namespace settings::keys;

namespace {
constexpr float kMessageMarginTwips = 360; // beside the message, inside the window
constexpr float kAboveButtonTwips = 120;   // at least, between the message and 確認
constexpr float kButtonTopTwips = 2160;    // of 確認, as designed
constexpr float kBelowButtonTwips = 108;   // between 確認 and the window's bottom, as designed
constexpr float kWindowWidthTwips = 4008;  // the client area as designed
// A message line is at most 30 ems of its font long (30 full-width characters), a measure that reads
// at a glance; a longer one wraps.
constexpr float kMessageEms = 30;
constexpr float kTwipsPerPoint = 20;
} // namespace

frm_stime::frm_stime()
{
    setCaption(QStringLiteral("アラーム"));
    setAccessibleRole(QAccessible::AlertMessage); // a reader speaks an alert when it appears
    setWindowIcon(ui::windowIcon(QStringLiteral("alarm")));
    setBorderStyle(Border::Sizable);
    setTitleButtons(/*minimise=*/false, /*maximise=*/false);
    // The alarm must be seen even when the clock is minimised or covered by other programs.
    setWindowFlag(Qt::WindowStaysOnTopHint);
    setBackColor(common::colours::kLightOrange);
    setGeometryTwips(1452, 2256, 4008, 2700);

    lbl_2.setBackStyle(ui::BackStyle::Transparent);
    lbl_2.setForeColor(common::colours::kBlack);
    ui::design(lbl_2, 60, 60, 672, 180, QStringLiteral("お知らせ"));
    lbl_2.setAutoSize(true);

    lbl_1.setBackStyle(ui::BackStyle::Transparent);
    lbl_1.setForeColor(common::colours::kBlack);
    lbl_1.setAlignment(ui::Alignment::Centre);
    QFont font(QStringLiteral("ＭＳ Ｐゴシック"));
    font.setPointSizeF(16.2);
    lbl_1.setFont(font);
    ui::design(lbl_1, 1680, 420, 648, 324, QStringLiteral("内容"));
    lbl_1.setAutoSize(true);

    // The kind captions the message; a reader hears both as 確認's description, so that Where Am
    // I and Say All on the focused button give them, and does not speak them as loose texts of the
    // window when it appears, which would tell them twice.
    ui::setCaptionOf(lbl_2, lbl_1);
    Command1.setText(QStringLiteral("確認"));
    Command1.setBackColor(common::rgb(128, 128, 255));
    Command1.setGeometryTwips(1500, kButtonTopTwips, 1032, 432);
    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
    // Escape acknowledges the alarm as "確認" does, wherever the focus is.
    setEscapeAction([this] { Command1.click(); });
}

void frm_stime::tell(const schedule::Raise &raise)
{
    m_told.removeIf([&raise](const schedule::Raise &r) { return schedule::takesThePlaceOf(raise, r); });
    m_told.prepend(raise);
    m_unannounced = true;
    lbl_2.setText(schedule::kindText(raise.alarm).toString());
}

void frm_stime::composeMessage()
{
    if (m_told.isEmpty())
        return; // nothing told yet: the design text "内容" stays
    QStringList messages;
    for (const schedule::Raise &r : std::as_const(m_told)) {
        const bool first = schedule::ofFirstSchedule(r.alarm);
        const QString title = settings::read(first ? kTitle1 : kTitle2);
        messages << schedule::alarmMessage(r, title);
    }
    // CR breaks the message into lines; each alarm's starts with its title. No empty line between
    // them: a screen reader breaks its speech there and may drop what follows.
    lbl_1.setText(messages.join(u'\r'));
    Command1.setAccessibleDescription(
        ui::spokenLines(lbl_2.text() + u' ' + lbl_1.text()).replace(u'\n', u' ').simplified());
    fitMessageToScreen();
    if (m_unannounced) {
        m_unannounced = false;
        announce();
    }
}

void frm_stime::fitMessageToScreen()
{
    // Each alarm's message starts with its title in 「」: a blank line's height stands between
    // alarms, so that three or four of them read as so many, not as one block.
    QList<qsizetype> starts;
    for (qsizetype i = 0; i < lbl_1.lines().size(); ++i)
        if (lbl_1.lines()[i].startsWith(u'「'))
            starts.append(i);
    lbl_1.setParagraphStarts(starts);
    // The window widens with the message rather than cut off what the user must read, up to the
    // measure of a line and the screen's edge; a longer message wraps, and the close box stays on
    // the screen.
    const int margin = ui::toPixels(kMessageMarginTwips);
    const int measure = ui::toPixels(kMessageEms * float(lbl_1.font().pointSizeF()) * kTwipsPerPoint);
    lbl_1.setWidthLimit(ui::toTwips(std::min(measure, clientRoom().width() - 2 * margin)),
                        ui::Label::Overflow::Wrap);
    // So many lines that they would run under 確認: it moves down below them, the window with it.
    const int buttonTop = std::max(ui::toPixels(kButtonTopTwips),
                                   lbl_1.geometry().bottom() + 1 + ui::toPixels(kAboveButtonTwips));
    Command1.setTop(ui::toTwips(buttonTop));
    const int height = buttonTop > ui::toPixels(kButtonTopTwips)
                           ? Command1.geometry().bottom() + 1 + ui::toPixels(kBelowButtonTwips)
                           : 0;
    setLeastClientSize(
        QSize(std::max(ui::toPixels(kWindowWidthTwips), lbl_1.QWidget::width() + 2 * margin), height));
    centreHorizontally();
}

void frm_stime::centreHorizontally()
{
    // The message and 確認 stand in the middle of the window, as designed, however wide it is.
    for (QWidget *w : std::initializer_list<QWidget *>{&lbl_1, &Command1})
        w->move((QWidget::width() - w->width()) / 2, w->y());
}

void frm_stime::resizeEvent(QResizeEvent *event)
{
    ui::Form::resizeEvent(event);
    centreHorizontally();
}

void frm_stime::announce()
{
    // The alert's own labels carry its words, and a reader speaks them; a description repeating
    // them would be spoken a second time.
    ui::notifyAccessible(this, QAccessible::Alert);
}

void frm_stime::setVisible(bool visible)
{
    // Before the window system gives this window the focus, while it can still tell where it was.
    if (visible && !m_focusWasElsewhere)
        m_focusWasElsewhere = !qobject_cast<ui::Form *>(QApplication::activeWindow());
    ui::Form::setVisible(visible);
}

void frm_stime::Command1_Click()
{
    // The focus goes back where the user was: to the window of ours that had it, or, when the
    // alarm came over another program, to that program, which the window system knows.
    if (focusWasElsewhere())
        ui::Program::current().unloadWithoutActivating(this);
    else
        ui::unload<frm_stime>();
}
