/*
 * Checks the RTF reader and writer against LibreOffice by running its headless converter as a
 * separate process. initTestCase builds one mixed Chinese and Latin document and writes it to
 * transcript.rtf in a temporary directory. Two tests convert that file, once to UTF-8 text and
 * once to RTF read back by our reader, and compare the result with the source document. The other
 * two tests convert fixture files from the FIXTURES directory and compare our reading with
 * LibreOffice's. All conversions share one temporary directory and one LibreOffice profile, and
 * each batch of fixtures is converted only once per run.
 */
#include "editor/rtf/rtf.h"
#include "editor/rtf/textproperties.h"
#include "editor/textcodec.h"
#include "support/testhelpers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

using namespace Qt::StringLiterals;
using testing::describe;
using testing::formatOf;

// What we write must come back from another program's reader as we meant it, and what others write we must read
// as it does; LibreOffice runs here. Its plain-text export checks the text, its own RTF export (read back by our
// reader) the formatting of Chinese and Latin runs.
class TestRtfLibreOffice : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void textSurvivesLibreOffice();
    void formattingSurvivesLibreOffice();
    void othersDocumentsReadAsLibreOfficeReadsThem_data();
    void othersDocumentsReadAsLibreOfficeReadsThem();
    void boxesAndNotesAsLibreOfficeWritesThem_data();
    void boxesAndNotesAsLibreOfficeWritesThem();

private:
    QByteArray convert(const QString &filter, const QString &extension);
    // The fixtures of constructs other writers use, as LibreOffice's text export reads them, by file name.
    QHash<QString, QString> m_theirs;

    // Path to the soffice executable found in initTestCase; if none is found, the whole test case
    // is skipped before any conversion.
    QString m_soffice;
    // Holds transcript.rtf, the LibreOffice profile and one output directory per conversion, and
    // lives as long as the test object.
    QTemporaryDir m_dir;
    // The source document for both transcript tests, which compare against its plain text.
    QTextDocument m_doc;
};

void TestRtfLibreOffice::initTestCase()
{
    // QSKIP in initTestCase skips every test function, so no test runs without LibreOffice.
    m_soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (m_soffice.isEmpty())
        QSKIP("LibreOffice (soffice) is not installed");
    QVERIFY(m_dir.isValid());

    QTextCursor c(&m_doc);
    QTextCharFormat song;
    song.setFontFamilies({u"宋体"_s});
    song.setFontPointSize(10.5);
    QTextCharFormat title = song;
    title.setFontFamilies({u"黑体"_s});
    title.setFontPointSize(16);
    title.setFontWeight(QFont::Bold);
    title.setForeground(QColor(200, 0, 0));
    QTextCharFormat latin;
    latin.setFontFamilies({u"Arial"_s});
    latin.setFontPointSize(12);
    latin.setFontItalic(true);
    latin.setFontUnderline(true);
    QTextCharFormat super = song;
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTextCharFormat raised = song;
    // Expected back as "offset100" once LibreOffice has rewritten the RTF.
    raised.setProperty(rtf::OffsetTwipsProperty, 100);
    c.insertText(u"会议纪要"_s, title);
    c.insertBlock();
    c.insertText(u"【1:23】主持人：今天讨论"_s, song);
    c.insertText(u"three {braces} \\ and café"_s, latin);
    c.insertText(u"，面积 10 m"_s, song);
    // A single superscript digit, checked through formatOf at "2。".
    c.insertText(u"2"_s, super);
    c.insertText(u"。\t罕见字𠀀、¥、€、한국"_s, song);
    c.insertText(u"上"_s, raised);
    c.insertBlock();
    // Indents, runs of blanks and a form's underlined blanks, which LibreOffice must not read as U+2006.
    QTextCharFormat blankLine = song;
    blankLine.setFontUnderline(true);
    c.insertText(u"    缩进的一行，两个  三个   blanks  here"_s, song);
    c.insertBlock();
    c.insertText(u"姓名："_s, song);
    // Eight underlined blanks, the same count the loop in formattingSurvivesLibreOffice walks.
    c.insertText(u"        "_s, blankLine);
    c.insertText(u"  日期：2024"_s, song);
    c.insertBlock();
    c.insertText(u"最后一段"_s, song);

    QFile f(m_dir.filePath(u"transcript.rtf"_s));
    QVERIFY(f.open(QIODevice::WriteOnly));
    // convert reads this file, so the test case depends on initTestCase having written it first.
    f.write(rtf::writeRtf(&m_doc));
}

