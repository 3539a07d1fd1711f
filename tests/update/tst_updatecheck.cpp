/*
 * Checks the startup version check and the help commands of the main window against pages from a
 * local HTTP server. makeWindow builds a Program whose fetchPage rewrites addresses under
 * update::SiteRoot to the server root and then does a real libcurl fetch, so the program's own
 * addresses reach the local pages. Each test records every fetched address in m_asked, every
 * opened URL in m_opened and every question in the scripted dialogs, and then compares them. init
 * creates a fresh ProcessState and dialogs for each test, and cleanup requires every queued answer
 * to have been used. cleanup deletes the program before the dialogs and state it was built from.
 */
#include "app/mainwindow.h"
#include "app/skin.h"
#include "support/localhttpserver.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"
#include "support/windowfixture.h"
#include "update/addresses.h"
#include "update/addressopener.h"
#include "update/curl/curlfetch.h"
#include "update/helpwindow.h"
#include "update/versionwindow.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>

#include <functional>
#include <memory>

using namespace Qt::StringLiterals;
using Reply = testing::ScriptedDialogs::Reply;

// Registers Reply with the meta-type system so it can be a QTest data column read back with
// QFETCH.
Q_DECLARE_METATYPE(Reply)

namespace {

// Scripted answers that also note whether the main window was on screen when each question came.
class WatchingDialogs final : public common::Dialogs
{
public:
    // Appends one entry per question before answering it, so the list order matches the order of
    // scripted.messages; an entry is false whenever watched is still unset.
    int message(const QString &text, const QString &caption, common::Buttons buttons, common::Icon icon) override
    {
        windowVisible.append(watched && watched->isVisible());
        return scripted.message(text, caption, buttons, icon);
    }
    // File choices are passed straight to the script and leave no visibility record.
    common::FileChoice openFile(const common::FileRequest &request) override { return scripted.openFile(request); }
    common::FileChoice saveFile(const common::FileRequest &request) override { return scripted.saveFile(request); }

    testing::ScriptedDialogs scripted;
    // Set by makeWindow once the main window exists.
    QWidget *watched = nullptr;
    // startupCheck expects {false} here, which proves the startup question came before show().
    QList<bool> windowVisible;
};

} // namespace

class TestUpdateCheck : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void startupCheck_data();
    void startupCheck();
    void noNetworkAsksNothing();
    void onlyWebAddressesOpen_data();
    void onlyWebAddressesOpen();
    void menuOpensTheVersionWindow();
    void menuOpensTheHelpWindow();
    void helpButtonOpensTheHelpWindow();

private:
    void makeWindow(const QByteArray &root);
    void expectHelpWindowFrom(QAction *command);

    // Started once in initTestCase and shared by every test.
    testing::LocalHttpServer m_server;
    app::ProcessState *m_state = nullptr;
    WatchingDialogs *m_dialogs = nullptr;
    // Owns the main window; m_window only points into it and is never deleted on its own.
    app::Program *m_program = nullptr;
    app::MainWindow *m_window = nullptr;
    testing::FakePlayer m_player;
    // Addresses exactly as the program asked for them, before the SiteRoot prefix is rewritten.
    QList<QByteArray> m_asked;
    // URLs given to openUrl, which records them and reports success without launching anything.
    QList<QUrl> m_opened;
};

void TestUpdateCheck::initTestCase()
{
    // Loads the compiled-in resources before any window is built.
    app::initResources();
    // A failing check in initTestCase stops the whole run, so no test runs without the server.
    QVERIFY(m_server.start());
}

void TestUpdateCheck::init()
{
    m_asked.clear();
    m_opened.clear();
    // Each test gets a fresh process state, so no feed or entry list carries over from the test
    // before.
    m_state = new app::ProcessState;
    m_dialogs = new WatchingDialogs;
}

