#pragma once

#include <QIcon>
#include <QPixmap>
#include <QString>
#include <QStringList>

namespace common {

// The program's own PNG images. Read as PNG directly: letting Qt guess the format loads every image plugin
// installed (SVG, JPEG, GIF...) with their libraries, a few milliseconds at start-up for nothing.
// A null pixmap when the image cannot be read.
QPixmap pngPixmap(const QString &path);
// The image drawn at twice the size ("name@2x.png") when a screen is of higher density and it exists.
QPixmap pngPixmapForScreen(const QString &path);
// "name@2x.png" for "name.png".
QString doubleDensityPath(const QString &path);

// An icon of one or more PNG sizes, read when it is first drawn, as Qt's icons from files are.
QIcon pngIcon(const QStringList &paths);
inline QIcon pngIcon(const QString &path)
{
    return pngIcon(QStringList{path});
}

} // namespace common
