#include "transport.h"

#include "common/dialogs.h"
#include "transport/mediaplayer.h"
#include "transport/timetext.h"

#include <QTimer>

#include <climits>
#include <cmath>

namespace transport {

namespace {

constexpr int NormalTenths = 10;
// No progress reported yet; the player's -1 is a position it reports.
constexpr int NoProgress = INT_MIN;

} // namespace

Transport::Transport(TransportState &state, MediaPlayer &player, common::Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_player(player)
    , m_dialogs(dialogs)
    , m_timer(new QTimer(this))
    , m_shownProgress(NoProgress)
{
    m_timer->setObjectName(QStringLiteral("时钟1"));
    connect(m_timer, &QTimer::timeout, this, &Transport::onPositionTimer);
}

void Transport::startTimer()
{
    m_timer->start(TimerPeriodMs);
}

void Transport::stopTimer()
{
    m_timer->stop();
}

void Transport::showPositionMs(int positionMs)
{
    showSeconds(positionMs < 0 ? 0 : positionMs / 1000);
}

void Transport::showSeconds(int seconds)
{
    if (seconds == m_shownSeconds)
        return;
    m_shownSeconds = seconds;
    m_shownText = formatTimeText(seconds);
    emit positionShown(m_shownText, seconds);
}

void Transport::showProgress(int positionMs)
{
    if (positionMs == m_shownProgress)
        return;
    m_shownProgress = positionMs;
    emit progressChanged(positionMs);
}

void Transport::setPlaying(int playing)
{
    if (m_state.playing == playing)
        return;
    m_state.playing = playing;
    emit playingChanged(playing == 1);
}

void Transport::setAtEnd(bool atEnd)
{
    if (m_atEnd == atEnd)
        return;
    m_atEnd = atEnd;
    emit atEndChanged(atEnd);
}

void Transport::followLength(int positionMs)
{
    const int known = m_player.getLengthMs();
    const int estimate = known > 0 ? known : m_lengthMs;
    // At the end the decoded length is known, also where the estimate was too long; it holds for the rest of
    // the recording. An end within a second below the estimate is the last frame's rounding, not news.
    if (m_atEnd && positionMs > 0)
        m_endMs = positionMs > estimate || estimate - positionMs > 1000 ? positionMs : estimate;
    int lengthMs = m_endMs > 0 ? m_endMs : estimate;
    // Played past the estimate: the recording is at least that long.
    if (lengthMs > 0 && positionMs > lengthMs)
        lengthMs = positionMs;
    setLength(lengthMs);
}

void Transport::setLength(int lengthMs)
{
    if (lengthMs == m_lengthMs)
        return;
    m_lengthMs = lengthMs;
    const int seconds = lengthMs / 1000;
    if (seconds == m_state.lengthSeconds)
        return;
    m_state.lengthSeconds = seconds;
    // The knob's scale changed: the next report places it afresh.
    m_shownProgress = NoProgress;
    emit lengthShown(formatTimeText(seconds), seconds);
}

void Transport::openMedia()
{
    common::FileRequest request;
    request.title = QStringLiteral("选择要打开的音频文件");
    request.filters = QStringList{QStringLiteral("所有文件(*.*)")};
    request.fileName = m_lastChosenPath;
    const common::FileChoice choice = m_dialogs.openFile(request);
    if (choice.cancelled())
        return;
    m_lastChosenPath = choice.path;
    startMedia(choice.path);
}

void Transport::startMedia(const QString &path)
{
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return;
    m_player.open(path);
    m_player.play(m_player.getPositionMs());
    m_state.mediaLoaded = 1;
    m_state.lengthSeconds = m_player.getLengthSeconds();
    m_endMs = 0;
    const int lengthMs = m_player.getLengthMs();
    m_lengthMs = lengthMs >= 0 ? lengthMs : qMax(0, m_state.lengthSeconds) * 1000;
    // The first tick places the knob on the new recording, whatever the last one reported.
    m_shownProgress = NoProgress;
    startTimer();
    emit mediaOpened(path, path.mid(slash + 1));
    setPlaying(1);
    emit lengthShown(formatTimeText(m_state.lengthSeconds), m_state.lengthSeconds);
    setAtEnd(m_player.isAtEnd());
}

void Transport::togglePlayPause()
{
    if (m_state.mediaLoaded != 1)
        return;
    if (m_state.playing == 1) {
        m_player.pause();
        // The timer keeps running and keeps showing the frozen position.
        m_state.savedPositionMs = m_player.getPositionMs();
        setPlaying(0);
        return;
    }
    m_player.play(m_state.savedPositionMs);
    startTimer();
    setPlaying(1);
}

void Transport::play()
{
    if (m_state.mediaLoaded == 1 && m_state.playing != 1)
        togglePlayPause();
}

void Transport::pause()
{
    if (m_state.mediaLoaded == 1 && m_state.playing == 1)
        togglePlayPause();
}

int Transport::currentPositionMs() const
{
    if (m_state.mediaLoaded != 1)
        return 0;
    return qMax(0, m_state.playing == 1 ? m_player.getPositionMs() : m_state.savedPositionMs);
}

void Transport::jumpBack()
{
    if (m_state.mediaLoaded != 1)
        return;
    if (m_state.playing == 1) {
        const int p = m_player.getPositionMs();
        m_player.play(p < JumpMs ? 0 : p - JumpMs);
        // The knob follows at the next tick.
        const int landed = m_player.getPositionMs();
        showPositionMs(landed);
        emit seeked(qMax(0, landed));
        return;
    }
    moveResumePoint(qMax(0, m_state.savedPositionMs - JumpMs));
}

void Transport::jumpForward()
{
    if (m_state.mediaLoaded == 0)
        return;
    if (m_state.playing == 1) {
        const int p = m_player.getPositionMs();
        // No upper bound while playing: the player gets the target past the end as it is.
        m_player.play(p < 0 ? 0 : p + JumpMs);
        const int landed = m_player.getPositionMs();
        showPositionMs(landed);
        emit seeked(qMax(0, landed));
        return;
    }
    // The end is the whole-second length; the real media may run up to 999 ms beyond it.
    moveResumePoint(qMin(m_state.savedPositionMs + JumpMs, m_state.lengthSeconds * 1000));
}

void Transport::moveResumePoint(int positionMs)
{
    m_state.savedPositionMs = positionMs;
    stopTimer();
    showPositionMs(positionMs);
    showProgress(positionMs);
    emit seeked(positionMs);
}

void Transport::seekTo(int positionMs)
{
    if (m_state.mediaLoaded != 1)
        return;
    const int target = qBound(0, positionMs, qMax(0, m_state.lengthSeconds) * 1000);
    if (m_state.playing != 1) {
        moveResumePoint(target);
        return;
    }
    m_state.savedPositionMs = target;
    m_player.play(target);
    startTimer();
    onPositionTimer();
    emit seeked(target);
}

void Transport::seekToEnd()
{
    seekTo(m_state.lengthSeconds * 1000);
}

void Transport::onPositionTimer()
{
    // One reading a tick: each one interrupts the player's loop.
    const int positionMs = m_player.getPositionMs();
    setAtEnd(m_player.isAtEnd());
    followLength(positionMs);
    showPositionMs(positionMs);
    showProgress(positionMs);
}

void Transport::beginDrag()
{
    m_state.dragging = 1;
    // No tick may move the knob or rewrite the label while it is held.
    stopTimer();
    m_movedSincePress = false;
    // The knob leaves the place last reported; the next report must move it back, whatever it says.
    m_shownProgress = NoProgress;
}

void Transport::dragTo(int positionMs)
{
    m_movedSincePress = true;
    m_state.knobSeconds = qMax(0, positionMs) / 1000;
    showSeconds(m_state.knobSeconds);
    m_state.savedPositionMs = m_state.knobSeconds * 1000;
}

void Transport::endDrag()
{
    m_state.dragging = 0;
    if (m_state.playing != 1) {
        if (m_movedSincePress && m_state.mediaLoaded == 1)
            emit seeked(qMax(0, m_state.savedPositionMs));
        return;
    }
    startTimer();
    // A click without a drag only lets the knob follow again; seeking to a stale time would lose the place.
    if (!m_movedSincePress)
        return;
    m_player.play(m_state.knobSeconds * 1000);
    emit seeked(m_state.knobSeconds * 1000);
}

void Transport::setSpeedTenths(int tenths)
{
    tenths = qBound(int(std::lround(SlowestSpeed * 10)), tenths, int(std::lround(FastestSpeed * 10)));
    if (tenths == m_speedTenths)
        return;
    m_speedTenths = tenths;
    m_player.setSpeed(speed());
    emit speedChanged(speed());
    emit speedShown(speedText(speed()));
}

void Transport::setSpeed(double speed)
{
    if (std::isfinite(speed))
        setSpeedTenths(int(std::lround(qBound(0.0, speed, 10.0) * 10.0)));
}

void Transport::setVoiceEnhanced(bool on)
{
    if (on == m_voiceEnhanced)
        return;
    m_voiceEnhanced = on;
    m_player.setVoiceEnhanced(on);
    emit voiceEnhancedChanged(on);
}

QString speedText(double speed)
{
    const int tenths = int(std::lround(speed * 10.0));
    if (tenths == NormalTenths)
        return QString();
    return QString::number(tenths / 10) + QLatin1Char('.') + QString::number(tenths % 10) + QStringLiteral("×");
}

} // namespace transport
