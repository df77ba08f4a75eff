// frm_stime: design properties, the messages composed on activation, and "確認".
#include "clock/frm_stime.h"

#include "common/palette.h"
#include "schedule/message.h"
#include "settings/defaults.h"
#include "settings/keys.h"
#include "settings/settingsstore.h"
#include "ui/accessible.h"
#include "ui/icons.h"
#include "ui/program.h"
#include "ui/units.h"

#include <algorithm>

using namespace settings::keys;
using settings::setting;
namespace defaults = settings::defaults;

namespace {
constexpr float kMessageMarginTwips = 120; // right of and below the message, inside the window
constexpr float kButtonTopTwips = 2160;    // 確認's design place, below a message of one alarm
constexpr float kBottomMarginTwips = 108;  // below 確認, as designed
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

    Command1.setText(QStringLiteral("確認"));
    Command1.setBackColor(common::rgb(128, 128, 255));
    Command1.setGeometryTwips(1500, kButtonTopTwips, 1032, 432);
    connect(&Command1, &QPushButton::clicked, this, handler([this] { Command1_Click(); }));
}

void frm_stime::tell(const schedule::Raise &raise)
{
    m_told.removeIf(
        [&raise](const schedule::Raise &r) { return r.alarm == raise.alarm && r.missed == raise.missed; });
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
        const QString title =
            setting(kStartUp, first ? kTitle1 : kTitle2, first ? defaults::kTitle1 : defaults::kTitle2);
        messages << schedule::alarmMessage(r, title);
    }
    // CR breaks the message into lines; each alarm's starts with its title. No empty line between
    // them: a screen reader breaks its speech there and may drop what follows.
    lbl_1.setText(messages.join(u'\r'));
    // The message keeps its place and grows to the right; the window widens with it rather than
    // cutting off the end of what the user must read.
    const int needed = lbl_1.geometry().right() + 1 + ui::toPixels(kMessageMarginTwips);
    if (needed > QWidget::width())
        resize(needed, QWidget::height());
    // Several alarms push the button down below the last of them, and the window grows with it.
    Command1.setTop(std::max(kButtonTopTwips, lbl_1.top() + lbl_1.height() + kMessageMarginTwips));
    const int neededHeight = Command1.geometry().bottom() + 1 + ui::toPixels(kBottomMarginTwips);
    if (neededHeight > QWidget::height())
        resize(QWidget::width(), neededHeight);
    if (m_unannounced) {
        m_unannounced = false;
        // The alert's own labels carry its words: a description repeating them would be spoken twice.
        ui::notifyAccessible(this, QAccessible::Alert);
    }
}

void frm_stime::Command1_Click()
{
    ui::unload<frm_stime>();
}