void TestUpdateCheck::cleanup()
{
    // Fails the test when a queued answer was never asked for, for example a Yes queued for a
    // question the program did not put.
    QVERIFY(m_dialogs->scripted.allAnswersUsed());
    // The program goes first, because it was built from m_state and m_dialogs and must not outlive
    // them.
    delete m_program;
    m_program = nullptr;
    // m_window pointed into the deleted program and is cleared with it.
    m_window = nullptr;
    delete m_dialogs;
    delete m_state;
}

// The maker's addresses are served from root, through the real libcurl fetch.
void TestUpdateCheck::makeWindow(const QByteArray &root)
{
    app::Services services;
    services.dialogs = m_dialogs;
    services.player = &m_player;
    services.fetchPage = [this, root](const QByteArray &address) {
        m_asked.append(address);
        QByteArray local = address;
        if (local.startsWith(update::SiteRoot))
            local = root + local.mid(update::SiteRoot.size());
        // Short limits (1 s to connect, 3 s in all) keep the refused-connection test quick.
        update::curl::FetchLimits limits;
        limits.connectTimeoutMs = 1000;
        limits.totalTimeoutMs = 3000;
        return update::curl::fetchPage(local, limits);
    };
    services.openUrl = [this](const QUrl &url) {
        m_opened.append(url);
        return true;
    };
    m_program = new app::Program(*m_state, services);
    m_window = &m_program->window();
    // Only questions asked after this line can see the window; until then they record false.
    m_dialogs->watched = m_window;
}

void TestUpdateCheck::startupCheck_data()
{
    // feed is the served body; an empty question means no question is expected; reply is the
    // scripted answer; an empty opened means nothing may open.
    QTest::addColumn<QByteArray>("feed");
    QTest::addColumn<QString>("question");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<QString>("opened");

    // The "&amp;" checks that the download address is unescaped before opening: the expected URL
    // has "a=1&b=2".
    const QByteArray address = "http://dl.example/get?a=1&amp;b=2";
    // Builds a feed of five pieces split by "########": "<html>a", "b", the version, the download
    // address and "z". The version is the third piece and the address the fourth.
    const auto page = [&](const QByteArray &version, const QByteArray &where = {}) -> QByteArray {
        return "<html>a########b########" + version + "########" + (where.isEmpty() ? address : where) + "########z";
    };
    QTest::newRow("newer version, Yes opens the unescaped address")
        << page("5.1") << u"发现新版本：5.1  是否下载？"_s << Reply::Yes << u"http://dl.example/get?a=1&b=2"_s;
    QTest::newRow("newer version, No opens nothing")
        << page("5.1") << u"发现新版本：5.1  是否下载？"_s << Reply::No << QString();
    // A version piece equal to the program's own version asks nothing.
    QTest::newRow("own version asks nothing") << page("5.0") << QString() << Reply::NotAsked << QString();
    // The body ends right after the fourth marker; even with a different version this must ask
    // nothing.
    QTest::newRow("fourth marker at the end asks nothing")
        << QByteArray("a########b########5.1########x########") << QString() << Reply::NotAsked << QString();
    // Empty leading pieces still count as pieces, so "5.1" is the third piece here and the
    // question is asked.
    QTest::newRow("two leading markers still ask")
        << QByteArray("################5.1########http://u.example/########v") << u"发现新版本：5.1  是否下载？"_s
        << Reply::Yes << u"http://u.example/"_s;
    // These rows show the version is compared as exact text: " 5.0", "5.00", "<b>5.0</b>" and an
    // older "4.1" all differ from the own version and all ask.
    QTest::newRow("blank before the version counts as different")
        << page(" 5.0") << u"发现新版本： 5.0  是否下载？"_s << Reply::No << QString();
    QTest::newRow("trailing zero counts as different")
        << page("5.00") << u"发现新版本：5.00  是否下载？"_s << Reply::No << QString();
    QTest::newRow("markup around the version counts as different")
        << page("<b>5.0</b>") << u"发现新版本：<b>5.0</b>  是否下载？"_s << Reply::No << QString();
    QTest::newRow("older version asks too")
        << page("4.1") << u"发现新版本：4.1  是否下载？"_s << Reply::No << QString();
    // The version bytes are decoded from GBK before they go into the question.
    QTest::newRow("GBK version shown decoded")
        << page("5.1\xb2\xe2\xca\xd4\xb0\xe6") << u"发现新版本：5.1测试版  是否下载？"_s << Reply::No << QString();
    // The question is asked and answered Yes, yet a file: address opens nothing.
    QTest::newRow("download address that is a local file does not open")
        << page("5.1", "file:///usr/bin/xterm") << u"发现新版本：5.1  是否下载？"_s << Reply::Yes << QString();
    QTest::newRow("empty body asks nothing") << QByteArray() << QString() << Reply::NotAsked << QString();
    // A leading zero byte counts like an empty body.
    QTest::newRow("body starting with a zero byte asks nothing")
        << QByteArray(QByteArray(1, '\0') + page("5.1")) << QString() << Reply::NotAsked << QString();
}

