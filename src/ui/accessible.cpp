// Accessible interfaces of the program's own controls and windows, as screen readers read them.
#include "ui/accessible.h"

#include "ui/combobox.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/richpage.h"
#include "ui/textbox.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

// A read-only text with no selection and a caret that only a reader moves (the controls draw
// none): the text interface of labels and pages. Offsets count UTF-16 units, "\n" between lines.
class ReadOnlyText : public QAccessibleTextInterface {
public:
    virtual QString content() const = 0;

    void selection(int /*selectionIndex*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = 0;
    }
    int selectionCount() const override { return 0; }
    void addSelection(int /*startOffset*/, int /*endOffset*/) override {}
    void removeSelection(int /*selectionIndex*/) override {}
    void setSelection(int /*selectionIndex*/, int /*startOffset*/, int /*endOffset*/) override {}
    int cursorPosition() const override { return std::clamp(m_caret, 0, characterCount()); }
    void setCursorPosition(int position) override { m_caret = std::clamp(position, 0, characterCount()); }
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = content();
        startOffset = std::clamp(startOffset, 0, int(all.size()));
        endOffset = std::clamp(endOffset, startOffset, int(all.size()));
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(content().size()); }
    void scrollToSubstring(int /*startIndex*/, int /*endIndex*/) override {} // never scrolled
    QString attributes(int /*offset*/, int *startOffset, int *endOffset) const override
    {
        *startOffset = 0;
        *endOffset = characterCount();
        return QString();
    }

private:
    int m_caret = 0;
};

class LabelAccessible final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    Label *label() const { return static_cast<Label *>(widget()); }
    QString content() const override { return label()->lines().join(u'\n'); }

    QString text(QAccessible::Text t) const override
    {
        // The label says what it shows, line by line, as a QLabel does.
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return content();
        return QAccessibleWidget::text(t);
    }
    using ReadOnlyText::text;
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Where a character is drawn, as the label places it (screen pixels). A line break has no
    // place of its own.
    QRect characterRect(int offset) const override
    {
        const QStringList &lines = label()->lines();
        for (qsizetype i = 0, start = 0; i < lines.size(); start += lines[i].size() + 1, ++i) {
            if (offset >= start && offset < start + lines[i].size()) {
                const QRect local = label()->characterRect(i, offset - start).toRect();
                return QRect(widget()->mapToGlobal(local.topLeft()), local.size());
            }
        }
        return QRect();
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPointF p = widget()->mapFromGlobal(point);
        const QStringList &lines = label()->lines();
        for (qsizetype i = 0, start = 0; i < lines.size(); start += lines[i].size() + 1, ++i)
            for (qsizetype column = 0; column < lines[i].size(); ++column)
                if (label()->characterRect(i, column).toRect().contains(p.toPoint()))
                    return int(start + column);
        return -1;
    }
};

class PageAccessible final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit PageAccessible(RichPage *page) : QAccessibleWidget(page, QAccessible::Document) {}

    RichPage *page() const { return static_cast<RichPage *>(widget()); }
    const QTextDocument &document() const { return page()->document(); }
    // The page's lines in order, its tab stops as tabs. Offsets are the document's own positions.
    QString content() const override { return document().toPlainText(); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return document().metaInformation(QTextDocument::DocumentTitle);
        return QAccessibleWidget::text(t);
    }
    using ReadOnlyText::text;
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = true;
        s.multiLine = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QRect characterRect(int offset) const override
    {
        const QTextBlock block = document().findBlock(offset);
        if (!block.isValid() || offset >= characterCount())
            return QRect();
        document().documentLayout()->blockBoundingRect(block); // lays the block out if not yet drawn
        const QTextLayout *layout = block.layout();
        const int inBlock = offset - block.position();
        const QTextLine line = layout->lineForTextPosition(inBlock);
        if (!line.isValid())
            return QRect();
        const qreal x = line.cursorToX(inBlock);
        const qreal next = line.cursorToX(inBlock + 1);
        const QRectF local(layout->position() + QPointF(std::min(x, next), line.y()),
                           QSizeF(std::abs(next - x), line.height()));
        return QRect(widget()->mapToGlobal(local.topLeft().toPoint()), local.size().toSize());
    }
    int offsetAtPoint(const QPoint &point) const override
    {
        const QPointF local = widget()->mapFromGlobal(point);
        return document().documentLayout()->hitTest(local, Qt::ExactHit);
    }
};

// A frame is named by its own caption, not by the frame around it.
class FrameAccessible final : public QAccessibleWidget {
public:
    explicit FrameAccessible(Frame *frame) : QAccessibleWidget(frame, QAccessible::Grouping) {}

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty())
            return static_cast<Frame *>(widget())->title().remove(u'&');
        return QAccessibleWidget::text(t);
    }
};

// The box around a text box's editor, nameless: the editor, which takes the focus, carries the
// name, so a reader says it once (and not the frame's caption for every box in a frame).
class TextBoxAccessible final : public QAccessibleWidget {
public:
    explicit TextBoxAccessible(TextBox *box) : QAccessibleWidget(box, QAccessible::Client) {}

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Name ? QString() : QAccessibleWidget::text(t);
    }
};

