// Twips, the unit of every position and size: 1/1440 inch (15 twips a pixel at 96 DPI).
#pragma once

#include <algorithm>
#include <cmath>

namespace common {

inline constexpr double kTwipsPerInch = 1440.0;
// The farthest a place or size reaches, in twips (some 17 m; a wall of 8K screens is a third of
// it): a hand-edited place beyond it would overflow the pixel arithmetic of the windows.
inline constexpr double kMaxTwips = 1'000'000.0;

// Nearest whole pixel for a length in twips at `dpi` logical dots per inch, within ±kMaxTwips.
inline int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(std::clamp(twips, -kMaxTwips, kMaxTwips) * dpi / kTwipsPerInch));
}
inline double pixelsToTwips(int pixels, double dpi)
{
    return pixels * kTwipsPerInch / dpi;
}

} // namespace common
