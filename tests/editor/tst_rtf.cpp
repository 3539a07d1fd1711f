/*
 * Tests the rtf writer and reader against QTextDocument. writeRtf turns a document into RTF bytes.
 * readRtf fills a document and reports in a ReadResult whether the input was RTF and whether it
 * was damaged, and rtf::Reading does the same reading in parts. build() and buildFormatted() make
 * documents from runs of formatted text. Documents are compared through string views: textOf() for
 * text, runs() for text with described formats, and everything() for every property. Data-driven
 * tests cover round trips, hand-written RTF, fixture files from the FIXTURES directory, broken and
 * non-RTF input, reading in parts, and the splitting of long paragraphs into marked blocks.
 */
#include "editor/rtf/rtf.h"
#include "editor/rtf/textproperties.h"
#include "support/testhelpers.h"

#include <QFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QtTest>

#include <random>

using namespace Qt::StringLiterals;
using testing::describe;
using testing::formatOf;

namespace {

// The document as runs "text [attributes]", adjacent equal runs merged, paragraphs marked with "¶".
QStringList runs(const QTextDocument &doc)
{
    QStringList out;
    QString lastDesc;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // lastDesc is cleared at each paragraph break so that runs are never merged across
        // paragraphs.
        if (b != doc.begin()) {
            out << u"¶"_s;
            lastDesc.clear();
        }
        // A block of length 1 holds only its separator, so it is empty. Its block character format
        // is listed so that empty paragraphs are still compared by format.
        if (b.length() <= 1)
            out << u"[" + describe(b.charFormat()) + u']';
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QString desc = describe(it.fragment().charFormat());
            // When the description matches the last run, the text is spliced in before the last "
            // [". For example, "ab [d]" followed by "c" in the same format becomes "abc [d]".
            if (desc == lastDesc && !out.isEmpty()) {
                out.last().insert(out.last().lastIndexOf(u" ["_s), it.fragment().text());
            } else {
                out << it.fragment().text() + u" ["_s + desc + u']';
                lastDesc = desc;
            }
        }
    }
    return out;
}

QByteArray fixture(const char *name)
{
    // The directory comes from the FIXTURES environment variable. qFatal aborts the whole run if a
    // file cannot be opened, rather than failing one row.
    QFile f(qEnvironmentVariable("FIXTURES") + u'/' + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", name);
    return f.readAll();
}

// The text with paragraphs as "\n"; unlike toPlainText() it keeps line separators and no-break spaces.
QString textOf(const QTextDocument &doc)
{
    QStringList blocks;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next())
        blocks << b.text();
    return blocks.join(u'\n');
}

// Reads into a fresh document on each call, and copies the ReadResult out only when a pointer is
// given.
QString read(const QByteArray &rtf, rtf::ReadResult *result = nullptr)
{
    QTextDocument doc;
    const rtf::ReadResult r = rtf::readRtf(rtf, &doc);
    if (result)
        *result = r;
    return textOf(doc);
}

// Every paragraph with its formats and every run of equally formatted text with all of its format's properties;
// unlike runs(), nothing the tests do not name is left out.
QStringList everything(const QTextDocument &doc)
{
    // QDebug of the property map prints every property with its id, so a difference in any
    // property shows up in a comparison.
    const auto properties = [](const QTextFormat &f) {
        QString out;
        QDebug(&out) << f.properties();
        return out;
    };
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The numbers that mark a long line's blocks go on from one reading to the next; what they tell is kept.
        QTextBlockFormat blockFormat = b.blockFormat();
        blockFormat.clearProperty(rtf::ContinuedLineProperty);
        out << (rtf::continuesLine(b) ? u"¶ goes on "_s : u"¶ "_s) + properties(blockFormat)
                + properties(b.charFormat());
        QString text;
        QTextCharFormat format;
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            // A run is closed only when the format changes. QTextCharFormat equality compares all
            // properties, so fragments that were split for other reasons are joined again.
            if (!text.isEmpty() && fragment.charFormat() != format) {
                out << text + u' ' + properties(format);
                text.clear();
            }
            text += fragment.text();
            format = fragment.charFormat();
        }
        if (!text.isEmpty())
            out << text + u' ' + properties(format);
    }
    return out;
}

QTextCharFormat fmt(const QString &family, qreal size)
{
    QTextCharFormat f;
    // Only the family list and the point size are set; every other property stays unset.
    f.setFontFamilies({family});
    f.setFontPointSize(size);
    return f;
}

// One stretch of text in one format. Paragraphs holds the runs of each paragraph, and an empty
// inner list is an empty paragraph.
struct Run
{
    QString text;
    QTextCharFormat format;
};
using Paragraphs = QList<QList<Run>>;

void build(QTextDocument &doc, const Paragraphs &paragraphs)
{
    // The cursor starts in the document's only block, and each later entry adds one insertBlock().
    // So N entries give N blocks, and Paragraphs{{}} gives one empty block.
    QTextCursor c(&doc);
    c.setBlockCharFormat(fmt(u"宋体"_s, 10.5)); // as the editor's caret starts
    for (qsizetype i = 0; i < paragraphs.size(); ++i) {
        if (i > 0)
            c.insertBlock();
        for (const Run &r : paragraphs.at(i))
            c.insertText(r.text, r.format);
    }
}

} // namespace

// Lets QTest data columns and QFETCH carry Paragraphs.
Q_DECLARE_METATYPE(Paragraphs)

class TestRtf : public QObject
{
    Q_OBJECT

private slots:
    void writerForm();
    void writerEscapes_data();
    void writerEscapes();
    void roundTrip_data();
    void roundTrip();
    void randomDocumentsRoundTrip();
    void readText_data();
    void readText();
    void readAttributes_data();
    void readAttributes();
    void fixtures_data();
    void fixtures();
    void damaged_data();
    void damaged();
    void notRtf();
    void readingInPartsMakesTheSameDocument_data();
    void readingInPartsMakesTheSameDocument();
    void longParagraphsAreHeldInMarkedBlocks_data();
    void longParagraphsAreHeldInMarkedBlocks();
};

