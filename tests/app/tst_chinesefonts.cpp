/*
 * Checks that text set in 宋体 draws the same whatever the process locale is, and that each Chinese
 * family name resolves to the expected Noto CJK SC face. For each locale the test runs this same
 * executable again as a child, with --render and an image path. main sends that call to render,
 * which runs the app's font start-up, draws the sample into the image and prints one name=face
 * line per family. The parent checks those lines and compares each image with the first one drawn.
 */
#include "app/chinesefonts.h"

#include <QApplication>
#include <QFontInfo>
#include <QGlyphRun>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QRawFont>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>

#include <clocale>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

// Characters whose Japanese forms differ visibly from the Simplified Chinese ones, and some Latin.
const QString Sample = u"骨角令户直写 宋体abc"_s;

// The face that draws the first character of the sample in a font of that name.
QString faceDrawing(const QString &family)
{
    QFont font(family);
    font.setPixelSize(24);
    QTextLayout layout(Sample.left(1), font);
    layout.beginLayout();
    layout.createLine();
    layout.endLayout();
    const QList<QGlyphRun> runs = layout.glyphRuns();
    // The raw font of the first glyph run is the face actually chosen after fallback, which can
    // differ from the family asked for; an empty string means no run was laid out.
    return runs.isEmpty() ? QString() : runs.constFirst().rawFont().familyName();
}

// The child: the program's start-up for fonts, then the sample drawn in 宋体 into a file, and the faces
// that draw the names on stdout, one a line.
int render(int argc, char **argv)
{
    // Runs before the QApplication exists, and mapChineseFontNames runs after it.
    app::pinNeutralShapingLanguage();
    QApplication application(argc, argv);
    app::mapChineseFontNames();
    // A result of exactly "C" means the LC_ALL value set by the parent was not applied, and the
    // parent fails with its not-installed message; "C.UTF-8" still counts as existing.
    const bool localeExists = std::setlocale(LC_CTYPE, nullptr) != QByteArray("C");
    QFont font(u"宋体"_s);
    font.setPixelSize(24);
    QImage image(360, 36, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        painter.drawText(4, 28, Sample);
    }
    // argv[2] is the path chosen by the parent; exit code 2 fails the parent's exit-code check.
    if (!image.save(QString::fromLocal8Bit(argv[2])))
        return 2;
    std::printf("locale %s\n", localeExists ? "exists" : "missing");
    for (const QString &name : {u"宋体"_s, u"SimSun"_s, u"楷体"_s, u"仿宋"_s, u"黑体"_s, u"Microsoft YaHei"_s})
        std::printf("%s=%s\n", name.toUtf8().constData(), faceDrawing(name).toUtf8().constData());
    std::printf("window=%s\n", faceDrawing(QApplication::font().family()).toUtf8().constData());
    std::printf("requested=%s\n", font.family().toUtf8().constData());
    return 0;
}

} // namespace

class TestChineseFonts : public QObject
{
    Q_OBJECT

private slots:
    void songtiLooksTheSameUnderEveryLocale();
};

void TestChineseFonts::songtiLooksTheSameUnderEveryLocale()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QImage reference;
    for (const QString &locale : {u"zh_CN.UTF-8"_s, u"C.UTF-8"_s, u"en_US.UTF-8"_s, u"ja_JP.UTF-8"_s}) {
        const QString file = dir.filePath(locale + u".png"_s);
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Inherited FC_LANG or LANGUAGE values are dropped, so only LC_ALL and LANG, set below,
        // change from one run to the next.
        env.remove(u"FC_LANG"_s);
        env.remove(u"LANGUAGE"_s);
        env.insert(u"LC_ALL"_s, locale);
        env.insert(u"LANG"_s, locale);
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {u"--render"_s, file});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 0);
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        QVERIFY2(out.contains(u"locale exists"_s),
            qPrintable(locale + u" is not installed (scripts/install-deps --test)"_s));
        for (const QString &serif : {u"宋体"_s, u"SimSun"_s, u"楷体"_s, u"仿宋"_s})
            QVERIFY2(
                out.contains(serif + u"=Noto Serif CJK SC"_s, Qt::CaseInsensitive), qPrintable(locale + u": "_s + out));
        for (const QString &sans : {u"黑体"_s, u"Microsoft YaHei"_s, u"window"_s})
            QVERIFY2(
                out.contains(sans + u"=Noto Sans CJK SC"_s, Qt::CaseInsensitive), qPrintable(locale + u": "_s + out));
        // The text still names the face the typist chose; that is what a saved file records.
        QVERIFY(out.contains(u"requested=宋体"_s));

        const QImage image(file);
        QVERIFY(!image.isNull());
        // The first locale, zh_CN.UTF-8, becomes the reference; each later image must equal it
        // pixel for pixel.
        if (reference.isNull())
            reference = image;
        else
            QVERIFY2(image == reference, qPrintable(locale + u" draws 宋体 differently from zh_CN.UTF-8"_s));
    }
}

int main(int argc, char **argv)
{
    // Only exactly two arguments with --render first select the child mode; anything else runs the
    // tests under a plain QCoreApplication.
    if (argc == 3 && QByteArray(argv[1]) == "--render")
        return render(argc, argv);
    QCoreApplication application(argc, argv);
    TestChineseFonts test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_chinesefonts.moc"
