#include "update/pageprefetch.h"

#include <system_error>

namespace update {

PagePrefetch::PagePrefetch(FetchPage fetchPage, QByteArray address)
    : m_fetchPage(std::move(fetchPage))
    , m_address(std::move(address))
{
    if (!m_fetchPage || m_address.isEmpty())
        return;
    try {
        m_pending = std::async(std::launch::async, m_fetchPage, m_address);
    } catch (const std::system_error &) {
        // No thread to spare: the page is fetched when it is asked for.
    }
}

PagePrefetch::~PagePrefetch()
{
    if (m_pending.valid())
        m_pending.wait();
}

QByteArray PagePrefetch::fetch(const QByteArray &address)
{
    if (m_pending.valid()) {
        QByteArray body = m_pending.get();
        if (address == m_address)
            return body;
    }
    return m_fetchPage ? m_fetchPage(address) : QByteArray();
}

} // namespace update
