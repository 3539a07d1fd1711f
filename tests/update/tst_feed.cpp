/*
 * Tests the update feed path from download to pieces. A local HTTP server serves each page, and
 * update::curl::fetchPage downloads it under bounded limits. update::pageText, splitFeed,
 * splitText, textBetween and downloadAddress then cut the bytes into pieces. Every test shares the
 * one m_server started in initTestCase, so each case registers its path before fetching and counts
 * requests relative to what earlier tests left behind. The fetch tests check the exact request
 * head, error pages, redirects, and refused, silent, stalled and oversized answers; each is
 * expected to end with a body, a partial body or nothing, never an exception.
 */
#include "support/localhttpserver.h"
#include "support/quicklimits.h"
#include "update/curl/curlfetch.h"
#include "update/feed.h"

#include <QElapsedTimer>
#include <QTest>

using testing::quickLimits;
using update::curl::FetchLimits;

namespace {

// Wraps the C string with no conversion, so the row's bytes reach the server exactly as written;
// the copy stops at the first zero byte.
QByteArray gbk(const char *utf8Free)
{
    return QByteArray(utf8Free);
}

} // namespace

// Each fetch test serves a path on the shared server, then compares what fetchPage returns with
// what was served.
class TestFeed : public QObject
{
    Q_OBJECT

private slots:
    // If the server cannot start here, Qt Test skips every test in the class.
    void initTestCase() { QVERIFY(m_server.start()); }

    void feedPagesAreCutIntoPieces_data();
    void feedPagesAreCutIntoPieces();
    void markersInsideTwoByteCharactersDoNotMatch();
    void downloadAddressUnescapesOneLevel_data();
    void downloadAddressUnescapesOneLevel();
    void textBetweenFindsTheFirstPair_data();
    void textBetweenFindsTheFirstPair();

    void requestIsAPlainUncachedGet();
    void errorPagesAreReturnedLikeAnyOther();
    void redirectsAreFollowedToWebAddressesOnly();
    void refusedConnectionGivesNothing();
    void silentServerEndsAtTheBound();
    void stalledBodyKeepsWhatWasRead();
    void hugeBodyIsCapped();
    void emptyAddressFetchesNothing();

private:
    // Served paths and recorded requests accumulate across tests, which is why request counts are
    // compared with a value taken before each fetch.
    testing::LocalHttpServer m_server;
};

void TestFeed::feedPagesAreCutIntoPieces_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<QByteArray>>("pieces");
    // Eight number signs form one marker, and the entity in the fourth piece is left escaped at
    // this stage.
    QTest::newRow("five pieces") << QByteArray("a########b########5.1########x&amp;y########z")
                                 << QList<QByteArray>{"a", "b", "5.1", "x&amp;y", "z"};
    QTest::newRow("same version still cut")
        << QByteArray("a########b########5.0########x########z") << QList<QByteArray>{"a", "b", "5.0", "x", "z"};
    // A marker at the very end of the text does not add an empty fifth piece.
    QTest::newRow("fourth marker at the end leaves no empty piece")
        << QByteArray("a########b########5.1########x########") << QList<QByteArray>{"a", "b", "5.1", "x"};
    // Splitting stops after five pieces, and the text after the fifth marker (q, r, s) is dropped.
    QTest::newRow("seven markers stop at five pieces")
        << QByteArray("a########b########5.1########x########z########q########r########s")
        << QList<QByteArray>{"a", "b", "5.1", "x", "z"};
    // Sixteen leading number signs are two markers, so the first two pieces are empty.
    QTest::newRow("two leading markers give empty pieces")
        << QByteArray("################5.1########u########v") << QList<QByteArray>{"", "", "5.1", "u", "v"};
    // The pair \x81# is read as one character, leaving only seven number signs, so no marker
    // matches there; the fourth piece runs to the next real marker, and z becomes the fifth.
    QTest::newRow("a lead byte swallows the first number sign")
        << QByteArray("a########b########5.1########\x81########x########z")
        << QList<QByteArray>{"a", "b", "5.1", "\x81########x", "z"};
    QTest::newRow("GBK text around the markers")
        << gbk("\xb2\xe2########\xca\xd4########5.1########http://h/\xd6\xd0########\xce\xb2")
        << QList<QByteArray>{"\xb2\xe2", "\xca\xd4", "5.1", "http://h/\xd6\xd0", "\xce\xb2"};
    // An empty body gives no pieces at all, not one empty piece.
    QTest::newRow("empty body") << QByteArray() << QList<QByteArray>{};
    // The explicit length keeps the leading zero byte; pageText stops there, so the text is empty
    // and no pieces result.
    QTest::newRow("first byte zero") << QByteArray("\0a########b########5.1########x########z", 40)
                                     << QList<QByteArray>{};
    // Text ends at the zero byte after 5.1, so only three pieces remain.
    QTest::newRow("zero byte ends the text")
        << QByteArray("a########b########5.1\0########x########z", 41) << QList<QByteArray>{"a", "b", "5.1"};
    QTest::newRow("page without markers")
        << QByteArray("<html>nothing here</html>") << QList<QByteArray>{"<html>nothing here</html>"};
}

