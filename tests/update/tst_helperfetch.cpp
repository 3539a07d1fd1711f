// Pages fetched through the helper process, against a local server and against helpers that misbehave.
#include "support/localhttpserver.h"
#include "support/quicklimits.h"
#include "update/curl/helperfetch.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using testing::quickLimits;
using update::curl::FetchLimits;

namespace {

// Path to the built helper program, supplied by the build; initTestCase fails if no file exists
// there.
const QString helper = QStringLiteral(FETCH_HELPER);

} // namespace

// Runs fetchPageInHelper with the real helper against the shared server, and with shell scripts
// that stand in for misbehaving helpers.
class TestHelperFetch : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void bodyArrivesWhole_data();
    void bodyArrivesWhole();
    void stalledBodyKeepsWhatWasRead();
    void misbehavingHelperIsBounded_data();
    void misbehavingHelperIsBounded();
    void nothingToRunFetchesNothing();
    void helperIsFoundBesideOrInLibexec();

private:
    // Writes a shell script that the owner can execute into m_dir and returns its path, or an
    // empty path if writing fails.
    QString script(const char *name, const QByteArray &body);

    testing::LocalHttpServer m_server;
    QTemporaryDir m_dir;
};

void TestHelperFetch::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(m_server.start());
    QVERIFY2(QFile::exists(helper), qPrintable(helper));
}

QString TestHelperFetch::script(const char *name, const QByteArray &body)
{
    const QString path = m_dir.filePath(QString::fromLatin1(name));
    QFile file(path);
    // A failed open or write returns an empty path, which the caller rejects with QVERIFY.
    if (!file.open(QIODevice::WriteOnly) || file.write("#!/bin/sh\n" + body + "\n") < 0)
        return {};
    file.close();
    // Owner read, write and execute bits let the script be started as a program.
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

void TestHelperFetch::bodyArrivesWhole_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::newRow("a feed") << QByteArray("a########b########5.1########http://x/dl########");
    // The explicit length keeps the zero byte and the bytes after it, so the result must carry
    // binary output intact.
    QTest::newRow("GBK bytes and zero bytes") << QByteArray("\xb0\xe6\xb1\xbe\0\x01\xff", 7);
    // 3 MiB plus 17 bytes, with the first and last bytes marked, so a loss at either end shows.
    QByteArray large(3 * 1024 * 1024 + 17, 'x');
    large[0] = 'A';
    large[large.size() - 1] = 'Z';
    QTest::newRow("more than a pipe holds") << large;
}

void TestHelperFetch::bodyArrivesWhole()
{
    QFETCH(QByteArray, body);
    m_server.serve("/page", body);
    FetchLimits limits = quickLimits();
    // The larger bound leaves time for the 3 MiB body.
    limits.totalTimeoutMs = 10000;
    QCOMPARE(update::curl::fetchPageInHelper(helper, m_server.address("/page"), limits), body);
    // The helper sends the same plain HTTP/1.0 GET as the in-process fetch.
    QVERIFY(m_server.requests().constLast().startsWith("GET /page HTTP/1.0\r\n"));
}

void TestHelperFetch::stalledBodyKeepsWhatWasRead()
{
    testing::LocalHttpServer::Answer stall;
    stall.kind = testing::LocalHttpServer::Kind::Stall;
    stall.body = "a########b########5.1";
    stall.announcedLength = 1000;
    m_server.serve("/stall", stall);
    // A stalled body comes back partially through the helper too.
    QCOMPARE(update::curl::fetchPageInHelper(helper, m_server.address("/stall"), quickLimits()), stall.body);
}

