// Where a window goes so that it lies whole on a screen.
#include "common/screenplace.h"

#include <algorithm>
#include <limits>

namespace common {

namespace {

qint64 overlap(const QRect &a, const QRect &b)
{
    const QRect common = a.intersected(b);
    return common.isEmpty() ? 0 : qint64(common.width()) * common.height();
}

// Squared distance between two rectangles that do not overlap; 0 when they touch or overlap.
qint64 gap(const QRect &a, const QRect &b)
{
    const qint64 dx = std::max({0, b.left() - a.right() - 1, a.left() - b.right() - 1});
    const qint64 dy = std::max({0, b.top() - a.bottom() - 1, a.top() - b.bottom() - 1});
    return dx * dx + dy * dy;
}

// The start of a span of `length` moved just enough into [areaStart, areaStart + areaLength).
int within(int start, int length, int areaStart, int areaLength)
{
    if (length >= areaLength || start < areaStart)
        return areaStart;
    return std::min(start, areaStart + areaLength - length);
}

// The area `outer` belongs to: the one it overlaps most, or the nearest when it overlaps none.
const QRect &areaOf(const QRect &outer, const QList<QRect> &areas)
{
    const QRect *best = nullptr;
    qint64 bestOverlap = 0;
    for (const QRect &area : areas) {
        if (const qint64 o = overlap(outer, area); o > bestOverlap) {
            bestOverlap = o;
            best = &area;
        }
    }
    if (!best) {
        qint64 bestGap = std::numeric_limits<qint64>::max();
        for (const QRect &area : areas) {
            if (const qint64 g = gap(outer, area); g < bestGap) {
                bestGap = g;
                best = &area;
            }
        }
    }
    return *best;
}

QRect movedInto(const QRect &outer, const QRect &area)
{
    QRect placed = outer;
    placed.moveTo(within(outer.x(), outer.width(), area.x(), area.width()),
                  within(outer.y(), outer.height(), area.y(), area.height()));
    return placed;
}

bool wholeOnOne(const QRect &outer, const QList<QRect> &areas)
{
    return std::any_of(areas.begin(), areas.end(), [&](const QRect &a) { return a.contains(outer); });
}

} // namespace

QRect keptOnScreen(const QRect &outer, const QList<QRect> &areas)
{
    if (areas.isEmpty() || wholeOnOne(outer, areas))
        return outer;
    return movedInto(outer, areaOf(outer, areas));
}

QRect fittedOnScreen(const QRect &outer, const QList<QRect> &areas)
{
    if (areas.isEmpty() || wholeOnOne(outer, areas))
        return outer;
    const QRect &area = areaOf(outer, areas);
    return movedInto(QRect(outer.topLeft(), outer.size().boundedTo(area.size())), area);
}

} // namespace common