void TestFeed::feedPagesAreCutIntoPieces()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<QByteArray>, pieces);
    m_server.serve("/feed", body);
    const QByteArray fetched = update::curl::fetchPage(m_server.address("/feed"), quickLimits());
    // Checking the fetched bytes first separates a transfer fault from a splitting fault.
    QCOMPARE(fetched, body);
    QCOMPARE(update::splitFeed(update::pageText(fetched)), pieces);
}

void TestFeed::markersInsideTwoByteCharactersDoNotMatch()
{
    // 中文: the middle bytes D0 CE are no character of their own.
    const QByteArray text("\xd6\xd0\xce\xc4");
    // The marker bytes straddle two characters, so no split happens and the whole text is the
    // single piece.
    QCOMPARE(update::splitText(text, "\xd0\xce"), QList<QByteArray>{text});
    // The start marker is only the second byte of a character, so it is not found, and the result
    // is empty.
    QCOMPARE(update::textBetween(text, "\xd0", "\xc4"), QByteArray());
    // On a character boundary the same bytes do match.
    QCOMPARE(update::splitText("a\xd0\xce"
                               "b",
                 "\xd0\xce"),
        (QList<QByteArray>{"a", "b"}));
    // An empty separator leaves the text whole.
    QCOMPARE(update::splitText("abc", ""), QList<QByteArray>{"abc"});
}

void TestFeed::downloadAddressUnescapesOneLevel_data()
{
    QTest::addColumn<QByteArray>("piece");
    QTest::addColumn<QByteArray>("address");
    // downloadAddress reads the fourth piece, at index 3, and turns each &amp; into &.
    QTest::newRow("single escape") << QByteArray("x&amp;y") << QByteArray("x&y");
    // a&amp;amp;b loses one &amp; and becomes a&amp;b; the newly formed &amp; is not scanned
    // again.
    QTest::newRow("double escape keeps one level") << QByteArray("a&amp;amp;b") << QByteArray("a&amp;b");
    QTest::newRow("every occurrence") << QByteArray("h?a=1&amp;b=2&amp;c=3") << QByteArray("h?a=1&b=2&c=3");
    // The match is case-sensitive, so &AMP; stays.
    QTest::newRow("case matters") << QByteArray("a&AMP;b") << QByteArray("a&AMP;b");
}

void TestFeed::downloadAddressUnescapesOneLevel()
{
    QFETCH(QByteArray, piece);
    QFETCH(QByteArray, address);
    QCOMPARE(update::downloadAddress({"a", "b", "5.1", piece, "z"}), address);
}

void TestFeed::textBetweenFindsTheFirstPair_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("expected");
    // The ] before the first [ is ignored; the first [ is at index 3, and the first ] after it
    // closes the pair, giving a.
    QTest::newRow("first start, first end after it") << QByteArray("x]y[a]b[c]") << QByteArray("a");
    QTest::newRow("end missing after start") << QByteArray("x]y[abc") << QByteArray();
    QTest::newRow("start missing") << QByteArray("abc]") << QByteArray();
    // An empty span returns the same empty array as a missing marker.
    QTest::newRow("nothing between") << QByteArray("[]") << QByteArray();
}

void TestFeed::textBetweenFindsTheFirstPair()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, expected);
    QCOMPARE(update::textBetween(text, "[", "]"), expected);
}

void TestFeed::requestIsAPlainUncachedGet()
{
    // The percent escape in the query must reach the request line untouched.
    m_server.serve("/feed?a=%41&b=c", "ok");
    const qsizetype before = m_server.requests().size();
    QCOMPARE(update::curl::fetchPage(m_server.address("/feed?a=%41&b=c"), quickLimits()), QByteArray("ok"));
    const QList<QByteArray> requests = m_server.requests();
    QCOMPARE(requests.size(), before + 1);
    const QByteArray head = requests.last();
    // The request is a plain HTTP/1.0 GET of the path exactly as given.
    QVERIFY2(head.startsWith("GET /feed?a=%41&b=c HTTP/1.0\r\n"), head.constData());
    QVERIFY(head.contains("\r\nUser-Agent: Mozilla/4.0 (compatible; MSIE 6.0; Windows NT 5.0)\r\n"));
    QVERIFY(head.contains("\r\nAccept: */*\r\n"));
    QVERIFY(head.contains("\r\nPragma: no-cache\r\n"));
    QVERIFY(head.contains("\r\nCache-Control: no-cache\r\n"));
    // Headers are matched case-insensitively by lowering the whole head; neither Referer nor
    // Accept-Encoding may appear.
    QVERIFY(!head.toLower().contains("\r\nreferer:"));
    QVERIFY(!head.toLower().contains("\r\naccept-encoding:"));
}

