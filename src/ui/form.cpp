// Base of every window: handlers, design properties and twips geometry.
#include "ui/form.h"

#include "common/screenplace.h"
#include "ui/accessible.h"
#include "ui/label.h"
#include "ui/paintedcontrol.h"
#include "ui/program.h"
#include "ui/units.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QResizeEvent>
#include <QScreen>
#include <QVarLengthArray>
#include <QWindow>

#include <algorithm>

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

namespace {
// Whether the last input the program had came from a pointer (mouse, touch, pen) rather than the
// keyboard; none yet counts as the keyboard.
bool g_lastInputByPointer = false;

class InputWatch final : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject * /*watched*/, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
            g_lastInputByPointer = false;
            break;
        case QEvent::MouseButtonPress:
        case QEvent::TouchBegin:
        case QEvent::TabletPress:
            g_lastInputByPointer = true;
            break;
        default:
            break;
        }
        return false;
    }
};

void watchInput()
{
    static QPointer<InputWatch> watch;
    if (!watch && QCoreApplication::instance()) {
        watch = new InputWatch(QCoreApplication::instance());
        QCoreApplication::instance()->installEventFilter(watch);
    }
}
} // namespace

Form::Form() : QWidget(nullptr)
{
    installAccessibility(); // before a reader can ask for this window or its controls
    watchInput();
    setAttribute(Qt::WA_DeleteOnClose, false);
    setTitleButtons(true, true);
}

Form::~Form() = default;

namespace {
// Frames seen last, by border style (sizable, fixed single). None seen yet counts as no frame at
// all: an invalid QSize (-1 x -1) would make every outer size a pixel too large.
QSize g_knownFrame[2] = {QSize(0, 0), QSize(0, 0)};
} // namespace

QSize Form::frameExtra() const
{
    const QSize own = frameGeometry().size() - size();
    if (!own.isNull())
        return own;
    // The first dialog is placed with the clock's frame: a title bar is the same height on both.
    const QSize &same = g_knownFrame[int(m_border)];
    return same.isNull() ? g_knownFrame[1 - int(m_border)] : same;
}

QSize Form::outerSize() const
{
    return m_outerWanted.value_or(size() + frameExtra());
}

void Form::frameMayHaveChanged()
{
    if (!isVisible())
        return;
    const QSize own = frameGeometry().size() - size();
    if (own.isNull())
        return;
    g_knownFrame[int(m_border)] = own;
    if (m_outerWanted && own != m_extraUsed)
        applyOuterSize(m_outerWanted->width(), m_outerWanted->height());
    // The frame was not known when the program last placed the window: placed anew with it, where
    // the program asked.
    if (m_placeAsked || (m_frameAtPlaceCheck && own != *m_frameAtPlaceCheck))
        keepOnScreenSoon();
}

void Form::keepOnScreenSoon()
{
    m_placeCheckPending = true;
    if (m_placeCheckScheduled)
        return;
    m_placeCheckScheduled = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_placeCheckScheduled = false;
            keepOnScreen();
        },
        Qt::QueuedConnection);
}