// A combo box named by its caption, its text as its value: Qt's own takes the value for the
// name on this platform. The children are Qt's: the drop-down list, then the text field.
class ComboBoxAccessible final : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(ComboBox *box) : QAccessibleWidget(box, QAccessible::ComboBox) {}

    ComboBox *box() const { return static_cast<ComboBox *>(widget()); }

    int childCount() const override { return box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (!child)
            return -1;
        if (child->object() == box()->view())
            return 0;
        if (box()->lineEdit() && child->object() == box()->lineEdit())
            return 1;
        return -1;
    }
    QAccessibleInterface *focusChild() const override
    {
        // The text field never takes the focus itself (the box is its focus proxy), yet it is what
        // the user types in.
        return box()->lineEdit() ? child(1) : nullptr;
    }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value || (t == QAccessible::Name && widget()->accessibleName().isEmpty()))
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    QStringList actionNames() const override
    {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString &actionName) override
    {
        if (actionName == showMenuAction() || actionName == pressAction()) {
            if (box()->view()->isVisible())
                box()->hidePopup();
            else
                box()->showPopup();
            return;
        }
        QAccessibleWidget::doAction(actionName);
    }
};

// A window: a frame, a dialog or an alert as the window says.
class FormAccessible final : public QAccessibleWidget {
public:
    explicit FormAccessible(Form *form) : QAccessibleWidget(form, QAccessible::Window) {}

    QAccessible::Role role() const override { return static_cast<Form *>(widget())->accessibleRole(); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return static_cast<Form *>(widget())->accessibleSummary();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    if (!object || !object->isWidgetType())
        return nullptr;
    if (key == QLatin1String("ui::Label"))
        return new LabelAccessible(static_cast<Label *>(object));
    if (key == QLatin1String("ui::RichPage"))
        return new PageAccessible(static_cast<RichPage *>(object));
    if (key == QLatin1String("ui::Frame"))
        return new FrameAccessible(static_cast<Frame *>(object));
    if (key == QLatin1String("ui::TextBox"))
        return new TextBoxAccessible(static_cast<TextBox *>(object));
    if (key == QLatin1String("ui::ComboBox"))
        return new ComboBoxAccessible(static_cast<ComboBox *>(object));
    if (key == QLatin1String("ui::Form"))
        return new FormAccessible(static_cast<Form *>(object));
    return nullptr;
}

QAccessible::UpdateHandler g_previousHandler = nullptr; // installed before ours, if any
QAccessible::UpdateHandler g_sink = nullptr;

void mendEvent(QAccessibleEvent *event);

void deliver(QAccessibleEvent *event)
{
    if (g_sink) {
        g_sink(event);
    } else if (g_previousHandler) {
        g_previousHandler(event);
    } else {
        // Qt hands an event to the platform's bridge only while no handler is installed.
        QAccessible::installUpdateHandler(nullptr);
        QAccessible::updateAccessibility(event);
        QAccessible::installUpdateHandler(mendEvent);
    }
}

// The text box whose multi-line editor `object` is, if it is one.
const TextBox *boxOfEditor(QObject *object)
{
    auto *editor = qobject_cast<QPlainTextEdit *>(object);
    auto *box = editor ? qobject_cast<TextBox *>(editor->parent()) : nullptr;
    return box && box->editor() == editor ? box : nullptr;
}

// Qt's multi-line editor tells readers that as many spaces went as characters were removed, and a
// reader says "space" at every Backspace: the text that went is taken from the box's text before.
void mendEvent(QAccessibleEvent *event)
{
    const TextBox *box = nullptr;
    if (event->type() == QAccessible::TextRemoved || event->type() == QAccessible::TextUpdated)
        box = boxOfEditor(event->object());
    if (!box) {
        deliver(event);
        return;
    }
    if (event->type() == QAccessible::TextRemoved) {
        const auto *told = static_cast<QAccessibleTextRemoveEvent *>(event);
        const int position = told->changePosition();
        QAccessibleTextRemoveEvent real(told->object(), position,
                                        box->textBeforeChange().mid(position, told->textRemoved().size()));
        real.setCursorPosition(told->cursorPosition());
        deliver(&real);
    } else {
        const auto *told = static_cast<QAccessibleTextUpdateEvent *>(event);
        const int position = told->changePosition();
        QAccessibleTextUpdateEvent real(told->object(), position,
                                        box->textBeforeChange().mid(position, told->textRemoved().size()),
                                        told->textInserted());
        real.setCursorPosition(told->cursorPosition());
        deliver(&real);
    }
}

} // namespace

void installAccessibility()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(factory);
    g_previousHandler = QAccessible::installUpdateHandler(mendEvent);
}

void setAccessibleEventSink(QAccessible::UpdateHandler sink)
{
    g_sink = sink;
}

QString spokenLines(const QString &text)
{
    QString lines = text;
    lines.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines;
}

void nameByCaptions(QWidget &field, const QStringList &captions)
{
    QStringList parts;
    for (const QString &caption : captions) {
        const QString simplified = spokenLines(caption).simplified();
        if (!simplified.isEmpty())
            parts << simplified;
    }
    const QString name = parts.join(QLatin1Char(' '));
    // A text box's editor takes the focus for it and so carries its name.
    if (auto *box = qobject_cast<TextBox *>(&field))
        box->editor()->setAccessibleName(name);
    else
        field.setAccessibleName(name);
}

void notifyAccessible(QObject *object, QAccessible::Event event)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent e(object, event);
    QAccessible::updateAccessibility(&e);
}

} // namespace ui
