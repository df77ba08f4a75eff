// The per-user settings store: when it reads its file, what it makes of damage, what it tells, how it saves.
#include "settings/settingsstore.h"

#include "common/filewatch.h"
#include "settings/inidocument.h"
#include "settings/keys.h"
#include "settings/reasons.h"
#include "settings/settingsfile.h"
#include "settings/syscalls.h"
#include "settings/worker.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <exception>
#include <mutex>
#include <optional>
#include <vector>

#include <sys/stat.h>

namespace settings {

namespace {

using file::FileIdentity;
using file::statFile;

// Revisions are unique among all stores of the process, so that a store put in the place of
// another never repeats one of its numbers.
quint64 nextRevision()
{
    static std::atomic<quint64> last{0};
    return ++last;
}

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

// Long enough for another process's save (milliseconds), short enough not to hang a dialog.
constexpr std::chrono::milliseconds kLockWait = 3s;
// A lock file that names no live process (its writer was killed while making it, before it wrote
// its name) is taken over once it is this old, within one wait. A live writer's lock is never
// taken: it holds a file lock on it that a taker must get first.
constexpr std::chrono::milliseconds kStaleLock = 2s;
// A temporary file of a killed writer is removed once it is this old, so that no live save of a
// writer on another machine sharing the folder ever loses its file.
constexpr std::chrono::seconds kLeftoverAge = 30s;
// The settings are a few kilobytes; anything far larger is not our file.
constexpr qint64 kMaxFileSize = 16 * 1024 * 1024;
// Our temporary files are "<name>.somira-tmp-" and six random letters and digits: a name nobody
// gives a file of their own, so that every one a killed writer left can be told from theirs.
constexpr char kTemporaryMark[] = "somira-tmp-";

// Errors that say the file is there but can never be used as it is. Any other failure to read it
// (no descriptor free, EIO, EINTR, no memory, a network file system away) may pass: the file is
// kept and read again later.
bool errorIsLasting(int error)
{
    return error == EACCES || error == EPERM || error == ELOOP || error == ENXIO || error == ENODEV ||
           error == EOVERFLOW;
}

QString nativePathText(const QString &path)
{
    return QDir::toNativeSeparators(path);
}

// $XDG_CONFIG_HOME/<name>/<name>.ini, else ~/.config/<name>/<name>.ini.
QString defaultFilePath(const QString &applicationName)
{
    QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    if (config.isEmpty())
        config = QDir::homePath() + QStringLiteral("/.config");
    return config + u'/' + applicationName + u'/' + applicationName + QStringLiteral(".ini");
}

WriteResult failure(const QString &message)
{
    return WriteResult{false, message};
}

// ": <reason>" for `error`, or a full stop when there is none to give.
QString reasonTail(int error)
{
    return error ? reasons::text(reasons::kReasonTail) + reasons::ofError(error)
                 : reasons::text(reasons::kNoReasonTail);
}

// Whether `rest`, what follows "<name>." in a file name, names one of our temporary files: the mark
// and six random letters and digits. A name without the mark may be a copy the user made
// ("Tavrin.ini.240101", "Tavrin.ini.bak001"), whatever it holds: it is never ours to remove.
bool isTemporaryPart(QStringView rest)
{
    const QLatin1StringView mark(kTemporaryMark);
    if (!rest.startsWith(mark))
        return false;
    const QStringView random = rest.sliced(mark.size());
    return random.size() == 6 && std::all_of(random.begin(), random.end(), [](QChar c) {
               return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
           });
}

// Removes our own temporary files that a writer killed during its save left behind: owned by us,
// old, and holding nothing or the start of a file we write.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + u'.';
    file::removeOwnFiles(
        info.absolutePath(),
        [&prefix](QStringView name) {
            return name.startsWith(prefix) && isTemporaryPart(name.sliced(prefix.size()));
        },
        kLeftoverAge, IniDocument::headerLine());
}

std::shared_ptr<const IniDocument> emptyDocument()
{
    return std::make_shared<const IniDocument>();
}

// The file's watch makes its calls through the store's table, where tests make them fail.
const common::FileWatch::Calls kWatchCalls = {
    [](int flags) { return sys::inotifyInit(flags); },
    [](int fd, const char *path, std::uint32_t mask) { return sys::inotifyAddWatch(fd, path, mask); },
    [](int fd, int wd) { return sys::inotifyRemoveWatch(fd, wd); },
};

} // namespace

