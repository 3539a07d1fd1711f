/*
 * Reads the program's PNG images with the format fixed, and builds icons whose files are read on
 * first use and then answered from a cached QIcon. Every query to the engine goes through icon(),
 * which loads each listed path plus its @2x file where one exists.
 */
#include "common/images.h"

#include <QFile>
#include <QGuiApplication>
#include <QIconEngine>
#include <QImageReader>

#include <optional>

namespace common {

namespace {

// Reads its files on first use and then answers from an ordinary pixmap icon, which also draws the disabled and
// selected looks.
class PngIconEngine : public QIconEngine
{
public:
    explicit PngIconEngine(QStringList paths)
        : m_paths(std::move(paths))
    {
    }

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode mode, QIcon::State state) override
    {
        icon().paint(painter, rect, Qt::AlignCenter, mode, state);
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().pixmap(size, mode, state);
    }

    QSize actualSize(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return icon().actualSize(size, mode, state);
    }

    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override
    {
        return icon().availableSizes(mode, state);
    }

    // Before the first read, an icon counts as null only when it has no paths.
    bool isNull() override { return m_icon ? m_icon->isNull() : m_paths.isEmpty(); }

    QString key() const override { return QStringLiteral("PngIconEngine"); }

    // The copy carries the paths and, if they have already been read, the loaded icon.
    QIconEngine *clone() const override { return new PngIconEngine(*this); }

private:
    const QIcon &icon()
    {
        if (!m_icon) {
            m_icon.emplace();
            for (const QString &path : std::as_const(m_paths)) {
                m_icon->addPixmap(pngPixmap(path));
                // The icon picks the larger one on a screen of twice the density, and scales it for 1.5.
                const QString twice = doubleDensityPath(path);
                if (QFile::exists(twice))
                    m_icon->addPixmap(pngPixmap(twice));
            }
        }
        return *m_icon;
    }

    QStringList m_paths;
    std::optional<QIcon> m_icon;
};

} // namespace

QString doubleDensityPath(const QString &path)
{
    return path.endsWith(QLatin1String(".png")) ? path.chopped(4) + QLatin1String("@2x.png") : QString();
}

QPixmap pngPixmapForScreen(const QString &path)
{
    const QString twice = doubleDensityPath(path);
    // Any ratio above 1, including 1.5, takes the @2x file when it exists, marked at ratio 2 so
    // that it is drawn at the size of the plain image.
    if (!(qApp->devicePixelRatio() > 1.0) || !QFile::exists(twice))
        return pngPixmap(path);
    QPixmap pixmap = pngPixmap(twice);
    pixmap.setDevicePixelRatio(2.0);
    return pixmap;
}

QPixmap pngPixmap(const QString &path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    // With detection turned off, the reader tries only PNG; a failed read gives a null image and
    // so a null pixmap.
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon pngIcon(const QStringList &paths)
{
    return QIcon(new PngIconEngine(paths));
}

} // namespace common
