// Accessible interfaces of the program's own controls and windows, as screen readers read them.
#include "ui/accessible.h"

#include "ui/combobox.h"
#include "ui/form.h"
#include "ui/frame.h"
#include "ui/label.h"
#include "ui/richpage.h"
#include "ui/shape.h"
#include "ui/textbox.h"

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QAccessibleWidget>
#include <QAction>
#include <QFontMetricsF>
#include <QKeySequence>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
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
    int cursorPosition() const override { return std::clamp(caret(), 0, characterCount()); }
    void setCursorPosition(int position) override { setCaret(std::clamp(position, 0, characterCount())); }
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

protected:
    // Where a reader's caret stands; a label keeps it for the reader alone.
    virtual int caret() const { return m_caret; }
    virtual void setCaret(int position) { m_caret = position; }

private:
    int m_caret = 0;
};

// What presentAsGauge() gave a shape, kept as its child (found by its class, hence Q_OBJECT).
class GaugeReading final : public QObject {
    Q_OBJECT
public:
    GaugeReading(QObject *bar, QString name, int minimum, int maximum, std::function<int()> value)
        : QObject(bar), name(std::move(name)), minimum(minimum), maximum(maximum), value(std::move(value))
    {}
    const QString name;
    const int minimum, maximum;
    const std::function<int()> value;
};

// Set on a shape that only draws over a gauge: readers do not see it.
constexpr char kPartOfGauge[] = "somira_partOfGauge";

// What setCaptionOf() gave a label, kept as its child (found by its class, hence Q_OBJECT).
class CaptionLink final : public QObject {
    Q_OBJECT
public:
    CaptionLink(QObject *caption, Label *captioned) : QObject(caption), captioned(captioned) {}
    const QPointer<Label> captioned;
};

const CaptionLink *captionLinkOf(const QObject *label)
{
    return label->findChild<const CaptionLink *>(QString(), Qt::FindDirectChildrenOnly);
}

// A shape is a nameless part of the window's picture, unless it is a gauge: then a read-only
// slider whose value a reader asks for (a progress bar would be told as a percentage).
class ShapeAccessible final : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit ShapeAccessible(Shape *shape)
        : QAccessibleWidget(shape, gaugeOf(shape) ? QAccessible::Slider : QAccessible::Client)
    {}

    static const GaugeReading *gaugeOf(const QObject *shape)
    {
        return shape->findChild<const GaugeReading *>(QString(), Qt::FindDirectChildrenOnly);
    }
    const GaugeReading *gauge() const { return gaugeOf(object()); }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name && gauge() && widget()->accessibleName().isEmpty())
            return gauge()->name;
        if (t == QAccessible::Value && gauge())
            return QString::number(currentValue().toInt());
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.readOnly = gauge() != nullptr;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface && gauge())
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QVariant currentValue() const override
    {
        const GaugeReading *g = gauge();
        return g ? std::clamp(g->value(), g->minimum, g->maximum) : 0;
    }
    void setCurrentValue(const QVariant & /*value*/) override {} // shows the time; nobody sets it
    QVariant maximumValue() const override { return gauge() ? gauge()->maximum : 0; }
    QVariant minimumValue() const override { return gauge() ? gauge()->minimum : 0; }
    QVariant minimumStepSize() const override { return 1; }
};