struct Store::Impl {
    // What the last look at the file found.
    enum class Found {
        Nothing,    // no file: an empty store
        Good,       // `doc` is what it holds
        Damaged,    // a file (or directory) is there but holds no settings; saving moves it aside
        Unreadable, // it could not be read just now; `doc` is the last good view
    };
    // What a save keeps beside the new file, under the old one's name and a suffix.
    enum class Aside { None, Damaged, ShiftJis };

    // What readers are given: a document that is never changed once published, and its revision.
    struct View {
        std::shared_ptr<const IniDocument> doc = emptyDocument();
        quint64 revision = 0;
    };

    QString path;
    QByteArray nativePath;

    // What the last look found; only the thread holding fileMutex touches it.
    std::mutex fileMutex;
    std::shared_ptr<const IniDocument> doc = emptyDocument();
    quint64 revision = nextRevision(); // a new one each time `doc` is replaced
    FileIdentity seen;
    Found found = Found::Nothing;
    int readError = 0;                // errno of the failure when Unreadable
    QString damage;                   // why the file holds no settings, when Damaged
    bool readAsShiftJis = false;      // `doc` was read from a Shift_JIS file
    bool looked = false;              // `seen` is up to date; false: look again at the next access
    std::optional<FileIdentity> told; // the damaged or Shift_JIS file the user was told about
    QStringList toTell;               // notices not yet handed to the readers

    // Handed from the file side to the readers.
    mutable std::mutex viewMutex;
    View published;
    QStringList notices;

    // The reading thread's own.
    int batches = 0;           // ReadBatches open
    std::optional<View> batch; // the view of the open batches, from their first read on
    bool background = false;   // reads never touch the file (lookInBackground)

    // The store's own thread and what was asked of it.
    std::atomic<bool> lookAsked{false};
    std::atomic<int> outstanding{0};
    std::unique_ptr<QObject> home; // on the thread that asked for saves; their answers go through it
    QStringList untold;            // on that thread: failures whose asker was gone
    // On that thread too: who is told of a change a look found.
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> listeners;
    std::atomic<bool> changeTold{false}; // a telling is on its way to `home`
    // Read by the store's own thread alone, once it watches.
    std::unique_ptr<common::FileWatch> watch;
    std::atomic<bool> watched{false}; // the file system tells the store's thread of changes
    Worker worker;

    explicit Impl(const QString &filePath)
        : path(QFileInfo(filePath).absoluteFilePath()), nativePath(QFile::encodeName(path))
    {
        published = View{doc, revision};
    }
    // Saves asked for are done before the store goes; their answers are not delivered any more.
    ~Impl() { worker.stop(); }

    // ---- the reading thread

    // The view a read gives: the batch's, else what the file holds now, or in the background what
    // the last look saw.
    View view()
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

    View current() const
    {
        const std::lock_guard lock(viewMutex);
        return published;
    }

    void askForLook()
    {
        if (lookAsked.exchange(true))
            return;
        ++outstanding;
        worker.post([this] {
            lookAsked = false;
            lookAndTell(false);
            --outstanding;
        });
    }

    // ---- the store's own thread, in the background

    // Home before the thread can tell anything through it; the first look after the watch, so
    // that no change between the two goes unseen.
    void startBackground()
    {
        if (!home)
            home = std::make_unique<QObject>();
        watch = std::make_unique<common::FileWatch>(nativePath, kWatchCalls);
        int error = watch->start();
        if (error == 0 && !worker.watch(watch->descriptor(), [this] { onWatchEvents(); }))
            error = errno ? errno : ENOMEM;
        if (error == 0)
            watched = true;
        else
            cannotWatch(error);
        lookHere();
    }

    void onWatchEvents()
    {
        const bool concerns = watch->takeEvents();
        const int error = watch->error();
        if (error) {
            worker.unwatch();
            watched = false;
            cannotWatch(error);
        }
        if (concerns || error)
            lookAndTell(error != 0);
    }

    // Said once: from now on reads ask for looks, as before there were watches.
    void cannotWatch(int error)
    {
        watch->stop();
        qWarning("ソミラ: %s",
                 qUtf8Printable(reasons::text(reasons::kCannotWatch)
                                    .arg(nativePathText(path), common::watchFailureReason(error))));
    }

    void lookAndTell(bool tellAnyway)
    {
        const quint64 before = current().revision;
        try {
            lookHere();
        } catch (...) {
            looked = false;
        }
        if (tellAnyway || current().revision != before)
            tellChange();
    }

    // The listeners hear once for all the looks made before they are told.
    void tellChange()
    {
        if (!home || changeTold.exchange(true))
            return;
        QMetaObject::invokeMethod(
            home.get(),
            [this] {
                changeTold = false;
                std::erase_if(listeners, [](const auto &l) { return !l.first; });
                for (const auto &[context, changed] : std::vector(listeners)) {
                    if (context)
                        changed();
                }
            },
            Qt::QueuedConnection);
    }

