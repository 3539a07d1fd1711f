/*
 * Scrapes a blog list page by fixed HTML markers into program entries, each with a title and a
 * link prefixed by siteRoot. The first page also gives the addresses of the further list pages.
 */
#include "programlist.h"

namespace update {

void scrapeListPage(const QByteArray &text, bool firstPage, const QByteArray &siteRoot, ProgramLists lists)
{
    // If either bounding marker is missing the area is empty and the page yields no entries.
    const QByteArray area = textBetween(
        text, QByteArrayLiteral("<div id=mod_bloglist class=mod>"), QByteArrayLiteral("<div id=mod_artclg class=mod>"));
    const QList<QByteArray> blocks = splitText(area, QByteArrayLiteral("<div class=tit>"));
    // Piece 0 is the text before the first title marker, so it is skipped.
    for (qsizetype i = 1; i < blocks.size(); ++i) {
        const QByteArray &block = blocks.at(i);
        ProgramEntry entry;
        entry.title = textBetween(
            block, QByteArrayLiteral("\" target=_blank>"), QByteArrayLiteral("</a></div><div class=date>"));
        // A block without these markers gives an empty title, or a link that is siteRoot alone.
        entry.link
            = siteRoot + textBetween(block, QByteArrayLiteral("<a href=\""), QByteArrayLiteral("\" target=_blank>"));
        lists.programEntries.append(entry);

        if (!firstPage || i != blocks.size() - 1)
            continue;
        const QByteArray navigation = textBetween(block, QByteArrayLiteral("<div id=page><span>1</span> <a href='"),
            QByteArrayLiteral("[\xcf\xc2\xd2\xbb\xd2\xb3]")); // [下一页] in GBK
        // For "p2'>[2]</a> <a href='p3'>[3]</a> <a href='n'>" the pieces are p2'>[2], p3'>[3] and
        // n'>; the loop takes p2 and p3.
        const QList<QByteArray> links = splitText(navigation, QByteArrayLiteral("</a> <a href='"));
        // The last link is the one behind [下一页].
        for (qsizetype k = 0; k + 1 < links.size(); ++k)
            lists.extraPageAddresses.append(siteRoot + splitText(links.at(k), QByteArrayLiteral("'>[")).value(0));
    }
}

void collectPrograms(const QByteArray &address, bool firstPage, const FetchPage &fetchPage, const QByteArray &siteRoot,
    ProgramLists lists)
{
    // Without a fetcher the page is empty and nothing is appended.
    const QByteArray page = fetchPage ? fetchPage(address) : QByteArray();
    scrapeListPage(pageText(page), firstPage, siteRoot, lists);
}

} // namespace update
