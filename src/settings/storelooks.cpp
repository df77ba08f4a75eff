// How the store looks at its file: one stat() a look, a read and a parse when it changed, and what
// it makes of a file it cannot read or that holds no settings.
#include "settings/storeimpl.h"

#include "settings/reasons.h"

#include <cerrno>

#include <sys/stat.h>

namespace settings {

namespace {

// Errors that say the file is there but can never be used as it is. Any other failure to read it
// (no descriptor free, EIO, EINTR, no memory, a network file system away) may pass: the file is
// kept and read again later.
bool errorIsLasting(int error)
{
    return error == EACCES || error == EPERM || error == ELOOP || error == ENXIO || error == ENODEV ||
           error == EOVERFLOW;
}

} // namespace

Store::Impl::View Store::Impl::view()
{
    if (batch)
        return *batch;
    // Watched, the store's thread looks when the file changes, and a read asks nothing of it.
    if (background && !watched)
        askForLook();
    else if (!background)
        lookHere();
    View v = current();
    if (batches > 0)
        batch = v;
    return v;
}

Store::Impl::View Store::Impl::current() const
{
    const std::lock_guard lock(viewMutex);
    return published;
}

void Store::Impl::lookHere()
{
    const std::lock_guard lock(fileMutex);
    try {
        refresh();
    } catch (...) {
        looked = false; // out of memory while parsing: the last view stays, and the next look reads again
    }
    publish();
}

void Store::Impl::publish()
{
    noteFindings();
    const std::lock_guard lock(viewMutex);
    published = View{doc, revision};
    notices += std::exchange(toTell, {});
}

void Store::Impl::replaceDocument(std::shared_ptr<const IniDocument> next)
{
    doc = std::move(next);
    revision = nextRevision();
}

void Store::Impl::refresh()
{
    const FileIdentity now = statFile(nativePath);
    if (looked && now == seen)
        return;
    if (!now.exists()) {
        if (now.statError == ELOOP)
            return damaged(now, reasons::ofError(ELOOP)); // only moving the links aside lets a save land
        if (now.statError != ENOENT && now.statError != ENOTDIR)
            return unreadable(now.statError);
        // No file: an empty store. A folder in the way reads as empty too; saving says why.
        replaceDocument(emptyDocument());
        found = Found::Nothing;
        readAsShiftJis = false;
        seen = now;
        looked = true;
        return;
    }
    load(now);
}

void Store::Impl::unreadable(int error)
{
    found = Found::Unreadable;
    readError = error;
    looked = false;
}

void Store::Impl::damaged(const FileIdentity &id, QString why)
{
    replaceDocument(emptyDocument());
    found = Found::Damaged;
    damage = std::move(why);
    readAsShiftJis = false;
    seen = id;
    looked = true;
}

void Store::Impl::load(const FileIdentity &now)
{
    using Status = file::Contents::Status;
    if (!S_ISREG(now.mode))
        return damaged(now, reasons::text(reasons::kNotAFile).arg(reasons::ofKind(now.mode)));
    // Changed in place while being read (an editor saving into it): read again, a few times.
    for (int attempt = 0; attempt < 3; ++attempt) {
        file::Contents read = file::readWhole(nativePath, kMaxFileSize);
        switch (read.status) {
        case Status::OpenFailed:
            return errorIsLasting(read.error) ? damaged(now, reasons::ofError(read.error))
                                              : unreadable(read.error);
        case Status::Failed:
            if (read.error != EAGAIN)
                return unreadable(read.error);
            continue;
        case Status::NotRegular:
            return damaged(read.opened,
                           reasons::text(reasons::kNotAFile).arg(reasons::ofKind(read.opened.mode)));
        case Status::TooLarge:
            return damaged(read.opened, reasons::text(reasons::kTooLargeToRead).arg(read.opened.size));
        case Status::Read:
            return parse(read.opened, read.bytes);
        }
    }
    unreadable(EAGAIN);
}

void Store::Impl::parse(const FileIdentity &opened, const QByteArray &bytes)
{
    IniDocument::Encoding encoding = IniDocument::Encoding::Utf8;
    std::optional<IniDocument> parsed = IniDocument::parse(bytes, &encoding);
    if (!parsed)
        return damaged(opened, reasons::text(bytes.contains('\0') ? reasons::kNulByte : reasons::kNotText));
    replaceDocument(std::make_shared<const IniDocument>(*std::move(parsed)));
    found = Found::Good;
    readAsShiftJis = encoding == IniDocument::Encoding::ShiftJis;
    seen = opened;
    looked = true;
}

} // namespace settings
