// The pages of the font files, of the program's own file and of its translations, read from memory.
#include "desktop/fontpages.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>
#include <functional>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace desktop {

namespace {

bool isFontFile(const QByteArray &path)
{
    static const char *const kEndings[] = {".ttf", ".ttc", ".otf", ".otc", ".pfb", ".pfa"};
    const QByteArray lower = path.toLower();
    for (const char *ending : kEndings)
        if (lower.endsWith(ending))
            return true;
    return false;
}

// One mapping of /proc/self/smaps: "start-end perms offset dev inode path", then its counts.
struct Mapping {
    quintptr start = 0, end = 0;
    bool readOnly = false;
    bool chosen = false;   // a file whose pages are to go
    bool ownPages = false; // pages this process wrote (copy-on-write), which only it holds
};

using PathTest = std::function<bool(const QByteArray &path)>;

Mapping mappingOf(const QByteArray &header, const PathTest &chosen)
{
    Mapping m;
    const QList<QByteArray> fields = header.simplified().split(' ');
    if (fields.size() < 6)
        return m;
    const QList<QByteArray> range = fields[0].split('-');
    bool okStart = false, okEnd = false;
    m.start = quintptr(range.value(0).toULongLong(&okStart, 16));
    m.end = quintptr(range.value(1).toULongLong(&okEnd, 16));
    m.readOnly = fields[1].size() >= 2 && fields[1][1] == '-';
    m.chosen = okStart && okEnd && m.end > m.start && chosen(fields.mid(5).join(' '));
    return m;
}

std::size_t releaseFilePages(const PathTest &chosen)
{
    std::size_t released = 0;
#if defined(Q_OS_LINUX)
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const auto release = [&released](const Mapping &m) {
        // Only the file's own pages, read and never written: dropped from this process, they are
        // read again from the file when touched. A written page would lose what was written.
        if (m.chosen && m.readOnly && !m.ownPages &&
            ::madvise(reinterpret_cast<void *>(m.start), m.end - m.start, MADV_DONTNEED) == 0)
            released += m.end - m.start;
    };
    // Line by line, into one buffer: the file is long, and the heap keeps what a read of it
    // whole would leave behind.
    Mapping current;
    char buffer[1024];
    bool whole = true; // the last read ended its line
    for (qint64 n; (n = smaps.readLine(buffer, sizeof buffer)) > 0;) {
        const bool rest = !whole; // of a line longer than the buffer
        whole = buffer[n - 1] == '\n';
        if (rest)
            continue;
        const QByteArray line = QByteArray::fromRawData(buffer, qsizetype(n));
        // A mapping's first line starts with its address range; its counts ("Name:   n kB") follow.
        const qsizetype space = line.indexOf(' ');
        if (space > 0 && line[space - 1] == ':') {
            if (line.startsWith("Anonymous:"))
                current.ownPages = std::strtoll(buffer + space, nullptr, 10) != 0;
        } else if (space > 0 && line.left(space).contains('-')) {
            release(current);
            current = whole ? mappingOf(line, chosen) : Mapping{}; // a path too long to read is left alone
        }
    }
    release(current);
#else
    Q_UNUSED(chosen);
#endif
    return released;
}

} // namespace

std::size_t releaseFontFilePages()
{
    return releaseFilePages(isFontFile);
}

std::size_t releaseFilePages()
{
#if defined(Q_OS_LINUX)
    char exe[4096];
    const ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe);
    const QByteArray self = n > 0 && std::size_t(n) < sizeof exe ? QByteArray(exe, n) : QByteArray();
    return releaseFilePages([&self](const QByteArray &path) {
        return isFontFile(path) || (!self.isEmpty() && path == self) || path.endsWith(".qm");
    });
#else
    return 0;
#endif
}

} // namespace desktop
