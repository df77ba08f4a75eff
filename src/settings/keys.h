// Every key of the settings file, one descriptor each: its section, name, default and range.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace settings {

// The span a number of the file is used in, in the key's own unit: a number beyond it is read as
// the nearer end (and the user told), the file keeping what it holds.
struct Range {
    double least = 0;
    double most = 0;
};

// One key: where it is stored (names as the program writes them; readers meet other letter cases),
// the text readers act on while it is absent, and for a number the span it is used in.
struct Key {
    QStringView section;
    QStringView name;
    QStringView defaultValue;
    std::optional<Range> range;

    // Where the store's own calls want a name (read, write, a Change by section and name), a key
    // gives its own.
    constexpr operator QStringView() const { return name; }
    QString toString() const { return name.toString(); }
};

namespace keys {

inline constexpr QStringView kApplication = u"Tavrin";

// Sections. Readers may use other letter cases ("start_up"); names meet regardless of case.
inline constexpr QStringView kPlace = u"位置";
inline constexpr QStringView kStartUp = u"Start_up";
inline constexpr QStringView kParts = u"部品";

// Where the clock's elements stand in its window and the gauge's length, twips: no further than the
// widest screens reach (7680 pixels at 96 DPI); the room the screen leaves the window bounds them
// further (the activation layout), so a large window on a large screen keeps its places.
inline constexpr Range kPlaceSpan{0, 115200};
// The gauge's thickness, twips: an inch at the most, eight times its design, so that a slip of the
// keyboard does not make the window as tall as its screen.
inline constexpr Range kGaugeThicknessSpan{0, 1440};
// Fonts, points: up to the 255 the time font has always been allowed (a byte), for every font, so
// that a size stored by an earlier version reads as it was; a size past the screen only makes the
// window as large as its screen.
inline constexpr Range kFontSpan{1, 255};

// A key is added here, in one line: KEY(name in the program, section, name in the file, default,
// range or std::nullopt). The window's own size and place have no range of their own: the screen
// the window comes up on bounds them (the activation layout).
// clang-format off
#define SOMIRA_SETTINGS_KEYS(KEY)                                                                       \
    /* "位置": the clock window's outer size and screen place, twips. */                                \
    KEY(kWidth,          kPlace,   u"横サイズ",    u"3072",         std::nullopt)                       \
    KEY(kHeight,         kPlace,   u"縦サイズ",    u"3240",         std::nullopt)                       \
    KEY(kLeft,           kPlace,   u"左端",        u"3144",         std::nullopt)                       \
    KEY(kTop,            kPlace,   u"上端",        u"2508",         std::nullopt)                       \
    /* "Start_up": options as flags: colour cycling on, "0" Japanese / "1" English, "0" 12-hour. */     \
    KEY(kColour,         kStartUp, u"色",          u"1",            std::nullopt)                       \
    KEY(kLanguage,       kStartUp, u"言語",        u"0",            std::nullopt)                       \
    KEY(kHourMode,       kStartUp, u"時間",        u"0",            std::nullopt)                       \
    /* "Start_up": schedules. Leads as the lists of プロパティ write them, read as 3 minutes. */        \
    KEY(kUse1,           kStartUp, u"use1",        u"1",            std::nullopt)                       \
    KEY(kUse2,           kStartUp, u"use2",        u"1",            std::nullopt)                       \
    KEY(kTitle1,         kStartUp, u"txt1",        u"昼食",         std::nullopt)                       \
    KEY(kTitle2,         kStartUp, u"txt2",        u"授業の終わり", std::nullopt)                       \
    KEY(kHour1,          kStartUp, u"S1h",         u"12",           std::nullopt)                       \
    KEY(kMinute1,        kStartUp, u"S1m",         u"45",           std::nullopt)                       \
    KEY(kLead1,          kStartUp, u"S1b",         u"03",           std::nullopt)                       \
    KEY(kHour2,          kStartUp, u"S2h",         u"16",           std::nullopt)                       \
    KEY(kMinute2,        kStartUp, u"S2m",         u"20",           std::nullopt)                       \
    KEY(kLead2,          kStartUp, u"S2b",         u"03",           std::nullopt)                       \
    KEY(kWarn1,          kStartUp, u"警告1",       u"1",            std::nullopt)                       \
    KEY(kWarn2,          kStartUp, u"警告2",       u"1",            std::nullopt)                       \
    /* "Start_up": the days each schedule rings on, by their first characters (日 to 土), and "1" */    \
    /* for a schedule that rests on Japan's national holidays. */                                       \
    KEY(kDays1,          kStartUp, u"曜日1",       u"日月火水木金土", std::nullopt)                     \
    KEY(kHolidaysOff1,   kStartUp, u"祝日休み1",   u"0",            std::nullopt)                       \
    KEY(kDays2,          kStartUp, u"曜日2",       u"日月火水木金土", std::nullopt)                     \
    KEY(kHolidaysOff2,   kStartUp, u"祝日休み2",   u"0",            std::nullopt)                       \
    /* "Start_up": fonts (face, size in points, bold and italic as "True"/"False"). */                  \
    KEY(kDateFace,       kStartUp, u"Dfname",      u"ＭＳ 明朝",    std::nullopt)                       \
    KEY(kDateSize,       kStartUp, u"Dfsize",      u"15",           kFontSpan)                          \
    KEY(kDateBold,       kStartUp, u"Dfbold",      u"False",        std::nullopt)                       \
    KEY(kDateItalic,     kStartUp, u"Dfitalic",    u"False",        std::nullopt)                       \
    KEY(kTimeFace,       kStartUp, u"hfname",      u"ＭＳ 明朝",    std::nullopt)                       \
    KEY(kTimeSize,       kStartUp, u"hfsize",      u"12",           kFontSpan)                          \
    KEY(kTimeBold,       kStartUp, u"hfbold",      u"False",        std::nullopt)                       \
    KEY(kTimeItalic,     kStartUp, u"hfitalic",    u"False",        std::nullopt)                       \
    KEY(kScheduleFace,   kStartUp, u"予定fname",   u"ＭＳ 明朝",    std::nullopt)                       \
    KEY(kScheduleSize,   kStartUp, u"予定fsize",   u"12",           kFontSpan)                          \
    KEY(kScheduleBold,   kStartUp, u"予定fbold",   u"False",        std::nullopt)                       \
    KEY(kScheduleItalic, kStartUp, u"予定fitalic", u"False",        std::nullopt)                       \
    /* "部品": places of the clock's elements, twips; weekday size, points; gauge colour 0x00BBGGRR. */ \
    KEY(kDateLeft,       kParts,   u"DLeft",       u"120",          kPlaceSpan)                         \
    KEY(kDateTop,        kParts,   u"DTop",        u"72",           kPlaceSpan)                         \
    KEY(kTimeLeft,       kParts,   u"HLeft",       u"216",          kPlaceSpan)                         \
    KEY(kTimeTop,        kParts,   u"HTop",        u"504",          kPlaceSpan)                         \
    KEY(kWeekdayLeft,    kParts,   u"SLeft",       u"144",          kPlaceSpan)                         \
    KEY(kWeekdayTop,     kParts,   u"STop",        u"1008",         kPlaceSpan)                         \
    KEY(kWeekdaySize,    kParts,   u"曜日FSize",   u"12",           kFontSpan)                          \
    KEY(kGaugeWidth,     kParts,   u"GWide",       u"2604",         kPlaceSpan)                         \
    KEY(kGaugeHeight,    kParts,   u"GHigh",       u"168",          kGaugeThicknessSpan)                \
    KEY(kGaugeLeft,      kParts,   u"GLeft",       u"216",          kPlaceSpan)                         \
    KEY(kGaugeTop,       kParts,   u"GTop",        u"1368",         kPlaceSpan)                         \
    KEY(kGaugeColour,    kParts,   u"GColor",      u"16711680",     std::nullopt)
// clang-format on

#define SOMIRA_SETTINGS_KEY(id, section, name, defaultValue, range)                                          \
    inline constexpr Key id{section, name, defaultValue, range};
SOMIRA_SETTINGS_KEYS(SOMIRA_SETTINGS_KEY)
#undef SOMIRA_SETTINGS_KEY

// Every key, in the order above.
#define SOMIRA_SETTINGS_KEY(id, ...) &id,
inline constexpr const Key *kAll[] = {SOMIRA_SETTINGS_KEYS(SOMIRA_SETTINGS_KEY)};
#undef SOMIRA_SETTINGS_KEY

} // namespace keys
} // namespace settings
