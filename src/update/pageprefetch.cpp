/*
 * Starts one page fetch on a detached thread at construction and hands its body to the first fetch
 * call, waiting no longer than the deadline. The worker and the object share a Pending through a
 * shared_ptr, so whichever finishes last frees it. The object never joins the thread.
 */
#include "update/pageprefetch.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace update {

// Filled by the worker under mutex; done tells a timed-out wait apart from an empty body.
struct PagePrefetch::Pending
{
    std::mutex mutex;
    std::condition_variable arrived;
    bool done = false;
    QByteArray body;
};

PagePrefetch::PagePrefetch(FetchPage fetchPage, QByteArray address, int waitMs)
    : m_fetchPage(std::move(fetchPage))
    , m_address(std::move(address))
    , m_deadline(waitMs < 0 ? QDeadlineTimer(QDeadlineTimer::Forever) : QDeadlineTimer(waitMs))
{
    if (!m_fetchPage || m_address.isEmpty())
        return;
    auto pending = std::make_shared<Pending>();
    try {
        // The thread captures copies and the shared Pending, never this, so it may outlive the
        // object.
        std::thread([pending, fetchPage = m_fetchPage, address = m_address] {
            QByteArray body = fetchPage(address);
            const std::lock_guard<std::mutex> lock(pending->mutex);
            pending->body = std::move(body);
            pending->done = true;
            pending->arrived.notify_all();
        }).detach();
        // Set only once the thread runs; if starting it throws, m_pending stays null and fetch
        // goes straight to m_fetchPage.
        m_pending = std::move(pending);
    } catch (const std::system_error &) {
        // No thread to spare: the page is fetched when it is asked for.
    }
}

PagePrefetch::~PagePrefetch() = default;

QByteArray PagePrefetch::fetch(const QByteArray &address)
{
    // Whatever the address, the first call takes m_pending away, so later calls never see the
    // prefetch.
    if (const std::shared_ptr<Pending> pending = std::exchange(m_pending, {}); pending && address == m_address) {
        std::unique_lock<std::mutex> lock(pending->mutex);
        const auto done = [&pending] { return pending->done; };
        if (m_deadline.isForever())
            pending->arrived.wait(lock, done);
        else
            pending->arrived.wait_until(lock, m_deadline.deadline<std::chrono::steady_clock>(), done);
        // After a timeout done is still false and the result is empty; a body that comes later is
        // freed with the last Pending reference.
        return pending->done ? std::move(pending->body) : QByteArray();
    }
    return m_fetchPage ? m_fetchPage(address) : QByteArray();
}

} // namespace update
