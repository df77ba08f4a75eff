// Base of every window: handlers, design properties and twips geometry.
#include "ui/form.h"

#include "ui/program.h"
#include "ui/units.h"

#include <QCloseEvent>
#include <QMouseEvent>

namespace ui {

namespace {
int px(float twips)
{
    return toPixels(twips);
}
float tw(int pixels)
{
    return toTwips(pixels);
}

int buttonCode(Qt::MouseButton b)
{
    switch (b) {
    case Qt::LeftButton:
        return Form::LeftButton;
    case Qt::RightButton:
        return Form::RightButton;
    case Qt::MiddleButton:
        return Form::MiddleButton;
    default:
        return 0;
    }
}

int shiftCode(Qt::KeyboardModifiers m)
{
    return (m.testFlag(Qt::ShiftModifier) ? Form::ShiftMask : 0) |
           (m.testFlag(Qt::ControlModifier) ? Form::CtrlMask : 0) |
           (m.testFlag(Qt::AltModifier) ? Form::AltMask : 0);
}
} // namespace

Form::Form() : QWidget(nullptr)
{
    setAttribute(Qt::WA_DeleteOnClose, false);
    setTitleButtons(true, true);
}

Form::~Form() = default;

QSize Form::frameExtra() const
{
    return frameGeometry().size() - geometry().size();
}

float Form::left() const
{
    return tw(frameGeometry().x());
}
float Form::top() const
{
    return tw(frameGeometry().y());
}
float Form::width() const
{
    return tw(frameGeometry().width());
}
float Form::height() const
{
    return tw(frameGeometry().height());
}

void Form::setLeft(float twips)
{
    move(px(twips), frameGeometry().y());
}
void Form::setTop(float twips)
{
    move(frameGeometry().x(), px(twips));
}
void Form::setWidth(float twips)
{
    applyOuterSize(px(twips), frameGeometry().height());
}
void Form::setHeight(float twips)
{
    applyOuterSize(frameGeometry().width(), px(twips));
}

void Form::setGeometryTwips(float left, float top, float width, float height)
{
    move(px(left), px(top));
    applyOuterSize(px(width), px(height));
}

void Form::applyOuterSize(int widthPx, int heightPx)
{
    const QSize extra = frameExtra();
    const QSize client(std::max(1, widthPx - extra.width()), std::max(1, heightPx - extra.height()));
    if (m_border == Border::FixedSingle)
        setFixedSize(client);
    else
        resize(client);
}

void Form::setBorderStyle(Border border)
{
    m_border = border;
    if (border == Border::FixedSingle) {
        setFixedSize(size());
    } else {
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    }
}

void Form::setTitleButtons(bool minimise, bool maximise)
{
    Qt::WindowFlags flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                            Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (minimise)
        flags |= Qt::WindowMinimizeButtonHint;
    if (maximise)
        flags |= Qt::WindowMaximizeButtonHint;
    setWindowFlags(flags);
}

void Form::setBackColor(common::ColourValue colour)
{
    setRoleColour(this, QPalette::Window, colour);
    setAutoFillBackground(true);
}

std::function<void()> Form::handler(std::function<void()> fn)
{
    return [fn = std::move(fn)] { Program::current().runHandler(fn); };
}

bool Form::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Program::current().systemActivated(*this);
    return QWidget::event(event);
}

void Form::closeEvent(QCloseEvent *event)
{
    // The close box unloads this window alone; Program decides whether the program ends.
    event->ignore();
    Program &program = Program::current();
    program.runHandler([this, &program] { program.unload(this); });
}

void Form::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}

void Form::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    const QPointF p = event->position();
    const int button = buttonCode(event->button());
    const int shift = shiftCode(event->modifiers());
    Program::current().runHandler(
        [this, button, shift, p] { Form_MouseUp(button, shift, tw(int(p.x())), tw(int(p.y()))); });
}

} // namespace ui
