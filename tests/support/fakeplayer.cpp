/*
 * Records each MediaPlayer call, in order, in calls and applies it to the fields a test reads
 * back. open() resets the position and lengths from the *AfterOpen fields, so a test sets an
 * open's outcome before the code under test calls it.
 */
#include "fakeplayer.h"

namespace testing {

bool FakePlayer::open(const QString &path)
{
    calls.append({Op::Open, 0, path});
    positionMs = positionAfterOpen;
    lengthSeconds = lengthAfterOpen;
    lengthMs = lengthMsAfterOpen;
    atEnd = false;
    paused = true;
    opened = positionAfterOpen >= 0;
    return opened;
}

void FakePlayer::play(int position)
{
    calls.append({Op::Play, position, {}});
    // If the position is negative or no file is open, play() only resumes and the position stays
    // where it was.
    if (position >= 0 && opened) {
        positionMs = position;
        atEnd = false;
    }
    paused = false;
}

void FakePlayer::pause()
{
    calls.append({Op::Pause, 0, {}});
    paused = true;
}

void FakePlayer::setSpeed(double rate)
{
    calls.append({Op::Speed, 0, {}});
    speed = rate;
}

void FakePlayer::setVoiceEnhanced(bool on)
{
    calls.append({Op::Voice, 0, {}});
    voiceEnhanced = on;
}

QList<int> FakePlayer::playedPositions() const
{
    QList<int> positions;
    for (const Call &call : calls) {
        if (call.op == Op::Play)
            positions.append(call.positionMs);
    }
    return positions;
}

int FakePlayer::lastPlayed() const
{
    const QList<int> positions = playedPositions();
    // -2 marks that play() was never called, which keeps it apart from a -1 given to play()
    // itself.
    return positions.isEmpty() ? -2 : positions.constLast();
}

} // namespace testing
