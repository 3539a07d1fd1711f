#pragma once

#include "transport/transportstate.h"

#include <QObject>
#include <QString>

class QTimer;

namespace common {
class Dialogs;
}

namespace transport {

class MediaPlayer;

// Play, pause, the 5-second jumps, the position display and the seek-bar drag over one player. It owns the
// position timer 时钟1 and reports everything the window shows through signals, so any number of listeners
// (labels, the knob, a desktop media interface) can follow it.
class Transport : public QObject
{
    Q_OBJECT
public:
    static constexpr int JumpMs = 5000;
    static constexpr int TimerPeriodMs = 200;
    // Playback speed in tenths: 0.5× to 2.0× in steps of 0.1.
    static constexpr int SlowestSpeed = 5;
    static constexpr int NormalSpeed = 10;
    static constexpr int FastestSpeed = 20;

    Transport(TransportState &state, MediaPlayer &player, common::Dialogs &dialogs, QObject *parent = nullptr);

    const TransportState &state() const { return m_state; }
    QTimer *positionTimer() const { return m_timer; }
    // What the position label shows: empty until something first wrote it.
    QString shownPosition() const { return m_shownText; }
    // The knob's left edge in the window.
    int knobLeft() const { return m_knobLeft; }
    // 【, the position label's text, 】: what the typist sees is what goes into the transcript.
    QString positionInsertion() const;
    // Where playback is or would resume: the player's position while playing, the resume point while paused,
    // 0 before any file.
    int currentPositionMs() const;
    double speed() const { return m_speedTenths / 10.0; }
    // What the window shows beside the length: "0.7×", or nothing at normal speed.
    QString speedText() const;

    // The open dialog starts with the path chosen last.
    QString lastChosenPath() const { return m_lastChosenPath; }
    void setLastChosenPath(const QString &path) { m_lastChosenPath = path; }

public slots:
    void openMedia();
    void startMedia(const QString &path);
    void togglePlayPause();
    // Only ever start or only ever stop playback; nothing happens when it already is so.
    void play();
    void pause();
    void jumpBack();
    void jumpForward();
    void onPositionTimer();

    void onKnobPressed(int x, int y, Qt::KeyboardModifiers keys);
    void onKnobMoved(int x, int y, Qt::KeyboardModifiers keys);
    void onKnobReleased(int x, int y, Qt::KeyboardModifiers keys);

    // While paused, the next resume starts at positionMs. The label and the knob show it, and the timer stops
    // so that it does not overwrite them with the player's frozen position.
    void moveResumePoint(int positionMs);
    // Goes to a position the way a drag of the knob does: while playing, playback continues from there; while
    // paused, it becomes the resume point. Kept within the recording; nothing happens before a file is open.
    void seekTo(int positionMs);
    // Seeks from where playback is, or from the resume point while paused.
    void seekBy(int deltaMs);
    void seekToEnd();
    // A click at x (in the window's client area) on the groove: the knob's middle goes under the pointer.
    void onGrooveClicked(int x);

    // One step slower or faster, kept within the range; the speed holds for every recording opened later.
    void slowDown();
    void speedUp();
    void normalSpeed();
    // To the nearest step within the range.
    void setSpeed(double speed);

signals:
    // The label's text and the whole seconds it stands for.
    void positionShown(const QString &text, int seconds);
    void lengthShown(const QString &text, int seconds);
    void knobPlaced(int left);
    void playingChanged(bool playing);
    // A file was handed to the player; fileName is the part of the path after its last separator.
    void mediaOpened(const QString &path, const QString &fileName);
    // The position moved other than by playing on: a jump, a drag, a seek.
    void seeked(int positionMs);
    void speedChanged(double speed);
    void speedShown(const QString &text);

private:
    void startTimer();
    void stopTimer();
    void showPositionMs(int positionMs);
    void showSeconds(int seconds);
    void placeKnob(int left);
    void showPlaying(bool playing);
    void setSpeedTenths(int tenths);

    TransportState &m_state;
    MediaPlayer &m_player;
    common::Dialogs &m_dialogs;
    QTimer *m_timer;
    QString m_lastChosenPath;
    QString m_shownText;
    // The seconds the position label shows, so a tick that changes nothing writes nothing.
    int m_shownSeconds = -1;
    int m_knobLeft;
    // Whether the knob was moved since it was pressed; a plain click does not seek.
    bool m_movedSincePress = false;
    int m_speedTenths = NormalSpeed;
};

} // namespace transport
