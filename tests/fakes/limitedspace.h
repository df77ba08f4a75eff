// Places to save in that run out of room: a small tmpfs that can be filled, a file size limit, and a
// process without a free descriptor.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

#include <cerrno>
#include <csignal>
#include <vector>

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/statvfs.h>
#include <unistd.h>

namespace fakes {

// A 256 KiB tmpfs over a directory for as long as it lives; mounting needs root.
class SmallTmpfs final {
public:
    explicit SmallTmpfs(const QString &dir) : m_dir(QFile::encodeName(dir))
    {
        m_mounted = ::mount("tmpfs", m_dir.constData(), "tmpfs", MS_NOSUID | MS_NODEV, kOptions) == 0;
    }
    ~SmallTmpfs()
    {
        if (m_mounted)
            ::umount2(m_dir.constData(), MNT_DETACH);
    }
    SmallTmpfs(const SmallTmpfs &) = delete;
    SmallTmpfs &operator=(const SmallTmpfs &) = delete;

    bool mounted() const { return m_mounted; }
    bool makeReadOnly()
    {
        return ::mount("tmpfs", m_dir.constData(), "tmpfs", MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                       kOptions) == 0;
    }
    // Fills it with the file `filler` until `pages` pages are free.
    bool fillLeaving(int pages)
    {
        struct statvfs fs {};
        if (::statvfs(m_dir.constData(), &fs) != 0)
            return false;
        const qint64 room = (qint64(fs.f_bavail) - pages) * qint64(fs.f_frsize);
        QFile filler(QFile::decodeName(m_dir) + QStringLiteral("/filler"));
        return room >= 0 && filler.open(QIODevice::WriteOnly) && filler.write(QByteArray(room, 'x')) == room;
    }
    bool empty() { return QFile::remove(QFile::decodeName(m_dir) + QStringLiteral("/filler")); }

private:
    static constexpr const char *kOptions = "size=256k,mode=0755";
    QByteArray m_dir;
    bool m_mounted = false;
};

// Limits the size of files this process may write for as long as it lives; past it, write()
// fails with EFBIG.
class FileSizeLimit final {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool set() const { return m_set; }

private:
    rlimit m_old{};
    void (*m_oldHandler)(int) = nullptr;
    bool m_set = false;
};

// Uses up every free file descriptor of this process for as long as it lives.
class DescriptorsUsedUp final {
public:
    DescriptorsUsedUp()
    {
        for (int fd; (fd = ::dup(0)) >= 0;)
            m_fds.push_back(fd);
        m_error = errno;
    }
    ~DescriptorsUsedUp()
    {
        for (int fd : m_fds)
            ::close(fd);
    }
    bool usedUp() const { return m_error == EMFILE; }

private:
    std::vector<int> m_fds;
    int m_error = 0;
};

} // namespace fakes