void TestUpdateCheck::startupCheck()
{
    QFETCH(QByteArray, feed);
    QFETCH(QString, question);
    QFETCH(Reply, reply);
    QFETCH(QString, opened);

    // Serves the feed at the path part of FeedAddress, which makeWindow's rewriting maps onto the
    // server.
    m_server.serve(update::FeedAddress.mid(update::SiteRoot.size()), feed);
    m_dialogs->scripted.answerMessage(reply);
    makeWindow(m_server.root());
    // Runs the startup check before the window is shown, as the visibility record below requires.
    m_window->onMainWindowCreated();

    // The check fetches the feed exactly once, under its unrewritten address.
    QCOMPARE(m_asked, QList<QByteArray>{update::FeedAddress});
    if (question.isEmpty()) {
        QVERIFY(m_dialogs->scripted.messages.isEmpty());
    } else {
        QCOMPARE(m_dialogs->scripted.messages.size(), 1);
        const auto &asked = m_dialogs->scripted.messages.at(0);
        QCOMPARE(asked.text, question);
        QCOMPARE(asked.caption, u"软件更新提示"_s);
        QCOMPARE(asked.buttons, common::Buttons::YesNo);
        QCOMPARE(asked.icon, common::Icon::Information);
        QCOMPARE(m_dialogs->windowVisible, QList<bool>{false});
    }
    QCOMPARE(m_opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    // An opened address is also shown in the window's link label.
    if (!opened.isEmpty())
        QCOMPARE(testing::control<QLabel>(m_window, u"超级链接框3"_s)->text(), opened);
    // The stored startup feed never keeps more than five pieces.
    QVERIFY(m_state->startupFeed.size() <= 5);

    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QCOMPARE(m_window->windowTitle(), u"Vornel录音整理工具5.0"_s);
}

void TestUpdateCheck::noNetworkAsksNothing()
{
    // A port that refuses connections makes the one fetch attempt fail at once; the window must
    // still start and show without any question.
    makeWindow("http://127.0.0.1:" + QByteArray::number(testing::LocalHttpServer::refusingPort()));
    m_window->onMainWindowCreated();
    QCOMPARE(m_asked.size(), 1);
    QVERIFY(m_state->startupFeed.isEmpty());
    QVERIFY(m_dialogs->scripted.messages.isEmpty());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
}

void TestUpdateCheck::onlyWebAddressesOpen_data()
{
    // opens is true only for http or https addresses with a host, whatever the case of the scheme
    // letters.
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("opens");
    QTest::newRow("http") << QByteArray("http://dl.example/v5.1.zip") << true;
    QTest::newRow("https with query") << QByteArray("https://dl.example/get?a=1&b=2") << true;
    QTest::newRow("scheme in capitals") << QByteArray("HTTP://dl.example/") << true;
    QTest::newRow("GBK path") << QByteArray("http://dl.example/\xd0\xc2\xb0\xe6.zip") << true;
    QTest::newRow("empty") << QByteArray() << false;
    QTest::newRow("local file") << QByteArray("file:///etc/passwd") << false;
    QTest::newRow("plain path") << QByteArray("/usr/bin/xterm") << false;
    QTest::newRow("command line") << QByteArray("xterm -e rm -rf ~") << false;
    QTest::newRow("shell characters") << QByteArray("$(touch /tmp/x)") << false;
    QTest::newRow("script address") << QByteArray("javascript:alert(1)") << false;
    QTest::newRow("other scheme") << QByteArray("smb://host/share") << false;
    // Three slashes leave the address without a host, so it is refused.
    QTest::newRow("no host") << QByteArray("http:///etc/passwd") << false;
    // Leading blanks are not trimmed, so this address is refused as well.
    QTest::newRow("blank before the scheme") << QByteArray(" http://dl.example/") << false;
}

void TestUpdateCheck::onlyWebAddressesOpen()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, opens);
    QList<QUrl> opened;
    QLabel link;
    // Calls update::openAddress directly; the callback records each URL that passes the check.
    const bool result = update::openAddress(&link, address, [&](const QUrl &url) {
        opened.append(url);
        return true;
    });
    QCOMPARE(result, opens);
    QCOMPARE(opened.size(), opens ? 1 : 0);
    if (opens)
        QCOMPARE(opened.at(0).scheme(), opened.at(0).scheme().toLower());
}

