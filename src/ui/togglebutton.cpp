// ToggleButton: a check box drawn as a small button whose face is coloured while it is checked.
#include "ui/togglebutton.h"

#include <QStyleOptionButton>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

namespace ui {

namespace {

QStyleOptionButton faceOf(const ToggleButton &button)
{
    QStyleOptionButton option;
    option.initFrom(&button);
    option.text = button.text();
    // Styles darken a checked face until on and off look alike: on is a colour of its own inside
    // the bevel instead, the face sinking only while pressed.
    option.state |= button.isDown() ? QStyle::State_Sunken : QStyle::State_Raised;
    // The caption in the control's fore colour, as a check box's beside its box.
    option.palette.setColor(QPalette::ButtonText, button.palette().color(QPalette::WindowText));
    return option;
}

} // namespace

QSize ToggleButton::sizeHint() const
{
    // The caption inside the face's frame and a pixel of room each side: the style's own size of
    // a push button is that of a command button (80 pixels wide at the least in some styles).
    const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 1;
    return fontMetrics().size(Qt::TextShowMnemonic, text()) + QSize(2 * frame, 2 * frame);
}

void ToggleButton::paintEvent(QPaintEvent * /*event*/)
{
    QStylePainter painter(this);
    if (autoFillBackground())
        painter.fillRect(rect(), palette().color(backgroundRole()));
    const QStyleOptionButton face = faceOf(*this);
    painter.drawControl(QStyle::CE_PushButtonBevel, face);
    if (isChecked() && m_checkedColor) {
        const int frame = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 1;
        painter.fillRect(rect().adjusted(frame, frame, -frame, -frame), *m_checkedColor);
    }
    painter.drawControl(QStyle::CE_PushButtonLabel, face);
    // The focus shows inside the face, where a check box shows it around its caption.
    if (hasFocus()) {
        QStyleOptionFocusRect focus;
        focus.initFrom(this);
        const int inset = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, this) + 1;
        focus.rect = rect().adjusted(inset, inset, -inset, -inset);
        painter.drawPrimitive(QStyle::PE_FrameFocusRect, focus);
    }
}

void ToggleButton::setCheckedColor(common::ColourValue colour)
{
    m_checkedColor = QColor(common::redOf(colour), common::greenOf(colour), common::blueOf(colour));
    update();
}

} // namespace ui
