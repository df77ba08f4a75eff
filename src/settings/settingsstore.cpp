// The per-user settings store: the file's parsed view, kept fresh by stat(), and locked atomic writes.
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
#include <QSaveFile>
#include <QStandardPaths>
#include <QThread>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace settings {

namespace {

using namespace std::chrono_literals;

// Long enough for another process's save (milliseconds), short enough not to hang a dialog.
constexpr std::chrono::milliseconds kLockWait = 3s;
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

QString systemText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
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
bool takeLock(QLockFile &lock)
{
    const QDeadlineTimer deadline(kLockWait);
    while (!lock.tryLock(0ms)) {
        if (lock.error() != QLockFile::LockFailedError || deadline.hasExpired())
            return false;
        QThread::usleep(1000 + QRandomGenerator::global()->bounded(4000)); // 1 to 5 ms
    }
    return true;
}

WriteResult failure(const QString &message)
{
    return WriteResult{false, message};
}

} // namespace

struct Store::Impl {
    QString path;
    QByteArray nativePath;

    // The view of the file as of `seen`; empty when there is no file or it is damaged.
    IniDocument doc;
    FileIdentity seen;
    bool looked = false;
    bool damaged = false;       // a file (or directory) is there but cannot be used
    int batches = 0;            // ReadBatches open
    bool lookedInBatch = false; // the file was looked at since the outermost one began

    explicit Impl(const QString &filePath)
        : path(QFileInfo(filePath).absoluteFilePath()), nativePath(QFile::encodeName(path))
    {}

    // Brings the view up to date with the file: one stat(), and a parse only when it changed.
    // Within a batch only the first call looks, unless `force`d (a write must see the file).
    void refresh(bool force = false)
    {
        if (!force && batches > 0 && lookedInBatch && looked)
            return;
        lookedInBatch = batches > 0;
        const FileIdentity now = statFile(nativePath);
        if (looked && now == seen)
            return;
        looked = true;
        doc = IniDocument();
        damaged = false;
        seen = now;
        if (!now.exists()) {
            // No file: an empty store. A path that cannot even be looked at reads as empty too;
            // saving there fails and says why.
            return;
        }
        load();
    }

