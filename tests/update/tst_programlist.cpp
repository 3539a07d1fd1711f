/*
 * Tests update::collectPrograms against locally served pages built from markers. A page holds a
 * list area between ListStart and ListEnd, and articles inside it are recognised by a title block
 * followed by a date block. On a first page, a navigation block in the last article adds further
 * page addresses. collect fetches through fetchPage with a 3 s bound, passes the server root so
 * relative links become full addresses, and gathers entries and further pages into a Scrape. The
 * rows fix which markers must be present and in what order, and check that titles and links are
 * kept byte for byte.
 */
#include "support/localhttpserver.h"
#include "update/curl/curlfetch.h"
#include "update/programlist.h"

#include <QTest>

namespace {

const QByteArray ListStart = "<html><div id=mod_bloglist class=mod>";
const QByteArray ListEnd = "<div id=mod_artclg class=mod></html>";
const QByteArray NextPage = "[\xcf\xc2\xd2\xbb\xd2\xb3]"; // [下一页]

// The title block is closed by the date block; the optional tail follows within the same article,
// which is where navigation is placed.
QByteArray article(const QByteArray &link, const QByteArray &title, const QByteArray &tail = {})
{
    return "<div class=tit><a href=\"" + link + "\" target=_blank>" + title + "</a></div><div class=date>2011-01-01"
        + tail;
}

// Numbered links start at 2 after the current page 1, then the next-page link closes the block.
QByteArray navigation(const QList<QByteArray> &pages, const QByteArray &next)
{
    QByteArray nav = "<div id=page><span>1</span> <a href='";
    int number = 2;
    for (const QByteArray &page : pages)
        nav += page + "'>[" + QByteArray::number(number++) + "]</a> <a href='";
    return nav + next + "'>" + NextPage + "</a></div>";
}

QByteArray listPage(const QByteArray &articles)
{
    return ListStart + articles + ListEnd;
}

// entries holds the articles found; extra holds full addresses of further pages, filled only for a
// first page.
struct Scrape
{
    QList<update::ProgramEntry> entries;
    QList<QByteArray> extra;
};

} // namespace

class TestProgramList : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(m_server.start()); }

    void firstPageFindsArticlesAndFurtherPages();
    void pagesAreScraped_data();
    void pagesAreScraped();
    void titlesAndLinksStayAsWritten();

private:
    Scrape collect(const QByteArray &path, bool firstPage);
    testing::LocalHttpServer m_server;
};

Scrape TestProgramList::collect(const QByteArray &path, bool firstPage)
{
    Scrape s;
    const auto fetch = [](const QByteArray &address) {
        update::curl::FetchLimits limits;
        // A bound of 3 s keeps a broken page from stalling the test.
        limits.totalTimeoutMs = 3000;
        return update::curl::fetchPage(address, limits);
    };
    // The root is prefixed to each link and further-page path, as the link comparisons below show.
    update::collectPrograms(m_server.address(path), firstPage, fetch, m_server.root(), {s.entries, s.extra});
    return s;
}

void TestProgramList::firstPageFindsArticlesAndFurtherPages()
{
    // The navigation sits in the tail of the last article and lists /p2 and /p3, with /p2 again as
    // the next-page link.
    m_server.serve("/list", listPage(article("/a1", "One") + article("/a2", "Two", navigation({"/p2", "/p3"}, "/p2"))));
    const Scrape s = collect("/list", true);
    QCOMPARE(s.entries.size(), 2);
    QCOMPARE(s.entries.at(0).title, QByteArray("One"));
    QCOMPARE(s.entries.at(0).link, m_server.root() + "/a1");
    QCOMPARE(s.entries.at(1).title, QByteArray("Two"));
    // Each numbered page appears once; the next-page link adds no entry of its own.
    QCOMPARE(s.extra, (QList<QByteArray>{m_server.root() + "/p2", m_server.root() + "/p3"}));

    // A further page is read for its articles only.
    const Scrape again = collect("/list", false);
    // The same articles are found, but with firstPage false no navigation is read.
    QCOMPARE(again.entries.size(), 2);
    QVERIFY(again.extra.isEmpty());
}

