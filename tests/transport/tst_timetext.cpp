/*
 * Tests the transport's time-text helpers against tables of inputs. Times written as minutes and
 * seconds, or as hours, minutes and seconds, are parsed into milliseconds, and a formatted
 * whole-second time must parse back to the same value. Marks written in full-width brackets are
 * found in transcript text, with their offsets and lengths checked. For a given character or caret
 * position, the mark there or before it is looked up. In every table, -1 stands for "no time" or
 * "no mark", so the optional results compare as plain ints.
 */
#include "transport/timetext.h"

#include <QTest>

using namespace Qt::StringLiterals;

class TestTimeText : public QObject
{
    Q_OBJECT

private slots:
    void parsesTimes_data();
    void parsesTimes();
    void findsMarksInText_data();
    void findsMarksInText();
    void markAtAndBeforeTheCaret_data();
    void markAtAndBeforeTheCaret();
    void aLongRunOfOpenBracketsStillFindsTheMark();
};

void TestTimeText::parsesTimes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("ms"); // -1: not a time
    QTest::newRow("zero") << u"0:00"_s << 0;
    QTest::newRow("seconds with a leading zero") << u"0:05"_s << 5000;
    // 12 × 60 + 34 = 754 s, so 754000 ms.
    QTest::newRow("as the position label writes it") << u"12:34"_s << 754000;
    // Without an hour part the minutes may pass 59: 62 × 60 + 5 = 3725 s, the same value as the
    // hour form two rows down.
    QTest::newRow("minutes past an hour, no hour part") << u"62:05"_s << 3725000;
    QTest::newRow("padded minutes") << u"05:30"_s << 330000;
    QTest::newRow("with an hour part") << u"1:02:05"_s << 3725000;
    QTest::newRow("padded hours") << u"01:00:00"_s << 3600000;
    // 35791 × 60000 = 2147460000, just under the int limit of 2147483647; one minute more gives
    // 2147520000, which overflows, and the "beyond" row is refused.
    QTest::newRow("the most an int of ms holds") << u"35791:00"_s << 2147460000;
    QTest::newRow("one-digit seconds") << u"1:7"_s << -1;
    QTest::newRow("no minutes") << u":30"_s << -1;
    QTest::newRow("letters") << u"abc"_s << -1;
    QTest::newRow("empty") << QString() << -1;
    QTest::newRow("a colon alone") << u":"_s << -1;
    QTest::newRow("no seconds") << u"1:"_s << -1;
    QTest::newRow("three-digit seconds") << u"1:234"_s << -1;
    // Seconds, and minutes after an hour part, must stay below 60.
    QTest::newRow("sixty seconds") << u"1:60"_s << -1;
    QTest::newRow("one-digit minutes after an hour") << u"1:2:03"_s << -1;
    QTest::newRow("sixty minutes after an hour") << u"1:60:00"_s << -1;
    QTest::newRow("no hours") << u":02:03"_s << -1;
    QTest::newRow("four parts") << u"1:00:00:00"_s << -1;
    QTest::newRow("a blank before") << u" 1:00"_s << -1;
    QTest::newRow("a blank after") << u"1:00 "_s << -1;
    QTest::newRow("a sign") << u"-1:00"_s << -1;
    QTest::newRow("full-width digits") << u"１:００"_s << -1;
    QTest::newRow("a full-width colon") << u"1：00"_s << -1;
    QTest::newRow("a decimal point") << u"1:00.5"_s << -1;
    QTest::newRow("beyond an int of ms") << u"35792:00"_s << -1;
    QTest::newRow("far beyond") << u"99999999999:00"_s << -1;
}

void TestTimeText::parsesTimes()
{
    QFETCH(QString, text);
    QFETCH(int, ms);
    const std::optional<int> parsed = transport::parseTimeText(text);
    // value_or(-1) turns a refused parse into the table's -1, so both outcomes compare in one
    // line.
    QCOMPARE(parsed.value_or(-1), ms);
    // What the window writes reads back as the same whole seconds.
    if (ms >= 0 && ms < 360000000)
        QCOMPARE(transport::parseTimeText(transport::formatTimeText(ms / 1000)).value_or(-1), ms);
}

