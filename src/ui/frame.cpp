// Frame: an etched line through the middle of the caption, drawn by hand.
#include "ui/frame.h"

#include <QPainter>
#include <QStyle>

namespace ui {

namespace {
constexpr int kCaptionIndent = 6; // pixels from the left edge to the caption's gap
constexpr int kCaptionPad = 2;    // pixels of gap either side of the caption's text
} // namespace

QRect Frame::captionRect() const
{
    const QString caption = title();
    if (caption.isEmpty())
        return {};
    const QFontMetrics metrics(font());
    // As drawn: a mnemonic's "&" takes no room.
    const int width = metrics.size(Qt::TextShowMnemonic, caption).width();
    return QRect(kCaptionIndent, 0, width + 2 * kCaptionPad, metrics.height());
}

void Frame::paintEvent(QPaintEvent * /*event*/)
{
    QPainter painter(this);
    const QRect caption = captionRect();
    const int lineTop = caption.isEmpty() ? 0 : caption.height() / 2;

    // Etched: a shadow line and a light line just below and right of it, broken by the caption.
    painter.setClipRegion(QRegion(rect()).subtracted(caption));
    const QRect outer = rect().adjusted(0, lineTop, -2, -2);
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawRect(outer);
    painter.setPen(palette().color(QPalette::Light));
    painter.drawRect(outer.translated(1, 1));
    painter.setClipping(false);

    if (!caption.isEmpty())
        style()->drawItemText(&painter, caption, Qt::AlignCenter | Qt::TextShowMnemonic, palette(),
                              isEnabled(), title(), QPalette::WindowText);
}

} // namespace ui
