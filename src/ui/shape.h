// Shape: a rectangle with a back colour and a one-pixel border, transparent for the mouse.
#pragma once

#include "ui/paintedcontrol.h"

namespace ui {

// Drawn in sibling order: a shape created later lies above one created earlier (raise() and
// lower() change that). Mouse presses go through to the window beneath.
class Shape final : public PaintedControl {
    Q_OBJECT
public:
    explicit Shape(QWidget *parent = nullptr);

    common::ColourValue backColor() const { return m_backColour; }
    void setBackColor(common::ColourValue colour);
    // Transparent (the default) draws the border only; opaque fills with the back colour.
    BackStyle backStyle() const { return m_backStyle; }
    void setBackStyle(BackStyle style);
    // A solid black border one pixel wide; on by default.
    void setBorder(bool border);

    void paintPart(QPainter &painter, const QRect &part) const override;
    bool isOpaque() const override { return m_backStyle == BackStyle::Opaque; }

protected:
    QRegion resizedPart(QSize oldSize) const override;

private:
    common::ColourValue m_backColour = common::colours::kWhite;
    BackStyle m_backStyle = BackStyle::Transparent;
    bool m_border = true;
};

} // namespace ui
