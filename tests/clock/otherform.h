// A second window of the program for the clock's tests: one to switch to and from.
#pragma once

#include "ui/form.h"

#include <QApplication>
#include <QTest>

namespace clocktests {

// Another window of the program, to switch to and from.
class OtherForm final : public ui::Form {
public:
    OtherForm() { setGeometryTwips(6000, 6000, 3000, 2000); }
};

// What the user does when clicking into one of our windows.
inline void activateByUser(QWidget *w)
{
    w->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), w);
}

// Shows another window of the program and waits until the window system has made it active.
inline OtherForm *showOther()
{
    ui::show<OtherForm>();
    OtherForm *other = ui::loaded<OtherForm>();
    [&] { QTRY_COMPARE(QApplication::activeWindow(), other); }();
    return other;
}

} // namespace clocktests
