// The settings file's plumbing: every system call of the store, each descriptor with its owner.
#include "settings/settingsfile.h"

#include "posix/descriptor.h"
#include "settings/syscalls.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QRandomGenerator>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace settings::file {

using posix::Descriptor;
using namespace std::chrono_literals;

FileIdentity FileIdentity::of(const struct stat &st)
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

bool FileIdentity::operator==(const FileIdentity &o) const
{
    return statError == o.statError && device == o.device && inode == o.inode && mode == o.mode &&
           size == o.size && modified.tv_sec == o.modified.tv_sec && modified.tv_nsec == o.modified.tv_nsec &&
           changed.tv_sec == o.changed.tv_sec && changed.tv_nsec == o.changed.tv_nsec;
}

FileIdentity statFile(const QByteArray &path)
{
    struct stat st {};
    if (sys::stat(path.constData(), &st) != 0) {
        FileIdentity id;
        id.statError = errno;
        return id;
    }
    return FileIdentity::of(st);
}

int makeFolders(const QString &folder)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(folder);
    if (sys::stat(native.constData(), &st) == 0)
        return S_ISDIR(st.st_mode) ? 0 : ENOTDIR;
    const QString parent = QFileInfo(folder).absolutePath();
    if (parent != folder) {
        if (const int error = makeFolders(parent))
            return error;
    }
    if (sys::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return errno;
    return 0;
}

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

Contents readWhole(const QByteArray &path, qint64 maxSize)
{
    Contents c;
    // Never waits: a FIFO put there since the last look opens at once and is refused below.
    const Descriptor fd(sys::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!fd.valid()) {
        c.status = Contents::Status::OpenFailed;
        c.error = errno;
        return c;
    }
    // Identify what was opened, not what was looked at: the file may have been replaced since.
    struct stat st {};
    if (sys::fstat(fd.get(), &st) != 0) {
        c.error = errno;
        return c;
    }
    c.opened = FileIdentity::of(st);
    if (!S_ISREG(st.st_mode)) {
        c.status = Contents::Status::NotRegular;
        return c;
    }
    if (st.st_size > maxSize) {
        c.status = Contents::Status::TooLarge;
        return c;
    }
    QByteArray bytes(qsizetype(st.st_size) + 1, Qt::Uninitialized);
    qsizetype got = 0;
    while (got < bytes.size()) {
        const ssize_t n = sys::read(fd.get(), bytes.data() + got, size_t(bytes.size() - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            c.error = errno;
            return c;
        }
        if (n == 0)
            break;
        got += n;
    }
    if (got != st.st_size) {
        c.error = EAGAIN;
        return c;
    }
    bytes.truncate(got);
    c.status = Contents::Status::Read;
    c.bytes = std::move(bytes);
    return c;
}

int writeAccess(const QByteArray &path)
{
    return sys::access(path.constData(), W_OK) == 0 ? 0 : errno;
}

NewFile::NewFile(const QByteArray &target, const char *mark) : m_path(target + '.' + mark + "XXXXXX")
{
    m_fd.reset(sys::mkostemp(m_path.data(), O_CLOEXEC));
    if (!m_fd.valid()) {
        m_error = errno;
        m_kept = true; // nothing was made
    }
}

NewFile::~NewFile()
{
    // Unlinked before its descriptor closes.
    if (!m_kept)
        sys::unlink(m_path.constData());
}

int NewFile::setMode(mode_t mode)
{
    return sys::fchmod(m_fd.get(), mode) == 0 ? 0 : errno;
}

int NewFile::writeAndClose(const QByteArray &bytes)
{
    int error = 0;
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = sys::write(m_fd.get(), bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            error = n < 0 ? errno : ENOSPC;
            break;
        }
        done += n;
    }
    // A file system that keeps the data back (delayed allocation, network) tells a full disk here.
    if (error == 0 && sys::fdatasync(m_fd.get()) != 0 && errno != EINVAL)
        error = errno;
    if (sys::close(m_fd.release()) != 0 && error == 0 && errno != EINTR)
        error = errno;
    return error;
}

int NewFile::replace(const QByteArray &target)
{
    if (sys::rename(m_path.constData(), target.constData()) != 0)
        return errno;
    m_kept = true;
    return 0;
}

int renameAside(const QByteArray &from, const QByteArray &to)
{
    if (sys::renameNoReplace(from.constData(), to.constData()) == 0)
        return 0;
    const int error = errno;
    if (error != EINVAL && error != ENOSYS)
        return error;
    // A file system without RENAME_NOREPLACE.
    struct stat st {};
    if (sys::lstat(to.constData(), &st) == 0)
        return EEXIST;
    return sys::rename(from.constData(), to.constData()) == 0 ? 0 : errno;
}

void renameBack(const QByteArray &from, const QByteArray &to)
{
    sys::renameNoReplace(from.constData(), to.constData());
}

void syncFolder(const QString &folder)
{
    const Descriptor fd(
        sys::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK));
    // The new file is in place whatever this says; a folder that cannot be synced has no better way.
    if (fd.valid())
        sys::fsync(fd.get());
}

void removeOwnFiles(const QString &folder, const std::function<bool(QStringView)> &isCandidate,
                    std::chrono::seconds age, const QByteArray &start)
{
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    const QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!isCandidate(name))
            continue;
        const QByteArray native = QFile::encodeName(folder + u'/' + name);
        const Descriptor fd(sys::open(native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd.valid())
            continue;
        struct stat st {};
        QByteArray head(start.size(), '\0');
        ssize_t got = -1;
        if (sys::fstat(fd.get(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            st.st_nlink == 1 && now - st.st_mtim.tv_sec >= age.count())
            got = sys::read(fd.get(), head.data(), size_t(head.size()));
        if (got >= 0 && start.startsWith(QByteArrayView(head.constData(), got)))
            sys::unlink(native.constData());
    }
}

namespace {

// A waiter tries every 1 to 5 ms and gets in between quick saves; after a slow one (a busy disk)
// this process leaves the lock free for two such tries, or the waiter times out behind its saves.
constexpr std::chrono::milliseconds kTurn = 10ms;
std::atomic<std::chrono::steady_clock::time_point> lastSlowRelease{};

} // namespace

ReleaseNote::~ReleaseNote()
{
    const auto now = std::chrono::steady_clock::now();
    if (now - m_taken > kTurn)
        lastSlowRelease = now;
}

// QLockFile::tryLock(timeout) doubles its pause after each try (100 ms, 200 ms, ...), so a process
// saving many keys in a row starves another one; short, uneven pauses let both take turns.
int takeLock(QLockFile &lock, std::chrono::milliseconds wait)
{
    std::this_thread::sleep_until(lastSlowRelease.load() + kTurn);
    const QDeadlineTimer deadline(wait);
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

int folderWriteError(const QString &folder)
{
    const QByteArray native = QFile::encodeName(folder);
    struct statvfs fs {};
    if (sys::statvfs(native.constData(), &fs) == 0) {
        if (fs.f_flag & ST_RDONLY)
            return EROFS;
        if (fs.f_bavail == 0 || fs.f_favail == 0)
            return ENOSPC;
    }
    if (sys::access(native.constData(), W_OK | X_OK) != 0)
        return errno;
    return 0;
}

} // namespace settings::file
