// Window icons, drawn at build time from their SVG sources.
#include "ui/icons.h"

#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace ui {

QIcon windowIcon(const QString &name)
{
    QIcon icon;
    for (const int size : {16, 32, 64, 128}) {
        // Read as PNG outright: a reader left to detect the format asks every image format plug-in
        // first, loading all of them (and with the SVG one, Qt's SVG library), about 0.3 MB.
        QImageReader reader(QStringLiteral(":/icons/%1-%2.png").arg(name).arg(size), "png");
        reader.setAutoDetectImageFormat(false);
        const QImage image = reader.read();
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace ui
