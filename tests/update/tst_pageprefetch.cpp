#include "support/localhttpserver.h"
#include "support/quicklimits.h"
#include "update/curl/curlfetch.h"
#include "update/pageprefetch.h"

#include <QMutex>
#include <QSemaphore>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fetch that records where it ran. A held network answers the feed only once released, so a test shows
// that nothing waited for it.
struct FakeNetwork
{
    struct Call
    {
        QByteArray address;
        QThread *thread;
    };

    // The fetch owns the network with the test: a prefetch left running may outlive the test's scope.
    static update::FetchPage fetcher(const std::shared_ptr<FakeNetwork> &network)
    {
        return [network](const QByteArray &address) {
            if (network->held && address == "feed")
                network->release.acquire();
            else
                QThread::msleep(30);
            {
                QMutexLocker lock(&network->mutex);
                network->calls.append({address, QThread::currentThread()});
            }
            ++network->finished;
            return "page of " + address;
        };
    }

    QList<Call> takeCalls()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }

    bool held = false;
    QSemaphore release;
    QMutex mutex;
    QList<Call> calls;
    std::atomic<int> finished{0};
};

} // namespace

class TestPagePrefetch : public QObject
{
    Q_OBJECT

private slots:
    void firstRequestTakesThePrefetchedPage_data();
    void firstRequestTakesThePrefetchedPage();
    void otherAddressesAreFetchedAfresh();
    void pageLaterThanTheBoundCountsAsFailed();
    void silentServerIsGivenUpAtTheBound();
    void runningPrefetchIsNotWaitedFor();
};

void TestPagePrefetch::firstRequestTakesThePrefetchedPage_data()
{
    QTest::addColumn<int>("waitMs");
    QTest::newRow("waiting as long as it takes") << int(update::PagePrefetch::WaitForever);
    QTest::newRow("within the bound") << 60000;
}

void TestPagePrefetch::firstRequestTakesThePrefetchedPage()
{
    QFETCH(int, waitMs);
    auto network = std::make_shared<FakeNetwork>();
    update::PagePrefetch prefetch(FakeNetwork::fetcher(network), "feed", waitMs);
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    QList<FakeNetwork::Call> calls = network->takeCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls.at(0).thread != QThread::currentThread());

    // A later check of the same page reads it anew.
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    calls = network->takeCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).thread, QThread::currentThread());
}

void TestPagePrefetch::otherAddressesAreFetchedAfresh()
{
    auto network = std::make_shared<FakeNetwork>();
    network->held = true;
    update::PagePrefetch prefetch(FakeNetwork::fetcher(network), "feed");
    // Served while the prefetch still waits for its network.
    QCOMPARE(prefetch.fetch("list"), "page of list"_ba);
    QCOMPARE(network->finished.load(), 1);
    network->release.release();
    QTRY_COMPARE(network->finished.load(), 2);
    // The prefetched page is not kept for a later request: the feed itself is fetched when asked for.
    network->release.release();
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    const QList<FakeNetwork::Call> calls = network->takeCalls();
    QCOMPARE(calls.size(), 3);
    QCOMPARE(calls.at(2).thread, QThread::currentThread());
}

void TestPagePrefetch::pageLaterThanTheBoundCountsAsFailed()
{
    auto network = std::make_shared<FakeNetwork>();
    network->held = true;
    update::PagePrefetch prefetch(FakeNetwork::fetcher(network), "feed", 50);
    // Without the bound this would wait for a network that never answers.
    QCOMPARE(prefetch.fetch("feed"), QByteArray());
    QCOMPARE(network->finished.load(), 0);

    // The late page is dropped; asking again fetches afresh.
    network->release.release(2);
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    QTRY_COMPARE(network->finished.load(), 2);
}

void TestPagePrefetch::silentServerIsGivenUpAtTheBound()
{
    testing::LocalHttpServer server;
    QVERIFY(server.start());
    testing::LocalHttpServer::Answer silent;
    silent.kind = testing::LocalHttpServer::Kind::NeverAnswer;
    server.serve("/feed", silent);

    auto ended = std::make_shared<std::atomic<bool>>(false);
    const update::FetchPage fetch = [ended](const QByteArray &address) {
        QByteArray body = update::curl::fetchPage(address, testing::quickLimits());
        *ended = true;
        return body;
    };
    update::PagePrefetch prefetch(fetch, server.address("/feed"), 200);
    QCOMPARE(prefetch.fetch(server.address("/feed")), QByteArray());
    // Given up by the prefetch, not ended by the request's own bound.
    QVERIFY(!*ended);
    QTRY_VERIFY_WITH_TIMEOUT(*ended, 10000);
}

void TestPagePrefetch::runningPrefetchIsNotWaitedFor()
{
    auto network = std::make_shared<FakeNetwork>();
    network->held = true;
    {
        update::PagePrefetch prefetch(FakeNetwork::fetcher(network), "feed");
    }
    // Gone while its fetch still runs; the fetch ends on its own with its own share of the network.
    QCOMPARE(network->finished.load(), 0);
    network->release.release();
    QTRY_COMPARE(network->finished.load(), 1);

    update::PagePrefetch nothing({}, "feed");
    QCOMPARE(nothing.fetch("feed"), QByteArray());
}

QTEST_MAIN(TestPagePrefetch)
#include "tst_pageprefetch.moc"