void TestRtf::writerForm()
{
    QTextDocument doc;
    QTextCharFormat title = fmt(u"黑体"_s, 16);
    title.setFontWeight(QFont::Bold);
    title.setForeground(QColor(255, 0, 0));
    build(doc, {{{u"标题"_s, title}}, {{u"正文 text"_s, fmt(u"宋体"_s, 10.5)}, {u"x"_s, fmt(u"Arial"_s, 9)}}});
    const QByteArray rtf = rtf::writeRtf(&doc);

    // The header names code page 936 and font 0 as the default; the whole output is printed if the
    // check fails.
    QVERIFY2(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936\\deff0"), rtf.constData());
    QVERIFY(rtf.endsWith("\\par\r\n}"));
    // The output must be 7-bit ASCII with no NUL byte, so every other character has to be written
    // as an escape.
    for (const char c : rtf) {
        QVERIFY2(uchar(c) < 0x80 && c != 0, "7-bit ASCII only, no zero byte");
    }
    QVERIFY(rtf.contains("{\\f1\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}")); // 黑体
    QVERIFY(rtf.contains("\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}")); // 宋体
    QVERIFY(rtf.contains("\\fcharset0 Arial;}"));
    // The colour table starts with an empty entry, so index 0 stays automatic and red becomes cf1.
    QVERIFY(rtf.contains("{\\colortbl ;\\red255\\green0\\blue0;}"));
    // Named so that LibreOffice reads runs of blanks as blanks; our reader skips it.
    QVERIFY(rtf.contains(
        "}\r\n{\\*\\generator Vornel\\'c2\\'bc\\'d2\\'f4\\'d5\\'fb\\'c0\\'ed\\'b9\\'a4\\'be\\'df 5.0;}\r\n"));
    QCOMPARE(read(rtf), u"标题\n正文 textx"_s);
    // fs counts half points, so 16 pt is fs32 and 10.5 pt is fs21. The run also sets its font
    // through hich, dbch and loch, the per-run form that readAttributes reads back as one face.
    QVERIFY(rtf.contains("\\f1\\hich\\af1\\dbch\\af1\\loch\\fs32\\b\\cf1\\'b1\\'ea\\'cc\\'e2")); // 标题
    // RTF formatting carries over until it is changed, so the second paragraph turns off the
    // title's bold and colour with b0 and cf0.
    QVERIFY(rtf.contains("\\fs21\\b0\\cf0\\'d5\\'fd\\'ce\\'c4 text")); // 正文, 10.5 pt
    // Every paragraph ends in par, the last one included.
    QCOMPARE(rtf.count("\\par\r\n"), 2);
}

void TestRtf::writerEscapes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QByteArray>("expected");
    // Backslash and braces are RTF syntax, so each gets a backslash.
    QTest::newRow("RTF's own characters are escaped") << u"a\\b{c}"_s << QByteArray("a\\\\b\\{c\\}");
    QTest::newRow("tab and soft line break") << u"a\tb\u2028c"_s << QByteArray("a\\tab b\\line c");
    QTest::newRow("GBK character as two bytes") << u"你"_s << QByteArray("\\'c4\\'e3");
    QTest::newRow("character outside GBK as \\u with a fallback") << u"¥"_s << QByteArray("\\u165?");
    // € is U+20AC, which is 8364.
    QTest::newRow("euro is not a GBK double-byte character") << u"€"_s << QByteArray("\\u8364?");
    QTest::newRow("Hangul above 32767 is negative") << u"한"_s << QByteArray("\\u-10916?");
    // U+20000 is the surrogate pair D840 DC00, which is 55360 and 56320, written as -10176 and
    // -9216.
    QTest::newRow("surrogate pair as two \\u") << u"𠀀"_s << QByteArray("\\u-10176?\\u-9216?");
    // The first blank ends the control word and is consumed with it, so the text's own blank needs
    // a second one.
    QTest::newRow("blank after a control word is doubled") << u"\t x"_s << QByteArray("\\tab  x");
    // Without the blank, 1 would be read as the parameter of tab.
    QTest::newRow("digits after a control word are delimited") << u"\t1"_s << QByteArray("\\tab 1");
}

void TestRtf::writerEscapes()
{
    QFETCH(QString, text);
    QFETCH(QByteArray, expected);
    QTextDocument doc;
    build(doc, {{{text, fmt(u"宋体"_s, 12)}}});
    const QByteArray rtf = rtf::writeRtf(&doc);
    QVERIFY2(rtf.contains(expected), rtf.constData());
    // The escape may appear anywhere in the output, and the text must then read back unchanged.
    QCOMPARE(read(rtf), text);
}

void TestRtf::roundTrip_data()
{
    QTest::addColumn<Paragraphs>("document");

    const QTextCharFormat song = fmt(u"宋体"_s, 10.5);
    QTextCharFormat bold = song;
    bold.setFontWeight(QFont::Bold);
    QTextCharFormat italic = fmt(u"楷体"_s, 14);
    italic.setFontItalic(true);
    QTextCharFormat underline = fmt(u"Arial"_s, 9);
    underline.setFontUnderline(true);
    QTextCharFormat strike = song;
    strike.setFontStrikeOut(true);
    QTextCharFormat all = fmt(u"微软雅黑"_s, 72);
    all.setFontWeight(QFont::Bold);
    all.setFontItalic(true);
    all.setFontUnderline(true);
    all.setFontStrikeOut(true);
    QTextCharFormat red = song;
    red.setForeground(QColor(255, 0, 0));
    QTextCharFormat black = song;
    black.setForeground(QColor(0, 0, 0));
    QTextCharFormat blue = fmt(u"Times New Roman"_s, 12);
    blue.setForeground(QColor(0x12, 0x34, 0x56));
    QTextCharFormat super = song;
    super.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    QTextCharFormat sub = song;
    sub.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    QTextCharFormat raised = song;
    // The offset is held in twips, here 100 up and -60 down, and must come back as the same number
    // after the round trip.
    raised.setProperty(rtf::OffsetTwipsProperty, 100);
    QTextCharFormat lowered = song;
    lowered.setProperty(rtf::OffsetTwipsProperty, -60);
    QTextCharFormat locked = song;
    locked.setProperty(rtf::ProtectedProperty, true);
    // A family that is not installed must keep its name through writing and reading.
    QTextCharFormat missing = fmt(u"No Such Font 字体"_s, 11);

    QTest::newRow("Chinese text in one face") << Paragraphs{{{u"今天的会议讨论了三个问题。"_s, song}}};
    QTest::newRow("bold, italic, underline, strike on and off")
        << Paragraphs{{{u"一"_s, song}, {u"二"_s, bold}, {u"三"_s, song}, {u"四"_s, italic}, {u"five"_s, underline},
               {u"六"_s, strike}, {u"七"_s, all}, {u"八"_s, song}}};
    QTest::newRow("red, explicit black and automatic colour")
        << Paragraphs{{{u"红"_s, red}, {u"黑"_s, black}, {u"auto"_s, song}, {u"blue"_s, blue}, {u"红"_s, red}}};
    QTest::newRow("superscript, subscript and baseline offsets") << Paragraphs{{{u"x"_s, song}, {u"2"_s, super},
        {u"H"_s, song}, {u"2"_s, sub}, {u"O"_s, song}, {u"上"_s, raised}, {u"下"_s, lowered}, {u"平"_s, song}}};
    QTest::newRow("protected text") << Paragraphs{{{u"【1:23】"_s, locked}, {u"可改"_s, song}}};
    QTest::newRow("characters outside GBK") << Paragraphs{{{u"𠀀😀¥€한é"_s, song}, {u"café € 😀"_s, underline}}};
    QTest::newRow("Latin face carrying Chinese") << Paragraphs{{{u"Arial 里的中文"_s, underline}}};
    QTest::newRow("backslash, braces, tab, line break, no-break space")
        << Paragraphs{{{u"a\\b{c}\td\u2028e\u00a0f -1 ;"_s, song}}};
    QTest::newRow("font that is not installed keeps its name") << Paragraphs{{{u"字"_s, missing}}};
    // Empty paragraphs must survive both in the middle and at the end, including the empty last
    // one after the final par.
    QTest::newRow("paragraphs, empty ones and an empty last one")
        << Paragraphs{{{u"第一段"_s, song}}, {}, {{u"第三段"_s, bold}}, {}};
    QTest::newRow("empty document") << Paragraphs{{}};
    // Empty paragraphs carry only a block character format, which runs() lists, so their format is
    // compared too.
    QTest::newRow("empty paragraphs keep their format")
        << Paragraphs{{{u"标题"_s, all}}, {}, {{u"正文"_s, song}}, {}, {}};
}

