// Window icons, drawn at build time from their SVG sources.
#include "ui/icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QResource>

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
        // Bare pixels, drawn at build time: a PNG of each size took more to decode than the clock
        // takes to lay out its window.
        const QResource pixels(QStringLiteral(":/icons/%1-%2.rgba").arg(name).arg(size));
        const QByteArray bytes = pixels.uncompressedData(); // in place when stored as it is
        if (bytes.size() != qsizetype(size) * size * 4)
            continue;
        const QImage image(reinterpret_cast<const uchar *>(bytes.constData()), size, size, size * 4,
                           QImage::Format_RGBA8888_Premultiplied);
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
