// ComboBox: a drop-down list whose text may also be typed.
#include "ui/combobox.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QProxyStyle>
#include <QStyleOptionComplex>

#include <algorithm>
#include <utility>

namespace ui {

namespace {

constexpr int kNarrowest = 12; // pixels

// Some styles give the drop-down button a fixed width of about 19 pixels; in the designs' boxes
// of 39 × 18 pixels that leaves the text 16 pixels, too few for "00" in our faces. The button is
// kept no wider than the box's height less its frame (14 pixels there), and what it gives up goes
// to the text.
class SlimDropDownStyle final : public QProxyStyle {
public:
    SlimDropDownStyle() : QProxyStyle(QApplication::style()->name()) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_ComboBox || (sub != SC_ComboBoxArrow && sub != SC_ComboBoxEditField))
            return r;
        const QRect arrow = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget);
        const int slim = std::max(kNarrowest, option->rect.height() - 4);
        const int saved = arrow.width() - std::min(arrow.width(), slim);
        if (saved <= 0)
            return r;
        const bool leftToRight = option->direction != Qt::RightToLeft;
        if (sub == SC_ComboBoxArrow)
            return leftToRight ? r.adjusted(saved, 0, 0, 0) : r.adjusted(0, 0, -saved, 0);
        return leftToRight ? r.adjusted(0, 0, saved, 0) : r.adjusted(-saved, 0, 0, 0);
    }
};

} // namespace

ComboBox::ComboBox(QWidget *parent) : Control<QComboBox>(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "0" into "06" of an hour list.
    setCompleter(nullptr);
    auto *slim = new SlimDropDownStyle;
    slim->setParent(this);
    setStyle(slim);
    // The list goes on from the item the box shows, typed or set: Down from 12 gives 13, not the
    // item after the one chosen last.
    connect(lineEdit(), &QLineEdit::textEdited, this, &ComboBox::followText);
}

void ComboBox::setText(const QString &text)
{
    followText(text);
    if (currentText() != text)
        setEditText(text);
}

void ComboBox::focusInEvent(QFocusEvent *event)
{
    const bool before = std::exchange(m_changingFocus, true);
    Control<QComboBox>::focusInEvent(event);
    m_changingFocus = before;
}

void ComboBox::focusOutEvent(QFocusEvent *event)
{
    const bool before = std::exchange(m_changingFocus, true);
    Control<QComboBox>::focusOutEvent(event);
    m_changingFocus = before;
}

void ComboBox::showPopup()
{
    Control<QComboBox>::showPopup();
    // Qt tells a reader that the list took the focus, and of an item only when the highlight moves:
    // the item highlighted as the list opens is told once the list's own events are out.
    QMetaObject::invokeMethod(
        this,
        [this] {
            QAbstractItemView *list = view();
            if (!QAccessible::isActive() || !list->isVisible() || !list->currentIndex().isValid())
                return;
            QAccessibleInterface *listReading = QAccessible::queryAccessibleInterface(list);
            QAccessibleTableInterface *table = listReading ? listReading->tableInterface() : nullptr;
            QAccessibleInterface *item = table ? table->cellAt(list->currentIndex().row(), 0) : nullptr;
            if (!item)
                return;
            QAccessibleEvent told(list, QAccessible::Focus);
            told.setChild(listReading->indexOfChild(item));
            QAccessible::updateAccessibility(&told);
        },
        Qt::QueuedConnection);
}

void ComboBox::followText(const QString &text)
{
    const int item = findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (item < 0 || item == currentIndex())
        return;
    // Moving to the item rewrites the edit with the same text; the caret stays where it was.
    const int caret = lineEdit()->cursorPosition();
    setCurrentIndex(item);
    lineEdit()->setCursorPosition(caret);
}

} // namespace ui
