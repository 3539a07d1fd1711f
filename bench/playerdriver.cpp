// The program's own libmpv player driven from standard input, for the voice benchmark (bench/voice.py).
// Commands, one a line: open PATH | pause | resume | back | forward | goto MS | voice on|off | pos | quit
// "open" answers "ready" or "failed"; "pos" answers the position in ms and the monotonic clock (s) when it was
// read; every other command answers nothing. Jumps go as the transport sends them: an absolute position read
// from the player.
#include "transport/mpv/mpvplayer.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <cstdio>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

double monotonicSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

void answer(const std::string &text)
{
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    transport::MpvPlayer player;
    player.prepare();
    bool paused = false;
    int heldMs = 0;
    std::string pending;

    auto run = [&](const std::string &line) {
        if (line.rfind("open ", 0) == 0) {
            const bool ok = player.open(QString::fromStdString(line.substr(5)));
            if (ok)
                player.play(player.getPositionMs());
            paused = false;
            answer(ok ? "ready" : "failed");
        } else if (line == "pause") {
            player.pause();
            heldMs = player.getPositionMs();
            paused = true;
        } else if (line == "resume") {
            player.play(heldMs);
            paused = false;
        } else if (line == "back" || line == "forward") {
            const int step = line == "back" ? -5000 : 5000;
            if (paused) {
                heldMs = qMax(0, heldMs + step);
            } else {
                const int at = player.getPositionMs();
                player.play(qMax(0, at + step));
            }
        } else if (line.rfind("goto ", 0) == 0) {
            player.play(std::stoi(line.substr(5)));
            paused = false;
        } else if (line == "voice on" || line == "voice off") {
            player.setVoiceEnhanced(line == "voice on");
        } else if (line == "pos") {
            const int at = player.getPositionMs();
            const double when = monotonicSeconds();
            answer(std::to_string(at) + " " + std::to_string(when));
        } else if (line == "quit") {
            QCoreApplication::quit();
        }
    };

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char buffer[4096];
        const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n <= 0) {
            QCoreApplication::quit();
            return;
        }
        pending.append(buffer, std::size_t(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            run(line);
        }
    });
    return QCoreApplication::exec();
}