void TestProgramList::pagesAreScraped_data()
{
    QTest::addColumn<QByteArray>("page");
    QTest::addColumn<QList<QByteArray>>("titles");
    QTest::addColumn<QList<QByteArray>>("furtherPaths");

    // Navigation in an earlier article is ignored; only the last article's tail is searched.
    QTest::newRow("navigation outside the last block is not read")
        << listPage(article("/a1", "One", navigation({"/p2"}, "/p2")) + article("/a2", "Two"))
        << QList<QByteArray>{"One", "Two"} << QList<QByteArray>{};
    // Numbered links without a next-page link are not taken.
    QTest::newRow("navigation without next-page link adds no pages")
        << listPage(article("/a1", "One", "<div id=page><span>1</span> <a href='/p2'>[2]</a></div>"))
        << QList<QByteArray>{"One"} << QList<QByteArray>{};
    // A next-page link with no numbered links gives no further pages.
    QTest::newRow("only a next-page link adds no pages")
        << listPage(article("/a1", "One", navigation({}, "/p2"))) << QList<QByteArray>{"One"} << QList<QByteArray>{};
    QTest::newRow("no article marker in the list area")
        << listPage("<div class=other>nothing</div>") << QList<QByteArray>{} << QList<QByteArray>{};
    // Without ListEnd after ListStart, nothing is listed, not even articles that are present.
    QTest::newRow("list area end marker missing")
        << QByteArray(ListStart + article("/a1", "One") + "</html>") << QList<QByteArray>{} << QList<QByteArray>{};
    // ListEnd must follow ListStart; an earlier ListEnd does not close the area.
    QTest::newRow("end marker only before the start marker")
        << QByteArray(ListEnd + ListStart + article("/a1", "One")) << QList<QByteArray>{} << QList<QByteArray>{};
    QTest::newRow("articles outside the list area are ignored")
        << QByteArray(article("/x", "Outside") + listPage(article("/a1", "One")) + article("/y", "After"))
        << QList<QByteArray>{"One"} << QList<QByteArray>{};
    // The first block lacks the date block that ends its title, so it is listed with an empty
    // title while the next article is still found.
    QTest::newRow("title without its end marker is listed empty")
        << listPage("<div class=tit><a href=\"/a1\" target=_blank>One</a></div>" + article("/a2", "Two"))
        << QList<QByteArray>{"", "Two"} << QList<QByteArray>{};
    // Entries are not merged by title.
    QTest::newRow("duplicate titles are both kept") << listPage(article("/a1", "Same") + article("/a2", "Same"))
                                                    << QList<QByteArray>{"Same", "Same"} << QList<QByteArray>{};
    QTest::newRow("empty page") << QByteArray() << QList<QByteArray>{} << QList<QByteArray>{};
}

void TestProgramList::pagesAreScraped()
{
    QFETCH(QByteArray, page);
    QFETCH(QList<QByteArray>, titles);
    QFETCH(QList<QByteArray>, furtherPaths);
    m_server.serve("/case", page);
    const Scrape s = collect("/case", true);
    QList<QByteArray> found;
    for (const update::ProgramEntry &e : s.entries)
        found.append(e.title);
    QCOMPARE(found, titles);
    QList<QByteArray> further;
    for (const QByteArray &address : s.extra)
        further.append(address.mid(m_server.root().size()));
    QCOMPARE(further, furtherPaths);
}

void TestProgramList::titlesAndLinksStayAsWritten()
{
    // GBK title with an entity; a link with an escaped ampersand; a title marker inside a GBK character pair.
    const QByteArray title = "\xc2\xbc\xd2\xf4 &amp; \xd5\xfb\xc0\xed";
    // The second block has no target attribute and no date, so neither its link nor its title
    // marker completes.
    m_server.serve("/raw",
        listPage(
            article("/show.asp?id=1&amp;p=2", title) + "<div class=tit><a href=\"/b\">x</a></div><div class=date>"));
    const Scrape s = collect("/raw", false);
    QCOMPARE(s.entries.size(), 2);
    QCOMPARE(s.entries.at(0).title, title);
    // The escaped ampersand stays escaped; only downloadAddress unescapes.
    QCOMPARE(s.entries.at(0).link, m_server.root() + "/show.asp?id=1&amp;p=2");
    // Neither marker follows: empty title, link that is the site root alone.
    QCOMPARE(s.entries.at(1).title, QByteArray());
    // With no link found, the entry's link is the root with nothing appended.
    QCOMPARE(s.entries.at(1).link, m_server.root());
}

QTEST_GUILESS_MAIN(TestProgramList)
#include "tst_programlist.moc"
