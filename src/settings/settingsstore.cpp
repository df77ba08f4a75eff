// The per-user settings store: the file's parsed view, kept fresh by stat(), and locked, checked saves.
#include "settings/settingsstore.h"

#include "settings/inidocument.h"
#include "settings/keys.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>
#include <optional>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace settings {

namespace {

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

// What one stat() tells about the file: a save replaces the file (new inode) and a change in
// place moves size or times, so an equal identity means the parsed view is still what it holds.
struct FileIdentity {
    int statError = 0; // errno of a failed stat(), e.g. ENOENT when there is no file
    dev_t device = 0;
    ino_t inode = 0;
    mode_t mode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static FileIdentity of(const struct stat &st)
    {
        FileIdentity id;
        id.device = st.st_dev;
        id.inode = st.st_ino;
        id.mode = st.st_mode;
        id.size = st.st_size;
        id.modified = st.st_mtim;
        id.changed = st.st_ctim;
        return id;
    }
    bool exists() const { return statError == 0; }
    bool operator==(const FileIdentity &o) const
    {
        return statError == o.statError && device == o.device && inode == o.inode && mode == o.mode &&
               size == o.size && modified.tv_sec == o.modified.tv_sec &&
               modified.tv_nsec == o.modified.tv_nsec && changed.tv_sec == o.changed.tv_sec &&
               changed.tv_nsec == o.changed.tv_nsec;
    }
};

FileIdentity statFile(const QByteArray &path)
{
    struct stat st {};
    if (::stat(path.constData(), &st) != 0) {
        FileIdentity id;
        id.statError = errno;
        return id;
    }
    return FileIdentity::of(st);
}

// Errors that say the file is there but can never be used as it is. Any other failure to read it
// (no descriptor free, EIO, EINTR, no memory, a network file system away) may pass: the file is
// kept and read again later.
bool errorIsLasting(int error)
{
    return error == EACCES || error == EPERM || error == ELOOP || error == ENXIO || error == ENODEV ||
           error == EOVERFLOW;
}

// Creates the missing folders of `folder` as private to the user (0700, as XDG asks for the
// config home); 0 or the errno of the failure.
int makeFolders(const QString &folder)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder) {
        if (const int error = makeFolders(parent))
            return error;
    }
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

