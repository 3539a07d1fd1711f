#pragma once

#include "update/feed.h"

#include <QByteArray>

#include <future>

namespace update {

// Fetches one page on a worker thread from construction on, so a slow network overlaps with building the window.
// The first request for that address takes the prefetched body; other addresses, and later requests for the same
// one, are fetched afresh. Requests never overlap, so the fetch function needs no locking of its own.
// For one thread: the one that owns the object.
class PagePrefetch
{
public:
    PagePrefetch(FetchPage fetchPage, QByteArray address);
    ~PagePrefetch(); // waits for a fetch still under way

    PagePrefetch(const PagePrefetch &) = delete;
    PagePrefetch &operator=(const PagePrefetch &) = delete;

    QByteArray fetch(const QByteArray &address);

private:
    FetchPage m_fetchPage;
    QByteArray m_address;
    std::future<QByteArray> m_pending;
};

} // namespace update
