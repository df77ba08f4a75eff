// Window icons, drawn at build time from their SVG sources.
#pragma once

#include <QIcon>
#include <QString>

namespace ui {

// The icon `name` from the resources (":/icons/<name>-16.rgba" and the other sizes): each pixmap is
// made from them when asked for, and none is kept.
QIcon windowIcon(const QString &name);

} // namespace ui
