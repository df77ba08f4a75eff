// Twips, the unit of every position and size: 1/1440 inch (15 twips a pixel at 96 DPI).
#pragma once

#include <cmath>

namespace common {

inline constexpr double kTwipsPerInch = 1440.0;

// Nearest whole pixel for a length in twips at `dpi` logical dots per inch.
inline int twipsToPixels(double twips, double dpi)
{
    return int(std::lround(twips * dpi / kTwipsPerInch));
}
inline double pixelsToTwips(int pixels, double dpi)
{
    return pixels * kTwipsPerInch / dpi;
}

} // namespace common
