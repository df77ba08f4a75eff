// How the store saves: under the lock, from what the file holds then, to a temporary file renamed
// over it; a damaged or Shift_JIS file kept aside.
#include "settings/storeimpl.h"

#include "settings/leftovers.h"
#include "settings/reasons.h"

#include <QDateTime>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <exception>

#include <sys/stat.h>

namespace settings {

using namespace Qt::StringLiterals;

namespace {

using namespace std::chrono_literals;

// Long enough for another process's save (milliseconds), short enough not to hang a dialog.
constexpr std::chrono::milliseconds kLockWait = 3s;
// A lock file that names no live process (its writer was killed while making it, before it wrote
// its name) is taken over once it is this old, within one wait. A live writer's lock is never
// taken: it holds a file lock on it that a taker must get first.
constexpr std::chrono::milliseconds kStaleLock = 2s;

// ": <reason>" for `error`, or a full stop when there is none to give.
QString reasonTail(int error)
{
    return error ? reasons::text(reasons::kReasonTail) + reasons::ofError(error)
                 : reasons::text(reasons::kNoReasonTail);
}

} // namespace

WriteResult Store::Impl::saveHere(std::span<const Change> changes)
{
    const std::lock_guard lock(fileMutex);
    WriteResult result;
    try {
        result = save(changes);
    } catch (const std::exception &e) {
        looked = false;
        result = failure(reasons::text(reasons::kCannotSaveBecause).arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        looked = false;
        result = failure(reasons::text(reasons::kCannotSaveAtAll));
    }
    publish();
    return result;
}

WriteResult Store::Impl::save(std::span<const Change> changes)
{
    // The file already holds these texts: nothing to save, and no lock to wait for.
    refresh();
    if (found == Found::Good || found == Found::Nothing) {
        const bool stored = std::all_of(changes.begin(), changes.end(), [this](const Change &c) {
            const QString *value = doc->value(c.section, c.key);
            return value && *value == c.value;
        });
        if (stored)
            return {};
    }

    const QString folder = QFileInfo(path).absolutePath();
    if (const int error = file::makeFolders(folder))
        return failure(
            reasons::text(reasons::kCannotMakeFolder).arg(nativePathText(folder), reasons::ofError(error)));

    const QString lockPath = path + QStringLiteral(".lock");
    // A FIFO there would hold QLockFile's open() until a writer came, and symbolic links in a
    // loop would refuse every try until the wait ran out: both are told at once.
    const FileIdentity atLock = statFile(QFile::encodeName(lockPath));
    if (atLock.exists() && !S_ISREG(atLock.mode))
        return failure(reasons::text(reasons::kLockNotAFile)
                           .arg(nativePathText(lockPath), reasons::ofKind(atLock.mode)));
    if (atLock.statError == ELOOP)
        return failure(
            reasons::text(reasons::kLockUnusable).arg(nativePathText(lockPath), reasons::ofError(ELOOP)));
    QLockFile lock(lockPath);
    lock.setStaleLockTime(kStaleLock);
    if (const int error = file::takeLock(lock, kLockWait); !lock.isLocked())
        return lockFailure(lock, error, folder);
    const file::ReleaseNote released;

    // Another process may have saved since we last looked: start from what the file holds now,
    // and take nothing for damage that was not read under the lock.
    if (found != Found::Good && found != Found::Nothing)
        looked = false;
    refresh();
    if (found == Found::Unreadable)
        return failure(
            reasons::text(reasons::kCannotReadNow).arg(nativePathText(path), reasons::ofError(readError)));
    const Aside aside = found == Found::Damaged                  ? Aside::Damaged
                        : found == Found::Good && readAsShiftJis ? Aside::ShiftJis
                                                                 : Aside::None;
    IniDocument next = *doc;
    bool changed = aside == Aside::Damaged;
    for (const Change &c : changes)
        changed = next.setValue(c.section, c.key, c.value) || changed;
    if (!changed)
        return {};
    const QByteArray bytes = next.toUtf8();
    if (bytes.size() > kMaxFileSize) // it would read back as damaged
        return failure(
            reasons::text(reasons::kTooLargeToSave).arg(nativePathText(path), reasons::ofError(EFBIG)));

    QString keptAs;
    if (WriteResult saved = replaceFile(bytes, aside, keptAs); !saved) {
        looked = false; // the view must show what the file holds now
        refresh();
        return saved;
    }
    replaceDocument(std::make_shared<const IniDocument>(std::move(next)));
    found = Found::Good;
    readAsShiftJis = false;
    seen = statFile(nativePath); // still ours: nobody else saves while we hold the lock
    looked = true;
    if (!keptAs.isEmpty())
        toTell += reasons::text(aside == Aside::Damaged ? reasons::kKeptDamaged : reasons::kKeptShiftJis)
                      .arg(nativePathText(keptAs), nativePathText(path));
    return {};
}

WriteResult Store::Impl::lockFailure(const QLockFile &lock, int error, const QString &folder) const
{
    const QString lockPath = nativePathText(lock.fileName());
    switch (lock.error()) {
    case QLockFile::LockFailedError: {
        qint64 pid = 0;
        QString host, app;
        if (lock.getLockInfo(&pid, &host, &app) && file::processRunning(pid)) {
            const QString who = app.isEmpty() ? reasons::text(reasons::kLockHolderPid).arg(pid)
                                              : reasons::text(reasons::kLockHolderApp).arg(app).arg(pid);
            return failure(reasons::text(reasons::kLockHeld).arg(nativePathText(path), who));
        }
        // Stale, but it cannot be taken over: nothing in the folder can be removed, say.
        const int why = file::folderWriteError(folder);
        return failure(reasons::text(reasons::kStaleLockStays).arg(lockPath, reasonTail(why)));
    }
    case QLockFile::PermissionError: {
        const int why = file::folderWriteError(folder);
        return failure(reasons::text(reasons::kFolderNotWritable)
                           .arg(nativePathText(folder), reasons::ofError(why ? why : EACCES)));
    }
    default: {
        // Qt tells no reason; errno is what the failed try left, or else what the folder shows.
        if (error == 0 || error == EEXIST || error == ENOENT)
            error = file::folderWriteError(folder);
        return failure(reasons::text(reasons::kCannotMakeLock).arg(lockPath, reasonTail(error)));
    }
    }
}

WriteResult Store::Impl::replaceFile(const QByteArray &bytes, Aside aside, QString &keptAs)
{
    const QString target = file::saveTarget(path);
    const QByteArray nativeTarget = QFile::encodeName(target);
    const auto cannotSave = [&target](int error) {
        return failure(
            reasons::text(reasons::kCannotSave).arg(nativePathText(target), reasons::ofError(error)));
    };
    // The look under the lock found a regular file there (stat() follows a link to it).
    const bool replacing = found == Found::Good;
    // A settings file its user made read-only stays as it is.
    if (replacing) {
        if (const int error = file::writeAccess(nativeTarget))
            return cannotSave(error);
    }

    file::NewFile temporary(nativeTarget, kTemporaryMark);
    if (temporary.error())
        return cannotSave(temporary.error());
    // The new file gets the old one's permissions: a file its user shares (0644) stays shared.
    const mode_t mode = replacing ? (seen.mode & 07777) : 0600;
    if (const int error = temporary.setMode(mode))
        return failure(reasons::text(reasons::kCannotKeepMode)
                           .arg(nativePathText(target), QString::number(mode, 8).rightJustified(4, u'0'),
                                reasons::ofError(error)));
    if (const int error = temporary.writeAndClose(bytes))
        return cannotSave(error);
    std::optional<QString> movedTo;
    if (aside != Aside::None) {
        WriteResult failed;
        movedTo = keepAside(target, aside, failed);
        if (!movedTo)
            return failed;
    }
    if (const int error = temporary.replace(nativeTarget)) {
        // The old file goes back where it was: a failed save leaves everything as it found it.
        if (movedTo)
            file::renameBack(QFile::encodeName(*movedTo), nativeTarget);
        return cannotSave(error);
    }
    keptAs = movedTo.value_or(QString());
    file::syncFolder(QFileInfo(target).absolutePath());
    try {
        removeLeftovers(target);
    } catch (...) {
        // Tidying up is no part of the save, which is done.
    }
    return {};
}

std::optional<QString> Store::Impl::keepAside(const QString &target, Aside kind, WriteResult &failed)
{
    const QByteArray nativeTarget = QFile::encodeName(target);
    const QString base = target + (kind == Aside::Damaged ? u".damaged-"_s : u".shift_jis-"_s) +
                         QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
    const QString what =
        reasons::text(kind == Aside::Damaged ? reasons::kDamagedFile : reasons::kShiftJisFile);
    for (int n = 1; n < 1000; ++n) {
        const QString aside = n == 1 ? base : base + u'-' + QString::number(n);
        const int error = file::renameAside(nativeTarget, QFile::encodeName(aside));
        if (error == 0)
            return aside;
        if (error != EEXIST) {
            failed = failure(reasons::text(reasons::kCannotMoveAside)
                                 .arg(what, nativePathText(target), reasons::ofError(error)));
            return std::nullopt;
        }
    }
    failed = failure(reasons::text(reasons::kNoNameAside).arg(what, nativePathText(target)));
    return std::nullopt;
}

} // namespace settings
