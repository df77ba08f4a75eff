// Label: text drawn by hand, with auto-size, single border, alignment and back style.
#include "ui/label.h"

#include <QContextMenuEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace ui {

namespace {

QStringList splitLines(const QString &text)
{
    QString unified = text;
    unified.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    unified.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return unified.split(QLatin1Char('\n'));
}

} // namespace

Label::Label(QWidget *parent) : Control<QWidget>(parent), m_lines{QString()}, m_backColour(windowFaceColour())
{
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void Label::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_lines = splitLines(text);
    fit();
    update();
}

void Label::setAutoSize(bool autoSize)
{
    if (autoSize == m_autoSize)
        return;
    m_autoSize = autoSize;
    fit();
}

void Label::setBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    fit();
    update();
}

void Label::setAlignment(Alignment alignment)
{
    if (alignment == m_alignment)
        return;
    m_alignment = alignment;
    update();
}

void Label::setBackStyle(BackStyle style)
{
    if (style == m_backStyle)
        return;
    m_backStyle = style;
    // An opaque label paints every pixel, so the window beneath need not repaint.
    setAttribute(Qt::WA_OpaquePaintEvent, style == BackStyle::Opaque);
    update();
}

void Label::setBackColor(common::ColourValue colour)
{
    if (colour == m_backColour)
        return;
    m_backColour = colour;
    if (m_backStyle == BackStyle::Opaque)
        update();
}

void Label::setForeColor(common::ColourValue colour)
{
    if (colour == m_foreColour)
        return;
    m_foreColour = colour;
    update();
}

QSize Label::sizeHint() const
{
    const QFontMetricsF metrics(font());
    qreal textWidth = 0;
    for (const QString &line : m_lines)
        textWidth = std::max(textWidth, metrics.horizontalAdvance(line));
    const qreal textHeight = metrics.height() + (m_lines.size() - 1) * metrics.lineSpacing();
    const int border = 2 * borderWidth();
    return QSize(int(std::ceil(textWidth)) + border, int(std::ceil(textHeight)) + border);
}

void Label::fit()
{
    if (m_autoSize)
        resizePixels(sizeHint());
}

void Label::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect all = rect();
    if (m_backStyle == BackStyle::Opaque)
        painter.fillRect(all, toQColor(m_backColour));
    if (m_border)
        paintOnePixelFrame(painter, all, Qt::black);
    const int border = borderWidth();
    const QRect content = all.adjusted(border, border, -border, -border);
    const int horizontal = m_alignment == Alignment::Centre  ? Qt::AlignHCenter
                           : m_alignment == Alignment::Right ? Qt::AlignRight
                                                             : Qt::AlignLeft;
    painter.setPen(toQColor(m_foreColour));
    painter.setClipRect(content);
    const QFontMetricsF metrics(font());
    qreal y = content.top();
    for (const QString &line : m_lines) {
        const QRectF lineRect(content.left(), y, content.width(), metrics.height());
        painter.drawText(lineRect, horizontal | Qt::AlignTop | Qt::TextSingleLine, line);
        y += metrics.lineSpacing();
        if (y > content.bottom())
            break;
    }
}

void Label::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange) {
        fit();
        update();
    }
    Control<QWidget>::changeEvent(event);
}

// The label keeps the mouse to itself; QWidget would pass these on to the window.
void Label::mousePressEvent(QMouseEvent *event)
{
    event->accept();
}
void Label::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
}
void Label::mouseDoubleClickEvent(QMouseEvent *event)
{
    event->accept();
}
void Label::mouseMoveEvent(QMouseEvent *event)
{
    event->accept();
}
void Label::contextMenuEvent(QContextMenuEvent *event)
{
    event->accept();
}

} // namespace ui