void TestRtf::roundTrip()
{
    QFETCH(Paragraphs, document);
    QTextDocument original;
    build(original, document);
    const QByteArray rtf = rtf::writeRtf(&original);
    QTextDocument again;
    const rtf::ReadResult result = rtf::readRtf(rtf, &again);
    // The writer's output must be recognised and must not be flagged damaged. Then the text, the
    // paragraph count and the formatted runs must all match.
    QVERIFY(result.isRtf);
    QVERIFY(!result.damaged);
    QCOMPARE(textOf(again), textOf(original));
    QCOMPARE(again.blockCount(), original.blockCount());
    QCOMPARE(runs(again), runs(original));
}

// Documents of characters and formats picked at random, so that no pairing of neighbours breaks the escaping.
void TestRtf::randomDocumentsRoundTrip()
{
    // The pieces cover RTF syntax characters, tab, line separator, no-break space, soft and
    // non-breaking hyphens, and characters inside and outside GBK. They also cover surrogate
    // pairs, a control character and U+FFFF.
    const QStringList pieces{u"a"_s, u"Z9"_s, u" "_s, u"-"_s, u"\\"_s, u"{"_s, u"}"_s, u"\t"_s, u"\u2028"_s,
        u"\u00a0"_s, u"\u00ad"_s, u"\u2011"_s, u"你"_s, u"園"_s, u"é"_s, u"€"_s, u"¥"_s, u"한"_s, u"😀"_s, u"𠀀"_s,
        u"\u0001"_s, u"?"_s, u"'"_s, u"“"_s, u"\u00ff"_s, u"\uffff"_s};
    QList<QTextCharFormat> formats;
    // Four families times four variants give 16 formats. Sizes are 9 + 1.5 × variant, which is 9,
    // 10.5, 12 and 13.5 pt, and odd variants are bold. Variant 2 is red 120 and superscript, and
    // variant 3 is underlined and lowered 40 twips.
    for (const QString &family : {u"宋体"_s, u"Arial"_s, u"黑体"_s, u"Times New Roman"_s}) {
        for (int variant = 0; variant < 4; ++variant) {
            QTextCharFormat f = fmt(family, 9 + variant * 1.5);
            if (variant & 1)
                f.setFontWeight(QFont::Bold);
            if (variant == 2) {
                f.setForeground(QColor(variant * 60, 0, 0));
                f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
            }
            if (variant == 3) {
                f.setFontUnderline(true);
                f.setProperty(rtf::OffsetTwipsProperty, -40);
            }
            formats << f;
        }
    }
    // std::mt19937 is fully specified by the standard, so seed 7 yields the same 60 documents on
    // every platform and a failure can be reproduced.
    std::mt19937 random(7);
    for (int round = 0; round < 60; ++round) {
        Paragraphs paragraphs;
        // Each document has 1 to 4 paragraphs, each with 0 to 4 runs, and each run is 1 to 8
        // pieces long.
        const int count = 1 + int(random() % 4);
        for (int p = 0; p < count; ++p) {
            QList<Run> runList;
            const int runCount = int(random() % 5);
            for (int r = 0; r < runCount; ++r) {
                QString text;
                const int length = 1 + int(random() % 8);
                for (int i = 0; i < length; ++i)
                    text += pieces.at(qsizetype(random() % pieces.size()));
                runList << Run{text, formats.at(qsizetype(random() % formats.size()))};
            }
            paragraphs << runList;
        }
        QTextDocument original;
        build(original, paragraphs);
        QTextDocument again;
        const QByteArray rtf = rtf::writeRtf(&original);
        // Only the runs are compared here; the result flags are not checked.
        rtf::readRtf(rtf, &again);
        QCOMPARE(runs(again), runs(original));
    }
}

