// ScrollBar: a horizontal scroll bar that reports every change of its value.
#pragma once

#include "ui/control.h"

#include <QScrollBar>

namespace ui {

// minimum()/maximum()/value() and their setters are QScrollBar's; steps are 1 (arrow and page).
// It takes the focus by Tab and click; arrow keys, Page Up/Down, Home and End move it.
class ScrollBar final : public Control<QScrollBar> {
    Q_OBJECT
public:
    explicit ScrollBar(QWidget *parent = nullptr);

signals:
    // The value changed, by the user or by code.
    void changed(int value);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
};

} // namespace ui
