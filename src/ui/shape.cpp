// Shape: a rectangle with a back colour and a one-pixel border, transparent for the mouse.
#include "ui/shape.h"

#include <QPainter>

namespace ui {

Shape::Shape(QWidget *parent) : Control<QWidget>(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void Shape::setBackColor(common::ColourValue colour)
{
    if (colour == m_backColour)
        return;
    m_backColour = colour;
    if (m_backStyle == BackStyle::Opaque)
        update();
}

void Shape::setBackStyle(BackStyle style)
{
    if (style == m_backStyle)
        return;
    m_backStyle = style;
    setAttribute(Qt::WA_OpaquePaintEvent, style == BackStyle::Opaque);
    update();
}

void Shape::setBorder(bool border)
{
    if (border == m_border)
        return;
    m_border = border;
    update();
}

void Shape::setBorderColor(common::ColourValue colour)
{
    if (colour == m_borderColour)
        return;
    m_borderColour = colour;
    if (m_border)
        update();
}

void Shape::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QRect all = rect();
    if (m_backStyle == BackStyle::Opaque)
        painter.fillRect(all, toQColor(m_backColour));
    if (m_border)
        paintOnePixelFrame(painter, all, toQColor(m_borderColour));
}

} // namespace ui
