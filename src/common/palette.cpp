// The sixteen numbered colours.
#include "common/palette.h"

#include <array>

namespace common {

namespace {

constexpr std::array<ColourValue, 16> kPalette = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255),
};

} // namespace

ColourValue palette(int index)
{
    if (index < 0 || index >= int(kPalette.size()))
        return colours::kBlack;
    return kPalette[std::size_t(index)];
}

} // namespace common
