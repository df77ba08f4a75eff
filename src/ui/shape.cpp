// Shape: a rectangle with a back colour and a one-pixel border, transparent for the mouse.
#include "ui/shape.h"

#include <algorithm>

namespace ui {

Shape::Shape(QWidget *parent) : PaintedControl(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setBackColor(common::ColourValue colour)
{
    if (colour == m_backColour)
        return;
    m_backColour = colour;
    if (m_backStyle == BackStyle::Opaque)
        repaintAll();
}

void Shape::setBackStyle(BackStyle style)
{
    if (style == m_backStyle)
        return;
    m_backStyle = style;
    opaquenessChanged();
    repaintAll();
}

void Shape::setBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    repaintAll();
}

QRegion Shape::resizedPart(QSize oldSize) const
{
    // The gauge grows every second. Only the right and the bottom edge move: what changes runs
    // from the old edge's border to the new one's; inside, the frame and the back stay as they were.
    const QSize now = size();
    QRegion changed;
    if (now.width() != oldSize.width()) {
        const int from = std::max(0, std::min(now.width(), oldSize.width()) - 1);
        changed += QRect(from, 0, std::max(now.width(), oldSize.width()) - from,
                         std::max(now.height(), oldSize.height()));
    }
    if (now.height() != oldSize.height()) {
        const int from = std::max(0, std::min(now.height(), oldSize.height()) - 1);
        changed += QRect(0, from, std::max(now.width(), oldSize.width()),
                         std::max(now.height(), oldSize.height()) - from);
    }
    return changed;
}

void Shape::paintPart(QPainter &painter, const QRect &part) const
{
    const QRect all = rect();
    const QRect area = part & all;
    if (area.isEmpty())
        return;
    paintBackAndFrame(painter, all, area,
                      m_backStyle == BackStyle::Opaque ? std::optional(toQColor(m_backColour)) : std::nullopt,
                      m_border ? std::optional(toQColor(common::colours::kBlack)) : std::nullopt);
}

} // namespace ui
