// TextBox: a single-line or multi-line text box with alignment and colours.
#include "ui/textbox.h"

#include "ui/button.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextOption>

namespace ui {

namespace {

Qt::Alignment qtAlignment(Alignment alignment)
{
    switch (alignment) {
    case Alignment::Centre:
        return Qt::AlignHCenter;
    case Alignment::Right:
        return Qt::AlignRight;
    case Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

} // namespace

TextBox::TextBox(QWidget *parent, Lines lines) : Control<QWidget>(parent)
{
    QWidget *editor = nullptr;
    if (lines == Lines::Multi) {
        m_multi = new QPlainTextEdit(this);
        // Boxes of the designs are one line high (about 18 pixels): no scroll bars, a slim margin.
        m_multi->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_multi->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m_multi->document()->setDocumentMargin(1);
        m_multi->setTabChangesFocus(true);
        m_multi->installEventFilter(this);
        connect(m_multi->document(), &QTextDocument::contentsChanged, this, &TextBox::fitLines);
        // Connected after the editor, which tells readers of a change first: until this runs the
        // text before the change is still at hand.
        connect(m_multi->document(), &QTextDocument::contentsChange, this, [this] {
            m_textBeforeChange = m_multi->document()->toRawText();
            m_textBeforeChange.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
        });
        editor = m_multi;
    } else {
        m_single = new QLineEdit(this);
        m_single->installEventFilter(this);
        editor = m_single;
    }
    setFocusPolicy(editor->focusPolicy());
    setFocusProxy(editor);
}

QWidget *TextBox::editor() const
{
    if (m_multi)
        return m_multi;
    return m_single;
}

QString TextBox::text() const
{
    return m_multi ? m_multi->toPlainText() : m_single->text();
}

void TextBox::setText(const QString &text)
{
    if (m_single) {
        m_single->setText(text);
        return;
    }
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (unified != m_multi->toPlainText())
        m_multi->setPlainText(unified);
}

void TextBox::setAlignment(Alignment alignment)
{
    m_alignment = alignment;
    if (m_single) {
        m_single->setAlignment(qtAlignment(alignment) | Qt::AlignVCenter);
        return;
    }
    fitLines();
}

void TextBox::fitLines()
{
    QTextDocument *document = m_multi->document();
    const QFontMetricsF metrics(m_multi->font());
    const qreal margins = 2 * document->documentMargin();
    // A box less than two lines high never wraps: a wrapped line would vanish below its edge. Its
    // text scrolls sideways with the caret instead, as in a line edit.
    const QRect inside = m_multi->contentsRect(); // the viewport's size, also before it is laid out
    const bool oneLine = inside.height() - margins < 2 * metrics.lineSpacing();
    const auto wrap = oneLine ? QPlainTextEdit::NoWrap : QPlainTextEdit::WidgetWidth;
    if (m_multi->lineWrapMode() != wrap)
        m_multi->setLineWrapMode(wrap);
    // A line wider than the box starts at its left edge: centred or right-aligned, its start would
    // lie left of the box, where no scrolling reaches.
    Qt::Alignment alignment = qtAlignment(m_alignment);
    if (oneLine) {
        const qreal room = inside.width() - margins;
        for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
            if (metrics.horizontalAdvance(block.text()) > room) {
                alignment = Qt::AlignLeft;
                break;
            }
        }
    }
    QTextOption option = document->defaultTextOption();
    if (option.alignment() == alignment)
        return;
    option.setAlignment(alignment);
    document->setDefaultTextOption(option);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    editor()->setGeometry(rect());
    if (m_multi)
        fitLines();
    Control<QWidget>::resizeEvent(event);
}

bool TextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_single && event->type() == QEvent::FocusIn && m_single->text().isEmpty()) {
        // Qt's line edit selects its text on a Tab focus and tells readers so before it tells them
        // of the focus, which Orca then takes as known and leaves unsaid. Empty, there is nothing
        // to select: the box takes the focus without selecting.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
            reason == Qt::ShortcutFocusReason) {
            QFocusEvent plain(QEvent::FocusIn, Qt::OtherFocusReason);
            QCoreApplication::sendEvent(m_single, &plain);
            return true;
        }
    }
    if (watched == m_multi && event->type() == QEvent::FontChange)
        fitLines();
    if (watched == m_multi && event->type() == QEvent::KeyPress && !m_keepsEnter &&
        isEnterKey(static_cast<QKeyEvent *>(event)))
        return pressDefaultButton(window());
    return Control<QWidget>::eventFilter(watched, event);
}

} // namespace ui
