#pragma once

#include <QString>

namespace transport {

// What the transport needs of a player: synchronous calls in milliseconds and whole seconds.
class MediaPlayer
{
public:
    virtual ~MediaPlayer() = default;

    // Closes whatever was open; the new file is ready to play from its start. Returns false when refused.
    virtual bool open(const QString &path) = 0;
    // Plays from positionMs, or from the current position when it is -1; no longer paused afterwards.
    virtual void play(int positionMs) = 0;
    virtual void pause() = 0;
    // -1 when nothing is open or the player cannot tell.
    virtual int getPositionMs() = 0;
    // Length in milliseconds divided by 1000, truncated; 0 when unknown.
    virtual int getLengthSeconds() = 0;
    // The length in milliseconds as the player knows it now; -1 when unknown.
    virtual int getLengthMs() = 0;
    // Playback ran to the end of the file and stopped there; false again once it plays on from elsewhere.
    virtual bool isAtEnd() = 0;
    // Playback rate with the pitch kept; 1.0 is normal. Holds for every file opened afterwards too.
    // Positions stay in the recording's own time.
    virtual void setSpeed(double speed) = 0;
    // Speech levels evened out, rumble, hum and steady noise lowered; off restores the plain sound. Takes
    // effect at once without moving the position, and holds for every file opened afterwards too.
    virtual void setVoiceEnhanced(bool on) = 0;
};

} // namespace transport
