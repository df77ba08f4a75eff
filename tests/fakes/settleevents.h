// Lets queued events arrive in a window test: activations, deferred deletions, the program's end.
#pragma once

#include <QCoreApplication>
#include <QEvent>

namespace fakes {

// Lets queued window-system activations arrive, destroys unloaded windows and lets the program
// decide whether it has ended.
inline void settleEvents()
{
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace fakes
