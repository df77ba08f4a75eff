// TextBox: a single-line or multi-line text box with alignment and colours.
#pragma once

#include "ui/control.h"

#include <QWidget>

class QLineEdit;
class QPlainTextEdit;

namespace ui {

// The editor (a QLineEdit, or a QPlainTextEdit for several lines) fills the box and takes the
// focus for it. In a multi-line box Enter starts a new line, unless the window has a default
// button: then Enter presses that button, except in a box that keeps Enter for its own lines
// (setKeepsEnter). A multi-line box one line high does not wrap its lines.
class TextBox final : public Control<QWidget> {
    Q_OBJECT
public:
    enum class Lines { Single, Multi };

    explicit TextBox(QWidget *parent = nullptr, Lines lines = Lines::Single);

    bool isMultiLine() const { return m_multi != nullptr; }
    // Line breaks come back as "\n"; setText takes CR, LF or CR LF.
    QString text() const;
    void setText(const QString &text);

    Alignment alignment() const { return m_alignment; }
    void setAlignment(Alignment alignment);
    common::ColourValue backColor() const { return roleColour(this, QPalette::Base); }
    void setBackColor(common::ColourValue colour) { setRoleColour(this, QPalette::Base, colour); }
    common::ColourValue foreColor() const { return roleColour(this, QPalette::Text); }
    void setForeColor(common::ColourValue colour) { setRoleColour(this, QPalette::Text, colour); }

    QWidget *editor() const;
    // A multi-line box whose lines are what it holds (a title): Enter starts a new line in it even
    // where the window has a default button.
    bool keepsEnter() const { return m_keepsEnter; }
    void setKeepsEnter(bool keeps) { m_keepsEnter = keeps; }
    // The text before the change the editor is telling readers of now, line breaks as "\n"
    // (multi-line boxes; empty for one-line boxes). Qt's editor tells them only how much went.
    const QString &textBeforeChange() const { return m_textBeforeChange; }

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Wrapping and alignment of the multi-line editor for its size, font and text.
    void fitLines();

    QLineEdit *m_single = nullptr;
    QPlainTextEdit *m_multi = nullptr;
    Alignment m_alignment = Alignment::Left;
    QString m_textBeforeChange;
    bool m_keepsEnter = false;
};

} // namespace ui