namespace {

// Writes each mark as start+length=positionMs, joined by spaces, so a whole list compares as one
// string; an empty list joins to an empty string, which matches the rows that expect no marks.
QString describe(const QList<transport::TimeMark> &marks)
{
    QStringList parts;
    for (const transport::TimeMark &m : marks)
        parts.append(u"%1+%2=%3"_s.arg(m.start).arg(m.length).arg(m.positionMs));
    return parts.join(u' ');
}

} // namespace

void TestTimeText::findsMarksInText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("marks"); // start+length=ms
    // The two leading characters put the opening bracket at offset 2. The bracketed "1:05" spans 6
    // characters and reads as 65000 ms.
    QTest::newRow("one inside a sentence") << u"讲话【1:05】开始"_s << u"2+6=65000"_s;
    QTest::newRow("with an hour part") << u"【1:02:03】"_s << u"0+9=3723000"_s;
    QTest::newRow("two side by side") << u"【0:10】【0:20】"_s << u"0+6=10000 6+6=20000"_s;
    QTest::newRow("malformed brackets are plain text") << u"【1:7】【:30】【abc】【】"_s << QString();
    QTest::newRow("a malformed one before a good one") << u"【abc】【2:00】"_s << u"5+6=120000"_s;
    // The mark starts at the last opening bracket before the time, offset 1, and the first bracket
    // stays plain text.
    QTest::newRow("an inner bracket opens the mark") << u"【【1:00】"_s << u"1+6=60000"_s;
    QTest::newRow("an extra closing bracket stays outside") << u"【1:00】】"_s << u"0+6=60000"_s;
    QTest::newRow("not closed") << u"【1:00 and more"_s << QString();
    QTest::newRow("not opened") << u"1:00】"_s << QString();
    QTest::newRow("ASCII brackets are not marks") << u"[1:00]"_s << QString();
    QTest::newRow("a blank inside") << u"【 1:00】"_s << QString();
    // Only a valid time may sit between the brackets, so a closing bracket after other words makes
    // no mark.
    QTest::newRow("a closing bracket far away") << u"【1:00 is what he said at the start】"_s << QString();
}

void TestTimeText::findsMarksInText()
{
    QFETCH(QString, text);
    QFETCH(QString, marks);
    QCOMPARE(describe(transport::findTimeMarks(text)), marks);
}

void TestTimeText::markAtAndBeforeTheCaret_data()
{
    // "a【0:10】b【0:20】c": the first mark spans 1 to 6, the second 8 to 13.
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("at"); // ms of the mark holding the character at position, -1 for none
    QTest::addColumn<int>("atOrBefore"); // ms of the mark for a caret at position
    QTest::newRow("before every mark") << 0 << -1 << -1;
    QTest::newRow("on the opening bracket") << 1 << 10000 << 10000;
    QTest::newRow("inside the digits") << 4 << 10000 << 10000;
    QTest::newRow("on the closing bracket") << 6 << 10000 << 10000;
    // Offset 7 holds "b", which no mark covers; for a caret there, the mark just before it still
    // counts.
    QTest::newRow("just after the mark") << 7 << -1 << 10000;
    QTest::newRow("at the start of the next mark") << 8 << 20000 << 20000;
    // Offset 15 is the end of this 15-character text.
    QTest::newRow("at the end of the text") << 15 << -1 << 20000;
}

void TestTimeText::markAtAndBeforeTheCaret()
{
    QFETCH(int, position);
    QFETCH(int, at);
    QFETCH(int, atOrBefore);
    const QString text = u"a【0:10】b【0:20】c"_s;
    // A TimeMark with positionMs -1 stands in when no mark is found, matching the table's -1.
    QCOMPARE(transport::timeMarkAt(text, position).value_or(transport::TimeMark{0, 0, -1}).positionMs, at);
    QCOMPARE(
        transport::timeMarkAtOrBefore(text, position).value_or(transport::TimeMark{0, 0, -1}).positionMs, atOrBefore);
}

void TestTimeText::aLongRunOfOpenBracketsStillFindsTheMark()
{
    // After 200000 stray opening brackets, the mark starts at offset 200000 and reads 3 × 60000 =
    // 180000 ms.
    const QString text = QString(200000, QChar(u'【')) + u"【3:00】"_s;
    const QList<transport::TimeMark> marks = transport::findTimeMarks(text);
    QCOMPARE(marks.size(), 1);
    QCOMPARE(marks.constFirst().start, 200000);
    QCOMPARE(marks.constFirst().positionMs, 180000);
}

QTEST_GUILESS_MAIN(TestTimeText)
#include "tst_timetext.moc"