namespace {
QList<QRect> screenAreas()
{
    QList<QRect> areas;
    for (const QScreen *screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    return areas;
}
} // namespace

QRect Form::outerGeometry() const
{
    // The window may be larger than the size asked for: it grew to hold what it lays out.
    return QRect(frameGeometry().topLeft(), outerSize().expandedTo(size() + frameExtra()));
}

QRect Form::fittedOnScreen() const
{
    return common::fittedOnScreen(outerGeometry(), screenAreas());
}

void Form::keepOnScreen()
{
    if (!m_placeCheckPending)
        return;
    m_placeCheckPending = false;
    // From where the program asked, until the window manager has framed the window: at a scale of
    // 1.5 (144 DPI) the window manager's first placement and a resize that follows it round the place
    // another way than a move with the frame known does, which the next activation makes (the
    // clock came up at y = 278, then stood at 276).
    QRect outer = outerGeometry();
    outer.moveTopLeft(m_placeAsked.value_or(outer.topLeft()));
    if (!(frameGeometry().size() - size()).isNull())
        m_placeAsked.reset();
    m_frameAtPlaceCheck = outer.size() - size();
    const QRect placed = common::keptOnScreen(outer, screenAreas());
    if (placed.topLeft() != frameGeometry().topLeft())
        moveTo(placed.topLeft());
}

void Form::moveTo(QPoint frameTopLeft)
{
    // Qt moves the native window with the size the window system last reported; a report that
    // came late, after a size set since (a window manager framing the window), would undo that size.
    if (QWindow *native = windowHandle(); native && native->size() != size())
        native->resize(size());
    move(frameTopLeft);
}

void Form::moveEvent(QMoveEvent *event)
{
    QWidget::moveEvent(event);
    frameMayHaveChanged();
}

void Form::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    if (event->spontaneous() && size() != m_clientSet)
        m_outerWanted.reset(); // the user's own size from now on
    frameMayHaveChanged();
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
    return tw(size().width() + frameExtra().width());
}
float Form::height() const
{
    return tw(size().height() + frameExtra().height());
}

// A place or size set by the program is checked once the handler that set it is done, and the
// window moved just enough to lie whole on a screen: a place stored on a monitor that is gone, or a
// window larger than a small screen, would be out of reach.
void Form::setLeft(float twips)
{
    placeAt(QPoint(px(twips), m_placeAsked.value_or(frameGeometry().topLeft()).y()));
}
void Form::setTop(float twips)
{
    placeAt(QPoint(m_placeAsked.value_or(frameGeometry().topLeft()).x(), px(twips)));
}
void Form::placeAt(QPoint frameTopLeft)
{
    m_placeAsked = frameTopLeft;
    moveTo(frameTopLeft);
    keepOnScreenSoon();
}
void Form::setWidth(float twips)
{
    applyOuterSize(px(twips), outerSize().height());
    keepOnScreenSoon();
}
void Form::setHeight(float twips)
{
    applyOuterSize(outerSize().width(), px(twips));
    keepOnScreenSoon();
}

void Form::setGeometryTwips(float left, float top, float width, float height)
{
    m_outerWanted.reset();
    setClientSize(QSize(px(width), px(height)));
    placeAt(QPoint(px(left), px(top)));
}

void Form::applyOuterSize(int widthPx, int heightPx)
{
    const QSize extra = frameExtra();
    m_outerWanted = QSize(widthPx, heightPx);
    m_extraUsed = extra;
    setClientSize(QSize(std::max(1, widthPx - extra.width()), std::max(1, heightPx - extra.height())));
}

void Form::setLeastClientSize(QSize pixels)
{
    if (pixels == m_leastClient)
        return;
    m_leastClient = pixels;
    if (m_outerWanted)
        applyOuterSize(m_outerWanted->width(), m_outerWanted->height());
    else
        setClientSize(size());
    keepOnScreenSoon();
}

QSize Form::clientRoom() const
{
    const QScreen *on = QGuiApplication::screenAt(frameGeometry().center());
    if (!on)
        on = screen();
    if (!on)
        return QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    return (on->availableGeometry().size() - frameExtra()).expandedTo(QSize(1, 1));
}

