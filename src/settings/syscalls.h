// The system calls of the settings store, reached through one table that tests fill with failing wrappers.
#pragma once

#include <cstdint>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>

namespace settings::sys {

// One entry per call, each with the signature and errno convention of the call it stands for.
struct Table {
    int (*open)(const char *path, int flags, mode_t mode);
    int (*close)(int fd);
    ssize_t (*read)(int fd, void *buffer, size_t size);
    ssize_t (*write)(int fd, const void *buffer, size_t size);
    int (*stat)(const char *path, struct stat *info);
    int (*lstat)(const char *path, struct stat *info);
    int (*fstat)(int fd, struct stat *info);
    int (*fchmod)(int fd, mode_t mode);
    int (*fdatasync)(int fd);
    int (*fsync)(int fd);
    int (*mkostemp)(char *pathTemplate, int flags);
    int (*rename)(const char *from, const char *to);
    // rename() that fails with EEXIST rather than replace `to` (renameat2 with RENAME_NOREPLACE).
    int (*renameNoReplace)(const char *from, const char *to);
    int (*unlink)(const char *path);
    int (*mkdir)(const char *path, mode_t mode);
    int (*access)(const char *path, int mode);
    int (*statvfs)(const char *path, struct statvfs *info);
    // The watch that tells the store's thread of a change to its file.
    int (*inotifyInit)(int flags);
    int (*inotifyAddWatch)(int fd, const char *path, std::uint32_t mask);
    int (*inotifyRemoveWatch)(int fd, int wd);
};

// The calls the store makes: the system's own unless a test replaced some of them. Replace entries
// only while no save or look is under way.
Table &table();
// The system's own calls, for a wrapper to pass on to.
const Table &system();

inline int open(const char *path, int flags, mode_t mode = 0)
{
    return table().open(path, flags, mode);
}
inline int close(int fd)
{
    return table().close(fd);
}
inline ssize_t read(int fd, void *buffer, size_t size)
{
    return table().read(fd, buffer, size);
}
inline ssize_t write(int fd, const void *buffer, size_t size)
{
    return table().write(fd, buffer, size);
}
inline int stat(const char *path, struct stat *info)
{
    return table().stat(path, info);
}
inline int lstat(const char *path, struct stat *info)
{
    return table().lstat(path, info);
}
inline int fstat(int fd, struct stat *info)
{
    return table().fstat(fd, info);
}
inline int fchmod(int fd, mode_t mode)
{
    return table().fchmod(fd, mode);
}
inline int fdatasync(int fd)
{
    return table().fdatasync(fd);
}
inline int fsync(int fd)
{
    return table().fsync(fd);
}
inline int mkostemp(char *pathTemplate, int flags)
{
    return table().mkostemp(pathTemplate, flags);
}
inline int rename(const char *from, const char *to)
{
    return table().rename(from, to);
}
inline int renameNoReplace(const char *from, const char *to)
{
    return table().renameNoReplace(from, to);
}
inline int unlink(const char *path)
{
    return table().unlink(path);
}
inline int mkdir(const char *path, mode_t mode)
{
    return table().mkdir(path, mode);
}
inline int access(const char *path, int mode)
{
    return table().access(path, mode);
}
inline int statvfs(const char *path, struct statvfs *info)
{
    return table().statvfs(path, info);
}
inline int inotifyInit(int flags)
{
    return table().inotifyInit(flags);
}
inline int inotifyAddWatch(int fd, const char *path, std::uint32_t mask)
{
    return table().inotifyAddWatch(fd, path, mask);
}
inline int inotifyRemoveWatch(int fd, int wd)
{
    return table().inotifyRemoveWatch(fd, wd);
}

} // namespace settings::sys
