#pragma once

#include "transport/mediaplayer.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <functional>
#include <future>

struct mpv_handle;
struct mpv_event;

namespace transport {

struct MpvApi;

// The media player on libmpv, audio only. libmpv works on its own threads; the calls here wait for
// it (bounded) so that they keep the synchronous contract of MediaPlayer. Nothing of libmpv is
// loaded or created before prepare() or the first open().
class MpvPlayer final : public QObject, public MediaPlayer
{
    Q_OBJECT

public:
    struct Options
    {
        // libmpv's audio output list; empty for its default. The null output is always the fallback,
        // so a machine without a working sound device still plays (silently) and the position moves.
        QByteArray audioOutput;
        int loadTimeoutMs = 5000;
        int seekTimeoutMs = 2000;
    };

    // One libmpv option as the player sets it on every core it creates.
    struct Setting
    {
        const char *name;
        const char *value;
        bool required; // false: left out where this libmpv lacks it
    };

    explicit MpvPlayer(QObject *parent = nullptr);
    explicit MpvPlayer(Options options, QObject *parent = nullptr);
    ~MpvPlayer() override;

    static QList<Setting> settings();

    // Loads libmpv and creates its core on a worker thread and returns at once, so that the first open()
    // finds it ready. open() waits for a preparation still under way.
    void prepare();

    bool open(const QString &path) override;
    void play(int positionMs) override;
    void pause() override;
    int getPositionMs() override;
    int getLengthSeconds() override;
    int getLengthMs() override;
    bool isAtEnd() override;
    void setSpeed(double speed) override;
    void setVoiceEnhanced(bool on) override;

    // The audio filters libmpv runs for a speed and the voice setting; empty for none of ours.
    static QByteArray audioFilters(double speed, bool voiceEnhanced);
    // The filters libmpv has in place now, as "name" or "name: graph" for a filter graph; for tests.
    QStringList filtersInUse();

private:
    enum class FileState { None, Loading, Starting, Ready };

    bool ensureCore();
    void destroyCore();
    void drainEvents();
    void handleEvent(const mpv_event &event);
    bool waitUntil(const std::function<bool()> &done, int timeoutMs);
    bool takeReply(std::uint64_t id, int *error);
    bool takeFlagReply(std::uint64_t id, int *value);
    std::uint64_t requestPause(bool paused);
    std::uint64_t nextRequestId() { return ++m_lastRequestId; }
    bool fileOpen() const { return m_core && (m_file == FileState::Starting || m_file == FileState::Ready); }
    double doubleProperty(const char *name, bool *ok);
    void stopLoading();
    void applyFilters();

    static void wakeup(void *context);

    const Options m_options;
    const MpvApi *m_api = nullptr;
    mpv_handle *m_core = nullptr;
    std::future<mpv_handle *> m_preparing;
    bool m_coreGone = false;
    std::atomic<bool> m_drainQueued{false};

    FileState m_file = FileState::None;
    std::int64_t m_wantedEntry = -1;
    std::int64_t m_startedEntry = -1;
    std::uint64_t m_restarts = 0;
    std::uint64_t m_pauseNotices = 0;
    bool m_pausedNoticed = false;
    bool m_atEnd = false;
    // Paused by open() or pause(), not by libmpv at the end of the file, and not moved since.
    bool m_heldHere = false;
    std::uint64_t m_lastRequestId = 0;
    QHash<std::uint64_t, int> m_replies;
    QHash<std::uint64_t, int> m_flagReplies;

    // Where the last jump landed, until a reading gets there.
    int m_seekFloorMs = -1;
    int m_lengthMs = -1;
    // Kept here too, so a core made later (the first open, or after libmpv shut down) starts at it.
    double m_speed = 1.0;
    bool m_voiceEnhanced = false;
};

} // namespace transport
