// The watch of one file through the folder that holds it: told of a change, never looking.
#pragma once

#include "common/descriptor.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <vector>

namespace common {

// Tells when a file may have changed, by inotify on the folder that holds it: a save replaces a
// file by rename, and a watch on the file itself would stay with the one replaced. A file that is
// a symbolic link is watched in the folder it leads to as well, and a folder not made yet in the
// nearest one that is, until it comes.
class FileWatch final {
public:
    // The calls it makes, each with the signature and errno convention of the inotify call it stands
    // for, so that a test can make them fail.
    struct Calls {
        int (*init)(int flags);
        int (*addWatch)(int fd, const char *path, std::uint32_t mask);
        int (*removeWatch)(int fd, int wd);
    };
    static const Calls &systemCalls();

    explicit FileWatch(QByteArray path, const Calls &calls = systemCalls());
    FileWatch(const FileWatch &) = delete;
    FileWatch &operator=(const FileWatch &) = delete;

    // 0 once the file is watched, else the errno of the call that failed: EMFILE when no inotify
    // instance is left (fs.inotify.max_user_instances), ENOSPC when no watch is
    // (fs.inotify.max_user_watches).
    int start();
    // Readable when events wait, for the owner's poll(); -1 unless watching.
    int descriptor() const { return m_fd.get(); }
    // Takes the events that came, never waiting: true when one may concern the file, or some were
    // lost, so that the file must be looked at. error() then says whether the watch could not be
    // renewed; the owner stops polling the descriptor and calls stop().
    bool takeEvents();
    int error() const { return m_error; }
    // Closes the descriptor.
    void stop();

private:
    // Watches the folders that hold the file and the file its link leads to, or the nearest ones
    // made; drops the watches no longer needed. 0 or the errno.
    int arm();

    struct Entry {
        int wd;
        QByteArray name; // of the file, or of the folder on its way that is yet to be made
    };
    QByteArray m_path;
    Calls m_calls;
    Descriptor m_fd;
    std::vector<Entry> m_entries;
    int m_error = 0;
};

// Why a file could not be watched, in Japanese, with the system's own words after it.
QString watchFailureReason(int error);

} // namespace common
