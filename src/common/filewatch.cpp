// The watch of one file through the folder that holds it.
#include "common/filewatch.h"

#include <QStringView>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <sys/inotify.h>
#include <unistd.h>

namespace common {

namespace {

// Saves arrive by rename (moved to), editors write in place (closed after writing), and a file or
// folder on the way may come, go, or change its mode; a watched folder may go itself.
constexpr std::uint32_t kMask = IN_MOVED_TO | IN_CLOSE_WRITE | IN_CREATE | IN_DELETE | IN_ATTRIB |
                                IN_MOVED_FROM | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;

const FileWatch::Calls kSystemCalls = {
    ::inotify_init1,
    [](int fd, const char *path, std::uint32_t mask) { return ::inotify_add_watch(fd, path, mask); },
    ::inotify_rm_watch,
};

// The folder that holds `path`, and the name in it.
std::pair<QByteArray, QByteArray> split(const QByteArray &path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return {QByteArrayLiteral("."), path};
    return {slash == 0 ? QByteArrayLiteral("/") : path.left(slash), path.mid(slash + 1)};
}

// The file a symbolic link at `path` finally leads to, or nothing when it is no link or leads nowhere.
QByteArray linkTarget(const QByteArray &path)
{
    char *resolved = ::realpath(path.constData(), nullptr);
    if (!resolved)
        return {};
    QByteArray target(resolved);
    std::free(resolved);
    return target == path ? QByteArray() : target;
}

} // namespace

const FileWatch::Calls &FileWatch::systemCalls()
{
    return kSystemCalls;
}

FileWatch::FileWatch(QByteArray path, const Calls &calls) : m_path(std::move(path)), m_calls(calls) {}

int FileWatch::start()
{
    m_error = 0;
    m_fd.reset(m_calls.init(IN_NONBLOCK | IN_CLOEXEC));
    if (!m_fd.valid())
        return m_error = errno;
    if (const int error = arm()) {
        stop();
        return m_error = error;
    }
    return 0;
}

void FileWatch::stop()
{
    m_fd.reset();
    m_entries.clear();
}

int FileWatch::arm()
{
    std::vector<Entry> next;
    std::vector<int> met; // every watch this arming made or found, kept or not
    for (const Entry &old : m_entries)
        met.push_back(old.wd);
    const QByteArray paths[2] = {m_path, linkTarget(m_path)};
    for (const QByteArray &path : paths) {
        if (path.isEmpty())
            continue;
        const QByteArray own = split(path).first;
        auto [folder, name] = split(path);
        for (int walks = 0;;) {
            const int wd = m_calls.addWatch(m_fd.get(), folder.constData(), kMask);
            if (wd >= 0) {
                met.push_back(wd);
                // A folder on the way made between the failed watch below and this one told no
                // one: down again, a few times at most for one that keeps coming and going.
                const QByteArray below = folder == "/" ? folder + name : folder + '/' + name;
                if (folder == own || ::access(below.constData(), F_OK) != 0 || ++walks > 8) {
                    next.push_back({wd, name});
                    break;
                }
                std::tie(folder, name) = split(path);
                continue;
            }
            const int error = errno;
            // Not made yet, or a file in the way: its nearest folder tells when it comes.
            if ((error != ENOENT && error != ENOTDIR) || folder == "/" || folder == ".")
                return error;
            std::tie(folder, name) = split(folder);
        }
    }
    std::sort(met.begin(), met.end());
    met.erase(std::unique(met.begin(), met.end()), met.end());
    for (const int wd : met) {
        if (std::none_of(next.begin(), next.end(), [wd](const Entry &e) { return e.wd == wd; }))
            m_calls.removeWatch(m_fd.get(), wd); // fails when the kernel dropped it already
    }
    m_entries = std::move(next);
    return 0;
}

bool FileWatch::takeEvents()
{
    if (!m_fd.valid())
        return false;
    bool concerns = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t got = ::read(m_fd.get(), buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && errno != EAGAIN) {
            m_error = errno;
            return true;
        }
        if (got <= 0)
            break;
        for (ssize_t at = 0; at < got;) {
            const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
            at += ssize_t(sizeof(inotify_event) + event->len);
            // Events were lost: anything may have happened.
            if (event->mask & IN_Q_OVERFLOW) {
                concerns = true;
                continue;
            }
            const QByteArray name(event->len ? event->name : "");
            for (const Entry &entry : m_entries) {
                if (entry.wd != event->wd)
                    continue;
                // A watched folder gone, moved or unmounted, or the name watched in it.
                if ((event->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF | IN_UNMOUNT)) ||
                    entry.name == name)
                    concerns = true;
            }
        }
    }
    // What a link leads to and which folders are made may have changed with it: watched anew, the
    // watches added before the old ones go, so that nothing passes unseen in between.
    if (concerns) {
        if (const int error = arm())
            m_error = error;
    }
    return concerns;
}

QString watchFailureReason(int error)
{
    const char16_t *why = u"システムがエラーを返しました";
    switch (error) {
    case EMFILE:
        why =
            u"inotify の数の上限（fs.inotify.max_user_instances）か、開けるファイルの数の上限に達しています";
        break;
    case ENFILE:
        why = u"システム全体で開けるファイルの数の上限に達しています";
        break;
    case ENOSPC:
        why = u"inotify で見張れるフォルダの数の上限（fs.inotify.max_user_watches）に達しています";
        break;
    case ENOMEM:
        why = u"メモリが足りません";
        break;
    case EACCES:
    case EPERM:
        why = u"フォルダを読む権限がありません";
        break;
    case ENOSYS:
    case EINVAL:
    case EOPNOTSUPP:
        why = u"このシステムかファイルシステムでは変更を知らされません";
        break;
    default:
        break;
    }
    return QStringLiteral("%1（%2）").arg(QStringView(why), QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace common
