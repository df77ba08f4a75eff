// ComboBox: a drop-down list whose text may also be typed.
#pragma once

#include "ui/control.h"

#include <QComboBox>

namespace ui {

// The list is QComboBox's own: addItem(text, data), count(), itemText(i), itemData(i).
// Typing never completes from the list nor adds to it; the text is whatever was typed or set.
class ComboBox final : public Control<QComboBox> {
    Q_OBJECT
public:
    explicit ComboBox(QWidget *parent = nullptr);

    QString text() const { return currentText(); }
    // Sets the edit text, whether or not it is an item of the list. A text that is an item makes
    // that item the current one, as a typed one does: Down goes on from it and the open list
    // shows it; any other text leaves the current item as it was.
    void setText(const QString &text);

    // While the box takes or gives up the focus: its text field selects or deselects its text then,
    // which a reader is not told (it would say the value before the box, and "unselected" after).
    bool changingFocus() const { return m_changingFocus; }

    // The open list tells a reader of its highlighted item, not only of itself.
    void showPopup() override;

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void followText(const QString &text);

    bool m_changingFocus = false;
};

} // namespace ui
