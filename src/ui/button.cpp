// Button: a command button with a back colour, and the default button of a window.
#include "ui/button.h"

#include "ui/textbox.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPointer>

namespace ui {

namespace {

// Child of a window that has a default button; catches the Enter that no control took.
class DefaultButtonHook final : public QObject {
    Q_OBJECT
public:
    explicit DefaultButtonHook(QWidget *window);
    ~DefaultButtonHook() override
    {
        if (m_window)
            m_window->removeEventFilter(this);
    }

    QPointer<Button> button;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_window && event->type() == QEvent::KeyPress &&
            isEnterKey(static_cast<QKeyEvent *>(event)))
            return pressDefaultButton(m_window);
        return false;
    }

private:
    QPointer<QWidget> m_window;
};

DefaultButtonHook *hookOf(const QWidget *window)
{
    return window ? window->findChild<DefaultButtonHook *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

// Whether `focus` is the editor of a text box that keeps Enter for its own lines.
bool keepsEnter(const QWidget *focus)
{
    const auto *box = focus ? qobject_cast<const TextBox *>(focus->parentWidget()) : nullptr;
    return box && box->editor() == focus && box->keepsEnter();
}

// The default look goes to the button that Enter presses now, so that the window never shows
// one button as the default while Enter presses another.
void showWhatEnterPresses(QWidget *window)
{
    DefaultButtonHook *hook = hookOf(window);
    if (!hook)
        return;
    QWidget *focus = window->focusWidget();
    Button *presses = qobject_cast<Button *>(focus);
    if (!presses && !keepsEnter(focus))
        presses = hook->button;
    for (Button *button : window->findChildren<Button *>())
        button->setDefault(button == presses);
}

DefaultButtonHook::DefaultButtonHook(QWidget *window) : QObject(window), m_window(window)
{
    window->installEventFilter(this);
    // The focus going to a box that keeps Enter, or coming back from one, changes what Enter presses.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget * /*old*/, QWidget *now) {
        // Only while the window is up: an unloaded one is hidden before it is destroyed.
        if (m_window && m_window->isVisible() && now && now->window() == m_window)
            showWhatEnterPresses(m_window);
    });
}

} // namespace

Button::Button(QWidget *parent) : Control<QPushButton>(parent)
{
    setAutoDefault(false);
}

Button::Button(const QString &caption, QWidget *parent) : Button(parent)
{
    setText(caption);
}

void Button::keyPressEvent(QKeyEvent *event)
{
    if (isEnterKey(event)) {
        if (!event->isAutoRepeat())
            click();
        return;
    }
    Control<QPushButton>::keyPressEvent(event);
}

void Button::focusInEvent(QFocusEvent *event)
{
    Control<QPushButton>::focusInEvent(event);
    showWhatEnterPresses(window());
}

void Button::focusOutEvent(QFocusEvent *event)
{
    Control<QPushButton>::focusOutEvent(event);
    showWhatEnterPresses(window());
}

bool isEnterKey(const QKeyEvent *event)
{
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
    return (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

void setDefaultButton(QWidget *window, Button *button)
{
    if (!window)
        return;
    DefaultButtonHook *hook = hookOf(window);
    if (hook && hook->button)
        hook->button->setDefault(false);
    if (!button) {
        delete hook;
        return;
    }
    if (!hook)
        hook = new DefaultButtonHook(window);
    hook->button = button;
    showWhatEnterPresses(window); // the style draws it as the default unless a button has the focus
}

Button *defaultButton(const QWidget *window)
{
    const DefaultButtonHook *hook = hookOf(window);
    return hook ? hook->button.data() : nullptr;
}

bool pressDefaultButton(const QWidget *window)
{
    Button *button = defaultButton(window);
    if (!button || !button->isVisible() || !button->isEnabled())
        return false;
    button->click();
    return true;
}

} // namespace ui

#include "button.moc"