void TestRtf::readText_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");

    // Fonts 0 to 6 differ only in charset (134, 0, 136, 128, 129, none, 204), so each row chooses
    // how \' bytes are decoded by choosing a font.
    const QByteArray fonts = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 Song;}"
                             "{\\f1\\fnil\\fcharset0 Arial;}{\\f2\\fnil\\fcharset136 Ming;}"
                             "{\\f3\\fnil\\fcharset128 Mincho;}{\\f4\\fnil\\fcharset129 Batang;}"
                             "{\\f5\\fnil Plain;}{\\f6\\fnil\\fcharset204 Cyr;}}";
    QTest::newRow("GBK bytes under a charset 134 font") << fonts + "\\f0\\'c4\\'e3\\'ba\\'c3}" << u"你好"_s;
    QTest::newRow("same byte under a charset 0 font is Latin") << fonts + "\\f1 caf\\'e9}" << u"café"_s;
    QTest::newRow("Big5, Shift-JIS, Korean, Cyrillic by charset")
        << fonts + "\\f2\\'c1\\'63\\f3\\'93\\'fa\\f4\\'c7\\'d1\\f6\\'c4\\'e0}" << u"繁日한Да"_s;
    // f5 declares no charset, so its bytes are decoded by ansicpg936.
    QTest::newRow("font without a charset is in the document's code page") << fonts + "\\f5\\'c4\\'e3}" << u"你"_s;
    QTest::newRow("no font at all uses the ansi code page")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936 \\'c4\\'e3}") << u"你"_s;
    // \'88 is a lead byte and the plain @ is its trail byte; the two join into one character.
    QTest::newRow("trail byte as a raw character") << fonts + "\\f0\\'88@}" << u"園"_s;
    QTest::newRow("lead and trail split over a line break") << fonts + "\\f0\\'c4\r\n\\'e3}" << u"你"_s;
    QTest::newRow("escaped trail bytes") << fonts + "\\f0\\'b0\\\\\\'d4\\{}" << u"癨詛"_s;
    QTest::newRow("raw 8-bit bytes") << fonts + "\\f0 \xc4\xe3\xba\xc3}" << u"你好"_s;
    // A lead byte followed by a blank becomes U+FFFD and the blank is kept, so the par and x after
    // it are still read.
    QTest::newRow("lone lead byte does not swallow the next character")
        << fonts + "\\f0\\'c4 \\par x}" << u"\uFFFD \nx"_s;
    // -24879 + 65536 = 40657, so both forms name the same character.
    QTest::newRow("\\u negative and unsigned") << QByteArray("{\\rtf1 \\u-24879?\\u40657?}") << u"黑黑"_s;
    QTest::newRow("\\uc skips fallback bytes and characters")
        << QByteArray("{\\rtf1\\uc2 \\u20320\\'c4\\'e3\\u22909 ab!}") << u"你好!"_s;
    QTest::newRow("\\uc0 skips nothing") << QByteArray("{\\rtf1\\uc0 \\u20320 x}") << u"你x"_s;
    QTest::newRow("\\uc is scoped to its group") << QByteArray("{\\rtf1{\\uc2 \\u20320??}\\u22909?}") << u"你好"_s;
    // uc3 would skip three units, but the group closes after one ?, so x survives.
    QTest::newRow("skipping stops at the end of a group") << QByteArray("{\\rtf1\\uc3{\\u20320?}x}") << u"你x"_s;
    // -10179 and -8704 are 55357 and 56832, that is D83D DE00, which is U+1F600.
    QTest::newRow("surrogate pair") << QByteArray("{\\rtf1 \\u-10179?\\u-8704?}") << u"😀"_s;
    QTest::newRow("surrogate pair with changing \\uc")
        << QByteArray("{\\rtf1\\uc0 \\u55360\\uc1 \\u56320\\'3f}") << u"𠀀"_s;
    // -4 is 65532, U+FFFC, and it is dropped.
    QTest::newRow("object replacement character stands for nothing") << QByteArray("{\\rtf1 a\\u-4?b}") << u"ab"_s;
    // A high surrogate with no low one after it becomes U+FFFD.
    QTest::newRow("lone surrogate is replaced") << QByteArray("{\\rtf1 \\u55360?x}") << u"\uFFFDx"_s;
    QTest::newRow("\\upr takes the Unicode part")
        << QByteArray("{\\rtf1{\\upr{ansi}{\\*\\ud{\\u20013?\\u25991?}}}}") << u"中文"_s;
    QTest::newRow("symbol words") << QByteArray(
        "{\\rtf1\\emdash\\endash\\lquote\\rquote\\ldblquote\\rdblquote\\bullet\\~\\_\\-}")
                                  << u"—–‘’“”•\u00a0\u2011\u00ad"_s;
    QTest::newRow("tab, line and paragraph")
        << QByteArray("{\\rtf1 a\\tab b\\line c\\par d\\par}") << u"a\tb\u2028c\nd"_s;
    // A final par ends the last paragraph without starting another one; a second par leaves one
    // empty paragraph.
    QTest::newRow("final \\par opens no empty paragraph") << QByteArray("{\\rtf1 a\\par}") << u"a"_s;
    QTest::newRow("two final \\par leave one empty paragraph") << QByteArray("{\\rtf1 a\\par\\par}") << u"a\n"_s;
    QTest::newRow("\\pard and \\plain do not break paragraphs")
        << QByteArray("{\\rtf1 a\\pard b\\plain c}") << u"abc"_s;
    QTest::newRow("ignorable and non-text destinations are skipped")
        << QByteArray("{\\rtf1{\\*\\generator gen;}{\\info{\\title t}}{\\stylesheet{\\s0 Normal;}}"
                      "{\\*\\unknownthing x}{\\header h\\par}{\\footer f}"
                      "{\\pict\\pngblip 89504e{7d}}{\\object{\\*\\objdata 0102}}a}")
        << u"a"_s;
    QTest::newRow("unknown word without \\* keeps its text") << QByteArray("{\\rtf1{\\madeup b}}") << u"b"_s;
    QTest::newRow("field result kept, instruction dropped")
        << QByteArray("{\\rtf1{\\field{\\*\\fldinst HYPERLINK \"x\"}{\\fldrslt link}}}") << u"link"_s;
    // After \bin4 and its blank, the four bytes }{\} are data and do not change nesting. So b is
    // still inside the \* group and is dropped. \bin3 then takes the three opening braces, which
    // leaves c.
    QTest::newRow("\\bin data skipped by count, braces and all")
        << QByteArray("{\\rtf1 a{\\*\\blob\\bin4 }{\\}b}\\bin3 {{{c}") << u"ac"_s;
    QTest::newRow("hidden text is not shown") << QByteArray("{\\rtf1 a{\\v hidden}\\v b\\v0 c}") << u"ac"_s;
    // Each cell becomes a tab and each row a paragraph break, so the empty middle cell of the
    // second row gives two tabs in a row.
    QTest::newRow("table cells separated by tabs")
        << QByteArray("{\\rtf1\\trowd\\cellx100\\cellx200\\cellx300\\intbl A\\cell B\\cell C\\cell\\row"
                      "\\trowd\\cellx100\\cellx200\\cellx300\\intbl D\\cell\\cell F\\cell\\row\\pard after\\par}")
        << u"A\tB\tC\nD\t\tF\nafter"_s;
    QTest::newRow("font name in the font table is not text")
        << QByteArray("{\\rtf1{\\fonttbl{\\f0\\fswiss\\fcharset0 Arial{\\*\\falt Helvetica};}}x}") << u"x"_s;
    // Notes go in brackets, in a paragraph of their own after the paragraph that refers to them.
    // chftn marks take consecutive numbers, but a note whose mark is written out, here *, takes no
    // number, so C's note is 2.
    QTest::newRow("a note with a mark of its own takes no number") << QByteArray(
        "{\\rtf1 A{\\super\\chftn}{\\footnote{\\super\\chftn} one.}\\par B{\\super *}{\\footnote{\\super *} star.}"
        "\\par C{\\super\\chftn}{\\footnote{\\super\\chftn} two.}\\par}")
                                                                   << u"A1\n[1 one.]\nB*\n[* star.]\nC2\n[2 two.]"_s;
    // ftnnalc with ftnstart3 numbers footnotes by lower-case letters from c. ftnalt makes the
    // second note an endnote, which aftnnauc numbers by upper-case letters from A.
    QTest::newRow("note numbering by letters and from a start")
        << QByteArray("{\\rtf1\\ftnnalc\\ftnstart3\\aftnnauc a{\\super\\chftn}{\\footnote{\\super\\chftn} f}"
                      " b{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} e}.\\par}")
        << u"ac bA.\n[c f]\n[A e]"_s;
    QTest::newRow("a reference mark without its note is still shown")
        << QByteArray("{\\rtf1 a{\\super\\chftn} b\\par}") << u"a1 b"_s;
    QTest::newRow("a note in a table cell waits for the end of the row")
        << QByteArray("{\\rtf1\\intbl A\\cell{\\footnote n}B\\cell\\row after}") << u"A\tB\n[n]\nafter"_s;
    // The first backslash byte after \xb3 is taken as its trail byte, so the second backslash
    // still starts par.
    QTest::newRow("raw Big5 trail 5C right before a control word")
        << QByteArray("{\\rtf1\\ansi\\ansicpg950 \xb3\\\\par x}") << u"許\nx"_s;
    QTest::newRow("raw Shift-JIS under a charset 128 font, trail 5C") << fonts + "\\f3 \x95\\\x8e\xa6}" << u"表示"_s;
    // Each \x81 pairs with the backslash, { or } byte after it, so none of those bytes acts as
    // syntax and no group opens or closes.
    QTest::newRow("raw GBK under the ansi code page, trails 5C, 7B, 7D")
        << QByteArray("{\\rtf1\\ansi\\ansicpg936 \x81\\\x81{\x81}}") << u"乗亄亇"_s;
    // Under code page 949, \xb0 followed by a backslash makes no character. The backslash is left
    // to start par, and the lead byte becomes U+FFFD.
    QTest::newRow("raw lead byte with a trail that makes no character leaves the syntax alone")
        << QByteArray("{\\rtf1\\ansi\\ansicpg949 \xb0\\par x}") << u"\uFFFD\nx"_s;
    // A font table whose entries have no groups of their own is split at the semicolons.
    QTest::newRow("old font table without groups")
        << QByteArray("{\\rtf1{\\fonttbl\\f0\\fswiss Helvetica;\\f1\\fnil\\fcharset134 Song;}\\f1\\'c4\\'e3}")
        << u"你"_s;
}

