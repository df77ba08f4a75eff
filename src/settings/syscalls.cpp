// The system calls of the settings store, reached through one table that tests fill with failing wrappers.
#include "settings/syscalls.h"

#include <cstdio>  // renameat2
#include <cstdlib> // mkostemp

#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

namespace settings::sys {

namespace {

// Entries match the members of Table by position, so swapping two of one signature, such as
// fdatasync and fsync, still compiles. open is variadic and needs the lambda to fit a pointer with
// three fixed parameters.
const Table kSystem = {
    [](const char *path, int flags, mode_t mode) { return ::open(path, flags, mode); },
    ::close,
    ::read,
    ::write,
    [](const char *path, struct stat *info) { return ::stat(path, info); },
    [](const char *path, struct stat *info) { return ::lstat(path, info); },
    [](int fd, struct stat *info) { return ::fstat(fd, info); },
    ::fchmod,
    ::fdatasync,
    ::fsync,
    ::mkostemp,
    ::rename,
    [](const char *from, const char *to) {
        // AT_FDCWD resolves relative paths against the working directory, as rename() does.
        return ::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE);
    },
    ::unlink,
    ::mkdir,
    ::access,
    [](const char *path, struct statvfs *info) { return ::statvfs(path, info); },
    ::inotify_init1,
    [](int fd, const char *path, std::uint32_t mask) { return ::inotify_add_watch(fd, path, mask); },
    ::inotify_rm_watch,
};

} // namespace

Table &table()
{
    // A copy, so replacing an entry leaves kSystem intact and a wrapper that calls through
    // system() does not reach itself again.
    static Table inUse = kSystem;
    return inUse;
}

const Table &system()
{
    return kSystem;
}

} // namespace settings::sys
