#include "application.h"

#include "app/chinesefonts.h"
#include "app/mainwindow.h"
#include "app/processstate.h"
#include "app/program.h"
#include "app/services.h"
#include "app/skin.h"
#include "common/look.h"
#include "common/qtdialogs.h"
#include "transport/droprouter.h"
#include "transport/footpedals.h"
#include "transport/mpris/mprisservice.h"
#include "transport/mpv/mpvplayer.h"
#include "transport/transport.h"
#include "update/addresses.h"
#include "update/addressopener.h"
#include "update/curl/curlfetch.h"
#include "update/curl/helperfetch.h"
#include "update/pageprefetch.h"

#include <QAccessible>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QSettings>
#include <QTimer>
#include <QTranslator>
#include <QWindow>

#include <clocale>
#include <functional>
#include <memory>
#include <optional>

namespace app {

namespace {

// Runs a task once, soon after a window first appears on screen.
class FirstExposure : public QObject
{
public:
    FirstExposure(QWindow *window, std::function<void()> task)
        : m_task(std::move(task))
    {
        if (window)
            window->installEventFilter(this);
        else
            QTimer::singleShot(0, this, m_task);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && static_cast<QWindow *>(watched)->isExposed()) {
            watched->removeEventFilter(this);
            QTimer::singleShot(0, this, m_task);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_task;
};

// Chinese text takes its glyphs from whichever CJK font fontconfig ranks first for the locale; outside a Chinese
// locale that is the Japanese one, whose shapes differ for many characters. The program's text is Simplified
// Chinese, as on the systems it comes from, so fontconfig is told so unless the user chose a language for it or
// runs a Chinese locale. One face then draws both the Latin and the Chinese of the window.
void preferSimplifiedChineseGlyphs()
{
    if (qEnvironmentVariableIsSet("FC_LANG") || QLocale::system().language() == QLocale::Chinese)
        return;
    qputenv("FC_LANG", "zh-cn");
}

// How long after the process starts the version feed may take to come.
constexpr int FeedWaitMs = 1000;

} // namespace

int run(int argc, char **argv)
{
    preferSimplifiedChineseGlyphs();
    pinNeutralShapingLanguage();

    // Pages are fetched in the helper process; without it, here.
    const QString fetchHelper
        = update::curl::fetchHelperPath(QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath());
    const update::FetchPage fetchPage = [fetchHelper](const QByteArray &address) {
        return fetchHelper.isEmpty() ? update::curl::fetchPage(address)
                                     : update::curl::fetchPageInHelper(fetchHelper, address);
    };
    // The start-up check asks for the feed once the window is built; the network is waited for meanwhile, but
    // not for long: behind a firewall that drops the traffic, or with a server that never answers, the window
    // would otherwise wait for the whole request bound at every start. The helper sets out before Qt comes up,
    // so that a quick answer, or a quick failure, is in by the time the window asks.
    std::optional<update::PagePrefetch> feed;
    if (!fetchHelper.isEmpty())
        feed.emplace(fetchPage, update::FeedAddress, FeedWaitMs);

    QApplication application(argc, argv);
    // Qt's file dialog keeps its history and last folder in a settings file of its own. The program keeps no
    // settings, so Qt gets a place where no file can be made: every run starts from the defaults.
    for (const QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat})
        QSettings::setPath(format, QSettings::UserScope, QStringLiteral("/dev/null"));
    // libmpv parses numbers with the C library and refuses to start under a locale with a decimal comma.
    std::setlocale(LC_NUMERIC, "C");
    initResources();
    mapChineseFontNames();
    QApplication::setApplicationName(QStringLiteral("vornel-transcriber"));
    QApplication::setApplicationDisplayName(QString());
    QApplication::setDesktopFileName(QStringLiteral("example.vornel.transcriber"));

    // Qt's own texts (是/否/取消, the file dialog) in Chinese.
    QTranslator qtTranslator;
    if (qtTranslator.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(&qtTranslator);

    if (!feed) {
        // The accessibility bridge starts a thread when it first comes up, and starting a thread waits while
        // another one is loading a library; bring it up before a fetch without the helper starts loading libcurl.
        QAccessible::isActive();
        feed.emplace(fetchPage, update::FeedAddress, FeedWaitMs);
    }

    ProcessState state;
    loadSkinEngine(state.skinEngine);
    common::QtDialogs dialogs;
    Services services;
    services.dialogs = &dialogs;
    // Costs nothing until the window is on screen.
    transport::MpvPlayer player;
    services.player = &player;
    services.clock = [] { return QDateTime::currentDateTime(); };
    services.fetchPage = [&feed](const QByteArray &address) { return feed->fetch(address); };
    services.openUrl = &update::openUrlOnDesktop;

    int result = 0;
    {
        Program program(state, services);
        MainWindow &window = program.window();
        window.onMainWindowCreated();
        window.show();
        // What would hold back the window's first appearance waits until it is on screen: every window's icon
        // (reading its sizes takes a millisecond or two), the player getting ready for the first recording on a
        // thread of its own, the desktop's media keys and controls (without a session bus the program runs as it
        // would without them), and the foot pedals, read directly so that they work while another window has
        // the focus.
        std::unique_ptr<transport::MprisService> mpris;
        transport::FootPedals pedals(program.transport());
        FirstExposure afterExposure(window.windowHandle(), [&mpris, &pedals, &program, &player] {
            QApplication::setWindowIcon(common::programIcon());
            player.prepare();
            mpris = std::make_unique<transport::MprisService>(program.transport(), QDBusConnection::sessionBus());
            mpris->registerOnBus();
            pedals.start();
            // Files opened from the file manager go the way of files dropped on the window, once it is there.
            const QStringList files
                = transport::filesFromArguments(QCoreApplication::arguments().mid(1), QDir::currentPath());
            for (const QString &path : files)
                program.window().onFileDropped(path);
        });
        result = QApplication::exec();
    }
    releaseState(state);
    return result;
}

} // namespace app
