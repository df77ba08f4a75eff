// PaintedControl: a hand-drawn control that paints itself, or that its window paints with the others.
#pragma once

#include <optional>

#include "ui/control.h"

#include <QPainter>
#include <QRegion>
#include <QWidget>

namespace ui {

// A solid frame one pixel wide along the inside of `r`, the pixels drawRect() draws with a one-pixel
// pen, where it lies within `within`: as filled strips, at a fraction of drawRect()'s cost (a pen
// outline goes through the stroker, and the clock redraws framed labels every second).
void paintOnePixelFrame(QPainter &painter, const QRect &r, const QRect &within, const QColor &colour);
// The part `area` of a control `r`: its back (none: transparent) and its one-pixel frame (none:
// no frame).
void paintBackAndFrame(QPainter &painter, const QRect &r, const QRect &area,
                       const std::optional<QColor> &back, const std::optional<QColor> &frame);

// The base of Label and Shape. A window can draw such controls itself (Form::drawControlsInOnePass):
// they then never paint themselves, and what one of them would repaint is repainted by the window
// in its one paint pass, from one QPainter, with every other control it draws. What shows is the
// same as when each control paints itself; the controls stay widgets, for the mouse and for readers.
class PaintedControl : public Control<QWidget> {
    Q_OBJECT
public:
    using Control<QWidget>::Control;

    // Paints `part` (in the control's coordinates) on `painter`, whose origin is the control's
    // top-left corner; touches no pixel outside `part`. A clip it sets is turned off after use, so
    // the painter's clip is either as it was or off.
    virtual void paintPart(QPainter &painter, const QRect &part) const = 0;
    // Whether paintPart() sets every pixel of the control's rectangle.
    virtual bool isOpaque() const = 0;

    bool drawnByParent() const { return m_drawnByParent; }
    // Called by the window that draws this control.
    void setDrawnByParent(bool drawn);

protected:
    // Repaints `part` (the control's coordinates), itself or through its window.
    void repaintPart(const QRect &part);
    void repaintAll() { repaintPart(rect()); }
    // After isOpaque() changed: an opaque control that paints itself spares Qt the pixels beneath it.
    void opaquenessChanged();
    // What a resize from `oldSize` changed, in the control's coordinates, when its parent draws it:
    // all of the old and the new rectangle, unless the control knows better.
    virtual QRegion resizedPart(QSize oldSize) const;

    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) final;
    void moveEvent(QMoveEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    bool m_drawnByParent = false;
};

} // namespace ui
