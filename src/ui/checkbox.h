// CheckBox: a check box with a caption and a back colour.
#pragma once

#include "ui/control.h"

#include <QCheckBox>

namespace ui {

// Caption: text()/setText(); state: isChecked()/setChecked().
class CheckBox final : public ToggleControl<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBox(QWidget *parent = nullptr) : ToggleControl<QCheckBox>(parent) {}
    explicit CheckBox(const QString &caption, QWidget *parent = nullptr)
        : ToggleControl<QCheckBox>(caption, parent)
    {}
};

} // namespace ui
