// OptionButton: one of a group of mutually exclusive choices.
#pragma once

#include "ui/control.h"

#include <QRadioButton>

namespace ui {

// The group is the container: option buttons with the same parent (window or frame) exclude
// each other, those in different frames do not. An indexed group such as opt_lan(0) and
// opt_lan(1) is just its members.
class OptionButton final : public ToggleControl<QRadioButton> {
    Q_OBJECT
public:
    explicit OptionButton(QWidget *parent = nullptr) : ToggleControl<QRadioButton>(parent) {}
    explicit OptionButton(const QString &caption, QWidget *parent = nullptr)
        : ToggleControl<QRadioButton>(caption, parent)
    {}

    // True when selected; selecting one clears the others of its container.
    bool value() const { return isChecked(); }
    void setValue(bool selected) { setChecked(selected); }
};

} // namespace ui
