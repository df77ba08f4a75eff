// Where a window goes so that it lies whole on a screen: geometry only, no window involved.
#pragma once

#include <QList>
#include <QRect>

namespace common {

// `outer` (a window's frame rectangle) as it should be placed among the screens' available areas,
// all in the same desktop pixels. A rectangle that lies whole inside one area is returned as it is.
// Any other is moved, not resized, just enough to lie whole inside the area it overlaps most, or the
// nearest area when it overlaps none; one larger than that area goes to its top-left corner, so that
// the title bar is within reach. With no areas it stays as it is.
QRect keptOnScreen(const QRect &outer, const QList<QRect> &areas);

// `outer` as keptOnScreen() places it, but first made no larger than the area it goes to, so that
// it lies whole inside that area whatever its size: a size beyond the screen's work area would put
// the title bar or the edges out of reach. With no areas it stays as it is.
QRect fittedOnScreen(const QRect &outer, const QList<QRect> &areas);

} // namespace common