    void load()
    {
        damaged = true;
        if (!S_ISREG(seen.mode))
            return;
        const int fd = ::open(nativePath.constData(), O_RDONLY | O_CLOEXEC);
        if (fd < 0)
            return;
        // Identify what was opened, not what was looked at: the file may have been replaced since.
        struct stat st {};
        QByteArray bytes;
        bool complete = false;
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= kMaxFileSize) {
            seen = FileIdentity::of(st);
            bytes.resize(qsizetype(st.st_size) + 1);
            qsizetype got = 0;
            while (got < bytes.size()) {
                const ssize_t n = ::read(fd, bytes.data() + got, size_t(bytes.size() - got));
                if (n < 0 && errno == EINTR)
                    continue;
                if (n <= 0) {
                    complete = n == 0;
                    break;
                }
                got += n;
            }
            bytes.truncate(got);
            // More than stat() said: being changed in place; what was read may be torn.
            complete = complete && got == st.st_size;
        }
        ::close(fd);
        if (!complete) {
            looked = false; // changed while being read: look again next time
            return;
        }
        if (std::optional<IniDocument> parsed = IniDocument::parse(bytes)) {
            doc = *std::move(parsed);
            damaged = false;
        }
    }

    // Renames the damaged file (or directory) to a free name beside it; it is never overwritten.
    WriteResult keepDamagedAside()
    {
        const QString base =
            path + QStringLiteral(".damaged-") + QDateTime::currentDateTime().toString(u"yyyyMMdd-HHmmss");
        for (int n = 1; n < 1000; ++n) {
            const QString aside = n == 1 ? base : base + u'-' + QString::number(n);
            const QByteArray nativeAside = QFile::encodeName(aside);
            if (::renameat2(AT_FDCWD, nativePath.constData(), AT_FDCWD, nativeAside.constData(),
                            RENAME_NOREPLACE) == 0)
                return {};
            int error = errno;
            if (error == EINVAL || error == ENOSYS) {
                // A file system without RENAME_NOREPLACE; we hold the lock, so no writer of ours races.
                struct stat st {};
                if (::lstat(nativeAside.constData(), &st) == 0)
                    continue;
                if (::rename(nativePath.constData(), nativeAside.constData()) == 0)
                    return {};
                error = errno;
            }
            if (error != EEXIST)
                return failure(QStringLiteral("壊れた設定ファイル %1 を退避できないため、保存できません: %2")
                                   .arg(QDir::toNativeSeparators(path), systemText(error)));
        }
        return failure(
            QStringLiteral("壊れた設定ファイル %1 を退避する名前が見つからないため、保存できません。")
                .arg(QDir::toNativeSeparators(path)));
    }

    WriteResult save(QStringView section, QStringView key, const QString &value)
    {
        // The file already holds this text: nothing to save (the clock rewrites titles every second).
        refresh(/*force=*/true);
        if (!damaged) {
            if (const QString *stored = doc.value(section, key); stored && *stored == value)
                return {};
        }

        const QString folder = QFileInfo(path).absolutePath();
        if (const int error = makeFolders(folder))
            return failure(QStringLiteral("設定のフォルダ %1 を作れないため、保存できません: %2")
                               .arg(QDir::toNativeSeparators(folder), systemText(error)));

        QLockFile lock(path + QStringLiteral(".lock"));
        if (!takeLock(lock)) {
            switch (lock.error()) {
            case QLockFile::LockFailedError:
                return failure(
                    QStringLiteral("設定ファイル %1 を別のプロセスが使い続けているため、保存できません。")
                        .arg(QDir::toNativeSeparators(path)));
            case QLockFile::PermissionError:
                return failure(QStringLiteral("設定のフォルダ %1 に書き込めないため、保存できません。")
                                   .arg(QDir::toNativeSeparators(folder)));
            default:
                return failure(QStringLiteral("設定ファイル %1 をロックできないため、保存できません。")
                                   .arg(QDir::toNativeSeparators(path)));
            }
        }

        // Another process may have saved since we last looked: start from what the file holds now.
        refresh(/*force=*/true);
        IniDocument next = damaged ? IniDocument() : doc;
        next.setValue(section, key, value);
        const QByteArray bytes = next.toUtf8();
        if (bytes.size() > kMaxFileSize) // it would read back as damaged
            return failure(QStringLiteral("設定が大きすぎるため、%1 に保存できません。")
                               .arg(QDir::toNativeSeparators(path)));
        if (damaged) {
            if (WriteResult aside = keepDamagedAside(); !aside)
                return aside;
        }

        QSaveFile out(path);
        out.setDirectWriteFallback(false);
        bool written = out.open(QIODevice::WriteOnly);
        // A short write says nothing; the next attempt fails with the reason (ENOSPC, EFBIG).
        for (qint64 done = 0; written && done < bytes.size();) {
            const qint64 n = out.write(bytes.constData() + done, bytes.size() - done);
            written = n > 0;
            done += n;
        }
        if (!written || !out.commit()) {
            const QString reason = out.errorString();
            out.cancelWriting();
            // The view must show what the file holds, which is the old text (or none, when a
            // damaged file was just moved aside).
            looked = false;
            refresh(/*force=*/true);
            return failure(QStringLiteral("設定ファイル %1 を保存できません: %2")
                               .arg(QDir::toNativeSeparators(path), reason));
        }
        doc = std::move(next);
        damaged = false;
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

WriteResult Store::write(QStringView section, QStringView key, const QString &value)
{
    if (!d)
        return failure(QStringLiteral("設定の保存先がありません。"));
    try {
        return d->save(section, key, value);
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
