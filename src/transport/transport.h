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

// Play, pause, the 5-second jumps, seeking and the speed over one player, in milliseconds. It owns the position
// timer 时钟1 and reports what the window shows through signals, each sent once its state has changed, so any
// number of listeners (labels, the seek bar, a desktop media interface) can follow it and read it back.
class Transport : public QObject
{
    Q_OBJECT
public:
    static constexpr int JumpMs = 5000;
    static constexpr int TimerPeriodMs = 200;
    // Playback speed: 0.5× to 2.0× in steps of 0.1.
    static constexpr double SlowestSpeed = 0.5;
    static constexpr double FastestSpeed = 2.0;
    static constexpr double SpeedStep = 0.1;

    Transport(TransportState &state, MediaPlayer &player, common::Dialogs &dialogs, QObject *parent = nullptr);

    const TransportState &state() const { return m_state; }
    // What the position label shows: empty until something first wrote it.
    QString shownPosition() const { return m_shownText; }
    // Where playback is or would resume: the player's position while playing, the resume point while paused,
    // 0 before any file.
    int currentPositionMs() const;
    // The recording's length in milliseconds; 0 when unknown. The length in whole seconds that the label
    // shows and the knob's scale use is state().lengthSeconds. Both follow what the player learns while it
    // plays (some formats give only an estimate at first), and never stay behind the position.
    int lengthMs() const { return m_lengthMs; }
    // Playback ran to the end of the recording and nothing plays, although the transport still counts as
    // playing: the next F4 pauses there, and F5 goes back into the recording.
    bool atEnd() const { return m_atEnd; }
    double speed() const { return m_speedTenths / 10.0; }
    bool voiceEnhanced() const { return m_voiceEnhanced; }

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

    // Goes to a position the way a drag of the knob does: while playing, playback continues from there; while
    // paused, it becomes the resume point, shown at once, and the timer stops so that it does not overwrite it.
    // Kept within the recording; nothing happens before a file is open.
    void seekTo(int positionMs);
    void seekToEnd();

    // A drag of the knob: the timer stops while it is held; each dragTo shows that time and makes it the resume
    // point; at the end, playback continues from there if it was playing. A press and release without a dragTo
    // between them seeks nothing.
    void beginDrag();
    void dragTo(int positionMs);
    void endDrag();

    // To the nearest step within the range; the speed holds for every recording opened later.
    void setSpeed(double speed);
    // 人声增强: off at every start; holds for every recording opened later, like the speed.
    void setVoiceEnhanced(bool on);

signals:
    // The label's text and the whole seconds it stands for.
    void positionShown(const QString &text, int seconds);
    void lengthShown(const QString &text, int seconds);
    // Where the seek bar stands: the player's position at a tick, the resume point when it moves while paused.
    // A jump while playing leaves it to the next tick; during a drag the knob is where the pointer put it.
    void progressChanged(int positionMs);
    void playingChanged(bool playing);
    void atEndChanged(bool atEnd);
    // A file was handed to the player; fileName is the part of the path after its last separator.
    void mediaOpened(const QString &path, const QString &fileName);
    // The position moved other than by playing on: a jump, a drag, a seek.
    void seeked(int positionMs);
    void speedChanged(double speed);
    // What the window shows beside the length: "0.7×", or nothing at normal speed.
    void speedShown(const QString &text);
    void voiceEnhancedChanged(bool on);

private:
    void startTimer();
    void stopTimer();
    void showPositionMs(int positionMs);
    void showSeconds(int seconds);
    void showProgress(int positionMs);
    void setPlaying(int playing);
    void setAtEnd(bool atEnd);
    void followLength(int positionMs);
    void setLength(int lengthMs);
    // While paused, the next resume starts at positionMs.
    void moveResumePoint(int positionMs);
    void setSpeedTenths(int tenths);

    TransportState &m_state;
    MediaPlayer &m_player;
    common::Dialogs &m_dialogs;
    QTimer *m_timer;
    // The open dialog starts with the path chosen last.
    QString m_lastChosenPath;
    QString m_shownText;
    // The seconds the position label shows, so a tick that changes nothing writes nothing.
    int m_shownSeconds = -1;
    // The progress last reported; unknown again once a drag or a new length makes the knob stand elsewhere.
    int m_shownProgress = -1;
    int m_lengthMs = 0;
    // The length decoded to the end of the recording, once playback got there.
    int m_endMs = 0;
    bool m_atEnd = false;
    // Whether the knob was dragged since it was pressed; a plain click does not seek.
    bool m_movedSincePress = false;
    int m_speedTenths = 10;
    bool m_voiceEnhanced = false;
};

// The text shown beside the length for a speed: "0.7×", or nothing at normal speed.
QString speedText(double speed);

} // namespace transport