void TestHelperFetch::misbehavingHelperIsBounded_data()
{
    // behaviour is the script body, expected is what fetchPageInHelper must return, and atMostMs
    // bounds the elapsed time.
    QTest::addColumn<QByteArray>("behaviour");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<int>("atMostMs");
    // The request bound (1.5 s) and the second of grace, with room for a slow machine.
    QTest::newRow("hangs after writing: killed, what it wrote is kept")
        << QByteArray("printf partial; exec sleep 60") << QByteArray("partial") << 6000;
    // The background sleep keeps the output open after the script's own process ends, so the call
    // cannot wait for end of output and must stop at the bound.
    QTest::newRow("hangs holding its output open in a child")
        << QByteArray("printf partial; sleep 60 2>/dev/null & wait") << QByteArray("partial") << 6000;
    // The script writes 5000 zero bytes; with the cap of 1000 set below, exactly 1000 come back.
    QTest::newRow("writes past the body cap: cut at the cap")
        << QByteArray("head -c 5000 /dev/zero") << QByteArray(1000, '\0') << 3000;
    // The script sends itself SIGSEGV after printing, and the printed bytes are still returned.
    QTest::newRow("crashes") << QByteArray("printf gone; kill -SEGV $$") << QByteArray("gone") << 3000;
}

void TestHelperFetch::misbehavingHelperIsBounded()
{
    QFETCH(QByteArray, behaviour);
    QFETCH(QByteArray, expected);
    QFETCH(int, atMostMs);
    const QString path = script("helper.sh", behaviour);
    QVERIFY(!path.isEmpty());
    FetchLimits limits = quickLimits();
    // The cap of 1000 matches the expected output of the write-past-cap row.
    limits.maxBodyBytes = 1000;
    QElapsedTimer timer;
    timer.start();
    // The scripts ignore the address, so nothing is fetched from it; only the script's behaviour
    // is measured.
    QCOMPARE(update::curl::fetchPageInHelper(path, "http://127.0.0.1:1/", limits), expected);
    QVERIFY2(timer.elapsed() < atMostMs, qPrintable(QString::number(timer.elapsed())));
}

void TestHelperFetch::nothingToRunFetchesNothing()
{
    const qsizetype before = m_server.requests().size();
    // An empty address, an empty helper path and a missing helper file all return nothing without
    // making a request.
    QCOMPARE(update::curl::fetchPageInHelper(helper, QByteArray(), quickLimits()), QByteArray());
    QCOMPARE(update::curl::fetchPageInHelper(QString(), m_server.address("/page"), quickLimits()), QByteArray());
    QCOMPARE(update::curl::fetchPageInHelper(
                 m_dir.filePath(QStringLiteral("missing")), m_server.address("/page"), quickLimits()),
        QByteArray());
    QCOMPARE(m_server.requests().size(), before);
}

void TestHelperFetch::helperIsFoundBesideOrInLibexec()
{
    QTemporaryDir root;
    QVERIFY(root.isValid());
    // A fake install tree, with bin as the program directory and a helper directory under libexec.
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("bin")));
    QVERIFY(QDir(root.path()).mkpath(QStringLiteral("libexec/vornel-transcriber")));
    const QString bin = root.filePath(QStringLiteral("bin"));
    const QString name = QString::fromLatin1(update::curl::FetchHelperName);
    // With no helper in either place, the result is empty.
    QCOMPARE(update::curl::fetchHelperPath(bin), QString());

    // Installed: in libexec. Only an executable file counts.
    const QString installed = root.filePath(QStringLiteral("libexec/vornel-transcriber/") + name);
    QVERIFY(QFile::copy(helper, installed));
    // A copy that is readable but not executable is not accepted.
    QFile::setPermissions(installed, QFile::ReadOwner);
    QCOMPARE(update::curl::fetchHelperPath(bin), QString());
    QFile::setPermissions(installed, QFile::ReadOwner | QFile::ExeOwner);
    QCOMPARE(update::curl::fetchHelperPath(bin), installed);

    // A build tree: beside the program, which wins.
    const QString beside = bin + QLatin1Char('/') + name;
    // Once a helper sits beside the program, it is returned in preference to the libexec copy.
    QVERIFY(QFile::copy(helper, beside));
    QCOMPARE(update::curl::fetchHelperPath(bin), beside);
    // An empty program directory gives no path.
    QCOMPARE(update::curl::fetchHelperPath(QString()), QString());
}

QTEST_GUILESS_MAIN(TestHelperFetch)
#include "tst_helperfetch.moc"
