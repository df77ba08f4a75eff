// Window icons, drawn at build time from their SVG sources.
#include "ui/icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QImageReader>
#include <QPixmap>

namespace ui {

namespace {

// The icons decoded so far, until the application goes (pixmaps need it).
QHash<QString, QIcon> *g_decoded = nullptr;

void forgetDecoded()
{
    delete g_decoded;
    g_decoded = nullptr;
}

QIcon decode(const QString &name)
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

} // namespace

QIcon windowIcon(const QString &name)
{
    // Decoded once and shared by every window that shows it: Qt files a window icon's pixmaps in
    // its pixmap cache under the pixmaps' own keys, so an icon decoded anew for each opening of a
    // window would be kept again each time.
    if (!g_decoded) {
        g_decoded = new QHash<QString, QIcon>;
        qAddPostRoutine(forgetDecoded);
    }
    auto it = g_decoded->find(name);
    if (it == g_decoded->end())
        it = g_decoded->insert(name, decode(name));
    return *it;
}

} // namespace ui