void TestUpdateCheck::menuOpensTheVersionWindow()
{
    // Serves one article; its relative link "/a1" must be joined to SiteRoot, not to the local
    // server root.
    const QByteArray list = update::BlogListAddress.mid(update::SiteRoot.size());
    m_server.serve(list,
        "<div id=mod_bloglist class=mod><div class=tit><a href=\"/a1\" target=_blank>One</a></div>"
        "<div class=date>x<div id=mod_artclg class=mod>");
    makeWindow(m_server.root());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QAction *item = testing::menuItem(m_window, u"检查新版本"_s, u"帮助(&H)"_s);
    QVERIFY(item);
    bool seen = false;
    // trigger() runs the version window modally, so the checks that need it open run in this
    // callback.
    const auto watch = testing::whenModalOpens([&](QWidget *modal) {
        auto *window = qobject_cast<update::VersionWindow *>(modal);
        QVERIFY(window);
        QVERIFY(!window->parentWidget());
        QCOMPARE(window->programList()->topLevelItemCount(), 1);
        QCOMPARE(m_state->programEntries.size(), 1);
        QCOMPARE(m_state->programEntries.at(0).link, update::SiteRoot + "/a1");
        seen = true;
    });
    item->trigger();
    QVERIFY(seen);
    // Closing the window empties the program entries it filled.
    QVERIFY(m_state->programEntries.isEmpty());
    // Opening the version window fetches only the blog list, not the feed.
    QCOMPARE(m_asked, QList<QByteArray>{update::BlogListAddress});
}

// Shared by both help tests; a failing QVERIFY here returns only from this helper, yet the failure
// still fails the calling test.
void TestUpdateCheck::expectHelpWindowFrom(QAction *command)
{
    QVERIFY(command);
    bool seen = false;
    const auto watch = testing::whenModalOpens([&](QWidget *modal) {
        QVERIFY(qobject_cast<update::HelpWindow *>(modal));
        QVERIFY(!modal->parentWidget());
        QCOMPARE(modal->windowTitle(), u"帮助文档"_s);
        seen = true;
    });
    command->trigger();
    QVERIFY(seen);
}

void TestUpdateCheck::menuOpensTheHelpWindow()
{
    makeWindow(m_server.root());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    expectHelpWindowFrom(testing::menuItem(m_window, u"帮助文档"_s, u"帮助(&H)"_s));
}

void TestUpdateCheck::helpButtonOpensTheHelpWindow()
{
    makeWindow(m_server.root());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window));
    QAction *help = nullptr;
    // Finds the help button on the toolbar by its tooltip; if several match, the last one is used.
    for (QAction *button : testing::control<QToolBar>(m_window, u"工具条2"_s)->actions()) {
        if (button->toolTip() == u"帮助"_s)
            help = button;
    }
    QVERIFY(help);
    expectHelpWindowFrom(help);
}

QTEST_MAIN(TestUpdateCheck)
#include "tst_updatecheck.moc"
