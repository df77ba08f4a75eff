// The pages of the font files that this process reads from memory.
#include "ui/fontpages.h"

#include <QByteArray>
#include <QFile>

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

} // namespace

std::size_t releaseFontFilePages()
{
    std::size_t released = 0;
#if defined(Q_OS_LINUX)
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return 0;
    // "start-end perms offset dev inode path": a path after the fifth field, for file mappings.
    const QList<QByteArray> lines = maps.readAll().split('\n');
    for (const QByteArray &line : lines) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (fields.size() < 6 || !isFontFile(fields.mid(5).join(' ')))
            continue;
        // A mapping that can be written could hold the process's own changes: left alone.
        const QByteArray &perms = fields[1];
        if (perms.size() < 2 || perms[1] != '-')
            continue;
        const QList<QByteArray> range = fields[0].split('-');
        bool okStart = false, okEnd = false;
        const quintptr start = range.value(0).toULongLong(&okStart, 16);
        const quintptr end = range.value(1).toULongLong(&okEnd, 16);
        if (!okStart || !okEnd || end <= start)
            continue;
        // Clean pages of a file: dropped from this process, read again from the file if touched.
        if (::madvise(reinterpret_cast<void *>(start), end - start, MADV_DONTNEED) == 0)
            released += end - start;
    }
#endif
    return released;
}

} // namespace ui
