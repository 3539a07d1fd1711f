#include "transport.h"

#include "common/dialogs.h"
#include "transport/mediaplayer.h"
#include "transport/timetext.h"

#include <QCoreApplication>
#include <QTimer>

#include <climits>
#include <cmath>

namespace transport {

Transport::Transport(TransportState &state, MediaPlayer &player, common::Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_player(player)
    , m_dialogs(dialogs)
    , m_timer(new QTimer(this))
    , m_knobLeft(KnobOrigin)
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

void Transport::placeKnob(int left)
{
    if (left == m_knobLeft)
        return;
    m_knobLeft = left;
    emit knobPlaced(left);
}

void Transport::showPlaying(bool playing)
{
    emit playingChanged(playing);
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
    emit mediaOpened(path, path.mid(slash + 1));
    m_player.open(path);
    m_player.play(m_player.getPositionMs());
    showPlaying(true);
    m_state.playing = 1;
    m_state.mediaLoaded = 1;
    m_state.lengthSeconds = m_player.getLengthSeconds();
    emit lengthShown(formatTimeText(m_state.lengthSeconds), m_state.lengthSeconds);
    startTimer();
}

void Transport::togglePlayPause()
{
    if (m_state.mediaLoaded != 1)
        return;
    if (m_state.playing == 1) {
        showPlaying(false);
        m_player.pause();
        // The timer keeps running and keeps showing the frozen position.
        m_state.savedPositionMs = m_player.getPositionMs();
        m_state.playing = 0;
        return;
    }
    m_player.play(m_state.savedPositionMs);
    showPlaying(true);
    m_state.playing = 1;
    startTimer();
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
    placeKnob(knobLeftForPosition(positionMs, m_state.lengthSeconds));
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

void Transport::seekBy(int deltaMs)
{
    if (m_state.mediaLoaded != 1)
        return;
    const qint64 from = m_state.playing == 1 ? qMax(0, m_player.getPositionMs()) : m_state.savedPositionMs;
    seekTo(int(qBound<qint64>(0, from + deltaMs, qint64(INT_MAX))));
}

void Transport::seekToEnd()
{
    seekTo(m_state.lengthSeconds * 1000);
}

void Transport::onGrooveClicked(int x)
{
    const int left = qBound(KnobLeftLimit, x - KnobWidth / 2, KnobRightLimit);
    seekTo(secondsForKnobLeft(left, m_state.lengthSeconds) * 1000);
}

void Transport::onPositionTimer()
{
    // One reading a tick: each one interrupts the player's loop.
    const int positionMs = m_player.getPositionMs();
    showPositionMs(positionMs);
    placeKnob(knobLeftForPosition(positionMs, m_state.lengthSeconds));
}

void Transport::onKnobPressed(int x, int, Qt::KeyboardModifiers)
{
    m_state.dragging = 1;
    // No tick may move the knob or rewrite the label while it is held.
    stopTimer();
    m_state.grabX = x;
    m_movedSincePress = false;
    // The knob holds the pointer until the button is released: Qt grabs it for the widget that took the press.
}

void Transport::onKnobMoved(int x, int, Qt::KeyboardModifiers)
{
    if (m_state.dragging == 0)
        return;
    // Also drops every report from left of the knob, which arrives as 65536 minus the distance.
    if (x >= KnobRightLimit)
        return;
    const int left = m_knobLeft;
    if (x < m_state.grabX && left > KnobLeftLimit)
        placeKnob(left - 1);
    else if (x > KnobLeftLimit && x > m_state.grabX && left < KnobRightLimit)
        placeKnob(left + 1);
    m_movedSincePress = true;

    // Lets the knob repaint; reports queued meanwhile re-enter here, so the edge is read afresh below.
    QCoreApplication::processEvents();

    m_state.knobSeconds = secondsForKnobLeft(m_knobLeft, m_state.lengthSeconds);
    showSeconds(m_state.knobSeconds);
    m_state.savedPositionMs = m_state.knobSeconds * 1000;
}

void Transport::onKnobReleased(int, int, Qt::KeyboardModifiers)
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
    // A release handled inside a move's nested event run comes before that move stored its time.
    m_state.knobSeconds = secondsForKnobLeft(m_knobLeft, m_state.lengthSeconds);
    m_state.savedPositionMs = m_state.knobSeconds * 1000;
    m_player.play(m_state.knobSeconds * 1000);
    emit seeked(qMax(0, m_state.knobSeconds * 1000));
}

void Transport::setSpeedTenths(int tenths)
{
    tenths = qBound(SlowestSpeed, tenths, FastestSpeed);
    if (tenths == m_speedTenths)
        return;
    m_speedTenths = tenths;
    m_player.setSpeed(speed());
    emit speedChanged(speed());
    emit speedShown(speedText());
}

void Transport::slowDown()
{
    setSpeedTenths(m_speedTenths - 1);
}

void Transport::speedUp()
{
    setSpeedTenths(m_speedTenths + 1);
}

void Transport::normalSpeed()
{
    setSpeedTenths(NormalSpeed);
}

void Transport::setSpeed(double speed)
{
    if (std::isfinite(speed))
        setSpeedTenths(int(std::lround(qBound(0.0, speed, 10.0) * 10.0)));
}

QString Transport::speedText() const
{
    if (m_speedTenths == NormalSpeed)
        return QString();
    return QString::number(m_speedTenths / 10) + QLatin1Char('.') + QString::number(m_speedTenths % 10)
        + QStringLiteral("×");
}

QString Transport::positionInsertion() const
{
    return QStringLiteral("【") + m_shownText + QStringLiteral("】");
}

} // namespace transport
