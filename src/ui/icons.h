// Window icons, drawn at build time from their SVG sources.
#pragma once

#include <QIcon>
#include <QString>

namespace ui {

// The icon `name` from the resources (":/icons/<name>-16.png" and the other sizes), decoded at its
// first use and the same icon after.
QIcon windowIcon(const QString &name);

} // namespace ui