void TestRtf::readText()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    rtf::ReadResult result;
    QCOMPARE(read(rtf, &result), expected);
    // Every row is well-formed input, so it must be recognised and must not be flagged damaged.
    QVERIFY(result.isRtf);
    QVERIFY(!result.damaged);
}

void TestRtf::readAttributes_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("needle");
    QTest::addColumn<QString>("expected");

    // The colour table's first entry is empty, so cf0 is automatic, cf1 is red and cf2 is explicit
    // black.
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}"
                            "{\\f1\\fnil\\fcharset0 Arial;}{\\f2\\fnil\\fcharset134 \\'ba\\'da\\'cc\\'e5;}}"
                            "{\\colortbl ;\\red255\\green0\\blue0;\\red0\\green0\\blue0;}";
    QTest::newRow("defaults: the \\deff font at 12 pt") << head + "plain}" << u"plain"_s << u"宋体 12"_s;
    // fs counts half points, so 21 gives 10.5.
    QTest::newRow("half-point size") << head + "\\fs21 x}" << u"x"_s << u"宋体 10.5"_s;
    QTest::newRow("cf0 is automatic, not black") << head + "\\cf1\\cf0 x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("explicit black is a colour") << head + "\\cf2 x}" << u"x"_s << u"宋体 12 #000000"_s;
    QTest::newRow("colour index out of range is automatic") << head + "\\cf99 x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("effects and their off forms")
        << head + "\\b\\i\\ul\\strike\\b0\\i0\\ulnone\\strike0 x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("double underline and double strike")
        << head + "\\uldb\\striked1 x}" << u"x"_s << u"宋体 12 underline strike"_s;
    QTest::newRow("\\ul0 ends underline") << head + "\\ul a\\ul0 x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("superscript ended by \\nosupersub") << head + "\\super 2\\nosupersub x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("subscript") << head + "\\sub x}" << u"x"_s << u"宋体 12 sub"_s;
    // up counts half points and the offset is kept in twips (1/20 pt). So 7 half points are 3.5
    // pt, which is 70 twips.
    QTest::newRow("\\up is half points") << head + "\\up7 x}" << u"x"_s << u"宋体 12 offset70"_s;
    // dn48 is 24 pt, which is 480 twips, stored as a negative offset.
    QTest::newRow("\\dn lowers") << head + "\\dn48 x}" << u"x"_s << u"宋体 12 offset-480"_s;
    QTest::newRow("protected") << head + "\\protect x}" << u"x"_s << u"宋体 12 protected"_s;
    // After font, size, bold, colour and superscript are all set, plain must bring back the deff
    // font at 12 pt with nothing else.
    QTest::newRow("\\plain resets character formatting")
        << head + "\\f1\\fs40\\b\\cf1\\super\\plain x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("\\pard keeps character formatting") << head + "\\b\\pard x}" << u"x"_s << u"宋体 12 bold"_s;
    QTest::newRow("group restores formatting") << head + "{\\b a}x}" << u"x"_s << u"宋体 12"_s;
    // For this Asian character the dbch values afs32, ab and af2 give 16 pt, bold and font 2. The
    // f1 after loch applies to Latin text, and the rtlch values do not count.
    QTest::newRow("Chinese run takes the \\dbch associated values") << head
            + "{\\rtlch\\af1\\afs32\\ab \\ltrch\\hich\\af1\\loch\\cf1\\f1\\dbch\\afs32\\ab\\af2\\dbch \\u20250\\'3f}}"
                                                                    << u"会"_s << u"黑体 16 bold #ff0000"_s;
    // After the last loch, fs32, b and f1 govern the Latin word, which gives Arial 16 pt bold.
    QTest::newRow("Latin run after \\loch takes \\f and \\fs")
        << head + "{\\rtlch\\af2\\afs40\\ab \\ltrch\\hich\\af1\\loch\\fs32\\b\\f1\\dbch\\af2\\loch Meeting}}"
        << u"Meeting"_s << u"Arial 16 bold"_s;
    QTest::newRow("right-to-left associated values are ignored")
        << head + "\\dbch\\rtlch\\af1\\afs60\\ab\\ltrch x}" << u"x"_s << u"宋体 12"_s;
    QTest::newRow("bare \\f in \\dbch mode sets the Asian font")
        << head + "\\loch\\af1\\dbch\\f2 \\'c4\\'e3}" << u"你"_s << u"黑体 12"_s;
    QTest::newRow("our own per-run form")
        << head + "\\f2\\hich\\af2\\dbch\\af2\\loch\\fs21\\'c4\\'e3}" << u"你"_s << u"黑体 10.5"_s;
    QTest::newRow("huge size is clamped") << head + "\\fs99999999999 x}" << u"x"_s << u"宋体 1638"_s;
}

void TestRtf::readAttributes()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, needle);
    QFETCH(QString, expected);
    QTextDocument doc;
    rtf::readRtf(rtf, &doc);
    QCOMPARE(formatOf(doc, needle), expected);
}

