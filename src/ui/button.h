// Button: a command button with a back colour, and the default button of a window.
#pragma once

#include "ui/control.h"

#include <QPushButton>

namespace ui {

// Enter on a focused button presses that button.
class Button final : public Control<QPushButton> {
    Q_OBJECT
public:
    explicit Button(QWidget *parent = nullptr);
    explicit Button(const QString &caption, QWidget *parent = nullptr);

    common::ColourValue backColor() const { return roleColour(this, QPalette::Button); }
    void setBackColor(common::ColourValue colour) { setRoleColour(this, QPalette::Button, colour); }
    common::ColourValue foreColor() const { return roleColour(this, QPalette::ButtonText); }
    void setForeColor(common::ColourValue colour) { setRoleColour(this, QPalette::ButtonText, colour); }

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
};

// The one default button of a top-level window: Enter anywhere in the window presses it
// (also in a multi-line text box), except on a focused button, which presses itself, and in a
// text box that keeps Enter for its lines (TextBox::setKeepsEnter).
// nullptr takes the default away; a window without one gives Enter no such meaning.
// In a window with a default button, the button drawn as the default (isDefault()) is the one
// Enter presses: the focused button, else the default button; none in a box that keeps Enter.
void setDefaultButton(QWidget *window, Button *button);
Button *defaultButton(const QWidget *window);
// Presses the window's default button when it has one that is visible and enabled.
bool pressDefaultButton(const QWidget *window);

// Enter or Return without modifiers (the keypad Enter included).
bool isEnterKey(const QKeyEvent *event);

} // namespace ui
