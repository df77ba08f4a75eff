// Build tool: renders an SVG icon as square images. `svgtopng INPUT.svg PATTERN SIZE...` writes one
// file per size in pixels, its path being PATTERN with every "%1" replaced by the size
// ("icons/%1x%1/apps/somira.png", "icons/alarm-%1.rgba"); missing folders are made. A path ending
// in .rgba gets the bare pixels (premultiplied R, G, B, A bytes, row by row), which the program
// shows without decoding; any other gets a PNG.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // A build machine has no display; painting needs none.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() < 4 || !args[2].contains(QStringLiteral("%1"))) {
        std::fprintf(stderr, "usage: svgtopng INPUT.svg PATTERN-WITH-%%1 SIZE...\n");
        return 2;
    }
    QSvgRenderer renderer(args[1]);
    if (!renderer.isValid()) {
        std::fprintf(stderr, "svgtopng: cannot read %s\n", qPrintable(args[1]));
        return 1;
    }
    for (qsizetype i = 3; i < args.size(); ++i) {
        bool ok = false;
        const int size = args[i].toInt(&ok);
        if (!ok || size <= 0 || size > 4096) {
            std::fprintf(stderr, "svgtopng: bad size %s\n", qPrintable(args[i]));
            return 2;
        }
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        renderer.render(&painter);
        painter.end();
        const QString file = QString(args[2]).replace(QStringLiteral("%1"), QString::number(size));
        bool written = QDir().mkpath(QFileInfo(file).path());
        if (written && file.endsWith(QStringLiteral(".rgba"))) {
            const QImage pixels = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
            QFile out(file);
            written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
                      out.write(reinterpret_cast<const char *>(pixels.constBits()), pixels.sizeInBytes()) ==
                          pixels.sizeInBytes() &&
                      out.flush();
        } else if (written) {
            written = image.save(file, "PNG");
        }
        if (!written) {
            std::fprintf(stderr, "svgtopng: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