void Form::setClientSize(QSize size)
{
    // What the window lays out may need more than was asked; no more than its screen has, though,
    // or its close box would lie beyond the screen's edge.
    size = size.expandedTo(m_leastClient.boundedTo(clientRoom()));
    m_clientSet = size;
    if (m_border == Border::FixedSingle)
        setFixedSize(size);
    else
        resize(size);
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

void Form::drawControlsInOnePass(std::initializer_list<PaintedControl *> controls)
{
    for (PaintedControl *control : controls)
        control->setDrawnByParent(true);
    // The window paints its own background with them (paintEvent()); Qt need not paint it first.
    setAttribute(Qt::WA_OpaquePaintEvent);
    m_drawsControls = true;
    update();
}

void Form::paintEvent(QPaintEvent *event)
{
    if (!m_drawsControls)
        return;
    QVarLengthArray<const PaintedControl *, 16> drawn; // in stacking order, the lowest first
    for (const QObject *child : children())
        if (const auto *control = qobject_cast<const PaintedControl *>(child);
            control && control->drawnByParent() && !control->isHidden())
            drawn.append(control);
    QPainter painter(this);
    // Each rectangle of the region on its own, clipped to it: a plain rectangle clips at the least
    // cost (the region as a clip would send every fill through spans).
    for (const QRect &r : event->region()) {
        painter.resetTransform();
        painter.setClipRect(r);
        const bool covered = std::any_of(drawn.begin(), drawn.end(), [&](const PaintedControl *c) {
            return c->isOpaque() && c->geometry().contains(r);
        });
        if (!covered) {
            // The background as Qt paints a window's: the window colour, then an own back colour.
            const QBrush window = palette().brush(QPalette::Window);
            const QBrush own = palette().brush(backgroundRole());
            if (!autoFillBackground() || !own.isOpaque()) {
                painter.setCompositionMode(QPainter::CompositionMode_Source);
                painter.fillRect(r, window);
                painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            }
            if (autoFillBackground())
                painter.fillRect(r, own);
        }
        for (const PaintedControl *control : drawn) {
            const QRect part = r & control->geometry();
            if (part.isEmpty())
                continue;
            // A control that clipped for itself leaves the clip off: the rectangle's comes back.
            if (!painter.hasClipping()) {
                painter.resetTransform();
                painter.setClipRect(r);
            }
            painter.setTransform(QTransform::fromTranslate(control->x(), control->y()));
            control->paintPart(painter, part.translated(-control->pos()));
        }
    }
}

std::function<void()> Form::handler(std::function<void()> fn)
{
    return [fn = std::move(fn)] { Program::current().runHandler(fn); };
}

bool Form::event(QEvent *event)
{
    if (event->type() == QEvent::WindowActivate)
        Program::current().systemActivated(*this);
    // Qt shows where the focus is only after a Tab (and forgets it as a window shows); a window
    // that comes while the keyboard is in use shows its focused control's frame from its first frame.
    if (event->type() == QEvent::Show && !g_lastInputByPointer)
        setAttribute(Qt::WA_KeyboardFocusChange);
    const bool result = QWidget::event(event);
    if (event->type() == QEvent::Show)
        frameMayHaveChanged(); // some platforms know the frame as soon as the window exists
    return result;
}

void Form::setVisible(bool visible)
{
    if (visible && !m_shownOnce) {
        m_shownOnce = true;
        for (Label *label : findChildren<Label *>())
            label->fitIfPending();
    }
    if (visible && !isVisible())
        keepOnScreen(); // before the window appears where it was placed
    QWidget::setVisible(visible);
}

void Form::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange)
        return;
    // A state the window offers no button for is put back: Qt's own title bar on Wayland draws
    // minimise and maximise on every window, whatever it asks for.
    Qt::WindowStates refused;
    if (!windowFlags().testFlag(Qt::WindowMaximizeButtonHint))
        refused |= Qt::WindowMaximized;
    if (!windowFlags().testFlag(Qt::WindowMinimizeButtonHint))
        refused |= Qt::WindowMinimized;
    if (windowState() & refused)
        QMetaObject::invokeMethod(
            this, [this, refused] { setWindowState(windowState() & ~refused); }, Qt::QueuedConnection);
}

void Form::closeEvent(QCloseEvent *event)
{
    // The close box unloads this window alone; Program decides whether the program ends.
    event->ignore();
    Program &program = Program::current();
    program.runHandler([this, &program] { program.unload(this); });
}

void Form::keyPressEvent(QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    if (!m_escapeAction || event->key() != Qt::Key_Escape || modifiers != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    // A held Escape closes this window only, not each window that becomes active after it.
    if (!event->isAutoRepeat())
        Program::current().runHandler(m_escapeAction);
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
