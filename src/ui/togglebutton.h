// ToggleButton: a check box drawn as a small button whose face is coloured while it is checked.
#pragma once

#include "ui/control.h"

#include <QCheckBox>
#include <QColor>

#include <optional>

namespace ui {

// A check box to a reader and to the keyboard (Space toggles it), with its caption centred on a
// button face, coloured while checked: a row of one-character choices (日 月 火 …) fits where as
// many check boxes with their captions beside them do not. Caption: text()/setText(); state:
// isChecked()/setChecked(); the fore colour is the caption's.
class ToggleButton final : public ToggleControl<QCheckBox> {
    Q_OBJECT
public:
    explicit ToggleButton(QWidget *parent = nullptr) : ToggleControl<QCheckBox>(parent) {}

    // The face's colour while checked (the style's button face while not), so that a row of
    // them tells at a glance which are on.
    void setCheckedColor(common::ColourValue colour);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    // The whole face takes the click, not only where a check box draws its box and caption.
    bool hitButton(const QPoint &pos) const override { return rect().contains(pos); }

private:
    std::optional<QColor> m_checkedColor;
};

} // namespace ui