class LabelAccessible final : public QAccessibleWidget, public ReadOnlyText {
public:
    explicit LabelAccessible(Label *label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    // A caption and the label it captions name each other; Orca speaks a label in no relation as
    // a loose text of its window when the window appears.
    QList<std::pair<QAccessibleInterface *, QAccessible::Relation>>
    relations(QAccessible::Relation match) const override
    {
        auto found = QAccessibleWidget::relations(match);
        if (const CaptionLink *link = captionLinkOf(label());
            link && link->captioned && (match & QAccessible::Labelled))
            found.append(
                {QAccessible::queryAccessibleInterface(link->captioned.data()), QAccessible::Labelled});
        if ((match & QAccessible::Label) && label()->parent()) {
            for (const QObject *sibling : label()->parent()->children())
                if (const CaptionLink *link = captionLinkOf(sibling); link && link->captioned == label())
                    found.append({QAccessible::queryAccessibleInterface(const_cast<QObject *>(sibling)),
                                  QAccessible::Label});
        }
        return found;
    }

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
    // The page's own caret, which the arrow keys move.
    int caret() const override { return page()->caretPosition(); }
    void setCaret(int position) override { page()->setCaretPosition(position); }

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
            return withoutMnemonic(static_cast<Frame *>(widget())->title());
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

    // The children a reader sees: the shapes that only draw over a gauge are left out, so that
    // the gauge is one object.
    QList<QAccessibleInterface *> seenChildren() const
    {
        QList<QAccessibleInterface *> seen;
        const int all = QAccessibleWidget::childCount();
        for (int i = 0; i < all; ++i) {
            QAccessibleInterface *child = QAccessibleWidget::child(i);
            if (child && !(child->object() && child->object()->property(kPartOfGauge).toBool()))
                seen.append(child);
        }
        return seen;
    }
    int childCount() const override { return int(seenChildren().size()); }
    QAccessibleInterface *child(int index) const override { return seenChildren().value(index); }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return int(seenChildren().indexOf(const_cast<QAccessibleInterface *>(child)));
    }

    QAccessible::Role role() const override { return static_cast<Form *>(widget())->accessibleRole(); }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Description && widget()->accessibleDescription().isEmpty())
            return static_cast<Form *>(widget())->accessibleSummary();
        return QAccessibleWidget::text(t);
    }
};

// An item of one of our windows' popup menus: named by its caption without the mnemonic, and with
// the key binding readers understand, "mnemonic;;shortcut" ("s;;<Control>p"), so that a reader
// says the item's shortcut with it. Qt's own gives the shortcut alone, which Orca takes for the
// key path and leaves unsaid.
class MenuItemAccessible final : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    MenuItemAccessible(QMenu *menu, QAction *action) : m_menu(menu), m_action(action) {}

    bool isValid() const override { return m_menu && m_action; }
    QObject *object() const override { return m_action; }
    QWindow *window() const override { return m_menu ? m_menu->windowHandle() : nullptr; }
    QAccessibleInterface *childAt(int /*x*/, int /*y*/) const override { return nullptr; }
    QAccessibleInterface *parent() const override { return QAccessible::queryAccessibleInterface(m_menu); }
    QAccessibleInterface *child(int /*index*/) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface * /*child*/) const override { return -1; }
    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name)
            return withoutMnemonic(m_action->text());
        if (t == QAccessible::Accelerator)
            return m_action->shortcut().toString(QKeySequence::NativeText);
        return QString();
    }
    void setText(QAccessible::Text /*t*/, const QString & /*text*/) override {}
    QRect rect() const override
    {
        return m_menu->actionGeometry(m_action).translated(m_menu->mapToGlobal(QPoint(0, 0)));
    }
    QAccessible::Role role() const override
    {
        return m_action->isSeparator() ? QAccessible::Separator : QAccessible::MenuItem;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_menu->isVisible() || !m_action->isVisible();
        s.focusable = !m_action->isSeparator();
        s.focused = m_menu->activeAction() == m_action;
        s.disabled = m_action->isSeparator() || !m_action->isEnabled();
        s.checkable = m_action->isCheckable();
        s.checked = m_action->isChecked();
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface *>(this)
                                                    : nullptr;
    }

    QStringList actionNames() const override
    {
        return m_action->isSeparator() ? QStringList() : QStringList{pressAction()};
    }
    void doAction(const QString &actionName) override
    {
        if (actionName == pressAction() && m_action->isEnabled())
            m_action->trigger();
    }
    QStringList keyBindingsForAction(const QString &actionName) const override
    {
        if (actionName != pressAction())
            return {};
        // In an open menu the mnemonic is its letter alone.
        const QKeySequence mnemonic = QKeySequence::mnemonic(m_action->text());
        const QString letter =
            mnemonic.isEmpty() ? QString() : readersKeyForm(QKeySequence(mnemonic[0].key()));
        return {letter, QString(), readersKeyForm(m_action->shortcut())};
    }

private:
    QPointer<QMenu> m_menu;
    QPointer<QAction> m_action;
};

