// ComboBox: a drop-down list whose text may also be typed.
#include "ui/combobox.h"

namespace ui {

ComboBox::ComboBox(QWidget *parent) : Control<QComboBox>(parent)
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Inline completion would turn a typed "0" into "06" of an hour list.
    setCompleter(nullptr);
}

} // namespace ui
