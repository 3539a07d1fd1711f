#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QUrl>

#include <functional>

namespace common {
class Announcer;
class Dialogs;
} // namespace common
namespace transport {
class MediaPlayer;
}

namespace app {

// The outside world as the main window sees it; tests hand in fakes.
struct Services
{
    common::Dialogs *dialogs = nullptr;
    transport::MediaPlayer *player = nullptr;
    // Synchronous GET: the body, empty on failure.
    std::function<QByteArray(const QByteArray &address)> fetchPage;
    // The desktop's "open" for a web address.
    std::function<bool(const QUrl &url)> openUrl;
    std::function<QDateTime()> clock;
    // What a screen reader is told; without one the window speaks through its own accessibility.
    common::Announcer *announcer = nullptr;
    // Whether the desktop keeps a window above the others when asked; the desktop's own answer when empty.
    std::function<bool()> keepsWindowsOnTop;
};

} // namespace app
