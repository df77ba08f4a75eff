// Reads of the default store by key, each with its default and range from the one table of keys,
// and what the user is told once of values used other than they stand in the file.
#pragma once

#include "settings/keys.h"

#include <QString>
#include <QStringView>

#include <cstdint>
#include <optional>

namespace settings {

// Why a value is used other than it stands: beyond its key's range, a window larger than its
// screen's work area, an element placed beyond the room the screen leaves the window, days of the
// week written with other characters than their own.
enum class Bound : std::uint8_t { Range, Screen, Window, Weekdays };

// The text of `key` in the default store, or the key's default while it is absent. A number beyond
// the key's range reads as the nearer end of the range, and is noted for the user; any other text
// (no number, or one within the range) reads as it is stored. Never writes.
QString read(const Key &key);

// What `key`'s text `stored` is used as when it is a number beyond the key's range: the nearer end
// of the range, as number text. Nothing when it stands as it is.
std::optional<QString> heldToRange(const Key &key, QStringView stored);

// Notes that the default store's text of `key` is used as `used`, for the user to be told once: a
// bound that only the screen knows (the reads above note their own).
void noteOutOfRange(const Key &key, const QString &used, Bound bound);

// The values noted since the last call and not yet told for the default store's file, in one text
// for the user, each value once; nothing when there are none. Reads, notes and this run on one
// thread, as the store's reads do.
std::optional<QString> takeOutOfRangeNotice();

} // namespace settings
