// The pages of the font files that this process reads from memory.
#include "desktop/fontpages.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#include <cstdlib>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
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
    bool fontFile = false;
    bool ownPages = false; // pages this process wrote (copy-on-write), which only it holds
};

Mapping mappingOf(const QByteArray &header)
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
    m.fontFile = okStart && okEnd && m.end > m.start && isFontFile(fields.mid(5).join(' '));
    return m;
}

} // namespace

std::size_t releaseFontFilePages()
{
    std::size_t released = 0;
#if defined(Q_OS_LINUX)
    QFile smaps(QStringLiteral("/proc/self/smaps"));
    if (!smaps.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    const auto release = [&released](const Mapping &m) {
        // Only the file's own pages, read and never written: dropped from this process, they are
        // read again from the file when touched. A written page would lose what was written.
        if (m.fontFile && m.readOnly && !m.ownPages &&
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
            current = whole ? mappingOf(line) : Mapping{}; // a path too long to read is left alone
        }
    }
    release(current);
#endif
    return released;
}

} // namespace desktop
