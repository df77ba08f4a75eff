// The sixteen numbered colours and the 0x00BBGGRR colour value.
#pragma once

#include <QString>

#include <cstdint>

namespace common {

// A 24-bit colour as one integer, red in the lowest byte: 0x00BBGGRR. 16711680 is pure blue.
using ColourValue = std::uint32_t;

constexpr ColourValue rgb(int red, int green, int blue)
{
    return ColourValue(red & 0xFF) | (ColourValue(green & 0xFF) << 8) | (ColourValue(blue & 0xFF) << 16);
}
constexpr int redOf(ColourValue c)
{
    return int(c & 0xFF);
}
constexpr int greenOf(ColourValue c)
{
    return int((c >> 8) & 0xFF);
}
constexpr int blueOf(ColourValue c)
{
    return int((c >> 16) & 0xFF);
}

// Palette colour 0 to 15 (0 black, 1 blue (0,0,128), ... 9 light blue, 12 light red, 15 white).
// An index outside 0 to 15 gives black, the colour of index 0.
ColourValue palette(int index);

// A colour as a reader says it: its Japanese name when it is one of the sixteen numbered colours,
// then its red, green and blue as six hex digits ("青 #0000FF", "#FF8000").
QString colourText(ColourValue colour);

namespace colours {
inline constexpr ColourValue kBlack = rgb(0, 0, 0);
inline constexpr ColourValue kWhite = rgb(255, 255, 255);
inline constexpr ColourValue kLightYellow = rgb(255, 255, 192);
inline constexpr ColourValue kLightGreen = rgb(192, 255, 192);
inline constexpr ColourValue kLightCyan = rgb(192, 255, 255);
inline constexpr ColourValue kLightOrange = rgb(255, 224, 192);
inline constexpr ColourValue kLightGrey = rgb(192, 192, 192);
inline constexpr ColourValue kPureBlue = rgb(0, 0, 255); // 16711680
} // namespace colours

} // namespace common