    // ---- the file side

    void lookHere()
    {
        const std::lock_guard lock(fileMutex);
        try {
            refresh();
        } catch (...) {
            looked = false; // out of memory while parsing: the last view stays, and the next look reads again
        }
        publish();
    }

    // Hands the view and what is to be told to the readers.
    void publish()
    {
        noteFindings();
        const std::lock_guard lock(viewMutex);
        published = View{doc, revision};
        notices += std::exchange(toTell, {});
    }

    // A damaged file or one read as Shift_JIS is told about once, when it is first seen.
    void noteFindings()
    {
        const bool tell =
            (found == Found::Damaged || (found == Found::Good && readAsShiftJis)) && told != seen;
        if (tell) {
            told = seen;
            toTell += found == Found::Damaged ? damagedNotice() : shiftJisNotice();
        } else if (found == Found::Nothing || (found == Found::Good && !readAsShiftJis)) {
            told.reset();
        }
    }

    QString asideName(Aside kind) const
    {
        return nativePathText(file::saveTarget(path)) +
               (kind == Aside::Damaged ? u".damaged-"_s : u".shift_jis-"_s) +
               reasons::text(reasons::kAsideWhen);
    }

    QString damagedNotice() const
    {
        return reasons::text(reasons::kDamagedNotice)
            .arg(nativePathText(path), damage, asideName(Aside::Damaged));
    }

    QString shiftJisNotice() const
    {
        return reasons::text(reasons::kShiftJisNotice).arg(nativePathText(path), asideName(Aside::ShiftJis));
    }

    void replaceDocument(std::shared_ptr<const IniDocument> next)
    {
        doc = std::move(next);
        revision = nextRevision();
    }

    // Brings the view up to date with the file: one stat(), and a parse only when it changed.
    void refresh()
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

    // The file could not be read for now: readers keep the last good view, writers wait for the
    // next look, and nothing is taken for damage.
    void unreadable(int error)
    {
        found = Found::Unreadable;
        readError = error;
        looked = false;
    }

    void damaged(const FileIdentity &id, QString why)
    {
        replaceDocument(emptyDocument());
        found = Found::Damaged;
        damage = std::move(why);
        readAsShiftJis = false;
        seen = id;
        looked = true;
    }

    void load(const FileIdentity &now)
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

    void parse(const FileIdentity &opened, const QByteArray &bytes)
    {
        IniDocument::Encoding encoding = IniDocument::Encoding::Utf8;
        std::optional<IniDocument> parsed = IniDocument::parse(bytes, &encoding);
        if (!parsed)
            return damaged(opened,
                           reasons::text(bytes.contains('\0') ? reasons::kNulByte : reasons::kNotText));
        replaceDocument(std::make_shared<const IniDocument>(*std::move(parsed)));
        found = Found::Good;
        readAsShiftJis = encoding == IniDocument::Encoding::ShiftJis;
        seen = opened;
        looked = true;
    }

    // Renames the file (or directory) at `target` to a free name beside it, never over another;
    // the name it got, or the failure.
    std::optional<QString> keepAside(const QString &target, Aside kind, WriteResult &failed)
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

    // Replaces the file by one holding `bytes`: written whole to a temporary file beside it and
    // synced, and only then renamed over it. On any failure the file stays as it was. `keptAs`:
    // where the old file went, when `aside` asked to keep it.
    WriteResult replaceFile(const QByteArray &bytes, Aside aside, QString &keptAs)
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

    WriteResult lockFailure(const QLockFile &lock, int error, const QString &folder) const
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

    // Looks at the file, saves, and hands the outcome to the readers.
    WriteResult saveHere(std::span<const Change> changes)
    {
        const std::lock_guard lock(fileMutex);
        WriteResult result;
        try {
            result = save(changes);
        } catch (const std::exception &e) {
            looked = false;
            result =
                failure(reasons::text(reasons::kCannotSaveBecause).arg(QString::fromLocal8Bit(e.what())));
        } catch (...) {
            looked = false;
            result = failure(reasons::text(reasons::kCannotSaveAtAll));
        }
        publish();
        return result;
    }

    WriteResult save(std::span<const Change> changes)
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
            return failure(reasons::text(reasons::kCannotMakeFolder)
                               .arg(nativePathText(folder), reasons::ofError(error)));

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
            return failure(reasons::text(reasons::kCannotReadNow)
                               .arg(nativePathText(path), reasons::ofError(readError)));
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
};

