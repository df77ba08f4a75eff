// Frame: a captioned frame; controls made with it as parent are placed relative to its corner.
#pragma once

#include "ui/control.h"

#include <QGroupBox>

namespace ui {

// Caption: title()/setTitle(). Children's twips are relative to the frame's top-left corner.
class Frame final : public Control<QGroupBox> {
    Q_OBJECT
public:
    explicit Frame(QWidget *parent = nullptr) : Control<QGroupBox>(parent) {}
    explicit Frame(const QString &caption, QWidget *parent = nullptr) : Control<QGroupBox>(caption, parent) {}
};

} // namespace ui