// The popup menu of ours that shows `action`, if any: the menus of our windows' own actions.
QMenu *ourMenuOf(QAction *action)
{
    if (!qobject_cast<Form *>(action->parent()))
        return nullptr;
    for (QObject *shows : action->associatedObjects())
        if (auto *menu = qobject_cast<QMenu *>(shows))
            return menu;
    return nullptr;
}

QAccessibleInterface *factory(const QString &key, QObject *object)
{
    if (auto *action = qobject_cast<QAction *>(object)) {
        QMenu *menu = ourMenuOf(action);
        return menu ? new MenuItemAccessible(menu, action) : nullptr;
    }
    if (!object || !object->isWidgetType())
        return nullptr;
    if (key == QLatin1String("ui::Label"))
        return new LabelAccessible(static_cast<Label *>(object));
    if (key == QLatin1String("ui::RichPage"))
        return new PageAccessible(static_cast<RichPage *>(object));
    if (key == QLatin1String("ui::Frame"))
        return new FrameAccessible(static_cast<Frame *>(object));
    if (key == QLatin1String("ui::Shape"))
        return new ShapeAccessible(static_cast<Shape *>(object));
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
// The combo box whose text field `object` is, while that box takes or gives up the focus.
bool isFieldOfComboChangingFocus(QObject *object)
{
    auto *field = qobject_cast<QLineEdit *>(object);
    auto *box = field ? qobject_cast<ComboBox *>(field->parent()) : nullptr;
    return box && box->lineEdit() == field && box->changingFocus();
}

void mendEvent(QAccessibleEvent *event)
{
    // A combo box's field selects its text as the box takes the focus: told first, the selection
    // makes a reader say the value, then the box and the value again.
    if ((event->type() == QAccessible::TextSelectionChanged ||
         event->type() == QAccessible::TextCaretMoved) &&
        isFieldOfComboChangingFocus(event->object()))
        return;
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
        const QString simplified = spokenLines(withoutMnemonic(caption)).simplified();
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

QString withoutMnemonic(const QString &caption)
{
    QString text;
    text.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        const QChar c = caption[i];
        // "(&S)" after a Japanese caption goes whole, with the space before it.
        const bool opens = c == u'(' || c == u'（';
        if (opens && i + 3 < caption.size() && caption[i + 1] == u'&' && caption[i + 2] != u'&' &&
            (caption[i + 3] == u')' || caption[i + 3] == u'）')) {
            while (text.endsWith(u' '))
                text.chop(1);
            i += 3;
            continue;
        }
        if (c == u'&') {
            if (i + 1 < caption.size() && caption[i + 1] == u'&')
                text += caption[++i];
            continue;
        }
        text += c;
    }
    return text;
}

QString readersKeyForm(const QKeySequence &keys)
{
    if (keys.isEmpty())
        return QString();
    const QKeyCombination combination = keys[0];
    QString form;
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    if (modifiers & Qt::ControlModifier)
        form += QLatin1String("<Control>");
    if (modifiers & Qt::ShiftModifier)
        form += QLatin1String("<Shift>");
    if (modifiers & Qt::AltModifier)
        form += QLatin1String("<Alt>");
    if (modifiers & Qt::MetaModifier)
        form += QLatin1String("<Super>");
    const QString key = QKeySequence(combination.key()).toString(QKeySequence::PortableText);
    return form + (key.size() == 1 ? key.toLower() : key);
}

void presentAsGauge(Shape &bar, const QString &name, int minimum, int maximum, std::function<int()> value,
                    std::initializer_list<QWidget *> drawnOver)
{
    delete ShapeAccessible::gaugeOf(&bar);
    new GaugeReading(&bar, name, minimum, maximum, std::move(value));
    for (QWidget *part : drawnOver)
        part->setProperty(kPartOfGauge, true);
}

void setCaptionOf(Label &caption, Label &captioned)
{
    delete captionLinkOf(&caption);
    new CaptionLink(&caption, &captioned);
}

void notifyAccessible(QObject *object, QAccessible::Event event)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleEvent e(object, event);
    QAccessible::updateAccessibility(&e);
}

} // namespace ui

#include "accessible.moc"
