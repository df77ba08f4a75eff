// Names of the store's application, sections and keys, as the program writes them.
#pragma once

#include <QStringView>

namespace settings::keys {

inline constexpr QStringView kApplication = u"Tavrin";

// Sections. Readers may use other letter cases ("start_up"); names meet regardless of case.
inline constexpr QStringView kPlace = u"位置";
inline constexpr QStringView kStartUp = u"Start_up";
inline constexpr QStringView kParts = u"部品";

// "位置": the clock window's outer size and screen place, twips.
inline constexpr QStringView kWidth = u"横サイズ";
inline constexpr QStringView kHeight = u"縦サイズ";
inline constexpr QStringView kLeft = u"左端";
inline constexpr QStringView kTop = u"上端";

// "Start_up": options.
inline constexpr QStringView kColour = u"色";     // flag: colour cycling
inline constexpr QStringView kLanguage = u"言語"; // "0" Japanese, "1" English
inline constexpr QStringView kHourMode = u"時間"; // "0" 12-hour, "1" 24-hour

// "Start_up": schedules.
inline constexpr QStringView kUse1 = u"use1";
inline constexpr QStringView kUse2 = u"use2";
inline constexpr QStringView kTitle1 = u"txt1";
inline constexpr QStringView kTitle2 = u"txt2";
inline constexpr QStringView kHour1 = u"S1h";
inline constexpr QStringView kMinute1 = u"S1m";
inline constexpr QStringView kLead1 = u"S1b";
inline constexpr QStringView kHour2 = u"S2h";
inline constexpr QStringView kMinute2 = u"S2m";
inline constexpr QStringView kLead2 = u"S2b";
inline constexpr QStringView kWarn1 = u"警告1";
inline constexpr QStringView kWarn2 = u"警告2";

// "Start_up": fonts (face, size in points, bold and italic as "True"/"False").
inline constexpr QStringView kDateFace = u"Dfname";
inline constexpr QStringView kDateSize = u"Dfsize";
inline constexpr QStringView kDateBold = u"Dfbold";
inline constexpr QStringView kDateItalic = u"Dfitalic";
inline constexpr QStringView kTimeFace = u"hfname";
inline constexpr QStringView kTimeSize = u"hfsize";
inline constexpr QStringView kTimeBold = u"hfbold";
inline constexpr QStringView kTimeItalic = u"hfitalic";
inline constexpr QStringView kScheduleFace = u"予定fname";
inline constexpr QStringView kScheduleSize = u"予定fsize";
inline constexpr QStringView kScheduleBold = u"予定fbold";
inline constexpr QStringView kScheduleItalic = u"予定fitalic";

// "部品": places of the clock's elements, twips; weekday size, points; gauge colour 0x00BBGGRR.
inline constexpr QStringView kDateLeft = u"DLeft";
inline constexpr QStringView kDateTop = u"DTop";
inline constexpr QStringView kTimeLeft = u"HLeft";
inline constexpr QStringView kTimeTop = u"HTop";
inline constexpr QStringView kWeekdayLeft = u"SLeft";
inline constexpr QStringView kWeekdayTop = u"STop";
inline constexpr QStringView kWeekdaySize = u"曜日FSize";
inline constexpr QStringView kGaugeWidth = u"GWide";
inline constexpr QStringView kGaugeHeight = u"GHigh";
inline constexpr QStringView kGaugeLeft = u"GLeft";
inline constexpr QStringView kGaugeTop = u"GTop";
inline constexpr QStringView kGaugeColour = u"GColor";

} // namespace settings::keys