void TestFeed::errorPagesAreReturnedLikeAnyOther()
{
    // A 500 answer still yields its body.
    m_server.serve("/gone", "<html>gone</html>", "500 Internal Server Error");
    QCOMPARE(update::curl::fetchPage(m_server.address("/gone"), quickLimits()), QByteArray("<html>gone</html>"));
    // An unserved path returns the server's own 404 page rather than nothing.
    QVERIFY(update::curl::fetchPage(m_server.address("/never-served"), quickLimits()).contains("404"));
}

void TestFeed::redirectsAreFollowedToWebAddressesOnly()
{
    m_server.serve("/target", "moved here");
    testing::LocalHttpServer::Answer moved;
    moved.status = "302 Found";
    moved.body = "see elsewhere";
    moved.headers = "Location: " + m_server.address("/target") + "\r\n";
    m_server.serve("/moved", moved);
    // The 302 is followed to the http target, so its body replaces the redirect's own body.
    QCOMPARE(update::curl::fetchPage(m_server.address("/moved"), quickLimits()), QByteArray("moved here"));

    moved.headers = "Location: file:///etc/hostname\r\n";
    m_server.serve("/to-file", moved);
    // A redirect to a file: address yields nothing, not even the redirect's body.
    QCOMPARE(update::curl::fetchPage(m_server.address("/to-file"), quickLimits()), QByteArray());
}

void TestFeed::refusedConnectionGivesNothing()
{
    const quint16 port = testing::LocalHttpServer::refusingPort();
    // Zero means no port could be obtained.
    QVERIFY(port != 0);
    QCOMPARE(
        update::curl::fetchPage("http://127.0.0.1:" + QByteArray::number(port) + "/feed", quickLimits()), QByteArray());
}

void TestFeed::silentServerEndsAtTheBound()
{
    testing::LocalHttpServer::Answer silent;
    // The server accepts the connection but never replies, so only the limits in quickLimits end
    // the fetch.
    silent.kind = testing::LocalHttpServer::Kind::NeverAnswer;
    m_server.serve("/silent", silent);
    QElapsedTimer timer;
    timer.start();
    QCOMPARE(update::curl::fetchPage(m_server.address("/silent"), quickLimits()), QByteArray());
    // Far below an unbounded wait, with room for a slow machine.
    QVERIFY2(timer.elapsed() < 10000, qPrintable(QString::number(timer.elapsed())));
}

void TestFeed::stalledBodyKeepsWhatWasRead()
{
    testing::LocalHttpServer::Answer stall;
    stall.kind = testing::LocalHttpServer::Kind::Stall;
    // The server announces 1000 bytes, sends only these, then stops; fetchPage must return the
    // bytes received rather than nothing.
    stall.body = "a########b########5.1";
    stall.announcedLength = 1000;
    m_server.serve("/stall", stall);
    QCOMPARE(update::curl::fetchPage(m_server.address("/stall"), quickLimits()), stall.body);
}

void TestFeed::hugeBodyIsCapped()
{
    const FetchLimits limits;
    // The body exceeds the default cap by 3 MiB, and a distinct first byte makes a shifted slice
    // fail the comparison.
    QByteArray huge(limits.maxBodyBytes + 3 * 1024 * 1024, 'x');
    huge[0] = 'A';
    m_server.serve("/huge", huge);
    FetchLimits bounded = limits;
    // Default limits apart from the time bound, so the cap is the only thing that cuts the body.
    bounded.totalTimeoutMs = 10000;
    const QByteArray fetched = update::curl::fetchPage(m_server.address("/huge"), bounded);
    // The body is cut at exactly maxBodyBytes, and the cut keeps the start of the page.
    QCOMPARE(fetched.size(), limits.maxBodyBytes);
    QVERIFY(fetched == huge.left(limits.maxBodyBytes));
}

void TestFeed::emptyAddressFetchesNothing()
{
    const qsizetype before = m_server.requests().size();
    // Neither an empty address nor a file: address reaches the server, so the request count is
    // unchanged.
    QCOMPARE(update::curl::fetchPage(QByteArray(), quickLimits()), QByteArray());
    QCOMPARE(update::curl::fetchPage("file:///etc/hostname", quickLimits()), QByteArray());
    QCOMPARE(m_server.requests().size(), before);
}

QTEST_GUILESS_MAIN(TestFeed)
#include "tst_feed.moc"
