// PaintedControl: a hand-drawn control that paints itself, or that its window paints with the others.
#include "ui/paintedcontrol.h"

#include <QMoveEvent>
#include <QPaintEvent>
#include <QResizeEvent>

namespace ui {

void paintOnePixelFrame(QPainter &painter, const QRect &r, const QRect &within, const QColor &colour)
{
    if (r.isEmpty())
        return;
    const auto strip = [&](const QRect &s) {
        if (const QRect visible = s & within; !visible.isEmpty())
            painter.fillRect(visible, colour);
    };
    strip(QRect(r.left(), r.top(), r.width(), 1));
    if (r.height() > 1)
        strip(QRect(r.left(), r.bottom(), r.width(), 1));
    if (r.height() > 2) {
        strip(QRect(r.left(), r.top() + 1, 1, r.height() - 2));
        if (r.width() > 1)
            strip(QRect(r.right(), r.top() + 1, 1, r.height() - 2));
    }
}

void paintBackAndFrame(QPainter &painter, const QRect &r, const QRect &area,
                       const std::optional<QColor> &back, const std::optional<QColor> &frame)
{
    const QRect inside = r.adjusted(1, 1, -1, -1);
    const bool reachesFrame = frame && !inside.contains(area);
    if (back && reachesFrame) {
        // The frame's colour under the whole part, the back inside the frame: two fills where the
        // four strips and the back would take five.
        painter.fillRect(area, *frame);
        if (const QRect within = area & inside; !within.isEmpty())
            painter.fillRect(within, *back);
    } else if (back) {
        painter.fillRect(area, *back);
    } else if (reachesFrame) {
        paintOnePixelFrame(painter, r, area, *frame);
    }
}

void PaintedControl::setDrawnByParent(bool drawn)
{
    if (drawn == m_drawnByParent)
        return;
    m_drawnByParent = drawn;
    // Qt paints no widget whose updates are off; the parent paints it instead, and is told of
    // every part to repaint.
    setUpdatesEnabled(!drawn);
    opaquenessChanged();
    repaintAll();
}

void PaintedControl::repaintPart(const QRect &part)
{
    if (part.isEmpty())
        return;
    if (!m_drawnByParent)
        update(part);
    else if (QWidget *parent = parentWidget(); parent && !isHidden())
        parent->update(part.translated(pos()));
}

void PaintedControl::opaquenessChanged()
{
    // Drawn by the parent, the control is never opaque to Qt: Qt must leave its place to the parent.
    setAttribute(Qt::WA_OpaquePaintEvent, isOpaque() && !m_drawnByParent);
}

bool PaintedControl::event(QEvent *event)
{
    if (m_drawnByParent) {
        switch (event->type()) {
        // Qt would repaint the control itself for these; its parent has to (Qt tells it of a
        // control shown).
        case QEvent::Hide:
        case QEvent::ZOrderChange:
            if (QWidget *parent = parentWidget())
                parent->update(geometry());
            break;
        // A new parent knows nothing of drawing it.
        case QEvent::ParentChange:
            setDrawnByParent(false);
            break;
        default:
            break;
        }
    }
    return Control<QWidget>::event(event);
}

void PaintedControl::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    paintPart(painter, event->rect());
}

void PaintedControl::moveEvent(QMoveEvent *event)
{
    if (m_drawnByParent && parentWidget())
        parentWidget()->update(QRect(event->oldPos(), size()).united(geometry()));
    Control<QWidget>::moveEvent(event);
}

QRegion PaintedControl::resizedPart(QSize oldSize) const
{
    return QRegion(QRect(QPoint(0, 0), oldSize)).united(rect());
}

void PaintedControl::resizeEvent(QResizeEvent *event)
{
    if (m_drawnByParent && parentWidget())
        parentWidget()->update(resizedPart(event->oldSize()).translated(pos()));
    Control<QWidget>::resizeEvent(event);
}

} // namespace ui