void TestRtf::fixtures_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("formats"); // pairs: text to find, its attributes

    QTest::newRow("Word 2016") << QByteArray("word2016.rtf") << u"Meeting 会议纪要\nx2你好€𠀀黑链接\nA1\t乙一\nend"_s
                               << QStringList{u"Meeting"_s, u"Calibri 16 bold #ff0000"_s, u"会议"_s,
                                      u"宋体 16 bold #ff0000"_s, u"2"_s, u"Calibri 10.5 super"_s, u"你好"_s,
                                      u"等线 10.5"_s, u"黑"_s, u"等线 10.5 italic #000000"_s, u"链接"_s,
                                      u"等线 10.5 underline"_s};
    QTest::newRow("WordPad") << QByteArray("wordpad.rtf")
                             << u"你好世界\n标题\nabc italic under s\nblack 【1:23】\nx2 up dn\nlock\tt\u2028l"_s
                             << QStringList{u"你好"_s, u"宋体 11"_s, u"世界"_s, u"黑体 11"_s, u"标题"_s,
                                    u"宋体 16 bold #ff0000"_s, u"italic"_s, u"Calibri 11 italic"_s, u"under"_s,
                                    u"Calibri 11 underline"_s, u"black"_s, u"宋体 11 #000000"_s, u"【"_s, u"宋体 11"_s,
                                    u"2 "_s, u"宋体 11 super"_s, u"up"_s, u"宋体 11 offset60"_s, u"dn"_s,
                                    u"宋体 11 offset-40"_s, u"lock"_s, u"宋体 11 protected"_s};
    QTest::newRow("WPS") << QByteArray("wps.rtf") << u"第一段園園你café繁體한국癨詛\n😀한"_s
                         << QStringList{u"第一段"_s, u"宋体 10.5"_s, u"園"_s, u"宋体 10.5 #0070c0"_s, u"caf"_s,
                                u"Arial 10.5"_s, u"繁體"_s, u"細明體 10.5"_s, u"한국"_s, u"바탕 10.5"_s};
    QTest::newRow("LibreOffice 7.4") << QByteArray("libreoffice74.rtf")
                                     << u"会议纪要 Meeting\n【1:23】黑体“café”¥𠀀x2y\n中文\tend"_s
                                     << QStringList{u"会议"_s, u"Noto Sans CJK SC 16 bold #c9211e"_s, u"Meeting"_s,
                                            u"Noto Sans CJK SC 16 bold #c9211e"_s, u"【"_s, u"宋体 12"_s, u"黑体"_s,
                                            u"黑体 12"_s, u"2y"_s, u"Liberation Serif 12 offset70"_s, u"y"_s,
                                            u"Liberation Serif 12 offset-480"_s, u"中文"_s, u"微软雅黑 12"_s};
    // Constructs of other writers' documents, each in a file of its own.
    QTest::newRow("text boxes of drawing objects, before their paragraph or after it")
        << QByteArray("textbox.rtf") << u"地址：北京\nTel 010\nBefore the box, after it.\nBox text\nLast."_s
        << QStringList{u"地址"_s, u"宋体 12"_s, u"Box"_s, u"宋体 12"_s};
    QTest::newRow("shapes with text, their pictures for older readers left out")
        << QByteArray("shape.rtf") << u"会议纪要\nBody begins here.\nLabel\nEnd."_s
        << QStringList{u"会议"_s, u"宋体 12 bold"_s, u"Body"_s, u"宋体 12"_s};
    QTest::newRow("a group of shapes") << QByteArray("shapegroup.rtf") << u"Form:\n姓名\n日期\nEnd."_s << QStringList{};
    // Footnote and endnote bodies follow their paragraphs in brackets, and a note of two
    // paragraphs keeps its inner break.
    QTest::newRow("footnotes and an endnote after their paragraphs")
        << QByteArray("footnote.rtf")
        << u"First1 and more.\n[1 Note one.]\nSecond with an endnotei.\n[i The endnote.]\nThird2.\n"
           u"[2 Note two\nsecond paragraph.]"_s
        << QStringList{u"1 and"_s, u"宋体 12 super"_s, u"[1 Note"_s, u"宋体 12"_s, u"1 Note"_s, u"宋体 12 super"_s};
    // The two DOS rows check only that bytes are decoded by the file's code page, so they give no
    // format pairs.
    QTest::newRow("DOS code page 437") << QByteArray("pc.rtf") << u"Tolerance ± 5%, ≥ 1 and ≤ 9; café"_s
                                       << QStringList{};
    QTest::newRow("DOS code page 850") << QByteArray("pca.rtf") << u"Straße, ± 3, ¾, ø"_s << QStringList{};
    QTest::newRow("nested table without its flat copy")
        << QByteArray("nestedtable.rtf") << u"A1\tN1\tN2\tB1\nAfter table."_s << QStringList{};
    QTest::newRow("control words after the end") << QByteArray("trailing.rtf") << u"Text."_s << QStringList{};
    QTest::newRow("raw GBK with trail bytes 5C, 7B, 7D")
        << QByteArray("gbk-raw.rtf") << u"憑證、聖經、祈禱、倉庫、脈搏\n淺談納"_s
        << QStringList{u"淺談"_s, u"宋体 12"_s, u"納"_s, u"宋体 12 bold"_s};
    QTest::newRow("raw Big5 with trail bytes 5C, 7B, 7D")
        << QByteArray("big5-raw.rtf") << u"許先生的功課，蓋章。\n現在開會認真"_s
        << QStringList{u"許"_s, u"細明體 12"_s, u"認真"_s, u"細明體 12 bold"_s};
}

void TestRtf::fixtures()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(QStringList, formats);
    QTextDocument doc;
    const rtf::ReadResult result = rtf::readRtf(fixture(file.constData()), &doc);
    QVERIFY(result.isRtf);
    QVERIFY(!result.damaged);
    QCOMPARE(textOf(doc), text);
    // The condition i + 1 < size keeps the walk to whole pairs.
    for (qsizetype i = 0; i + 1 < formats.size(); i += 2)
        QCOMPARE(formatOf(doc, formats.at(i)), formats.at(i + 1));
}

