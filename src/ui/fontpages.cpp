// The pages of the font files that this process reads from memory.
#include "ui/fontpages.h"

#include <QByteArray>
#include <QFile>
#include <QList>

#if defined(Q_OS_LINUX)
#include <sys/mman.h>
#endif

namespace ui {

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
    Mapping current;
    const QList<QByteArray> lines = smaps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        // A mapping's first line starts with its address range; its counts ("Name:   n kB") follow.
        const QByteArray first = line.left(line.indexOf(' '));
        if (first.endsWith(':')) {
            if (first == "Anonymous:")
                current.ownPages = line.mid(first.size()).trimmed().split(' ').value(0).toLongLong() != 0;
        } else if (first.contains('-')) {
            release(current);
            current = mappingOf(line);
        }
    }
    release(current);
#endif
    return released;
}

} // namespace ui
