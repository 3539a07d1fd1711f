#pragma once

#include "transport/mediaplayer.h"

#include <QList>
#include <QString>

namespace testing {

// A player that plays nothing: it records every call and reports the position and length a test sets.
// play(ms) moves the position there, as a real seek would; time only passes when the test says so.
class FakePlayer final : public transport::MediaPlayer
{
public:
    enum class Op { Open, Play, Pause, Speed, Voice };
    struct Call
    {
        Op op;
        int positionMs = 0; // for Play
        QString path; // for Open
    };

    bool open(const QString &path) override;
    void play(int positionMs) override;
    void pause() override;
    int getPositionMs() override { return positionMs; }
    int getLengthSeconds() override { return lengthSeconds; }
    // The whole seconds unless a test knows better.
    int getLengthMs() override { return lengthMs >= 0 ? lengthMs : lengthSeconds * 1000; }
    bool isAtEnd() override { return atEnd; }
    void setSpeed(double rate) override;
    void setVoiceEnhanced(bool on) override;

    QList<int> playedPositions() const;
    int lastPlayed() const;
    void clearCalls() { calls.clear(); }

    // What a successful open reports; set lengthAfterOpen to 0 and positionAfterOpen to -1 for a refused file.
    int lengthAfterOpen = 120;
    int positionAfterOpen = 0;
    // The length in milliseconds after an open; -1 for the whole seconds.
    int lengthMsAfterOpen = -1;

    int positionMs = -1;
    int lengthSeconds = 0;
    int lengthMs = -1;
    bool atEnd = false;
    bool paused = true;
    bool opened = false;
    double speed = 1.0;
    bool voiceEnhanced = false;
    QList<Call> calls;
};

} // namespace testing
