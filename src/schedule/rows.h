// The schedule rows of the activation layout: titles, places hung from the first title, visibility.
#pragma once

#include <QString>
#include <QStringView>

#include <optional>

namespace schedule {

// A label's place and size as the window has it, twips.
struct Box {
    float left = 0, top = 0, width = 0, height = 0;
};
struct Place {
    float left = 0, top = 0;
};

// A title as its row shows it: title + " まで" before its schedule time, title + " から" from then
// until midnight (an empty title gives " まで", " から").
QString untilTitle(const QString &title);
QString sinceTitle(const QString &title);

// Each label of the rows hangs from the auto-sized ones above it, in single precision:
// schedule 1's countdown 25 below its title, three quarters of the way to the title's right end;
Place firstCountdownPlace(const Box &title1);
// schedule 2's title 10 right of schedule 1's title, 30 below schedule 1's countdown;
Place secondTitlePlace(const Box &title1, const Box &countdown1);
// schedule 2's countdown 20 below its title, under schedule 1's countdown.
Place secondCountdownPlace(const Box &title2, const Box &countdown1);

// What the rows must not cut: a countdown, whatever its time ("hh:mm:ss"), and the titles the
// window was drawn for, in any schedule font; a longer title gives way to the countdown.
inline constexpr QStringView kCountdownSample = u"00:00:00";
// A schedule that rests on some days counts down to a day that may be days away, with three digits
// of hours (132:45:00 over Golden Week).
inline constexpr QStringView kRestingCountdownSample = u"000:00:00";
inline constexpr QStringView kRoomTitle1 = u"昼食";         // in either form
inline constexpr QStringView kRoomTitle2 = u"学校の終わり"; // in either form
// Between the rows and the window's right edge, twips.
inline constexpr float kRowsMargin = 60;

// The rows' labels as wide as they take their texts in the schedule font, twips.
struct RowWidths {
    float title1 = 0, title2 = 0;         // the titles as stored, in their wider form
    float roomTitle1 = 0, roomTitle2 = 0; // kRoomTitle1 and kRoomTitle2, in their wider form
    float countdown = 0;                  // the widest a countdown gets
};
// The client width the rows need, from schedule 1's title at `title1Left`: each title counts up to
// the wider room title's width, in either row, so that a larger font widens the window and a long
// title does not.
float rowsWidth(float title1Left, const RowWidths &widths);
// The widest each title may be in a client area `clientWidth` wide: the title inside it, and
// schedule 1's countdown, which hangs from its title's width, whole inside it too.
struct TitleLimits {
    float title1 = 0, title2 = 0;
};
TitleLimits titleLimits(float title1Left, float clientWidth, float countdownWidth);

// A row is shown unless its use switch reads as 0 or its days name none ("2" shows it; only "1"
// rings, see the tick); a switch that does not read leaves the row as it is.
std::optional<bool> rowShown(QStringView use, QStringView days);

} // namespace schedule
