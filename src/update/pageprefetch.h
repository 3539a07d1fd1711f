#pragma once

#include "update/feed.h"

#include <QByteArray>
#include <QDeadlineTimer>

#include <memory>

namespace update {

// Fetches one page on a worker thread from construction on, so a slow network overlaps with building the window.
// The first request for that address takes the prefetched body if it has come within waitMs of construction;
// a body that comes later is dropped and that request counts as failed, so a network that drops or stalls holds
// nothing up for longer than the bound. Other addresses, and later requests for the same one, are fetched afresh
// on the calling thread, possibly while the prefetch still runs.
// For one thread: the one that owns the object.
class PagePrefetch
{
public:
    static constexpr int WaitForever = -1;

    PagePrefetch(FetchPage fetchPage, QByteArray address, int waitMs = WaitForever);
    // Does not wait for a fetch still under way: its thread owns a copy of fetchPage and ends on its own.
    ~PagePrefetch();

    PagePrefetch(const PagePrefetch &) = delete;
    PagePrefetch &operator=(const PagePrefetch &) = delete;

    QByteArray fetch(const QByteArray &address);

private:
    struct Pending;

    FetchPage m_fetchPage;
    QByteArray m_address;
    QDeadlineTimer m_deadline;
    std::shared_ptr<Pending> m_pending;
};

} // namespace update