Store::Store(const QString &applicationName) : d(std::make_unique<Impl>(defaultFilePath(applicationName))) {}

Store Store::atPath(const QString &filePath)
{
    return Store(std::make_unique<Impl>(filePath));
}

Store::Store(std::unique_ptr<Impl> impl) : d(std::move(impl)) {}
Store::Store(Store &&) noexcept = default;
Store &Store::operator=(Store &&) noexcept = default;
Store::~Store() = default;

QString Store::read(QStringView section, QStringView key, const QString &defaultValue) const
{
    if (!d)
        return defaultValue;
    try {
        const Impl::View view = d->view();
        if (const QString *stored = view.doc->value(section, key))
            return *stored;
    } catch (...) {
        // Out of memory: the reader gets its default, as with a damaged file.
    }
    return defaultValue;
}

quint64 Store::revision() const
{
    if (!d)
        return 0;
    try {
        return d->view().revision;
    } catch (...) {
        return d->current().revision;
    }
}

WriteResult Store::write(QStringView section, QStringView key, const QString &value)
{
    const Change change(section, key, value);
    return write(std::span(&change, 1));
}

WriteResult Store::write(std::span<const Change> changes)
{
    if (!d)
        return failure(reasons::text(reasons::kNowhereToSave));
    try {
        WriteResult result = d->saveHere(changes);
        // What this write stored is seen at once, within a batch too.
        if (d->batch)
            d->batch = d->current();
        return result;
    } catch (...) {
        return failure(reasons::text(reasons::kCannotSaveAtAll));
    }
}

void Store::writeLater(std::vector<Change> changes, QObject *context,
                       std::function<void(const WriteResult &)> done)
{
    Impl *impl = d.get();
    if (!impl) {
        QMetaObject::invokeMethod(
            context, [done] { done(failure(reasons::text(reasons::kNowhereToSave))); }, Qt::QueuedConnection);
        return;
    }
    if (!impl->home)
        impl->home = std::make_unique<QObject>();
    ++impl->outstanding;
    impl->worker.post([impl, home = impl->home.get(), context = QPointer<QObject>(context),
                       changes = std::move(changes), done = std::move(done)] {
        WriteResult result;
        try {
            result = impl->saveHere(changes);
        } catch (...) {
            result = failure(reasons::text(reasons::kCannotSaveAtAll));
        }
        QMetaObject::invokeMethod(
            home,
            [impl, context, done, result] {
                if (context)
                    done(result);
                else if (!result)
                    impl->untold += result.error; // the program's end tells the user instead
                --impl->outstanding;
            },
            Qt::QueuedConnection);
    });
}

void Store::lookInBackground()
{
    if (!d || d->background)
        return;
    d->background = true;
    d->startBackground();
}

bool Store::watching() const
{
    return d && d->watched;
}

void Store::onChange(QObject *context, std::function<void()> changed)
{
    if (!d)
        return;
    if (!d->home)
        d->home = std::make_unique<QObject>();
    d->listeners.emplace_back(context, std::move(changed));
}

QStringList Store::takeNotices()
{
    if (!d)
        return {};
    const std::lock_guard lock(d->viewMutex);
    return std::exchange(d->notices, {});
}

bool Store::working() const
{
    return d && d->outstanding > 0;
}

bool Store::finishSaves(std::chrono::milliseconds wait)
{
    if (!d)
        return true;
    if (!d->worker.finish(std::chrono::steady_clock::now() + wait))
        return false;
    // Every answer waits in this thread's event queue by now.
    if (d->home)
        QCoreApplication::sendPostedEvents(d->home.get(), QEvent::MetaCall);
    return true;
}

QStringList Store::takeUntoldFailures()
{
    return d ? std::exchange(d->untold, {}) : QStringList();
}

Store::ReadBatch::ReadBatch(const Store &store) : m_impl(store.d.get())
{
    if (m_impl)
        ++m_impl->batches;
}

Store::ReadBatch::~ReadBatch()
{
    if (m_impl && --m_impl->batches == 0)
        m_impl->batch.reset();
}

QString Store::filePath() const
{
    return d ? d->path : QString();
}

namespace {

std::unique_ptr<Store> &defaultSlot()
{
    static std::unique_ptr<Store> store;
    return store;
}

} // namespace

Store &defaultStore()
{
    std::unique_ptr<Store> &store = defaultSlot();
    if (!store)
        store = std::make_unique<Store>(keys::kApplication.toString());
    return *store;
}

void setDefaultStore(std::unique_ptr<Store> store)
{
    defaultSlot() = std::move(store);
}

} // namespace settings
