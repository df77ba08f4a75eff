// Frame: a captioned frame; controls made with it as parent are placed relative to its corner.
#pragma once

#include "ui/control.h"

#include <QGroupBox>

namespace ui {

// Caption: title()/setTitle(). Children's twips are relative to the frame's top-left corner.
// The line runs through the middle of the caption, as the designs expect: their first row of
// controls sits just below the caption, where a line drawn below the caption would cross it.
class Frame final : public Control<QGroupBox> {
    Q_OBJECT
public:
    explicit Frame(QWidget *parent = nullptr) : Control<QGroupBox>(parent) {}
    explicit Frame(const QString &caption, QWidget *parent = nullptr) : Control<QGroupBox>(caption, parent) {}

    // Where the caption is drawn, in pixels of the frame; empty without a caption.
    QRect captionRect() const;

protected:
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
