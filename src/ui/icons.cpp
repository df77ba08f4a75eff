// Window icons, drawn at build time from their SVG sources.
#include "ui/icons.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QResource>

#include <array>

namespace ui {

namespace {

constexpr std::array kSizes = {16, 32, 64, 128}; // pixels, square

// The pixels of the icon `name` at `size`, read in place from the resources (bare pixels, drawn
// at build time: a PNG of each size took more to decode than the clock takes to lay out its
// window); a null image when the resources lack that size.
QImage pixelsOf(const QString &name, int size)
{
    const QResource pixels(QStringLiteral(":/icons/%1-%2.rgba").arg(name).arg(size));
    if (pixels.compressionAlgorithm() != QResource::NoCompression || pixels.size() != qint64(size) * size * 4)
        return {};
    return QImage(pixels.data(), size, size, size * 4, QImage::Format_RGBA8888_Premultiplied);
}

// Makes each pixmap from the resources when asked and keeps none: the window system takes a
// window's icon when it is set (X copies its pixels into a property of the window), so a copy
// kept in the program would only take memory, four sizes for each window that has an icon.
class ResourceIconEngine final : public QIconEngine {
public:
    explicit ResourceIconEngine(QString name) : m_name(std::move(name))
    {
        for (const int size : kSizes) {
            if (!pixelsOf(m_name, size).isNull())
                m_sizes.append(QSize(size, size));
        }
    }

    QIconEngine *clone() const override { return new ResourceIconEngine(*this); }
    QString key() const override { return QStringLiteral("somira-resource"); }
    bool isNull() override { return m_sizes.isEmpty(); }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return m_sizes; }

    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize from = fittingSize(size);
        return from.isEmpty() ? QSize() : from.scaled(size, Qt::KeepAspectRatio).boundedTo(from);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode, QIcon::State) override
    {
        const QSize from = fittingSize(size);
        if (from.isEmpty())
            return {};
        QPixmap pixmap = QPixmap::fromImage(pixelsOf(m_name, from.width())); // a copy of its own
        const QSize wanted = actualSize(size, QIcon::Normal, QIcon::Off);
        return wanted == from ? pixmap : pixmap.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

private:
    // The smallest size that covers `size`, else the largest there is.
    QSize fittingSize(const QSize &size) const
    {
        for (const QSize &s : m_sizes) {
            if (s.width() >= size.width() && s.height() >= size.height())
                return s;
        }
        return m_sizes.isEmpty() ? QSize() : m_sizes.last();
    }

    QString m_name;
    QList<QSize> m_sizes; // ascending
};

} // namespace

QIcon windowIcon(const QString &name)
{
    return QIcon(new ResourceIconEngine(name));
}

} // namespace ui
