// ScrollBar: a horizontal scroll bar that reports every change of its value.
#include "ui/scrollbar.h"

#include <QKeyEvent>
#include <QPainter>
#include <QProxyStyle>

namespace ui {

namespace {

// The style's shortest thumb (26 pixels in Fusion) nearly fills a bar of the designs' size (57
// pixels wide), so the thumb hardly moves. A thumb as long as the bar is thick leaves room to show
// where the value stands.
class SquareThumbStyle final : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_ScrollBarSliderMin) {
            if (const auto *bar = qobject_cast<const QScrollBar *>(widget))
                return bar->orientation() == Qt::Horizontal ? bar->height() : bar->width();
        }
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

} // namespace

ScrollBar::ScrollBar(QWidget *parent) : Control<QScrollBar>(Qt::Horizontal, parent)
{
    auto *style = new SquareThumbStyle; // follows the application's style in everything else
    style->setParent(this);
    setStyle(style);
    setSingleStep(1);
    setPageStep(1);
    // A scroll bar of its own in a dialog, not one of a scrolled view: it is a control the
    // keyboard must reach, which Qt's scroll bars are not.
    setFocusPolicy(Qt::StrongFocus);
    connect(this, &QScrollBar::valueChanged, this, &ScrollBar::changed);
}

void ScrollBar::keyPressEvent(QKeyEvent *event)
{
    // The keys of a horizontal scroll bar, each moving it as the mouse would, through the same
    // action (Qt's scroll bar leaves the arrow keys to the view it belongs to).
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    SliderAction action = SliderNoAction;
    if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
        switch (event->key()) {
        case Qt::Key_Left:
            action = mirrored ? SliderSingleStepAdd : SliderSingleStepSub;
            break;
        case Qt::Key_Right:
            action = mirrored ? SliderSingleStepSub : SliderSingleStepAdd;
            break;
        case Qt::Key_Up:
            action = SliderSingleStepSub;
            break;
        case Qt::Key_Down:
            action = SliderSingleStepAdd;
            break;
        case Qt::Key_PageUp:
            action = SliderPageStepSub;
            break;
        case Qt::Key_PageDown:
            action = SliderPageStepAdd;
            break;
        case Qt::Key_Home:
            action = SliderToMinimum;
            break;
        case Qt::Key_End:
            action = SliderToMaximum;
            break;
        default:
            break;
        }
    }
    if (action == SliderNoAction) {
        Control<QScrollBar>::keyPressEvent(event);
        return;
    }
    triggerAction(action);
    event->accept();
}

void ScrollBar::paintEvent(QPaintEvent *event)
{
    Control<QScrollBar>::paintEvent(event);
    if (!hasFocus())
        return;
    // The style draws no focus on a scroll bar: a dotted frame inside its edge shows where the
    // arrow keys go.
    QPainter painter(this);
    painter.setPen(QPen(palette().color(QPalette::WindowText), 1, Qt::DotLine));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

} // namespace ui
