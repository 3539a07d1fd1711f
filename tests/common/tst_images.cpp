/*
 * Tests the PNG-backed icon and pixmap loaders in common. writePng saves square images of one
 * colour into a temporary directory that lives as long as the test object. Each test reads those
 * images back through common::pngIcon or common::pngPixmap. They check the sizes reported, the
 * pixmaps produced, a disabled look that differs from the normal one, and painting.
 */
#include "common/images.h"

#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

class TestImages : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void iconsAreReadOnFirstUse_data();
    void iconsAreReadOnFirstUse();
    void disabledLookIsDrawnFromTheImage();

private:
    // Returns an empty string when the save fails, so the caller can reject it before building an
    // icon.
    QString writePng(int size, QColor color);

    QTemporaryDir m_dir;
};

void TestImages::initTestCase()
{
    QVERIFY(m_dir.isValid());
}

QString TestImages::writePng(int size, QColor color)
{
    QImage image(size, size, QImage::Format_ARGB32);
    image.fill(color);
    // Saved without a suffix the reader could guess from: the images are read as PNG whatever their names.
    const QString path = m_dir.filePath(u"image-%1"_s.arg(size));
    if (!image.save(path, "PNG"))
        return {};
    return path;
}

void TestImages::iconsAreReadOnFirstUse_data()
{
    QTest::addColumn<QList<int>>("sizes");
    QTest::addColumn<QList<QSize>>("available");
    QTest::newRow("one size") << QList<int>{16} << QList<QSize>{{16, 16}};
    QTest::newRow("several sizes") << QList<int>{16, 32, 48} << QList<QSize>{{16, 16}, {32, 32}, {48, 48}};
    // No file is written for this row; the test substitutes a path that does not exist, and the
    // icon must then report no sizes and yield null pixmaps.
    QTest::newRow("a missing file") << QList<int>{} << QList<QSize>{};
}

void TestImages::iconsAreReadOnFirstUse()
{
    QFETCH(QList<int>, sizes);
    QFETCH(QList<QSize>, available);
    QStringList paths;
    for (int size : sizes)
        paths.append(writePng(size, Qt::red));
    if (paths.isEmpty())
        paths.append(m_dir.filePath(u"missing.png"_s));
    // A failed writePng would leave an empty path here and test the missing-file case by accident.
    QVERIFY(!paths.contains(QString()));

    const QIcon icon = common::pngIcon(paths);
    // Not null before it is read, so a window takes it as its icon.
    QVERIFY(!icon.isNull());
    QCOMPARE(icon.availableSizes(), available);
    // A 16 by 16 request, whose pixel (8, 8) is the centre and must be red whenever an image could
    // be read.
    const QPixmap pixmap = icon.pixmap(16, 16);
    QCOMPARE(pixmap.isNull(), available.isEmpty());
    if (!pixmap.isNull())
        QCOMPARE(pixmap.toImage().pixelColor(8, 8), QColor(Qt::red));
    // pngPixmap reads the first path on its own and must agree with the icon on whether anything
    // could be read.
    QCOMPARE(common::pngPixmap(paths.constFirst()).isNull(), available.isEmpty());
    // A copy answers alike.
    QIcon copy = icon;
    // detach gives the copy its own data, so its sizes come from that data and not from the shared
    // original.
    copy.detach();
    QCOMPARE(copy.availableSizes(), available);
}

void TestImages::disabledLookIsDrawnFromTheImage()
{
    const QIcon icon = common::pngIcon(writePng(16, Qt::red));
    const QImage normal = icon.pixmap(16, 16).toImage();
    const QImage disabled = icon.pixmap(QSize(16, 16), QIcon::Disabled).toImage();
    QVERIFY(!disabled.isNull());
    QVERIFY(disabled.pixelColor(8, 8) != normal.pixelColor(8, 8));

    QImage painted(16, 16, QImage::Format_ARGB32);
    painted.fill(Qt::transparent);
    {
        QPainter painter(&painted);
        // paint draws the normal look into a transparent image, so the centre must come out red.
        icon.paint(&painter, painted.rect());
    }
    QCOMPARE(painted.pixelColor(8, 8), QColor(Qt::red));
}

QTEST_MAIN(TestImages)
#include "tst_images.moc"
