#include "update/pageprefetch.h"

#include <QMutex>
#include <QTest>
#include <QThread>

#include <atomic>
#include <memory>

using namespace Qt::StringLiterals;

namespace {

// A fetch that takes a while, records where it ran, and notices two requests at once.
struct FakeNetwork
{
    struct Call
    {
        QByteArray address;
        QThread *thread;
    };

    update::FetchPage fetch()
    {
        return [this](const QByteArray &address) {
            if (inFlight.fetch_add(1) != 0)
                overlapped = true;
            QThread::msleep(30);
            {
                QMutexLocker lock(&mutex);
                calls.append({address, QThread::currentThread()});
            }
            inFlight.fetch_sub(1);
            return "page of " + address;
        };
    }

    QList<Call> takeCalls()
    {
        QMutexLocker lock(&mutex);
        return std::exchange(calls, {});
    }

    QMutex mutex;
    QList<Call> calls;
    std::atomic<int> inFlight{0};
    std::atomic<bool> overlapped{false};
};

} // namespace

class TestPagePrefetch : public QObject
{
    Q_OBJECT

private slots:
    void firstRequestTakesThePrefetchedPage();
    void otherAddressesAreFetchedAfterThePrefetch();
    void unusedPrefetchIsWaitedFor();
};

void TestPagePrefetch::firstRequestTakesThePrefetchedPage()
{
    FakeNetwork network;
    update::PagePrefetch prefetch(network.fetch(), "feed");
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    QList<FakeNetwork::Call> calls = network.takeCalls();
    QCOMPARE(calls.size(), 1);
    QVERIFY(calls.at(0).thread != QThread::currentThread());

    // A later check of the same page reads it anew.
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    calls = network.takeCalls();
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.at(0).thread, QThread::currentThread());
}

void TestPagePrefetch::otherAddressesAreFetchedAfterThePrefetch()
{
    FakeNetwork network;
    update::PagePrefetch prefetch(network.fetch(), "feed");
    QCOMPARE(prefetch.fetch("list"), "page of list"_ba);
    const QList<FakeNetwork::Call> calls = network.takeCalls();
    QCOMPARE(calls.size(), 2);
    QCOMPARE(calls.at(0).address, "feed"_ba);
    QCOMPARE(calls.at(1).address, "list"_ba);
    QVERIFY(!network.overlapped);
    // The prefetched page is spent: the feed itself is fetched when asked for.
    QCOMPARE(prefetch.fetch("feed"), "page of feed"_ba);
    QCOMPARE(network.takeCalls().size(), 1);
}

void TestPagePrefetch::unusedPrefetchIsWaitedFor()
{
    auto network = std::make_unique<FakeNetwork>();
    {
        update::PagePrefetch prefetch(network->fetch(), "feed");
    }
    // Gone only once its fetch ended, so the network it used can go too.
    QCOMPARE(network->inFlight.load(), 0);
    QCOMPARE(network->takeCalls().size(), 1);

    update::PagePrefetch nothing({}, "feed");
    QCOMPARE(nothing.fetch("feed"), QByteArray());
}

QTEST_MAIN(TestPagePrefetch)
#include "tst_pageprefetch.moc"