QByteArray TestRtfLibreOffice::convert(const QString &filter, const QString &extension)
{
    // A separate output directory per extension keeps the txt and rtf results of the same input
    // from overwriting each other.
    const QString outDir = m_dir.filePath(extension);
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    // The -env:UserInstallation option points LibreOffice at a profile inside the temporary
    // directory, shared by every conversion in this run.
    p.start(m_soffice,
        {u"-env:UserInstallation=file://"_s + m_dir.filePath(u"profile"_s), u"--headless"_s, u"--convert-to"_s, filter,
            u"--outdir"_s, outDir, m_dir.filePath(u"transcript.rtf"_s)});
    // Waits up to 240000 ms, which is four minutes; a start failure or timeout returns empty
    // bytes, which the callers reject with QVERIFY.
    if (!p.waitForStarted() || !p.waitForFinished(240000))
        return QByteArray();
    // LibreOffice names its output after the input's base name with the new extension, so the
    // result is transcript.txt or transcript.rtf.
    QFile out(outDir + u"/transcript."_s + extension);
    if (!out.open(QIODevice::ReadOnly)) {
        // With the channels merged, LibreOffice's own messages are printed when no output file
        // appeared.
        qWarning("%s", p.readAll().constData());
        return QByteArray();
    }
    return out.readAll();
}

void TestRtfLibreOffice::textSurvivesLibreOffice()
{
    const QByteArray bytes = convert(u"txt:Text (encoded):UTF8"_s, u"txt"_s);
    QVERIFY(!bytes.isEmpty());
    // decodePlainText chooses the encoding itself, so the UTF-8 export is read like any other text
    // file.
    QString text = editor::decodePlainText(bytes);
    // Trailing newlines from the export are dropped, because toPlainText ends without one.
    while (text.endsWith(u'\n'))
        text.chop(1);
    QCOMPARE(text, m_doc.toPlainText());
}

void TestRtfLibreOffice::formattingSurvivesLibreOffice()
{
    const QByteArray bytes = convert(u"rtf"_s, u"rtf"_s);
    QVERIFY(!bytes.isEmpty());
    QTextDocument back;
    const rtf::ReadResult result = rtf::readRtf(bytes, &back);
    QVERIFY(result.isRtf);
    QVERIFY(!result.damaged);
    QCOMPARE(back.toPlainText(), m_doc.toPlainText());
    // formatOf returns a description of family, size and then any other set attributes, such as
    // weight, colour, italic, underline or vertical position.
    QCOMPARE(formatOf(back, u"会议"_s), u"黑体 16 bold #c80000"_s);
    QCOMPARE(formatOf(back, u"主持人"_s), u"宋体 10.5"_s);
    QCOMPARE(formatOf(back, u"three"_s), u"Arial 12 italic underline"_s);
    QCOMPARE(formatOf(back, u"2。"_s), u"宋体 10.5 super"_s);
    QCOMPARE(formatOf(back, u"上"_s), u"宋体 10.5 offset100"_s);
    const QTextCursor name = back.find(u"姓名："_s);
    QVERIFY(!name.isNull());
    QTextCursor blank(&back);
    // QTextCursor::charFormat gives the format of the character before the position, so positions
    // end+1 through end+8 cover exactly the eight blanks after "姓名：".
    for (int i = 1; i <= 8; ++i) {
        blank.setPosition(name.selectionEnd() + i);
        QCOMPARE(describe(blank.charFormat()), u"宋体 10.5 underline"_s);
    }
}

void TestRtfLibreOffice::othersDocumentsReadAsLibreOfficeReadsThem_data()
{
    QTest::addColumn<QString>("file");
    // Paragraphs LibreOffice's text export leaves out (text boxes, shapes, notes) and we keep.
    QTest::addColumn<QStringList>("onlyOurs");

    // Each onlyOurs entry must equal one whole paragraph or tab-separated cell of our reading.
    QTest::newRow("text boxes") << u"textbox.rtf"_s << QStringList{u"地址：北京"_s, u"Tel 010"_s, u"Box text"_s};
    QTest::newRow("shapes") << u"shape.rtf"_s << QStringList{u"会议纪要"_s, u"Label"_s};
    QTest::newRow("a group of shapes") << u"shapegroup.rtf"_s << QStringList{u"姓名"_s, u"日期"_s};
    QTest::newRow("notes and their marks")
        << u"footnote.rtf"_s
        << QStringList{u"[1 Note one.]"_s, u"[i The endnote.]"_s, u"[2 Note two"_s, u"second paragraph.]"_s};
    QTest::newRow("code page 437") << u"pc.rtf"_s << QStringList{};
    QTest::newRow("code page 850") << u"pca.rtf"_s << QStringList{};
    QTest::newRow("a nested table") << u"nestedtable.rtf"_s << QStringList{};
    QTest::newRow("control words after the end") << u"trailing.rtf"_s << QStringList{};
}

