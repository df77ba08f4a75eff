// The one default of every key in keys.h: what the clock acts on while the key is absent.
#pragma once

#include <QStringView>

// Every reader takes its default from here (the tick, the activation layout, the alarm window and
// both dialogs), so a dialog shows what the clock uses and an untouched OK changes nothing.
namespace settings::defaults {

// "位置": the clock window's outer size and screen place, twips.
inline constexpr QStringView kWidth = u"3072";
inline constexpr QStringView kHeight = u"3240";
inline constexpr QStringView kLeft = u"3144";
inline constexpr QStringView kTop = u"2508";

// "Start_up": options.
inline constexpr QStringView kColour = u"1";   // colour cycling on
inline constexpr QStringView kLanguage = u"0"; // Japanese
inline constexpr QStringView kHourMode = u"0"; // 12-hour

// "Start_up": schedules. Leads as the lists of プロパティ write them, read as 3 minutes.
inline constexpr QStringView kUse1 = u"1";
inline constexpr QStringView kUse2 = u"1";
inline constexpr QStringView kTitle1 = u"昼食";
inline constexpr QStringView kTitle2 = u"授業の終わり";
inline constexpr QStringView kHour1 = u"12";
inline constexpr QStringView kMinute1 = u"45";
inline constexpr QStringView kLead1 = u"03";
inline constexpr QStringView kHour2 = u"16";
inline constexpr QStringView kMinute2 = u"20";
inline constexpr QStringView kLead2 = u"03";
inline constexpr QStringView kWarn1 = u"1";
inline constexpr QStringView kWarn2 = u"1";

// "Start_up": fonts (points; bold and italic as boolean text).
inline constexpr QStringView kDateFace = u"ＭＳ 明朝";
inline constexpr QStringView kDateSize = u"15";
inline constexpr QStringView kDateBold = u"False";
inline constexpr QStringView kDateItalic = u"False";
inline constexpr QStringView kTimeFace = u"ＭＳ 明朝";
inline constexpr QStringView kTimeSize = u"12";
inline constexpr QStringView kTimeBold = u"False";
inline constexpr QStringView kTimeItalic = u"False";
inline constexpr QStringView kScheduleFace = u"ＭＳ 明朝";
inline constexpr QStringView kScheduleSize = u"12";
inline constexpr QStringView kScheduleBold = u"False";
inline constexpr QStringView kScheduleItalic = u"False";

// "部品": places, twips; weekday size, points; gauge colour 0x00BBGGRR (pure blue).
inline constexpr QStringView kDateLeft = u"120";
inline constexpr QStringView kDateTop = u"72";
inline constexpr QStringView kTimeLeft = u"216";
inline constexpr QStringView kTimeTop = u"504";
inline constexpr QStringView kWeekdayLeft = u"144";
inline constexpr QStringView kWeekdayTop = u"1008";
inline constexpr QStringView kWeekdaySize = u"12";
inline constexpr QStringView kGaugeWidth = u"2604";
inline constexpr QStringView kGaugeHeight = u"168";
inline constexpr QStringView kGaugeLeft = u"216";
inline constexpr QStringView kGaugeTop = u"1368";
inline constexpr QStringView kGaugeColour = u"16711680";

} // namespace settings::defaults
