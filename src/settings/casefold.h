// Full Unicode case folding, the key under which section and key names meet.
#pragma once

#include <QString>
#include <QStringView>

namespace settings {

// Folds `name` so that names differing only in letter case become equal: "Start_up" and
// "START_UP", but also "Straße" and "STRASSE" (one character may fold to several).
QString foldCase(QStringView name);

} // namespace settings