// LibreOffice reads raw double-byte text with 5C, 7B or 7D trails wrongly, so those fixtures are not compared.
void TestRtfLibreOffice::othersDocumentsReadAsLibreOfficeReadsThem()
{
    QFETCH(QString, file);
    QFETCH(QStringList, onlyOurs);
    // The first data row converts every fixture in one soffice call and caches the text; later
    // rows of this test reuse m_theirs on the same test object.
    if (m_theirs.isEmpty()) {
        const QString outDir = m_dir.filePath(u"theirs"_s);
        // FIXTURES must name the directory that holds the fixture RTF files.
        const QString fixtures = qEnvironmentVariable("FIXTURES");
        QStringList arguments{u"-env:UserInstallation=file://"_s + m_dir.filePath(u"profile"_s), u"--headless"_s,
            u"--convert-to"_s, u"txt:Text (encoded):UTF8"_s, u"--outdir"_s, outDir};
        const QStringList names{u"textbox.rtf"_s, u"shape.rtf"_s, u"shapegroup.rtf"_s, u"footnote.rtf"_s, u"pc.rtf"_s,
            u"pca.rtf"_s, u"nestedtable.rtf"_s, u"trailing.rtf"_s};
        for (const QString &name : names)
            arguments << fixtures + u'/' + name;
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_soffice, arguments);
        QVERIFY(p.waitForStarted() && p.waitForFinished(240000));
        for (const QString &name : names) {
            // completeBaseName turns "textbox.rtf" into "textbox", so the export is textbox.txt.
            QFile out(outDir + u'/' + QFileInfo(name).completeBaseName() + u".txt"_s);
            QVERIFY2(out.open(QIODevice::ReadOnly), qPrintable(name));
            QString text = QString::fromUtf8(out.readAll());
            // The byte-order mark and CR LF endings are removed so the text can be compared with
            // our reading joined by LF.
            text.remove(u'\uFEFF');
            text.replace(u"\r\n"_s, u"\n"_s);
            while (text.endsWith(u'\n'))
                text.chop(1);
            m_theirs.insert(name, text);
        }
    }

    QFile in(qEnvironmentVariable("FIXTURES") + u'/' + file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    QTextDocument doc;
    QVERIFY(!rtf::readRtf(in.readAll(), &doc).damaged);
    QStringList ours;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // LibreOffice writes each table cell as a paragraph; we separate cells with tabs.
        for (const QString &cell : b.text().split(u'\t')) {
            // removeOne consumes one expected entry per match, so a paragraph that appears twice
            // is excluded once and the second copy still goes into ours.
            if (!onlyOurs.removeOne(cell))
                ours << cell;
        }
    }
    // Any entry left over was never found in our reading, and the failure message lists it.
    QVERIFY2(onlyOurs.isEmpty(), qPrintable(onlyOurs.join(u", "_s)));
    // Joining by newline makes each paragraph and cell one line, matching LibreOffice's text
    // export.
    QCOMPARE(ours.join(u'\n'), m_theirs.value(file));
}

void TestRtfLibreOffice::boxesAndNotesAsLibreOfficeWritesThem_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("text boxes") << u"textbox.rtf"_s;
    QTest::newRow("shapes") << u"shape.rtf"_s;
    QTest::newRow("notes") << u"footnote.rtf"_s;
}

// LibreOffice writes text boxes as shapes, and notes with their mark inside {\*\footnote \chftn ...}: read back,
// they must hold what the writer's own form held.
void TestRtfLibreOffice::boxesAndNotesAsLibreOfficeWritesThem()
{
    QFETCH(QString, file);
    const QString outDir = m_dir.filePath(u"theirs-rtf"_s);
    const QString fixtures = qEnvironmentVariable("FIXTURES");
    // The output directory is used as a marker, so the three fixtures are converted once, on the
    // first data row.
    if (!QDir(outDir).exists()) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(m_soffice,
            {u"-env:UserInstallation=file://"_s + m_dir.filePath(u"profile"_s), u"--headless"_s, u"--convert-to"_s,
                u"rtf"_s, u"--outdir"_s, outDir, fixtures + u"/textbox.rtf"_s, fixtures + u"/shape.rtf"_s,
                fixtures + u"/footnote.rtf"_s});
        QVERIFY(p.waitForStarted() && p.waitForFinished(240000));
    }
    const QString source = fixtures + u'/' + file;
    // Converting RTF to RTF keeps the file name, so LibreOffice's copy has the same name as the
    // fixture.
    QFile theirs(outDir + u'/' + file);
    QFile ours(source);
    QVERIFY(theirs.open(QIODevice::ReadOnly) && ours.open(QIODevice::ReadOnly));
    QTextDocument written;
    QTextDocument original;
    QVERIFY(!rtf::readRtf(theirs.readAll(), &written).damaged);
    rtf::readRtf(ours.readAll(), &original);
    // Only the plain text is compared, so differences in formatting between the two forms are not
    // checked here.
    QCOMPARE(written.toPlainText(), original.toPlainText());
}

QTEST_MAIN(TestRtfLibreOffice)
#include "tst_rtf_libreoffice.moc"
