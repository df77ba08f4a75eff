// The temporary files of the store's saves: their names, and the clean-up of those a killed writer left.
#pragma once

#include <QString>

namespace settings {

// Our temporary files are "<name>.somira-tmp-" and six random letters and digits: a name nobody
// gives a file of their own, so that every one a killed writer left can be told from theirs.
inline constexpr char kTemporaryMark[] = "somira-tmp-";

// Removes our own temporary files that a writer killed during its save left behind: owned by us,
// old, and holding nothing or the start of a file we write.
void removeLeftovers(const QString &target);

} // namespace settings
