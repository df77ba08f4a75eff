// Full Unicode case folding, the key under which section and key names meet.
#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace settings {

// Folds `name` so that names differing only in letter case become equal: "Start_up" and
// "START_UP", but also "Straße" and "STRASSE" (one character may fold to several).
QString foldCase(QStringView name);

// The same folding into a buffer on the stack, for lookups that need no string of their own.
using FoldBuffer = QVarLengthArray<QChar, 64>;
void foldCaseInto(QStringView name, FoldBuffer &out);

} // namespace settings
