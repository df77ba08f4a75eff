// Control<Widget>: a Qt widget that speaks twips for its place and size and points for its font.
#pragma once

#include "ui/accessible.h"
#include "ui/units.h"

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <type_traits>

namespace ui {

enum class Alignment { Left, Centre, Right };
enum class BackStyle { Transparent, Opaque };

// Places are relative to the parent: the window's client area or the frame the control is in.
// Values read back are whole pixels in twips (at 96 DPI, 121 twips reads back as 120).
// width(), height() and move() hide the pixel versions of the widget on purpose.
template<class Widget> class Control : public Widget {
public:
    using Widget::Widget;

    float left() const { return toTwips(this->x()); }
    float top() const { return toTwips(this->y()); }
    float width() const { return toTwips(Widget::width()); }
    float height() const { return toTwips(Widget::height()); }

    void setLeft(float twips) { movePixels(QPoint(toPixels(twips), this->y())); }
    void setTop(float twips) { movePixels(QPoint(this->x(), toPixels(twips))); }
    void setWidth(float twips) { resizePixels(QSize(toPixels(twips), Widget::height())); }
    void setHeight(float twips) { resizePixels(QSize(Widget::width(), toPixels(twips))); }
    void move(float left, float top) { movePixels(QPoint(toPixels(left), toPixels(top))); }
    void setGeometryTwips(float left, float top, float width, float height)
    {
        move(left, top);
        resizePixels(QSize(toPixels(width), toPixels(height)));
    }

    // Font face, size in points (fractions kept: 10.2, 16.2), bold, italic. An equal value
    // leaves the font untouched (the tick makes a label bold every second).
    QString fontName() const { return this->font().family(); }
    float fontSize() const { return float(this->font().pointSizeF()); }
    bool fontBold() const { return this->font().bold(); }
    bool fontItalic() const { return this->font().italic(); }
    void setFontName(const QString &face)
    {
        if (face == fontName())
            return;
        QFont f = this->font();
        f.setFamily(face);
        this->setFont(f);
    }
    void setFontSize(float points)
    {
        if (!(points > 0.0f))
            return; // Qt refuses sizes of 0 and below
        if (points == fontSize())
            return;
        QFont f = this->font();
        f.setPointSizeF(points);
        this->setFont(f);
    }
    void setFontBold(bool bold)
    {
        if (bold == fontBold())
            return;
        QFont f = this->font();
        f.setBold(bold);
        this->setFont(f);
    }
    void setFontItalic(bool italic)
    {
        if (italic == fontItalic())
            return;
        QFont f = this->font();
        f.setItalic(italic);
        this->setFont(f);
    }

protected:
    void movePixels(QPoint position)
    {
        if (position != this->pos())
            Widget::move(position);
    }
    void resizePixels(QSize size)
    {
        size = size.expandedTo(QSize(0, 0));
        if (size != this->size())
            Widget::resize(size);
    }
};

// A check box or an option button: its back colour fills the whole control (buttons fill from
// their background role, not the window's), its fore colour is the caption's.
template<class Widget> class ToggleControl : public Control<Widget> {
public:
    using Control<Widget>::Control;

    common::ColourValue backColor() const { return roleColour(this, this->backgroundRole()); }
    void setBackColor(common::ColourValue colour)
    {
        this->setAutoFillBackground(true);
        setRoleColour(this, this->backgroundRole(), colour);
    }
    common::ColourValue foreColor() const { return roleColour(this, QPalette::WindowText); }
    void setForeColor(common::ColourValue colour) { setRoleColour(this, QPalette::WindowText, colour); }
};

// A control's design place and size in twips, and its caption: a frame's title, any other
// control's text. A button's mnemonic ("設定(&S)") is underlined on screen; a reader hears the
// caption without it (see withoutMnemonic) and the Alt key as the button's key binding.
template<class C>
void design(C &control, float left, float top, float width, float height, const QString &caption)
{
    control.setGeometryTwips(left, top, width, height);
    if constexpr (requires { control.setTitle(caption); }) {
        control.setTitle(caption);
    } else {
        control.setText(caption);
        if constexpr (std::is_base_of_v<QAbstractButton, C>)
            if (caption.contains(u'&'))
                control.setAccessibleName(withoutMnemonic(caption));
    }
}

} // namespace ui
