// The sixteen numbered colours.
#include "common/palette.h"

#include <array>

namespace common {

namespace {

// Maps a palette index to its colour value, and a colour value back to readable text. colourText()
// searches this table by value and uses the position it finds to pick the name from kNames, so
// both tables must keep the same order and length. No value occurs twice, so a colour matches at
// most one name.
constexpr std::array<ColourValue, 16> kPalette = {
    rgb(0, 0, 0),       rgb(0, 0, 128),   rgb(0, 128, 0),   rgb(0, 128, 128),
    rgb(128, 0, 0),     rgb(128, 0, 128), rgb(128, 128, 0), rgb(192, 192, 192),
    rgb(128, 128, 128), rgb(0, 0, 255),   rgb(0, 255, 0),   rgb(0, 255, 255),
    rgb(255, 0, 0),     rgb(255, 0, 255), rgb(255, 255, 0), rgb(255, 255, 255),
};

// Their names, in the same order: the names the colours go by in Japanese.
constexpr std::array<const char16_t *, 16> kNames = {
    u"黒",   u"紺", u"緑",     u"青緑", u"栗色", u"紫",   u"オリーブ", u"銀色",
    u"灰色", u"青", u"ライム", u"水色", u"赤",   u"赤紫", u"黄",       u"白",
};

} // namespace

ColourValue palette(int index)
{
    // Checked before the cast below, which would turn a negative index into a huge one.
    if (index < 0 || index >= int(kPalette.size()))
        return colours::kBlack;
    return kPalette[std::size_t(index)];
}

QString colourText(ColourValue colour)
{
    // Red sits in the lowest byte but is written first: 0x000080FF gives "#FF8000".
    const QString hex = QStringLiteral("#%1%2%3")
                            .arg(redOf(colour), 2, 16, QLatin1Char('0'))
                            .arg(greenOf(colour), 2, 16, QLatin1Char('0'))
                            .arg(blueOf(colour), 2, 16, QLatin1Char('0'))
                            .toUpper();
    for (std::size_t i = 0; i < kPalette.size(); ++i)
        if (kPalette[i] == colour)
            return QString::fromUtf16(kNames[i]) + QLatin1Char(' ') + hex;
    return hex;
}

} // namespace common
