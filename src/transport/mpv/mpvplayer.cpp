#include "transport/mpv/mpvplayer.h"

#include "transport/mpv/mpvapi.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>

#include <climits>
#include <clocale>
#include <cmath>
#include <cstring>
#include <iterator>
#include <sys/stat.h>
#include <system_error>

namespace transport {

namespace {

// A player without a face: no video, window, on-screen controller, key bindings, terminal, scripts,
// configuration files or remembered positions, and nothing fetched for it.
constexpr MpvPlayer::Setting playerSettings[] = {
    {"config", "no", true},
    {"terminal", "no", true},
    {"input-default-bindings", "no", true},
    {"input-vo-keyboard", "no", true},
    {"osc", "no", true},
    {"load-scripts", "no", true},
    {"ytdl", "no", true},
    {"resume-playback", "no", true},
    {"save-position-on-quit", "no", true},
    {"vid", "no", true},
    {"vo", "null", true},
    {"force-window", "no", true},
    {"sub-auto", "no", true},
    {"audio-file-auto", "no", true},
    {"access-references", "no", true},
    {"idle", "yes", true},
    // Jumps land on the millisecond the typist asked for, not on the nearest key frame.
    {"hr-seek", "yes", true},
    // An MP3 frame decodes only with the frames before it (its bit reservoir reaches up to 511 bytes back,
    // about a quarter of a second at the lowest bitrates): the demuxer lands this far before the target and
    // the decoder runs up to it, so the first sound after a jump is the recording's, not a gap and a burst
    // of noise. 0.2 s was the least that sounded clean at 64 kbit/s.
    {"hr-seek-demuxer-offset", "0.3", true},
    // The file stays open at its end, so the position stays there and a jump brings it back.
    {"keep-open", "yes", true},
    {"audio-fallback-to-null", "yes", true},
    // The end of the file is declared when its last sound has been heard, not when it was decoded:
    // otherwise the position leaps to the end while the last half second is still playing.
    {"gapless-audio", "no", true},
    {"load-stats-overlay", "no", false},
    {"load-osd-console", "no", false},
    {"load-auto-profiles", "no", false},
    {"cover-art-auto", "no", false},
    {"audio-client-name", "vornel-transcriber", false},
};

constexpr std::uint64_t pauseObservation = 1;
constexpr std::uint64_t endObservation = 2;
constexpr std::uint64_t lengthObservation = 3;

// Slowed or sped-up speech keeps its pitch. libmpv 0.35 would insert scaletempo2 by itself, but with a search
// interval and window tuned for music; these sound clearer for a voice (and are newer mpv's defaults). The
// filter is only there while the speed is not normal: even at 1.0 it shifts the position by half its window
// and ends the file early. Without it, libmpv's own choice remains, so a refusal is not fatal.
constexpr char speedFilter[] = "scaletempo2=search-interval=40:window-size=12";

// A clearer voice, in FFmpeg's filters, each chosen by measurement on speech with a quiet and a loud speaker,
// pink noise and mains hum (bench/voice.py). Speech needs no more than 8 kHz, and the denoiser costs a third
// less at 16 kHz; short resampling filters, because a long one starting afresh after each jump colours the first
// milliseconds. Two high-passes and a notch take away rumble and the 50 Hz hum; the FFT denoiser lowers steady
// noise (its floor is set high on purpose: tracking the floor took off a third as much). The denoiser gives out
// each sound 25 ms late with the time stamp of the sound going in: its stamps are moved back by that much, so
// the position stays on what is heard, and 25 ms of silence after the end let its last sound out, so the file
// still ends at its length. The speech normaliser then raises quiet passages and holds loud ones, one
// half-wave at a time, without look-ahead. All of it runs before the speed change, on the voice as recorded.
constexpr char voiceFilter[] = "lavfi=[aresample=16000:filter_size=8,highpass=f=100,highpass=f=100,"
                               "bandreject=f=50:width_type=h:width=4,apad=pad_dur=0.025,afftdn=nr=30:nf=-35:rf=-80,"
                               "asetpts=PTS-0.025/TB,speechnorm=p=0.9:e=30:r=0.02:l=1,aresample=48000:filter_size=8]";

// Decoders land on sample boundaries: an exact seek to 3 s reads back as 2.999977 s. Within half a
// millisecond below a whole millisecond counts as that millisecond, so the jump shows 0:03, not 0:02.
int toMilliseconds(double seconds)
{
    if (!std::isfinite(seconds) || seconds <= 0)
        return 0;
    const double ms = std::floor(seconds * 1000.0 + 0.5);
    return ms >= INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// libmpv refuses to start unless numbers are formatted the C way; QCoreApplication adopted the environment's
// locale. Only ever changed on the GUI thread.
void useCNumbers()
{
    const char *numeric = std::setlocale(LC_NUMERIC, nullptr);
    if (!numeric || std::strcmp(numeric, "C") != 0)
        std::setlocale(LC_NUMERIC, "C");
}

// Loads libmpv and makes a core with the player's settings, ready to open files; nullptr when that fails.
// Touches nothing of the player, so it may run on any thread.
mpv_handle *createCore(const QByteArray &audioOutput)
{
    const MpvApi *api = loadMpvApi();
    if (!api)
        return nullptr;
    mpv_handle *core = api->create();
    if (!core) {
        qCDebug(lcMpv) << "mpv_create failed";
        return nullptr;
    }
    auto set = [api, core](const char *name, const char *value, bool required) {
        const int rc = api->set_option_string(core, name, value);
        if (rc >= 0)
            return true;
        qCDebug(lcMpv) << "option" << name << api->error_string(rc);
        return !required && rc == MPV_ERROR_OPTION_NOT_FOUND;
    };
    bool ok = true;
    for (const MpvPlayer::Setting &setting : MpvPlayer::settings())
        ok = set(setting.name, setting.value, setting.required) && ok;
    if (!audioOutput.isEmpty())
        ok = set("ao", audioOutput.constData(), true) && ok;
    if (ok) {
        const int rc = api->initialize(core);
        if (rc < 0)
            qCDebug(lcMpv) << "mpv_initialize" << api->error_string(rc);
        ok = rc >= 0;
    }
    if (ok) {
        // pause() waits for these reports.
        const int rc = api->observe_property(core, pauseObservation, "pause", MPV_FORMAT_FLAG);
        if (rc < 0)
            qCDebug(lcMpv) << "observe pause" << api->error_string(rc);
        ok = rc >= 0;
    }
    if (ok) {
        // Whether playback stands at the end of the file, for those who report what plays.
        const int rc = api->observe_property(core, endObservation, "eof-reached", MPV_FORMAT_FLAG);
        if (rc < 0)
            qCDebug(lcMpv) << "observe eof-reached" << api->error_string(rc);
        ok = rc >= 0;
    }
    if (ok) {
        // The first length of some formats (AMR, VBR MP3 without a header that counts its frames) is an
        // estimate; libmpv reports a better one as its demuxer reads on.
        const int rc = api->observe_property(core, lengthObservation, "duration", MPV_FORMAT_DOUBLE);
        if (rc < 0)
            qCDebug(lcMpv) << "observe duration" << api->error_string(rc);
        ok = rc >= 0;
    }
    if (!ok) {
        api->terminate_destroy(core);
        return nullptr;
    }
    return core;
}

} // namespace

MpvPlayer::MpvPlayer(QObject *parent)
    : MpvPlayer(Options(), parent)
{
}

MpvPlayer::MpvPlayer(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
}

MpvPlayer::~MpvPlayer()
{
    destroyCore();
}

QList<MpvPlayer::Setting> MpvPlayer::settings()
{
    return {std::begin(playerSettings), std::end(playerSettings)};
}

bool MpvPlayer::ensureCore()
{
    if (m_core && m_coreGone)
        destroyCore();
    if (m_core)
        return true;
    mpv_handle *core = nullptr;
    if (m_preparing.valid()) {
        core = m_preparing.get();
    } else {
        useCNumbers();
        core = createCore(m_options.audioOutput);
    }
    if (!core)
        return false;
    m_api = loadMpvApi();
    m_core = core;
    m_api->set_wakeup_callback(m_core, &MpvPlayer::wakeup, this);
    // A speed or voice setting chosen before there was a core takes effect now.
    if (m_speed != 1.0) {
        const int rc = m_api->set_property(m_core, "speed", MPV_FORMAT_DOUBLE, &m_speed);
        if (rc < 0)
            qCDebug(lcMpv) << "speed" << m_speed << m_api->error_string(rc);
    }
    if (!audioFilters(m_speed, m_voiceEnhanced).isEmpty())
        applyFilters();
    return true;
}

void MpvPlayer::prepare()
{
    if (m_core || m_preparing.valid())
        return;
    useCNumbers();
    try {
        m_preparing = std::async(std::launch::async, &createCore, m_options.audioOutput);
    } catch (const std::system_error &) {
        // No thread to spare: the core is created by the first open().
    }
}

void MpvPlayer::destroyCore()
{
    if (m_preparing.valid()) {
        if (mpv_handle *prepared = m_preparing.get())
            loadMpvApi()->terminate_destroy(prepared);
    }
    if (!m_core)
        return;
    m_api->set_wakeup_callback(m_core, nullptr, nullptr);
    m_api->terminate_destroy(m_core);
    m_core = nullptr;
    m_coreGone = false;
    m_file = FileState::None;
    m_wantedEntry = -1;
    m_startedEntry = -1;
    m_pausedNoticed = false;
    m_heldHere = false;
    m_seekFloorMs = -1;
    m_lengthMs = -1;
    m_atEnd = false;
    m_replies.clear();
    m_flagReplies.clear();
}

// Runs on one of libmpv's threads: it may only hand the work to the GUI thread.
void MpvPlayer::wakeup(void *context)
{
    auto *self = static_cast<MpvPlayer *>(context);
    if (!self->m_drainQueued.exchange(true))
        QMetaObject::invokeMethod(self, &MpvPlayer::drainEvents, Qt::QueuedConnection);
}

void MpvPlayer::drainEvents()
{
    m_drainQueued = false;
    while (m_core && !m_coreGone) {
        const mpv_event *event = m_api->wait_event(m_core, 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvPlayer::handleEvent(const mpv_event &event)
{
    switch (event.event_id) {
    case MPV_EVENT_START_FILE:
        m_startedEntry = static_cast<const mpv_event_start_file *>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_file == FileState::Loading && m_startedEntry == m_wantedEntry)
            m_file = FileState::Starting;
        break;
    case MPV_EVENT_PLAYBACK_RESTART:
        ++m_restarts;
        if (m_file == FileState::Starting)
            m_file = FileState::Ready;
        break;
    case MPV_EVENT_END_FILE: {
        const auto *end = static_cast<const mpv_event_end_file *>(event.data);
        if (end->playlist_entry_id != m_wantedEntry)
            break;
        if (end->reason == MPV_END_FILE_REASON_ERROR)
            qCDebug(lcMpv) << "file refused:" << m_api->error_string(end->error);
        m_file = FileState::None;
        m_wantedEntry = -1;
        // A playlist or a folder would go on with other files, possibly from the network: the
        // transport expects one file of one length.
        if (end->reason == MPV_END_FILE_REASON_REDIRECT)
            stopLoading();
        break;
    }
    case MPV_EVENT_COMMAND_REPLY:
    case MPV_EVENT_SET_PROPERTY_REPLY:
        if (event.reply_userdata != 0)
            m_replies.insert(event.reply_userdata, event.error);
        else if (event.error < 0)
            qCDebug(lcMpv) << "unawaited request" << m_api->error_string(event.error);
        break;
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        // A failed read counts as "not paused": the pause is then confirmed by its report.
        const bool isFlag = event.error >= 0 && property->format == MPV_FORMAT_FLAG;
        m_flagReplies.insert(event.reply_userdata, isFlag ? *static_cast<const int *>(property->data) : 0);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto *property = static_cast<const mpv_event_property *>(event.data);
        if (event.reply_userdata == pauseObservation && property->format == MPV_FORMAT_FLAG) {
            ++m_pauseNotices;
            m_pausedNoticed = *static_cast<const int *>(property->data) != 0;
        }
        if (event.reply_userdata == endObservation)
            m_atEnd = property->format == MPV_FORMAT_FLAG && *static_cast<const int *>(property->data) != 0;
        // Unavailable between files: the length read at open() stands until the new file reports its own.
        if (event.reply_userdata == lengthObservation && property->format == MPV_FORMAT_DOUBLE && fileOpen())
            m_lengthMs = toMilliseconds(*static_cast<const double *>(property->data));
        break;
    }
    case MPV_EVENT_SHUTDOWN:
        m_coreGone = true;
        m_file = FileState::None;
        break;
    default: break;
    }
}

// Waits on this thread for libmpv's answer; every event on the way is handled as usual.
bool MpvPlayer::waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    bool reached = done();
    while (!reached && !m_coreGone) {
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            break;
        const mpv_event *event = m_api->wait_event(m_core, static_cast<double>(left) / 1000.0);
        if (event->event_id != MPV_EVENT_NONE)
            handleEvent(*event);
        reached = done();
    }
    // Answers to requests nobody waits for any more are not kept.
    m_replies.clear();
    m_flagReplies.clear();
    return reached;
}

bool MpvPlayer::takeReply(std::uint64_t id, int *error)
{
    const auto found = m_replies.constFind(id);
    if (found == m_replies.constEnd())
        return false;
    *error = found.value();
    return true;
}

bool MpvPlayer::takeFlagReply(std::uint64_t id, int *value)
{
    const auto found = m_flagReplies.constFind(id);
    if (found == m_flagReplies.constEnd())
        return false;
    *value = found.value();
    return true;
}

void MpvPlayer::stopLoading()
{
    // Synchronous: a stop still on its way would hit the next file opened.
    const char *args[] = {"stop", nullptr};
    const int rc = m_api->command(m_core, args);
    if (rc < 0)
        qCDebug(lcMpv) << "stop" << m_api->error_string(rc);
}

bool MpvPlayer::open(const QString &path)
{
    if (!ensureCore())
        return false;
    m_seekFloorMs = -1;
    m_lengthMs = -1;
    m_atEnd = false;
    m_heldHere = false;
    drainEvents();
    m_file = FileState::None;
    m_wantedEntry = -1;
    if (path.isEmpty()) {
        stopLoading();
        return false;
    }

    // libmpv would wait in open(2) for a FIFO's writer until the load timeout, or read a device without end.
    const QByteArray local = QFile::encodeName(QFileInfo(path).absoluteFilePath());
    struct stat info;
    if (::stat(local.constData(), &info) != 0 || !S_ISREG(info.st_mode)) {
        stopLoading();
        return false;
    }

    // Opened paused: the transport starts playback right after, from the position it reads.
    int paused = 1;
    int rc = m_api->set_property(m_core, "pause", MPV_FORMAT_FLAG, &paused);
    if (rc < 0) {
        qCDebug(lcMpv) << "pause" << m_api->error_string(rc);
        stopLoading();
        return false;
    }
    // An absolute path is always a local file to libmpv, never a protocol or an option.
    const char *args[] = {"loadfile", local.constData(), "replace", nullptr};
    mpv_node result;
    rc = m_api->command_ret(m_core, args, &result);
    if (rc < 0) {
        qCDebug(lcMpv) << "loadfile" << m_api->error_string(rc);
        stopLoading();
        return false;
    }
    std::int64_t entry = -1;
    if (result.format == MPV_FORMAT_NODE_MAP) {
        const mpv_node_list *map = result.u.list;
        for (int i = 0; i < map->num; ++i) {
            if (std::strcmp(map->keys[i], "playlist_entry_id") == 0 && map->values[i].format == MPV_FORMAT_INT64)
                entry = map->values[i].u.int64;
        }
    }
    m_api->free_node_contents(&result);
    if (entry < 0) {
        stopLoading();
        return false;
    }

    m_wantedEntry = entry;
    m_file = FileState::Loading;
    waitUntil([this] { return m_file == FileState::None || m_file == FileState::Ready; }, m_options.loadTimeoutMs);
    if (m_file == FileState::Loading) {
        qCDebug(lcMpv) << "no answer in time for" << path;
        stopLoading();
        m_file = FileState::None;
        m_wantedEntry = -1;
    }
    if (fileOpen()) {
        bool known = false;
        const double seconds = doubleProperty("duration", &known);
        m_lengthMs = known ? toMilliseconds(seconds) : -1;
        m_heldHere = true;
    }
    return fileOpen();
}

std::uint64_t MpvPlayer::requestPause(bool paused)
{
    int flag = paused ? 1 : 0;
    const std::uint64_t id = nextRequestId();
    const int rc = m_api->set_property_async(m_core, id, "pause", MPV_FORMAT_FLAG, &flag);
    if (rc >= 0)
        return id;
    qCDebug(lcMpv) << "pause" << paused << m_api->error_string(rc);
    return 0;
}

void MpvPlayer::play(int positionMs)
{
    if (!fileOpen())
        return;
    m_seekFloorMs = -1;
    drainEvents();
    const std::uint64_t restartsBefore = m_restarts;

    // Resuming where this player paused needs no seek: the paused output goes on with the sound it holds,
    // while a seek throws it away, decodes afresh and is heard tens of milliseconds later.
    int resumedAtMs = -1;
    if (positionMs >= 0 && m_heldHere && m_pausedNoticed) {
        bool known = false;
        const double seconds = doubleProperty("time-pos", &known);
        if (known && toMilliseconds(seconds) == positionMs) {
            resumedAtMs = positionMs;
            positionMs = -1;
        }
    }
    m_heldHere = false;

    std::uint64_t seekId = 0;
    if (positionMs >= 0) {
        const QByteArray seconds = QByteArray::number(positionMs / 1000.0, 'f', 3);
        const char *args[] = {"seek", seconds.constData(), "absolute+exact", nullptr};
        seekId = nextRequestId();
        const int rc = m_api->command_async(m_core, seekId, args);
        if (rc < 0) {
            qCDebug(lcMpv) << "seek" << m_api->error_string(rc);
            seekId = 0;
        }
    }
    // A known pause is lifted behind the seek, in the same turn, so no sound from the old position
    // slips out in between; while playing, the seek goes alone.
    std::uint64_t unpauseId = seekId == 0 || m_pausedNoticed ? requestPause(false) : 0;

    bool seekAnswered = seekId == 0;
    int seekError = 0;
    bool unpauseAnswered = unpauseId == 0;
    int unpauseError = 0;
    auto answered = [&] {
        if (!seekAnswered)
            seekAnswered = takeReply(seekId, &seekError);
        if (!unpauseAnswered)
            unpauseAnswered = takeReply(unpauseId, &unpauseError);
        // The seek has taken effect when playback restarts; a refused seek restarts nothing.
        const bool seekDone = seekAnswered && (seekId == 0 || seekError < 0 || m_restarts > restartsBefore);
        return (seekDone && unpauseAnswered) || !fileOpen();
    };
    if (!waitUntil(answered, m_options.seekTimeoutMs))
        qCDebug(lcMpv) << "seek to" << positionMs << "not confirmed in time";

    // Paused by libmpv itself meanwhile: the file had reached its end just before the seek. Its
    // report comes before the restart of the seek that follows it.
    if (unpauseId == 0 && m_pausedNoticed && fileOpen()) {
        unpauseId = requestPause(false);
        unpauseAnswered = unpauseId == 0;
        waitUntil(answered, m_options.seekTimeoutMs);
    }
    if (seekError < 0)
        qCDebug(lcMpv) << "seek" << m_api->error_string(seekError);
    // Right as playback restarts, libmpv can still count the freshly filled audio buffer as ahead of
    // the position and report up to its length before the target; the jump did land on the target.
    if (seekId != 0 && seekAnswered && seekError >= 0 && m_lengthMs >= 0 && fileOpen())
        m_seekFloorMs = qMin(positionMs, m_lengthMs);
    // The same holds when the output picks up the sound it held.
    if (resumedAtMs >= 0 && fileOpen())
        m_seekFloorMs = resumedAtMs;
    if (unpauseError < 0)
        qCDebug(lcMpv) << "unpause" << m_api->error_string(unpauseError);
}

void MpvPlayer::pause()
{
    if (!fileOpen())
        return;
    const std::uint64_t noticesBefore = m_pauseNotices;
    // Asked together with the pause: when libmpv was paused already (the end of the file pauses it),
    // the pause changes nothing and no report would come.
    const std::uint64_t askId = nextRequestId();
    int rc = m_api->get_property_async(m_core, askId, "pause", MPV_FORMAT_FLAG);
    if (rc < 0) {
        qCDebug(lcMpv) << "pause state" << m_api->error_string(rc);
        return;
    }
    int paused = 1;
    rc = m_api->set_property(m_core, "pause", MPV_FORMAT_FLAG, &paused);
    if (rc < 0) {
        qCDebug(lcMpv) << "pause" << m_api->error_string(rc);
        return;
    }

    bool asked = false;
    int wasPaused = 0;
    // The position settles a moment after the pause, in the turn of libmpv's loop that reports the
    // change; waiting for the report makes the next reading the one that stays.
    const bool confirmed = waitUntil(
        [&] {
            if (!asked)
                asked = takeFlagReply(askId, &wasPaused);
            const bool settled = wasPaused != 0 || (m_pauseNotices > noticesBefore && m_pausedNoticed);
            return (asked && settled) || !fileOpen();
        },
        m_options.seekTimeoutMs);
    // libmpv pauses by itself at the end of the file; that pause is not one to resume from without a seek.
    m_heldHere = confirmed && fileOpen() && (wasPaused == 0 || m_heldHere);
}

double MpvPlayer::doubleProperty(const char *name, bool *ok)
{
    double value = 0;
    const int rc = m_api->get_property(m_core, name, MPV_FORMAT_DOUBLE, &value);
    *ok = rc >= 0;
    return value;
}

int MpvPlayer::getPositionMs()
{
    if (!fileOpen())
        return -1;
    bool ok = false;
    const double seconds = doubleProperty("time-pos", &ok);
    int position = ok ? toMilliseconds(seconds) : -1;
    if (ok && m_seekFloorMs >= 0) {
        if (position >= m_seekFloorMs)
            m_seekFloorMs = -1;
        else
            position = m_seekFloorMs;
    }
    return position;
}

void MpvPlayer::setSpeed(double speed)
{
    const bool wasNormal = m_speed == 1.0;
    m_speed = speed;
    if (!m_core || m_coreGone)
        return;
    const int rc = m_api->set_property(m_core, "speed", MPV_FORMAT_DOUBLE, &speed);
    if (rc < 0)
        qCDebug(lcMpv) << "speed" << speed << m_api->error_string(rc);
    // The rate is in effect now; the filter follows without being waited for (libmpv's own stands in for the
    // moment between).
    if (wasNormal != (speed == 1.0))
        applyFilters();
}

void MpvPlayer::setVoiceEnhanced(bool on)
{
    if (m_voiceEnhanced == on)
        return;
    m_voiceEnhanced = on;
    if (m_core && !m_coreGone)
        applyFilters();
}

QByteArray MpvPlayer::audioFilters(double speed, bool voiceEnhanced)
{
    QByteArrayList filters;
    if (voiceEnhanced)
        filters.append(QByteArray(voiceFilter));
    if (speed != 1.0)
        filters.append(QByteArray(speedFilter));
    return filters.join(',');
}

// libmpv rebuilds the chain between two blocks of sound, keeping the position. Nobody waits for its reply.
void MpvPlayer::applyFilters()
{
    const QByteArray chain = audioFilters(m_speed, m_voiceEnhanced);
    const char *filters = chain.constData();
    const int rc = m_api->set_property_async(m_core, 0, "af", MPV_FORMAT_STRING, &filters);
    if (rc < 0)
        qCDebug(lcMpv) << "af" << chain << m_api->error_string(rc);
}

QStringList MpvPlayer::filtersInUse()
{
    QStringList filters;
    if (!m_core || m_coreGone)
        return filters;
    mpv_node list;
    if (m_api->get_property(m_core, "af", MPV_FORMAT_NODE, &list) < 0)
        return filters;
    auto text = [](const mpv_node &node) {
        return node.format == MPV_FORMAT_STRING ? QString::fromUtf8(node.u.string) : QString();
    };
    if (list.format == MPV_FORMAT_NODE_ARRAY) {
        for (int i = 0; i < list.u.list->num; ++i) {
            const mpv_node &filter = list.u.list->values[i];
            if (filter.format != MPV_FORMAT_NODE_MAP)
                continue;
            QString name;
            QString graph;
            const mpv_node_list *fields = filter.u.list;
            for (int f = 0; f < fields->num; ++f) {
                if (std::strcmp(fields->keys[f], "name") == 0)
                    name = text(fields->values[f]);
                if (std::strcmp(fields->keys[f], "params") == 0 && fields->values[f].format == MPV_FORMAT_NODE_MAP) {
                    const mpv_node_list *params = fields->values[f].u.list;
                    for (int p = 0; p < params->num; ++p) {
                        if (std::strcmp(params->keys[p], "graph") == 0)
                            graph = text(params->values[p]);
                    }
                }
            }
            filters.append(graph.isEmpty() ? name : name + QStringLiteral(": ") + graph);
        }
    }
    m_api->free_node_contents(&list);
    return filters;
}

int MpvPlayer::getLengthMs()
{
    return fileOpen() ? m_lengthMs : -1;
}

bool MpvPlayer::isAtEnd()
{
    return fileOpen() && m_atEnd;
}

int MpvPlayer::getLengthSeconds()
{
    if (!fileOpen())
        return 0;
    bool ok = false;
    const double seconds = doubleProperty("duration", &ok);
    return ok ? toMilliseconds(seconds) / 1000 : 0;
}

} // namespace transport
