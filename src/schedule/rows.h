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

// A title as the activation writes it: title + " まで" (an empty title gives " まで").
QString untilTitle(const QString &title);

// Each label of the rows hangs from the auto-sized ones above it, in single precision:
// schedule 1's countdown 25 below its title, three quarters of the way to the title's right end;
Place firstCountdownPlace(const Box &title1);
// schedule 2's title 10 right of schedule 1's title, 30 below schedule 1's countdown;
Place secondTitlePlace(const Box &title1, const Box &countdown1);
// schedule 2's countdown 20 below its title, under schedule 1's countdown.
Place secondCountdownPlace(const Box &title2, const Box &countdown1);

// A row is shown unless its use switch reads as 0 ("2" shows it; only "1" rings, see the tick);
// a switch that does not read leaves the row as it is.
std::optional<bool> rowShown(QStringView use);

} // namespace schedule
