// The settings file's plumbing: stat, whole reads, checked and synced writes, renames, the lock.
#pragma once

#include "posix/descriptor.h"

#include <QByteArray>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <chrono>
#include <functional>

#include <sys/stat.h>
#include <sys/types.h>
#include <time.h>

class QLockFile;

namespace settings::file {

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

    static FileIdentity of(const struct stat &st);
    bool exists() const { return statError == 0; }
    bool operator==(const FileIdentity &o) const;
};

FileIdentity statFile(const QByteArray &path);

// Creates the missing folders of `folder` as private to the user (0700, as XDG asks for the
// config home); 0 or the errno of the failure.
int makeFolders(const QString &folder);

// The file a save replaces: a settings file that is a symbolic link stays one, and its target
// gets the new text.
QString saveTarget(const QString &path);

// The whole of the file at `path`, read through one descriptor that never waits.
struct Contents {
    enum class Status {
        Read,       // `bytes` is what `opened` holds
        OpenFailed, // `error`
        Failed,     // `error`; EAGAIN: the file changed while being read
        NotRegular, // `opened` is no regular file
        TooLarge,   // `opened` holds more than the reader takes
    };
    Status status = Status::Failed;
    int error = 0;
    FileIdentity opened; // what was opened, which may differ from what was looked at before
    QByteArray bytes;
};
Contents readWhole(const QByteArray &path, qint64 maxSize);

// 0 when this user may write `path`, else the errno.
int writeAccess(const QByteArray &path);

// A new file beside the one it is to replace, removed again on every way out but replace().
class NewFile final {
public:
    // Creates "<target>.<mark>XXXXXX", the X random; error() says why it could not.
    NewFile(const QByteArray &target, const char *mark);
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    int error() const { return m_error; }
    // 0 or the errno of the call that failed.
    int setMode(mode_t mode);
    // Writes `bytes` whole, then to the disk, and closes the file.
    int writeAndClose(const QByteArray &bytes);
    // Renames the written file over `target`, which it is from then on.
    int replace(const QByteArray &target);

private:
    QByteArray m_path;
    posix::Descriptor m_fd;
    int m_error = 0;
    bool m_kept = false;
};

// Renames `from` to `to`, never over another file: EEXIST when `to` is taken. The caller holds the
// lock, so on a file system that cannot refuse to replace, a look first is enough.
int renameAside(const QByteArray &from, const QByteArray &to);
// Puts back what renameAside() moved, never over another file.
void renameBack(const QByteArray &from, const QByteArray &to);

// Makes a rename in `folder` survive a power cut.
void syncFolder(const QString &folder);

// Removes every file in `folder` whose name `isCandidate` accepts, that is a regular file this user
// owns alone (one link), untouched for `age`, and holding nothing but the start of `start`.
void removeOwnFiles(const QString &folder, const std::function<bool(QStringView)> &isCandidate,
                    std::chrono::seconds age, const QByteArray &start);

// Takes `lock`, waiting up to `wait` in short, uneven pauses; 0, or the errno of the last failed try
// when it was no wait for another holder.
int takeLock(QLockFile &lock, std::chrono::milliseconds wait);

// Notes a slow save's release of the lock: declared after the lock, it ends just before it.
class ReleaseNote final {
public:
    ~ReleaseNote();

private:
    std::chrono::steady_clock::time_point m_taken = std::chrono::steady_clock::now();
};

bool processRunning(qint64 pid);

// Why nothing can be created in `folder`, for a lock that Qt reports only as refused; 0 if nothing shows.
int folderWriteError(const QString &folder);

} // namespace settings::file
