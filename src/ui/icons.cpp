// Window icons, drawn at build time from their SVG sources.
#include "ui/icons.h"

namespace ui {

QIcon windowIcon(const QString &name)
{
    QIcon icon;
    for (const int size : {16, 32, 64, 128})
        icon.addFile(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), QSize(size, size));
    return icon;
}

} // namespace ui
