// ScrollBar: a horizontal scroll bar that reports every change of its value.
#include "ui/scrollbar.h"

namespace ui {

ScrollBar::ScrollBar(QWidget *parent) : Control<QScrollBar>(Qt::Horizontal, parent)
{
    setSingleStep(1);
    setPageStep(1);
    connect(this, &QScrollBar::valueChanged, this, &ScrollBar::changed);
}

} // namespace ui