// The reason for `error` in the user's words, with the system's own text after it.
QString reasonText(int error)
{
    const char16_t *why = nullptr;
    switch (error) {
    case ENOSPC:
    case EDQUOT:
        why = u"ディスクの空きが足りません";
        break;
    case EROFS:
        why = u"読み取り専用の場所です";
        break;
    case EACCES:
    case EPERM:
        why = u"アクセスする権限がありません";
        break;
    case ENOTDIR:
        why = u"途中にフォルダではないファイルがあります";
        break;
    case EISDIR:
        why = u"同じ名前のフォルダがあります";
        break;
    case EFBIG:
        why = u"ファイルが大きすぎます";
        break;
    case EMFILE:
    case ENFILE:
        why = u"開いているファイルが多すぎます";
        break;
    case ENOMEM:
        why = u"メモリが足りません";
        break;
    case EIO:
        why = u"ディスクの読み書きに失敗しました";
        break;
    case EAGAIN:
        why = u"ほかのプログラムが書き換えている最中です";
        break;
    default:
        break;
    }
    const QString system = QString::fromLocal8Bit(std::strerror(error));
    return why ? QStringLiteral("%1（%2）").arg(QStringView(why), system) : system;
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

// QLockFile::tryLock(timeout) doubles its pause after each try (100 ms, 200 ms, ...), so a process
// saving many keys in a row starves another one; short, uneven pauses let both take turns.
// 0, or the errno of the last failed try when it was no wait for another holder.
int takeLock(QLockFile &lock)
{
    const QDeadlineTimer deadline(kLockWait);
    for (;;) {
        errno = 0;
        if (lock.tryLock(0ms))
            return 0;
        const int error = errno;
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return error;
        QThread::usleep(1000 + QRandomGenerator::global()->bounded(4000)); // 1 to 5 ms
    }
}

bool processRunning(qint64 pid)
{
    return pid > 0 && (::kill(pid_t(pid), 0) == 0 || errno == EPERM);
}

// Why nothing can be created in `folder`, for a lock that Qt reports only as refused.
int folderWriteError(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    if (::statvfs(native.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return EROFS;
        if (fs.f_bavail == 0 || fs.f_favail == 0)
            return ENOSPC;
    }
    if (::access(native.constData(), W_OK | X_OK) != 0)
        return errno;
    return 0;
}

WriteResult failure(const QString &message)
{
    return WriteResult{false, message};
}

// The file a save replaces: a settings file that is a symbolic link (to a folder of dotfiles, say)
// stays one, and its target gets the new text.
QString saveTarget(const QString &path)
{
    QFileInfo info(path);
    for (int depth = 0; info.isSymLink(); ++depth) {
        if (depth == 40)
            return path; // a loop: replacing the link itself is all a save can do
        info.setFile(info.symLinkTarget());
    }
    return info.absoluteFilePath();
}

// Makes a rename in `folder` survive a power cut.
void syncFolder(const QString &folder)
{
    const int fd = ::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    // The new file is in place whatever this says; a folder that cannot be synced has no better way.
    ::fsync(fd);
    ::close(fd);
}

// Writes `bytes` to `fd` whole, then to the disk; 0 or the errno of what failed. The descriptor is
// closed either way.
int writeAllAndClose(int fd, const QByteArray &bytes)
{
    int error = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // A file system that keeps the data back (delayed allocation, network) tells a full disk here.
    if (error == 0 && ::fdatasync(fd) != 0 && errno != EINVAL)
        error = errno;
    if (::close(fd) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

// Whether `name` could be the six random letters and digits of one of our temporary files. A
// word ("backup", "Backup", "BACKUP") is a name someone chose: such a file is never ours to remove.
bool isRandomPart(QStringView name)
{
    const auto lower = [](QChar c) { return c >= u'a' && c <= u'z'; };
    const auto upper = [](QChar c) { return c >= u'A' && c <= u'Z'; };
    const auto digit = [](QChar c) { return c >= u'0' && c <= u'9'; };
    if (name.size() != 6 ||
        !std::all_of(name.begin(), name.end(), [&](QChar c) { return lower(c) || upper(c) || digit(c); }))
        return false;
    const QStringView rest = name.sliced(1);
    const bool word =
        std::all_of(name.begin(), name.end(), upper) || std::all_of(rest.begin(), rest.end(), lower);
    return !word;
}

// Removes our own temporary files, "<name>.XXXXXX", that a writer killed during its save left
// behind: owned by us, old, and holding nothing or the start of a file we write.
void removeLeftovers(const QString &target)
{
    const QFileInfo info(target);
    const QString prefix = info.fileName() + u'.';
    const QByteArray header = IniDocument::headerLine();
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QStringList names = QDir(info.absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!name.startsWith(prefix) || !isRandomPart(QStringView(name).sliced(prefix.size())))
            continue;
        const QByteArray native = QFile::encodeName(info.absolutePath() + u'/' + name);
        const int fd = ::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {};
        QByteArray start(header.size(), '\0');
        ssize_t got = -1;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
            now - st.st_mtim.tv_sec >= kLeftoverAge.count())
            got = ::read(fd, start.data(), size_t(start.size()));
        ::close(fd);
        if (got >= 0 && header.startsWith(QByteArrayView(start.constData(), got)))
            ::unlink(native.constData());
    }
}

} // namespace

struct Store::Impl {
    // What the last look at the file found.
    enum class Found {
        Nothing,    // no file: an empty store
        Good,       // `doc` is what it holds
        Damaged,    // a file (or directory) is there but holds no settings; saving moves it aside
        Unreadable, // it could not be read just now; `doc` is the last good view
    };

    QString path;
    QByteArray nativePath;

    IniDocument doc;
    quint64 revision = nextRevision(); // a new one each time `doc` is replaced
    FileIdentity seen;
    Found found = Found::Nothing;
    int readError = 0;          // errno of the failure when Unreadable
    bool looked = false;        // `seen` is up to date; false: look again at the next access
    int batches = 0;            // ReadBatches open
    bool lookedInBatch = false; // the file was looked at since the outermost one began

    explicit Impl(const QString &filePath)
        : path(QFileInfo(filePath).absoluteFilePath()), nativePath(QFile::encodeName(path))
    {}

    // Brings the view up to date with the file: one stat(), and a parse only when it changed.
    // Within a batch only the first call looks, unless `force`d (a write must see the file).
    void refresh(bool force = false)
    {
        if (!force && batches > 0 && lookedInBatch)
            return;
        lookedInBatch = batches > 0;
        const FileIdentity now = statFile(nativePath);
        if (looked && now == seen)
            return;
        if (!now.exists()) {
            if (now.statError == ELOOP)
                return damaged(now); // links in a loop: only moving them aside lets a save land
            if (now.statError != ENOENT && now.statError != ENOTDIR)
                return unreadable(now.statError);
            // No file: an empty store. A folder in the way reads as empty too; saving says why.
            doc = IniDocument();
            revision = nextRevision();
            found = Found::Nothing;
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

    void damaged(const FileIdentity &id)
    {
        doc = IniDocument();
        revision = nextRevision();
        found = Found::Damaged;
        seen = id;
        looked = true;
    }

    void load(const FileIdentity &now)
    {
        if (!S_ISREG(now.mode))
            return damaged(now);
        // Changed in place while being read (an editor saving into it): read again, a few times.
        for (int attempt = 0; attempt < 3; ++attempt) {
            const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (fd < 0) {
                const int error = errno;
                return errorIsLasting(error) ? damaged(now) : unreadable(error);
            }
            const std::optional<int> error = readOpened(fd);
            ::close(fd);
            if (!error)
                return;
            if (*error != EAGAIN)
                return unreadable(*error);
        }
        unreadable(EAGAIN);
    }

    // Reads and parses the opened file; nullopt when done, else the errno to give up with (EAGAIN:
    // the file changed while being read).
    std::optional<int> readOpened(int fd)
    {
        // Identify what was opened, not what was looked at: the file may have been replaced since.
        struct stat st {};
        if (::fstat(fd, &st) != 0)
            return errno;
        const FileIdentity opened = FileIdentity::of(st);
        if (!S_ISREG(st.st_mode) || st.st_size > kMaxFileSize) {
            damaged(opened);
            return std::nullopt;
        }
        QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
        qsizetype got = 0;
        while (got < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0)
                return errno;
            if (n == 0)
                break;
            got += n;
        }
        if (got != st.st_size)
            return EAGAIN;
        bytes.truncate(got);
        std::optional<IniDocument> parsed = IniDocument::parse(bytes);
        if (!parsed) {
            damaged(opened);
            return std::nullopt;
        }
        doc = *std::move(parsed);
        revision = nextRevision();
        found = Found::Good;
        seen = opened;
        looked = true;
        return std::nullopt;
    }

    // Renames the damaged file (or directory) to a free name beside it; it is never overwritten.
    WriteResult keepDamagedAside(const QString &target)
    {
        const QByteArray nativeTarget = QFile::encodeName(target);
        const QString base =
            target + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
        for (int n = 1; n < 1000; ++n) {
            const QString aside = n == 1 ? base : base + u'-' + QString::number(n);
            const QByteArray nativeAside = QFile::encodeName(aside);
            if (::renameat2(AT_FDCWD, nativeTarget.constData(), AT_FDCWD, nativeAside.constData(),
                            RENAME_NOREPLACE) == 0)
                return {};
            int error = errno;
            if (error == EINVAL || error == ENOSYS) {
                // A file system without RENAME_NOREPLACE; we hold the lock, so no writer of ours races.
                struct stat st {};
                if (::lstat(nativeAside.constData(), &st) == 0)
                    continue;
                if (::rename(nativeTarget.constData(), nativeAside.constData()) == 0)
                    return {};
                error = errno;
            }
            if (error != EEXIST)
                return failure(QStringLiteral("壊れた設定ファイル %1 を退避できないため、保存できません: %2")
                                   .arg(nativePathText(target), reasonText(error)));
        }
        return failure(
            QStringLiteral("壊れた設定ファイル %1 を退避する名前が見つからないため、保存できません。")
                .arg(nativePathText(target)));
    }

    // Replaces the file by one holding `bytes`: written whole to a temporary file beside it and
    // synced, and only then renamed over it. On any failure the file stays as it was.
    WriteResult replaceFile(const QByteArray &bytes, bool damagedBefore)
    {
        const QString target = saveTarget(path);
        const QByteArray nativeTarget = QFile::encodeName(target);
        const auto cannotSave = [&target](int error) {
            return failure(QStringLiteral("設定ファイル %1 を保存できません: %2")
                               .arg(nativePathText(target), reasonText(error)));
        };
        // The look under the lock found a regular file there (stat() follows a link to it).
        const bool replacing = found == Found::Good;
        // A settings file its user made read-only stays as it is.
        if (replacing && ::access(nativeTarget.constData(), W_OK) != 0)
            return cannotSave(errno);

        QByteArray temporary = nativeTarget + ".XXXXXX";
        const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
        if (fd < 0)
            return cannotSave(errno);
        ::fchmod(fd, replacing ? (seen.mode & 07777) : 0600);
        if (const int error = writeAllAndClose(fd, bytes)) {
            ::unlink(temporary.constData());
            return cannotSave(error);
        }
        if (damagedBefore) {
            if (WriteResult aside = keepDamagedAside(target); !aside) {
                ::unlink(temporary.constData());
                return aside;
            }
        }
        if (::rename(temporary.constData(), nativeTarget.constData()) != 0) {
            const int error = errno;
            ::unlink(temporary.constData());
            return cannotSave(error);
        }
        syncFolder(QFileInfo(target).absolutePath());
        removeLeftovers(target);
        return {};
    }

    WriteResult lockFailure(const QLockFile &lock, int error, const QString &folder) const
    {
        const QString lockPath = nativePathText(lock.fileName());
        switch (lock.error()) {
        case QLockFile::LockFailedError: {
            qint64 pid = 0;
            QString host, app;
            if (lock.getLockInfo(&pid, &host, &app) && processRunning(pid)) {
                const QString who = app.isEmpty() ? QStringLiteral("PID %1").arg(pid)
                                                  : QStringLiteral("%1、PID %2").arg(app).arg(pid);
                return failure(
                    QStringLiteral(
                        "設定ファイル %1 を別のプロセス（%2）が保存し続けているため、保存できません。")
                        .arg(nativePathText(path), who));
            }
            // Stale, but it cannot be taken over: nothing in the folder can be removed, say.
            const int why = folderWriteError(folder);
            return failure(QStringLiteral("設定ファイルの古いロック %1 を取り除けないため、保存できません%2")
                               .arg(lockPath, why ? u": "_s + reasonText(why) : u"。"_s));
        }
        case QLockFile::PermissionError: {
            const int why = folderWriteError(folder);
            return failure(QStringLiteral("設定のフォルダ %1 に書き込めないため、保存できません: %2")
                               .arg(nativePathText(folder), reasonText(why ? why : EACCES)));
        }
        default: {
            // Qt tells no reason; errno is what the failed try left, or else what the folder shows.
            if (error == 0 || error == EEXIST || error == ENOENT)
                error = folderWriteError(folder);
            return failure(QStringLiteral("設定ファイルのロック %1 を作れないため、保存できません%2")
                               .arg(lockPath, error ? u": "_s + reasonText(error) : u"。"_s));
        }
        }
    }

    WriteResult save(std::span<const Change> changes)
    {
        // The file already holds these texts: nothing to save.
        refresh(/*force=*/true);
        if (found == Found::Good || found == Found::Nothing) {
            const bool stored = std::all_of(changes.begin(), changes.end(), [this](const Change &c) {
                const QString *value = doc.value(c.section, c.key);
                return value && *value == c.value;
            });
            if (stored)
                return {};
        }

        const QString folder = QFileInfo(path).absolutePath();
        if (const int error = makeFolders(folder))
            return failure(QStringLiteral("設定のフォルダ %1 を作れないため、保存できません: %2")
                               .arg(nativePathText(folder), reasonText(error)));

        QLockFile lock(path + QStringLiteral(".lock"));
        lock.setStaleLockTime(kStaleLock);
        if (const int error = takeLock(lock); !lock.isLocked())
            return lockFailure(lock, error, folder);

        // Another process may have saved since we last looked: start from what the file holds now,
        // and take nothing for damage that was not read under the lock.
        if (found != Found::Good && found != Found::Nothing)
            looked = false;
        refresh(/*force=*/true);
        if (found == Found::Unreadable)
            return failure(QStringLiteral("設定ファイル %1 をいま読めないため、保存できません: %2")
                               .arg(nativePathText(path), reasonText(readError)));
        const bool wasDamaged = found == Found::Damaged;
        IniDocument next = doc;
        bool changed = wasDamaged;
        for (const Change &c : changes)
            changed = next.setValue(c.section, c.key, c.value) || changed;
        if (!changed)
            return {};
        const QByteArray bytes = next.toUtf8();
        if (bytes.size() > kMaxFileSize) // it would read back as damaged
            return failure(QStringLiteral("設定が大きすぎるため、%1 に保存できません: %2")
                               .arg(nativePathText(path), reasonText(EFBIG)));

        if (WriteResult saved = replaceFile(bytes, wasDamaged); !saved) {
            looked = false; // the view must show what the file holds now
            refresh(/*force=*/true);
            return saved;
        }
        doc = std::move(next);
        revision = nextRevision();
        found = Found::Good;
        seen = statFile(nativePath); // still ours: nobody else saves while we hold the lock
        looked = true;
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
        d->refresh();
        if (const QString *stored = d->doc.value(section, key))
            return *stored;
    } catch (...) {
        // Out of memory while parsing: the reader gets its default, as with a damaged file.
        d->looked = false;
    }
    return defaultValue;
}

quint64 Store::revision() const
{
    if (!d)
        return 0;
    try {
        d->refresh();
    } catch (...) {
        d->looked = false;
    }
    return d->revision;
}

WriteResult Store::write(QStringView section, QStringView key, const QString &value)
{
    const Change change(section, key, value);
    return write(std::span(&change, 1));
}

WriteResult Store::write(std::span<const Change> changes)
{
    if (!d)
        return failure(QStringLiteral("設定の保存先がありません。"));
    try {
        return d->save(changes);
    } catch (const std::exception &e) {
        d->looked = false;
        return failure(QStringLiteral("設定を保存できません: %1").arg(QString::fromLocal8Bit(e.what())));
    } catch (...) {
        d->looked = false;
        return failure(QStringLiteral("設定を保存できません。"));
    }
}

Store::ReadBatch::ReadBatch(const Store &store) : m_impl(store.d.get())
{
    if (m_impl)
        ++m_impl->batches;
}

Store::ReadBatch::~ReadBatch()
{
    if (m_impl && --m_impl->batches == 0)
        m_impl->lookedInBatch = false;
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