void TestRtf::damaged_data()
{
    QTest::addColumn<QByteArray>("rtf");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("damaged");

    // good is complete up to a par but never closes the document group, so each row adds its own
    // ending.
    const QByteArray good = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 S;}}\\f0\\'c4\\'e3 ok\\par ";
    // The cut-off lead byte \'ba becomes U+FFFD. Everything read before the cut is kept, and the
    // result is flagged damaged.
    QTest::newRow("truncated keeps what came before") << good + "more\\'ba" << u"你 ok\nmore\uFFFD"_s << true;
    QTest::newRow("unclosed groups") << good + "{\\b x{\\i y" << u"你 ok\nxy"_s << true;
    // Surplus closing braces are passed over without flagging damage, and the text after them is
    // still read.
    QTest::newRow("extra closing brace loses nothing: the text after it is read")
        << good + "a}}b}" << u"你 ok\nab"_s << false;
    QTest::newRow("blanks after the end are fine") << good + "a}\r\n\r\n" << u"你 ok\na"_s << false;
    // After the document's last brace, blanks and control words are tolerated. Text there is read
    // but flagged, as the next row shows.
    QTest::newRow("control words after the end are not damage") << good + "a}\\pard\\par\r\n" << u"你 ok\na"_s << false;
    QTest::newRow("text after the end is") << good + "a}b" << u"你 ok\nab"_s << true;
    QTest::newRow("a group opened after the end and never closed") << good + "a}{\\b c" << u"你 ok\nac"_s << true;
    QTest::newRow("a paragraph end after a stray brace, text after it")
        << good + "a}\\par b}" << u"你 ok\na\nb"_s << false;
    QTest::newRow("cut short inside a note keeps the note")
        << good + "a{\\footnote note" << u"你 ok\na\n[note]"_s << true;
    // 100000 nested groups must be read through; balanced, they are not damage.
    QTest::newRow("deep nesting") << "{\\rtf1 a" + QByteArray(100000, '{') + "b" + QByteArray(100000, '}') + "}"
                                  << u"ab"_s << false;
    QTest::newRow("deep nesting never closed") << "{\\rtf1 a" + QByteArray(100000, '{') << u"a"_s << true;
    QTest::newRow("huge numbers") << QByteArray("{\\rtf1\\fs99999999999999999999\\uc99999999999\\u9999999999 x\\cf-"
                                                "99999999999\\f999999999999 y\\up99999999999 z}")
                                  << u"\uFFFDyz"_s << false;
    // A \bin count beyond the input takes the rest of the input and flags damage.
    QTest::newRow("\\bin longer than the file") << QByteArray("{\\rtf1 a\\bin999999999999 bc}") << u"a"_s << true;
    QTest::newRow("\\bin negative") << QByteArray("{\\rtf1 a\\bin-5 b}") << u"ab"_s << false;
    QTest::newRow("control word that never ends")
        << "{\\rtf1 a\\" + QByteArray(100000, 'x') + " b}" << u"ab"_s << false;
    QTest::newRow("backslash at the very end") << QByteArray("{\\rtf1 a\\") << u"a"_s << true;
    // A hex escape with one digit yields that digit's value, here 4, and is flagged because the
    // input ends.
    QTest::newRow("hex escape cut short") << QByteArray("{\\rtf1 a\\'4") << u"a\u0004"_s << true;
    // Here the \' is dropped and the non-hex letters after it are read as text.
    QTest::newRow("bad hex escape") << QByteArray("{\\rtf1 a\\'zz}") << u"azz"_s << false;
    // The length 14 is given explicitly because the literal holds a NUL. NUL and 0x01 are dropped,
    // and 0x7f is kept.
    QTest::newRow("zero bytes and control characters")
        << QByteArray("{\\rtf1 a\0\x01\x7f b}", 14) << u"a\x7f b"_s << false;
    // Both tables get 100000 entries, numbered from 0, so f99999 and cf99999 refer to the last
    // entry of each.
    QByteArray manyFonts = "{\\rtf1{\\fonttbl";
    QByteArray manyColours = "{\\colortbl";
    for (int i = 0; i < 100000; ++i) {
        manyFonts += "{\\f" + QByteArray::number(i) + " F;}";
        manyColours += "\\red1;";
    }
    QTest::newRow("tables far larger than any real one")
        << manyFonts + "}" + manyColours + "}\\f99999\\cf99999 x}" << u"x"_s << false;
    // The bare magic counts as RTF, but with nothing after it the result is damaged and the
    // document is empty.
    QTest::newRow("just the magic") << QByteArray("{\\rtf") << QString() << true;
}

void TestRtf::damaged()
{
    QFETCH(QByteArray, rtf);
    QFETCH(QString, expected);
    QFETCH(bool, damaged);
    rtf::ReadResult result;
    QCOMPARE(read(rtf, &result), expected);
    QVERIFY(result.isRtf);
    // The damaged flag must match in both directions, so tolerated oddities must not be flagged.
    QCOMPARE(result.damaged, damaged);
}

void TestRtf::notRtf()
{
    QTextDocument doc;
    // The document is filled first, so a refused input can be seen to leave it untouched.
    doc.setPlainText(u"unchanged"_s);
    // Empty input, text before the magic, a magic cut short and raw non-ASCII bytes must all be
    // refused.
    for (const QByteArray &bytes :
        {QByteArray(), QByteArray("plain text {\\rtf1 x}"), QByteArray("{\\rt"), QByteArray("\xc4\xe3\xba\xc3")}) {
        const rtf::ReadResult result = rtf::readRtf(bytes, &doc);
        QVERIFY(!result.isRtf);
        QCOMPARE(doc.toPlainText(), u"unchanged"_s);
    }
    // A UTF-8 byte order mark before the magic is allowed, and a recognised input replaces the old
    // content.
    QVERIFY(rtf::readRtf("\xEF\xBB\xBF{\\rtf1 x}", &doc).isRtf);
    QCOMPARE(doc.toPlainText(), u"x"_s);
}

void TestRtf::readingInPartsMakesTheSameDocument_data()
{
    QTest::addColumn<QByteArray>("rtf");

    for (const char *name : {"word2016.rtf", "wordpad.rtf", "wps.rtf", "libreoffice74.rtf", "textbox.rtf", "shape.rtf",
             "footnote.rtf", "trailing.rtf", "big5-raw.rtf"})
        QTest::newRow(name) << fixture(name);
    const QByteArray head = "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 S;}{\\f1 Arial;}}\\f0 ";
    // With one-byte parts, the lead and trail bytes of each double-byte character arrive in
    // different parts.
    QTest::newRow("a double-byte character split by a part") << head + "\\'c4\\'e3\\'ba\\'c3 \xc4\xe3\\par}";
    QTest::newRow("a surrogate pair split by a part") << head + "\\u-10179?\\u-8704?x\\par}";
    QTest::newRow("paragraphs and tabs pending at a part's end")
        << head + "a\\par\\par\\tab\\tab{\\b b}\\par\\pard\\par}";
    QTest::newRow("formats changing between parts") << head + "a{\\b b{\\i\\f1 c}\\ul d}\\plain e\\par}";
    QTest::newRow("cut short") << head + "first\\par {\\b sec\\'c4";
    QTest::newRow("a stray brace") << head + "a}}b}";
    QTest::newRow("paragraph ends after the end") << head + "a}\\par\\par b}\\par";
    QTest::newRow("cut short inside a note") << head + "a{\\super\\chftn}{\\footnote\\ftnalt{\\super\\chftn} n\\par m";
    // A run's format is made when the run ends, from the font table as it is then.
    QTest::newRow("a font table changed after the text") << QByteArray("{\\rtf{\\fonttbl\\f0c}2\\fonttbl\\f");
    // Repeated 800 times, the paragraph is long enough to be split into continued blocks, with
    // runs and surrogate pairs crossing the cut points.
    QTest::newRow("a paragraph long enough to be cut, its formats changing") << head
            + "\\'c4\\'e3 word {\\b bold\\u-10179?\\u-8704?} {\\i\\f1 \\'a1\\'be1:23\\'a1\\'bf} "_ba.repeated(800)
            + "\\par end\\par}";
}

