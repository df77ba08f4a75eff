// CheckBox: a check box with a caption and a back colour.
#pragma once

#include "ui/control.h"

#include <QCheckBox>

namespace ui {

// Caption: text()/setText(); state: isChecked()/setChecked().
class CheckBox final : public Control<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr) : Control<QCheckBox>(parent) {}
    explicit CheckBox(const QString &caption, QWidget *parent = nullptr) : Control<QCheckBox>(caption, parent)
    {}

    // Buttons fill their background from the palette's Button role.
    common::ColourValue backColor() const { return roleColour(this, backgroundRole()); }
    void setBackColor(common::ColourValue colour)
    {
        setAutoFillBackground(true);
        setRoleColour(this, backgroundRole(), colour);
    }
    common::ColourValue foreColor() const { return roleColour(this, QPalette::WindowText); }
    void setForeColor(common::ColourValue colour) { setRoleColour(this, QPalette::WindowText, colour); }
};

} // namespace ui
