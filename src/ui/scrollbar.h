// ScrollBar: a horizontal scroll bar that reports every change of its value.
#pragma once

#include "ui/control.h"

#include <QScrollBar>

namespace ui {

// minimum()/maximum()/value() and their setters are QScrollBar's; steps are 1 (arrow and page).
class ScrollBar final : public Control<QScrollBar> {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget *parent = nullptr);

signals:
    // The value changed, by the user or by code.
    void changed(int value);
};

} // namespace ui