void TestRtf::readingInPartsMakesTheSameDocument()
{
    QFETCH(QByteArray, rtf);
    QTextDocument whole;
    const rtf::ReadResult wholeResult = rtf::readRtf(rtf, &whole);
    // Part sizes from 1 byte upward put part boundaries at every kind of position in the input.
    for (const qsizetype part : {1, 2, 3, 7, 64}) {
        QTextDocument doc;
        // The old text must be gone from the first part on. Undo must stay unavailable while
        // reading, and undo and redo must be enabled again afterwards.
        doc.setPlainText(u"what was there before"_s);
        rtf::Reading reading(rtf, &doc);
        QVERIFY(reading.isRtf());
        int parts = 0;
        while (!reading.atEnd()) {
            reading.readSome(part);
            ++parts;
            QVERIFY(!doc.isUndoAvailable());
            QVERIFY(!doc.toPlainText().contains(u"before"_s));
        }
        // More than one call is needed unless one part covers the whole input.
        QVERIFY(parts > 1 || part >= rtf.size());
        QCOMPARE(reading.bytesRead(), rtf.size());
        // everything() compares all properties, so reading in parts must produce exactly the
        // document that one readRtf call produces, damage flag included.
        QCOMPARE(everything(doc), everything(whole));
        QCOMPARE(reading.result().damaged, wholeResult.damaged);
        QVERIFY(doc.isUndoRedoEnabled());
    }
}

// Paragraphs whose format changes every few hundred characters, so that runs go on across where a long one is
// cut.
void buildFormatted(QTextDocument &doc, const QStringList &paragraphs)
{
    QTextCharFormat red = fmt(u"Arial"_s, 12);
    red.setForeground(QColor(200, 0, 0));
    red.setFontItalic(true);
    QTextCharFormat bold = fmt(u"宋体"_s, 10.5);
    bold.setFontWeight(QFont::Bold);
    const QTextCharFormat formats[] = {fmt(u"宋体"_s, 10.5), bold, red, fmt(u"黑体"_s, 16)};
    // Run lengths cycle through 5, 333 and 2900 while formats cycle through four. Since 3 and 4
    // share no factor, each length meets each format every 12 runs, and the run counter carries on
    // across paragraphs.
    const qsizetype lengths[] = {5, 333, 2900};
    QTextCursor cursor(&doc);
    int run = 0;
    for (qsizetype p = 0; p < paragraphs.size(); ++p) {
        // Each new paragraph starts in the first format.
        if (p > 0)
            cursor.insertBlock(QTextBlockFormat(), formats[0]);
        const QString &text = paragraphs.at(p);
        for (qsizetype at = 0; at < text.size(); ++run) {
            qsizetype end = qMin(text.size(), at + lengths[run % 3]);
            // If the cut would fall between a high and a low surrogate, it moves on by one, so no
            // run splits a pair.
            if (end < text.size() && text.at(end).isLowSurrogate())
                ++end;
            cursor.insertText(text.mid(at, end - at), formats[run % 4]);
            at = end;
        }
    }
}

void TestRtf::longParagraphsAreHeldInMarkedBlocks_data()
{
    QTest::addColumn<QStringList>("paragraphs");

    // Exactly 16 × 1024 characters is the longest paragraph the test allows to stay in one block.
    QTest::newRow("a paragraph just short enough to stay whole") << QStringList{QString(16 * 1024, u'a'), u"b"_s};
    QTest::newRow("a million letters") << QStringList{QString(1'000'000, u'a')};
    QTest::newRow("brackets with no place to wrap") << QStringList{QString(100'000, u'【')};
    QTest::newRow("words between short paragraphs")
        << QStringList{u"开头"_s, u"word and more words, "_s.repeated(5000), u"结尾"_s};
    QTest::newRow("characters beyond GBK, in surrogate pairs") << QStringList{u"\U00020000"_s.repeated(30'000)};
    // The first mark starts at character 4093, and its seven characters run to 4099, across the 4
    // × 1024 limit on a piece of a long paragraph. The split must therefore move to keep the mark
    // whole. The last mark ends 4080 characters before the end.
    QTest::newRow("time marks where pieces would end") << QStringList{
        QString(4093, u'【') + u"【12:34】"_s + QString(20'000, u'a') + u"【1:23】"_s + QString(4080, u'【')};
    // The empty paragraph between long ones must stay a single empty block.
    QTest::newRow("long paragraphs one after another")
        << QStringList{QString(20'000, u'x'), QString(40'000, u'y'), QString(), QString(17'000, u'z')};
}

// A paragraph too long to lay out quickly is held in blocks of a few thousand characters that go on with the
// line, and is written back as it was read, formats and all.
void TestRtf::longParagraphsAreHeldInMarkedBlocks()
{
    QFETCH(QStringList, paragraphs);
    QTextDocument source;
    buildFormatted(source, paragraphs);
    const QByteArray rtf = rtf::writeRtf(&source);
    QTextDocument doc;
    QVERIFY(!rtf::readRtf(rtf, &doc).damaged);

    QStringList lines;
    qsizetype marksWhole = 0;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        // Continued blocks are joined back onto the line they go on, which rebuilds the original
        // paragraphs.
        if (rtf::continuesLine(block))
            lines.last() += block.text();
        else
            lines << block.text();
        // This is checked before paragraphs.at(), so too many lines fail the test instead of
        // indexing past the end.
        QVERIFY(lines.size() <= paragraphs.size());
        const bool isLong = paragraphs.at(lines.size() - 1).size() > 16 * 1024;
        // The property and continuesLine() must agree, and only paragraphs over 16 × 1024
        // characters may be split.
        QCOMPARE(block.blockFormat().hasProperty(rtf::ContinuedLineProperty), rtf::continuesLine(block));
        QVERIFY(!rtf::continuesLine(block) || isLong);
        // length() counts the block separator, hence the -1. Pieces of a long paragraph hold at
        // most 4 × 1024 characters, and other blocks up to 16 × 1024.
        QVERIFY2(block.length() - 1 <= (isLong ? 4 * 1024 : 16 * 1024), qPrintable(QString::number(block.length())));
        // No block may begin with a low surrogate, so no pair is split between blocks.
        QVERIFY(block.text().isEmpty() || !block.text().front().isLowSurrogate());
        // Marks are counted per block, so a mark cut by a split would make this total fall short
        // of the count in the joined text.
        marksWhole += block.text().count(u"【12:34】"_s) + block.text().count(u"【1:23】"_s);
    }
    QCOMPARE(lines, paragraphs);
    const QString all = paragraphs.join(u'\n');
    QCOMPARE(marksWhole, all.count(u"【12:34】"_s) + all.count(u"【1:23】"_s));
    // Writing the read document must give back the same bytes, so split blocks must be written as
    // their single original paragraph with its formats.
    QCOMPARE(rtf::writeRtf(&doc), rtf);
}

QTEST_MAIN(TestRtf)
#include "tst_rtf.moc"
