// libmpv driven directly, as the reference of the sink benchmark (bench/sink.py).
// Usage: rawmpv same|plain [NAME=VALUE...]   then commands on standard input, one a line:
//   open PATH | pause | resume | back | forward | goto MS | quit
// "same" sets the player's own options and seeks as it does (absolute, exact, from the position read);
// "plain" keeps libmpv's defaults and seeks as mpv's keys do (relative, by 5 s). Options given as NAME=VALUE
// are set last. "open" answers "ready" once the file plays; every other command answers nothing.
#include "transport/mpv/mpvplayer.h"

#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void drain(mpv_handle *core)
{
    while (mpv_wait_event(core, 0)->event_id != MPV_EVENT_NONE) { }
}

bool waitFor(mpv_handle *core, mpv_event_id id, double seconds)
{
    for (;;) {
        const mpv_event *event = mpv_wait_event(core, seconds);
        if (event->event_id == id)
            return true;
        if (event->event_id == MPV_EVENT_NONE || event->event_id == MPV_EVENT_SHUTDOWN)
            return false;
    }
}

void command(mpv_handle *core, std::initializer_list<const char *> words)
{
    std::vector<const char *> args(words);
    args.push_back(nullptr);
    mpv_command(core, args.data());
}

double position(mpv_handle *core)
{
    double seconds = 0;
    mpv_get_property(core, "time-pos", MPV_FORMAT_DOUBLE, &seconds);
    return seconds;
}

} // namespace

int main(int argc, char **argv)
{
    const bool same = argc > 1 && std::strcmp(argv[1], "same") == 0;
    std::setlocale(LC_NUMERIC, "C");
    mpv_handle *core = mpv_create();
    if (!core)
        return 1;
    if (same) {
        for (const transport::MpvPlayer::Setting &setting : transport::MpvPlayer::settings())
            mpv_set_option_string(core, setting.name, setting.value);
    } else {
        for (const char *name : {"config", "terminal", "vid"})
            mpv_set_option_string(core, name, "no");
        mpv_set_option_string(core, "idle", "yes");
        mpv_set_option_string(core, "audio-client-name", "rawmpv");
    }
    for (int i = 2; i < argc; ++i) {
        const std::string option(argv[i]);
        const std::size_t equals = option.find('=');
        if (equals == std::string::npos
            || mpv_set_option_string(core, option.substr(0, equals).c_str(), option.c_str() + equals + 1) < 0) {
            std::fprintf(stderr, "option refused: %s\n", argv[i]);
            return 2;
        }
    }
    if (mpv_initialize(core) < 0)
        return 1;

    char line[4096];
    while (std::fgets(line, sizeof line, stdin)) {
        std::string text(line);
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        drain(core);
        int flag = 0;
        if (text.rfind("open ", 0) == 0) {
            command(core, {"loadfile", text.c_str() + 5, "replace"});
            const bool ready = waitFor(core, MPV_EVENT_PLAYBACK_RESTART, 10);
            std::printf("%s\n", ready ? "ready" : "failed");
            std::fflush(stdout);
        } else if (text == "pause") {
            flag = 1;
            mpv_set_property(core, "pause", MPV_FORMAT_FLAG, &flag);
        } else if (text == "resume") {
            mpv_set_property(core, "pause", MPV_FORMAT_FLAG, &flag);
        } else if (text == "back" || text == "forward") {
            const double step = text == "back" ? -5 : 5;
            if (same) {
                const std::string target = std::to_string(std::max(0.0, position(core) + step));
                command(core, {"seek", target.c_str(), "absolute+exact"});
            } else {
                command(core, {"seek", step < 0 ? "-5" : "5"});
            }
        } else if (text.rfind("goto ", 0) == 0) {
            const std::string target = std::to_string(std::stod(text.substr(5)) / 1000.0);
            command(core, {"seek", target.c_str(), same ? "absolute+exact" : "absolute"});
        } else if (text == "quit") {
            break;
        }
    }
    mpv_terminate_destroy(core);
    return 0;
}
