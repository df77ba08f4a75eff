// TextBox: a single-line or multi-line text box with alignment and colours.
#include "ui/textbox.h"

#include "ui/button.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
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
        editor = m_multi;
    } else {
        m_single = new QLineEdit(this);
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
    QTextOption option = m_multi->document()->defaultTextOption();
    option.setAlignment(qtAlignment(alignment));
    m_multi->document()->setDefaultTextOption(option);
}

void TextBox::resizeEvent(QResizeEvent *event)
{
    editor()->setGeometry(rect());
    Control<QWidget>::resizeEvent(event);
}

bool TextBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_multi && event->type() == QEvent::KeyPress &&
        isEnterKey(static_cast<QKeyEvent *>(event)))
        return pressDefaultButton(window());
    return Control<QWidget>::eventFilter(watched, event);
}

} // namespace ui
