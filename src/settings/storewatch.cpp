// The store's thread in the background: the file's watch, the looks it asks for, and the telling of
// changes to the listeners.
#include "settings/storeimpl.h"

#include "settings/reasons.h"
#include "settings/syscalls.h"

#include <QMetaObject>

#include <cerrno>

namespace settings {

namespace {

// The file's watch makes its calls through the store's table, where tests make them fail.
const posix::FileWatch::Calls kWatchCalls = {
    [](int flags) { return sys::inotifyInit(flags); },
    [](int fd, const char *path, std::uint32_t mask) { return sys::inotifyAddWatch(fd, path, mask); },
    [](int fd, int wd) { return sys::inotifyRemoveWatch(fd, wd); },
};

} // namespace

// Reads that come while a look is still queued share it: ten reads in a row post one job, not ten.
void Store::Impl::askForLook()
{
    if (lookAsked.exchange(true))
        return;
    ++outstanding;
    worker.post([this] {
        // Cleared before the look, not after: a read that asks while the file is being looked at
        // queues another look.
        lookAsked = false;
        lookAndTell(false);
        --outstanding;
    });
}

void Store::Impl::startBackground()
{
    if (!home)
        home = std::make_unique<QObject>();
    watch = std::make_unique<posix::FileWatch>(nativePath, kWatchCalls);
    int error = watch->start();
    // errno may be 0 here, which would pass for success below, so ENOMEM stands in.
    if (error == 0 && !worker.watch(watch->descriptor(), [this] { onWatchEvents(); }))
        error = errno ? errno : ENOMEM;
    if (error == 0)
        watched = true;
    else
        cannotWatch(error);
    lookHere();
}

void Store::Impl::onWatchEvents()
{
    const bool concerns = watch->takeEvents();
    const int error = watch->error();
    if (error) {
        // The worker lets go of the descriptor before cannotWatch() stops the watch it came from.
        worker.unwatch();
        watched = false;
        cannotWatch(error);
    }
    // A lost watch is told even when the revision stayed the same.
    if (concerns || error)
        lookAndTell(error != 0);
}

void Store::Impl::cannotWatch(int error)
{
    watch->stop();
    qWarning("ソミラ: %s", qUtf8Printable(reasons::text(reasons::kCannotWatch)
                                              .arg(nativePathText(path), posix::watchFailureReason(error))));
}

void Store::Impl::lookAndTell(bool tellAnyway)
{
    // Each parse takes a new revision, so a file rewritten with the same text is told as a change
    // too.
    const quint64 before = current().revision;
    try {
        lookHere();
    } catch (...) {
        looked = false;
    }
    if (tellAnyway || current().revision != before)
        tellChange();
}

void Store::Impl::tellChange()
{
    if (!home || changeTold.exchange(true))
        return;
    QMetaObject::invokeMethod(
        home.get(),
        [this] {
            // Cleared before the listeners run, so a change found meanwhile queues another
            // telling.
            changeTold = false;
            std::erase_if(listeners, [](const auto &l) { return !l.first; });
            // Runs over a copy, as a callback may add a listener; one may also destroy a later
            // context, hence the check.
            for (const auto &[context, changed] : std::vector(listeners)) {
                if (context)
                    changed();
            }
        },
        Qt::QueuedConnection);
}

} // namespace settings
