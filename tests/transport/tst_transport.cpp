/*
 * Unit tests for the transport layer: time text formatting and parsing, knob placement, opening
 * files, play and pause, jumps, drags, keys, groove clicks, speed, voice enhancement and signals.
 * Each test gets a fresh TransportState, ScriptedDialogs, FakePlayer and Transport, plus a seek
 * bar built the way the window lays it out. Tests drive the Transport and SeekBar directly, or
 * send real input to a KnobButton. They then check the player's recorded calls, the shared state
 * fields, the label, the knob position and whether the position timer runs. The pure helpers
 * (positionText, parseTypedTime, knobLeftForPosition, secondsForKnobLeft) are checked against
 * tables whose pixel and millisecond values each row traces.
 */
#include "support/fakeplayer.h"
#include "support/scripteddialogs.h"
#include "transport/knobbutton.h"
#include "transport/seekbar.h"
#include "transport/timetext.h"
#include "transport/transport.h"

#include <QAccessible>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <memory>

using namespace Qt::StringLiterals;
using testing::FakePlayer;

// Qt Test fixture; init and cleanup run around every slot, so no test sees another's state, player
// calls or scripted dialog answers.
class TestTransport : public QObject
{
    Q_OBJECT

private slots:
    // Builds the objects in dependency order: the Transport takes references to the state, player
    // and dialogs, so those must exist first.
    void init();
    // Fails the test if a scripted answer was never used, then destroys the objects in reverse
    // order of construction so that nothing outlives what it refers to.
    void cleanup();

    void formatsTimeText_data();
    void formatsTimeText();
    void parsesTimeText_data();
    void parsesTimeText();
    void placesKnobForPosition_data();
    void placesKnobForPosition();
    void knobEdgeToSeconds_data();
    void knobEdgeToSeconds();
    void knobEdgeIsWholeSecondsWhenLengthIs564();

    void openingStartsPlaybackAndNamesTheFile();
    void openDialogRemembersLastPathAndCancelChangesNothing();
    void openingWhilePausedPlaysTheNewFile();
    void refusedFileShowsZeroAndKeepsKnobAtStart();
    void timerTickFollowsThePlayer();
    void lengthFollowsWhatThePlayerLearns_data();
    void lengthFollowsWhatThePlayerLearns();

    void commandsBeforeAnyFileDoNothing();
    void pauseAndResume();
    void jumpsWhilePlaying_data();
    void jumpsWhilePlaying();
    void jumpBackWhilePausedStopsTheTimer();
    void threeJumpsBackWhilePaused_data();
    void threeJumpsBackWhilePaused();
    void jumpForwardWhilePausedClampsToTheEnd_data();
    void jumpForwardWhilePausedClampsToTheEnd();
    void resumePointIsReportedInMilliseconds();
    void seekingGoesThereLikeADrag_data();
    void seekingGoesThereLikeADrag();

    void dragToTheRightEndWhilePlaying();
    void dragToTheLeftEndWhilePlaying();
    void dragWhilePausedSetsTheResumePoint();
    void reportsFromLeftOfTheKnobAreIgnored();
    void pressWithoutFileStopsTheTimerForGood();
    void clickWithoutDragKeepsThePlace();
    void knobReportsAreSixteenBitRelativeToTheKnob();
    void keysOnTheKnobSeekLikeADrag_data();
    void keysOnTheKnobSeekLikeADrag();
    void grooveClickPutsTheKnobMiddleThere_data();
    void grooveClickPutsTheKnobMiddleThere();
    void knobIsASliderToAssistiveTechnology();

    void insertsTheShownPosition();
    void speedStepsWithinItsRange_data();
    void speedStepsWithinItsRange();
    void speedLeavesJumpsAndOpeningInRecordingTime();
    void voiceEnhancementReachesThePlayerOnChangesOnly();
    void signalsReportOnlyChanges();
    void listenersReadTheNewState();

private:
    // Scripts the open dialog to answer with path, tells the fake player what length to report,
    // then runs the real open command.
    void openRecording(const QString &path, int lengthSeconds);
    // Toggles from playing to paused and asserts the toggle took, so later checks do not start
    // from a silent failure.
    void pause();
    // Sends one knob press, one move report for each entry in xs and a release; with an empty list
    // the release reuses the press point, which is a click without a drag.
    void drag(int fromX, const QList<int> &xs);
    int knobLeft() const { return m_seekBar->knobLeft(); }
    QString label() const { return m_transport->shownPosition(); }
    // The position timer is found among the Transport's children by its object name, so a rename
    // there breaks every timer check here.
    QTimer *timer() const { return m_transport->findChild<QTimer *>(u"时钟1"_s); }
    bool timerRuns() const { return timer()->isActive(); }

    // Each member is owned here and rebuilt in init; m_client owns the groove, knob and seek bar
    // as Qt children.
    std::unique_ptr<transport::TransportState> m_state;
    std::unique_ptr<testing::ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakePlayer> m_player;
    std::unique_ptr<transport::Transport> m_transport;
    // The seek bar as the window lays it out: the knob over its groove in one parent.
    std::unique_ptr<QWidget> m_client;
    // Raw pointers into children of m_client; they dangle once cleanup resets m_client.
    transport::KnobButton *m_knob = nullptr;
    transport::SeekBar *m_seekBar = nullptr;
    // What the window would show, as the signals report it.
    QString m_fileName;
    QString m_length;
    // -1 means playingChanged has not fired since init; 1 and 0 mirror the last reported state.
    int m_playingShown = -1;
};

void TestTransport::init()
{
    m_state = std::make_unique<transport::TransportState>();
    m_dialogs = std::make_unique<testing::ScriptedDialogs>();
    m_player = std::make_unique<FakePlayer>();
    m_transport = std::make_unique<transport::Transport>(*m_state, *m_player, *m_dialogs);
    m_client = std::make_unique<QWidget>();
    // The client area and groove geometry fix the pixel scale every knob test depends on: the
    // groove starts at x 6 and is 580 pixels wide, the knob is 20 pixels wide and also starts at x
    // 6.
    m_client->resize(594, 368);
    auto *groove = new QLabel(m_client.get());
    groove->setGeometry(6, 60, 580, 4);
    m_knob = new transport::KnobButton(m_client.get());
    m_knob->setGeometry(6, 56, 20, 12);
    // The seek bar gets the knob, the groove and the Transport, and routes knob reports and groove
    // clicks into the Transport's state.
    m_seekBar = new transport::SeekBar(*m_knob, *groove, *m_transport, m_client.get());
    m_fileName.clear();
    m_length.clear();
    m_playingShown = -1;
    // Only the file name argument of mediaOpened is kept; the first argument is ignored.
    connect(m_transport.get(), &transport::Transport::mediaOpened, this,
        [this](const QString &, const QString &name) { m_fileName = name; });
    // Keeps the latest length text so tests can check what the window would show as the total
    // length.
    connect(m_transport.get(), &transport::Transport::lengthShown, this, [this](const QString &t) { m_length = t; });
    // Stores the playing flag as 1 or 0 so -1 stays distinct as "never reported".
    connect(m_transport.get(), &transport::Transport::playingChanged, this,
        [this](bool playing) { m_playingShown = playing ? 1 : 0; });
}

void TestTransport::cleanup()
{
    QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was not asked for");
    m_client.reset();
    m_transport.reset();
    m_player.reset();
    m_dialogs.reset();
    m_state.reset();
}

void TestTransport::openRecording(const QString &path, int lengthSeconds)
{
    m_player->lengthAfterOpen = lengthSeconds;
    m_dialogs->answerOpen(path);
    m_transport->openMedia();
}

void TestTransport::pause()
{
    m_transport->togglePlayPause();
    QCOMPARE(m_state->playing, 0);
}

// Press at fromX, then one report per x, then release at the last one.
void TestTransport::drag(int fromX, const QList<int> &xs)
{
    m_seekBar->onKnobPressed(fromX, 6, Qt::NoModifier);
    for (int x : xs)
        m_seekBar->onKnobMoved(x, 6, Qt::NoModifier);
    m_seekBar->onKnobReleased(xs.isEmpty() ? fromX : xs.constLast(), 6, Qt::NoModifier);
}

// Rows for positionText, which shows whole minutes and seconds with no hour part and truncates
// milliseconds: 59999 ms gives 0:59, and 3725900 ms gives 62 minutes 5 seconds, so "62:05". A
// negative position shows as 0:00.
void TestTransport::formatsTimeText_data()
{
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<QString>("expected");
    QTest::newRow("zero") << 0 << u"0:00"_s;
    QTest::newRow("seconds get a leading zero") << 5000 << u"0:05"_s;
    QTest::newRow("milliseconds are dropped, not rounded") << 59999 << u"0:59"_s;
    QTest::newRow("a full minute") << 60000 << u"1:00"_s;
    QTest::newRow("minutes are not padded") << 754000 << u"12:34"_s;
    QTest::newRow("no hour part") << 3725900 << u"62:05"_s;
    QTest::newRow("one hour") << 3600000 << u"60:00"_s;
    QTest::newRow("an unknown position") << -1 << u"0:00"_s;
}

void TestTransport::formatsTimeText()
{
    QFETCH(int, positionMs);
    QFETCH(QString, expected);
    QCOMPARE(transport::positionText(positionMs), expected);
    // formatTimeText takes whole seconds, so it is only compared on non-negative positions that
    // convert exactly; 59999 ms, for one, would lose its fraction in the division.
    if (positionMs >= 0 && positionMs % 1000 == 0)
        QCOMPARE(transport::formatTimeText(positionMs / 1000), expected);
}

// Rows for parseTypedTime, which accepts m:ss or h:mm:ss with two-digit seconds and, given hours,
// two-digit minutes. Surrounding spaces and a full-width colon are allowed; signs, fractions,
// inner spaces, full-width digits and values beyond an int of milliseconds are refused.
void TestTransport::parsesTimeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("expectedMs");
    const int none = -1;
    QTest::newRow("m:ss") << u"1:05"_s << 65000;
    QTest::newRow("mm:ss") << u"12:34"_s << 754000;
    QTest::newRow("zero") << u"0:00"_s << 0;
    QTest::newRow("minutes past an hour without an hour part, as the label shows them") << u"62:05"_s << 3725000;
    QTest::newRow("minutes with a leading zero") << u"05:09"_s << 309000;
    QTest::newRow("h:mm:ss") << u"1:02:03"_s << 3723000;
    QTest::newRow("hours with two digits") << u"10:00:00"_s << 36000000;
    QTest::newRow("surrounding spaces") << u"  3:07 "_s << 187000;
    QTest::newRow("the full-width colon of a Chinese input method") << u"3：07"_s << 187000;
    // 596 h 31 min 23 s is 2147483 s, and 2147483000 ms still fits an int, whose largest value is
    // 2147483647; one more second does not.
    QTest::newRow("the largest time an int of milliseconds holds") << u"596:31:23"_s << 2147483000;
    QTest::newRow("one second past it") << u"596:31:24"_s << none;
    QTest::newRow("minutes too large for any int") << u"99999999999:00"_s << none;
    QTest::newRow("seconds of one digit") << u"1:5"_s << none;
    QTest::newRow("seconds of three digits") << u"1:050"_s << none;
    QTest::newRow("seconds past 59") << u"1:60"_s << none;
    QTest::newRow("minutes past 59 under an hour") << u"1:60:00"_s << none;
    QTest::newRow("minutes of one digit under an hour") << u"1:2:03"_s << none;
    QTest::newRow("no minutes") << u":05"_s << none;
    QTest::newRow("seconds alone") << u"45"_s << none;
    QTest::newRow("four parts") << u"1:00:00:00"_s << none;
    QTest::newRow("a sign") << u"-1:00"_s << none;
    QTest::newRow("full-width digits") << u"１:００"_s << none;
    QTest::newRow("a space inside") << u"1: 05"_s << none;
    QTest::newRow("a decimal fraction") << u"1:05.5"_s << none;
    // A null QString is the empty input; the rejection rows expect no value, which the test
    // compares as -1.
    QTest::newRow("empty") << QString() << none;
}

void TestTransport::parsesTimeText()
{
    QFETCH(QString, text);
    QFETCH(int, expectedMs);
    const std::optional<int> ms = transport::parseTypedTime(text);
    // value_or(-1) lets one int column express both a parsed time and a refusal, which is safe
    // because no accepted text parses to a negative time.
    QCOMPARE(ms.value_or(-1), expectedMs);
}

// knobLeftForPosition maps a time onto 566 pixels starting at 6, so the full length lands at 572.
// For 60000 ms of 120 s: 60/120 × 566 = 283, so left 289. The result is not clamped: 120900 ms of
// 120 s gives about 570.2 pixels, so 576.
void TestTransport::placesKnobForPosition_data()
{
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<int>("lengthSeconds");
    QTest::addColumn<int>("left");
    QTest::newRow("start") << 0 << 120 << 6;
    QTest::newRow("half way") << 60000 << 120 << 6 + 283;
    QTest::newRow("the whole-second end is 572") << 120000 << 120 << 572;
    QTest::newRow("past the whole-second end, no bound") << 120900 << 120 << 6 + 570;
    // 1 s of 566 s is exactly one pixel on paper; the row expects 7, not 6, even if the arithmetic
    // lands just below the whole pixel.
    QTest::newRow("a fraction just under a pixel counts as the pixel") << 1000 << 566 << 7;
    // A zero length or a -1 position both keep the knob at the start instead of dividing by zero
    // or going negative.
    QTest::newRow("unknown length keeps the start") << 5000 << 0 << 6;
    QTest::newRow("unknown position keeps the start") << -1 << 120 << 6;
}

void TestTransport::placesKnobForPosition()
{
    QFETCH(int, positionMs);
    QFETCH(int, lengthSeconds);
    QFETCH(int, left);
    QCOMPARE(transport::knobLeftForPosition(positionMs, lengthSeconds), left);
}

// secondsForKnobLeft maps the drag range of 6 to 570, which is 564 pixels, back onto the length:
// edge 288 is 282/564 of 100 s, so 50 s, and 570 gives the whole length.
void TestTransport::knobEdgeToSeconds_data()
{
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("lengthSeconds");
    QTest::addColumn<int>("seconds");
    QTest::newRow("left limit") << 6 << 100 << 0;
    QTest::newRow("edge 288 of 100 s") << 288 << 100 << 50;
    QTest::newRow("right limit is the length") << 570 << 3725 << 3725;
    // With no file the length is 0 and any edge gives 0 s.
    QTest::newRow("no file") << 300 << 0 << 0;
}

void TestTransport::knobEdgeToSeconds()
{
    QFETCH(int, left);
    QFETCH(int, lengthSeconds);
    QFETCH(int, seconds);
    QCOMPARE(transport::secondsForKnobLeft(left, lengthSeconds), seconds);
}

// Both scales are exact at their own pixel counts: with 564 s every dragged pixel is one second,
// and with 566 s every second is one timer pixel, so no rounding slips anywhere in the range.
void TestTransport::knobEdgeIsWholeSecondsWhenLengthIs564()
{
    for (int left = 6; left <= 570; ++left)
        QCOMPARE(transport::secondsForKnobLeft(left, 564), left - 6);
    // The same holds for the timer's scale at its own length.
    for (int s = 0; s <= 566; ++s)
        QCOMPARE(transport::knobLeftForPosition(s * 1000, 566), s + 6);
}

// A successful open records exactly two player calls, Open with the full path and Play from 0. It
// names the file without its directory, sets mediaLoaded and playing, shows 3725 s as 62:05 and
// starts the 200 ms timer.
void TestTransport::openingStartsPlaybackAndNamesTheFile()
{
    openRecording(u"/home/用户/录音/第一次会议.mp3"_s, 3725);
    QCOMPARE(m_fileName, u"第一次会议.mp3"_s);
    QCOMPARE(m_player->calls.size(), 2);
    QCOMPARE(m_player->calls.at(0).op, FakePlayer::Op::Open);
    QCOMPARE(m_player->calls.at(0).path, u"/home/用户/录音/第一次会议.mp3"_s);
    QCOMPARE(m_player->lastPlayed(), 0);
    QCOMPARE(m_state->mediaLoaded, 1);
    QCOMPARE(m_state->playing, 1);
    QCOMPARE(m_state->lengthSeconds, 3725);
    QCOMPARE(m_length, u"62:05"_s);
    QCOMPARE(m_playingShown, 1);
    QVERIFY(timerRuns());
    QCOMPARE(timer()->interval(), 200);

    // A position left over from the first file must not carry into the second: the new file still
    // plays from 0, and a length of 0 shows as 0:00.
    m_player->positionMs = 61000;
    openRecording(u"/tmp/second.wav"_s, 0);
    QCOMPARE(m_fileName, u"second.wav"_s);
    QCOMPARE(m_player->calls.at(2).path, u"/tmp/second.wav"_s);
    QCOMPARE(m_player->lastPlayed(), 0);
    QCOMPARE(m_length, u"0:00"_s);
}

// The first dialog asks with an empty file name; later ones are seeded with the last opened path.
// An empty answer counts as a cancel: no player call, and the name, length, playing state and
// timer all stay as they were.
void TestTransport::openDialogRemembersLastPathAndCancelChangesNothing()
{
    openRecording(u"/tmp/a.mp3"_s, 60);
    QCOMPARE(m_dialogs->openRequests.size(), 1);
    const common::FileRequest first = m_dialogs->openRequests.constFirst();
    QCOMPARE(first.title, u"选择要打开的音频文件"_s);
    QCOMPARE(first.filters, QStringList{u"所有文件(*.*)"_s});
    QCOMPARE(first.fileName, QString());

    m_dialogs->answerOpen(QString());
    m_transport->openMedia();
    QCOMPARE(m_dialogs->openRequests.at(1).fileName, u"/tmp/a.mp3"_s);
    QCOMPARE(m_player->calls.size(), 2);
    QCOMPARE(m_fileName, u"a.mp3"_s);
    QCOMPARE(m_length, u"1:00"_s);
    QCOMPARE(m_state->playing, 1);
    QVERIFY(timerRuns());
}

// Opening while paused plays the new file from 0 and reports playing again, rather than inheriting
// the paused state.
void TestTransport::openingWhilePausedPlaysTheNewFile()
{
    openRecording(u"/tmp/a.mp3"_s, 60);
    m_player->positionMs = 30000;
    pause();
    QCOMPARE(m_playingShown, 0);
    openRecording(u"/tmp/b.mp3"_s, 90);
    QCOMPARE(m_state->playing, 1);
    QCOMPARE(m_playingShown, 1);
    QCOMPARE(m_player->lastPlayed(), 0);
    QVERIFY(!m_player->paused);
}

// The fake player reports -1 as the position after opening, as for a file it cannot play. The
// transport still counts as loaded and playing, but the label and knob stay at the start, and a
// forward jump from the unknown position plays from 0.
void TestTransport::refusedFileShowsZeroAndKeepsKnobAtStart()
{
    m_player->positionAfterOpen = -1;
    openRecording(u"/tmp/notmedia.bin"_s, 0);
    QCOMPARE(m_state->playing, 1);
    QCOMPARE(m_state->mediaLoaded, 1);
    QCOMPARE(m_length, u"0:00"_s);
    m_transport->onPositionTimer();
    QCOMPARE(label(), u"0:00"_s);
    QCOMPARE(knobLeft(), 6);
    m_transport->jumpForward();
    QCOMPARE(m_player->lastPlayed(), 0);
    QCOMPARE(label(), u"0:00"_s);
}

// QTRY_COMPARE lets the real 200 ms timer fire: 60999 ms truncates to 1:00 and 60.999/120 × 566 ≈
// 287.7 pixels, so left 293. Paused, the timer keeps running and reflects the player's position;
// 120000 ms puts the knob at 572.
void TestTransport::timerTickFollowsThePlayer()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 60999;
    QTRY_COMPARE(label(), u"1:00"_s);
    QCOMPARE(knobLeft(), 6 + 287);
    // Paused, the timer keeps showing the frozen position.
    pause();
    QVERIFY(timerRuns());
    m_player->positionMs = 120000;
    m_transport->onPositionTimer();
    QCOMPARE(label(), u"2:00"_s);
    QCOMPARE(knobLeft(), 572);
}

// Rows give the length the player reports at the tick (-1 keeps the length from open), the
// position, whether the player is at its end, and the length text expected afterwards.
void TestTransport::lengthFollowsWhatThePlayerLearns_data()
{
    QTest::addColumn<int>("lengthMs"); // what the player says at the tick; -1: what it said at open
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<bool>("atEnd");
    QTest::addColumn<QString>("shown"); // 总长 afterwards; empty: the length is not shown again
    QTest::newRow("a better length from the player") << 109500 << 50000 << false << u"1:49"_s;
    QTest::newRow("played past the estimate") << -1 << 101500 << false << u"1:41"_s;
    QTest::newRow("the end comes before the estimate") << -1 << 93000 << true << u"1:33"_s;
    // At the end, 100040 ms and 99400 ms both stay within a second of the 100 s length, so the
    // rows expect no new length text.
    QTest::newRow("a little past a whole-second length at the end") << -1 << 100040 << true << QString();
    QTest::newRow("the end within a second of the estimate") << -1 << 99400 << true << QString();
}

void TestTransport::lengthFollowsWhatThePlayerLearns()
{
    QFETCH(int, lengthMs);
    QFETCH(int, positionMs);
    QFETCH(bool, atEnd);
    QFETCH(QString, shown);
    openRecording(u"/tmp/phone.amr"_s, 100);
    QCOMPARE(m_length, u"1:40"_s);
    QSignalSpy lengths(m_transport.get(), &transport::Transport::lengthShown);
    if (lengthMs >= 0)
        m_player->lengthMs = lengthMs;
    m_player->positionMs = positionMs;
    m_player->atEnd = atEnd;
    m_transport->onPositionTimer();
    QCOMPARE(lengths.size(), shown.isEmpty() ? 0 : 1);
    if (!shown.isEmpty())
        QCOMPARE(m_length, shown);
    // After the tick the length must cover the position unless the player is at its end, the
    // seconds field must equal the millisecond length truncated, and the label may not pass the
    // length.
    QVERIFY(m_transport->lengthMs() >= positionMs || atEnd);
    QCOMPARE(m_state->lengthSeconds, m_transport->lengthMs() / 1000);
    QVERIFY(transport::parseTimeText(label()).value() <= m_state->lengthSeconds * 1000);
    // End and a drag to the far right reach the length now known.
    m_transport->seekToEnd();
    QCOMPARE(m_player->lastPlayed(), m_state->lengthSeconds * 1000);
    QCOMPARE(transport::secondsForKnobLeft(transport::KnobRightLimit, m_state->lengthSeconds), m_state->lengthSeconds);
}

// With nothing loaded, play, pause and jumps reach no player and emit no position. The label stays
// empty rather than "0:00", the timer stays stopped and playingChanged never fires.
void TestTransport::commandsBeforeAnyFileDoNothing()
{
    QSignalSpy shown(m_transport.get(), &transport::Transport::positionShown);
    m_transport->togglePlayPause();
    m_transport->jumpBack();
    m_transport->jumpForward();
    QVERIFY(m_player->calls.isEmpty());
    QCOMPARE(label(), QString());
    QCOMPARE(knobLeft(), 6);
    QVERIFY(!timerRuns());
    QCOMPARE(m_playingShown, -1);
    QVERIFY(shown.isEmpty());
    QCOMPARE(m_state->savedPositionMs, 0);
}

// Pausing records the player's position as savedPositionMs and keeps the timer running; resuming
// plays from that saved point, so the place is kept through the fake player's Pause.
void TestTransport::pauseAndResume()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 42000;
    m_transport->togglePlayPause();
    QCOMPARE(m_state->playing, 0);
    QCOMPARE(m_player->calls.constLast().op, FakePlayer::Op::Pause);
    QCOMPARE(m_state->savedPositionMs, 42000);
    QCOMPARE(m_playingShown, 0);
    // The timer keeps showing the frozen position.
    QVERIFY(timerRuns());

    m_transport->togglePlayPause();
    QCOMPARE(m_state->playing, 1);
    QCOMPARE(m_player->lastPlayed(), 42000);
    QCOMPARE(m_playingShown, 1);
    QVERIFY(timerRuns());
}

// Jumps move 5 s by the player's position: 3200 and 5000 ms both land on 0, and 65400 ms goes back
// to 60400. While playing, a forward jump from 119500 ms plays 124500, past the 120 s length.
void TestTransport::jumpsWhilePlaying_data()
{
    QTest::addColumn<int>("positionMs");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("played");
    QTest::addColumn<QString>("shown");
    QTest::newRow("back from 3.2 s starts at 0") << 3200 << int(Qt::Key_F5) << 0 << u"0:00"_s;
    QTest::newRow("back from exactly 5 s") << 5000 << int(Qt::Key_F5) << 0 << u"0:00"_s;
    QTest::newRow("back from 65.4 s") << 65400 << int(Qt::Key_F5) << 60400 << u"1:00"_s;
    QTest::newRow("forward has no bound at the last second") << 119500 << int(Qt::Key_F6) << 124500 << u"2:04"_s;
    // From an unknown position of -1 a forward jump plays from 0, not from 4999.
    QTest::newRow("forward from an unknown position") << -1 << int(Qt::Key_F6) << 0 << u"0:00"_s;
}

void TestTransport::jumpsWhilePlaying()
{
    QFETCH(int, positionMs);
    QFETCH(int, key);
    QFETCH(int, played);
    QFETCH(QString, shown);
    openRecording(u"/tmp/a.mp3"_s, 120);
    // A tick first places the knob at the opening position, giving a reference point for the check
    // that the jump itself leaves the knob alone.
    m_transport->onPositionTimer();
    const int knobBefore = knobLeft();
    m_player->positionMs = positionMs;
    if (key == Qt::Key_F5)
        m_transport->jumpBack();
    else
        m_transport->jumpForward();
    QCOMPARE(m_player->lastPlayed(), played);
    QCOMPARE(label(), shown);
    QCOMPARE(m_state->playing, 1);
    QVERIFY(timerRuns());
    // The label changes at once, but the knob stays put until a later tick reads the player.
    QCOMPARE(knobLeft(), knobBefore);
}

// Paused, a jump back moves only the saved resume point and stops the timer, so a later tick
// cannot overwrite the new place with the player's old position. Resuming plays from 0 and
// restarts the timer.
void TestTransport::jumpBackWhilePausedStopsTheTimer()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 3000;
    pause();
    m_player->clearCalls();
    m_transport->jumpBack();
    QCOMPARE(m_state->savedPositionMs, 0);
    QCOMPARE(label(), u"0:00"_s);
    QCOMPARE(knobLeft(), 6);
    QVERIFY(!timerRuns());
    QVERIFY(m_player->calls.isEmpty());
    m_transport->togglePlayPause();
    QCOMPARE(m_player->playedPositions(), QList<int>{0});
    QVERIFY(timerRuns());
}

// Three 5 s jumps back from 40 s reach 25 s; from 12 s they stop at 0 instead of going negative.
void TestTransport::threeJumpsBackWhilePaused_data()
{
    QTest::addColumn<int>("pausedAt");
    QTest::addColumn<int>("resumedAt");
    QTest::newRow("well inside the file") << 40000 << 25000;
    QTest::newRow("near the start") << 12000 << 0;
}

void TestTransport::threeJumpsBackWhilePaused()
{
    QFETCH(int, pausedAt);
    QFETCH(int, resumedAt);
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = pausedAt;
    pause();
    for (int i = 0; i < 3; ++i)
        m_transport->jumpBack();
    QCOMPARE(label(), transport::positionText(resumedAt));
    QCOMPARE(knobLeft(), transport::knobLeftForPosition(resumedAt, 120));
    m_transport->togglePlayPause();
    QCOMPARE(m_player->lastPlayed(), resumedAt);
}

// Paused, forward jumps are clamped to the length, unlike while playing: 118.5 s reaches 120 s,
// and 115 s reaches 120 s, after which a second jump stays there.
void TestTransport::jumpForwardWhilePausedClampsToTheEnd_data()
{
    QTest::addColumn<int>("pausedAt");
    QTest::addColumn<QList<int>>("savedAfterEachJump");
    QTest::newRow("118.5 s clamps to the end") << 118500 << QList<int>{120000};
    QTest::newRow("115 s reaches the end, the next jump stays there") << 115000 << QList<int>{120000, 120000};
    QTest::newRow("well inside moves 5 s") << 60000 << QList<int>{65000};
}

void TestTransport::jumpForwardWhilePausedClampsToTheEnd()
{
    QFETCH(int, pausedAt);
    QFETCH(QList<int>, savedAfterEachJump);
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = pausedAt;
    pause();
    m_player->clearCalls();
    for (int saved : savedAfterEachJump) {
        m_transport->jumpForward();
        QCOMPARE(m_state->savedPositionMs, saved);
        QCOMPARE(label(), transport::positionText(saved));
        QCOMPARE(knobLeft(), transport::knobLeftForPosition(saved, 120));
    }
    QVERIFY(!timerRuns());
    QVERIFY(m_player->calls.isEmpty());
    // The end of the file shows 2:00 and puts the knob at 572, the timer scale's end, not at the
    // drag limit 570.
    if (savedAfterEachJump.constLast() == 120000) {
        QCOMPARE(label(), u"2:00"_s);
        QCOMPARE(knobLeft(), 572);
    }
}

// Pressing the knob stops the timer and sets dragging, so ticks cannot move the knob under the
// pointer. After 564 one-pixel reports the knob sits at 570 and stays there through the rest,
// including 575.
void TestTransport::dragToTheRightEndWhilePlaying()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_transport->onPositionTimer();
    // One pixel per report, whatever the pointer's distance; 570 and beyond is out of reach.
    QList<int> xs(600, 20);
    xs.append(575);
    m_seekBar->onKnobPressed(10, 6, Qt::NoModifier);
    QVERIFY(!timerRuns());
    QCOMPARE(m_state->dragging, 1);
    for (int x : xs)
        m_seekBar->onKnobMoved(x, 6, Qt::NoModifier);
    QCOMPARE(knobLeft(), 570);
    QCOMPARE(m_state->knobSeconds, 120);
    QCOMPARE(label(), u"2:00"_s);
    // Release clears dragging, plays the seconds under the knob (120 s here) and restarts the
    // timer; the next tick places the knob on the 566-pixel timer scale, so 572.
    m_seekBar->onKnobReleased(600, 6, Qt::NoModifier);
    QCOMPARE(m_state->dragging, 0);
    QCOMPARE(m_player->lastPlayed(), 120000);
    QVERIFY(timerRuns());
    m_transport->onPositionTimer();
    QCOMPARE(knobLeft(), 572);
}

// At 60 s of 120 the tick places the knob at 6 + 283 = 289; 283 reports left of the grab point
// bring it to 6, and the rest leave it there.
void TestTransport::dragToTheLeftEndWhilePlaying()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 60000;
    m_transport->onPositionTimer();
    QCOMPARE(knobLeft(), 289);
    QList<int> xs;
    // The pointer goes left of the grab point; once the knob sits at 6 further reports keep it there.
    for (int i = 0; i < 400; ++i)
        xs.append(5);
    drag(10, xs);
    QCOMPARE(knobLeft(), 6);
    QCOMPARE(label(), u"0:00"_s);
    QCOMPARE(m_player->lastPlayed(), 0);
}

// Paused at 10 s, 282 reports right move the knob from 6 to 288. That is 282/564 of 100 s, so 50
// s; it becomes the resume point with no player call and the timer staying stopped.
void TestTransport::dragWhilePausedSetsTheResumePoint()
{
    openRecording(u"/tmp/a.mp3"_s, 100);
    m_player->positionMs = 10000;
    pause();
    m_player->clearCalls();
    // 288 - 6 = 282 pixels right of the start.
    QCOMPARE(knobLeft(), 6);
    drag(10, QList<int>(282, 11));
    QCOMPARE(knobLeft(), 288);
    QCOMPARE(m_state->knobSeconds, 50);
    QCOMPARE(m_state->savedPositionMs, 50000);
    QCOMPARE(label(), u"0:50"_s);
    QVERIFY(m_player->calls.isEmpty());
    QVERIFY(!timerRuns());
    m_transport->togglePlayPause();
    QCOMPARE(m_player->lastPlayed(), 50000);
    QVERIFY(timerRuns());
}

// At 41.2 s of 120, 41.2/120 × 566 ≈ 194.3 pixels, so left 200. None of the three reports then
// moves the knob or sets knobSeconds; this includes a negative offset as its 16-bit report and the
// value 32768.
void TestTransport::reportsFromLeftOfTheKnobAreIgnored()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 41200;
    m_transport->onPositionTimer();
    QCOMPARE(knobLeft(), 200);
    m_seekBar->onKnobPressed(10, 6, Qt::NoModifier);
    m_seekBar->onKnobMoved(transport::KnobButton::toReport(-300), 6, Qt::NoModifier);
    m_seekBar->onKnobMoved(32768, 6, Qt::NoModifier);
    m_seekBar->onKnobMoved(570, 6, Qt::NoModifier);
    QCOMPARE(knobLeft(), 200);
    QCOMPARE(m_state->knobSeconds, 0);
    // Back over the knob the drag goes on.
    m_seekBar->onKnobMoved(3, 6, Qt::NoModifier);
    QCOMPARE(knobLeft(), 199);
    m_seekBar->onKnobReleased(3, 6, Qt::NoModifier);
    QCOMPARE(m_player->lastPlayed(), transport::secondsForKnobLeft(199, 120) * 1000);
}

// With no file, a press still stops a running timer and nothing restarts it. The knob follows the
// three reports from 6 to 9 while the label shows 0:00 and the player gets no call.
void TestTransport::pressWithoutFileStopsTheTimerForGood()
{
    timer()->start(200);
    drag(10, {11, 12, 13});
    QVERIFY(!timerRuns());
    QCOMPARE(knobLeft(), 9);
    QCOMPARE(label(), u"0:00"_s);
    QCOMPARE(m_state->savedPositionMs, 0);
    QVERIFY(m_player->calls.isEmpty());
}

// The first drag moves the knob 50 pixels to 56 and plays that place. A press and release without
// moves then makes no player call and leaves the timer running, so the player keeps its own
// position.
void TestTransport::clickWithoutDragKeepsThePlace()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    drag(10, QList<int>(50, 11));
    QCOMPARE(m_player->lastPlayed(), transport::secondsForKnobLeft(56, 120) * 1000);
    m_player->clearCalls();
    m_player->positionMs = 90000;
    m_transport->onPositionTimer();
    drag(10, {});
    QVERIFY(m_player->calls.isEmpty());
    QVERIFY(timerRuns());
}

// A standalone knob with real mouse events. Coordinates are relative to the knob, and a negative x
// is reported as its 16-bit two's-complement value: -50 becomes 65486.
void TestTransport::knobReportsAreSixteenBitRelativeToTheKnob()
{
    transport::KnobButton knob;
    knob.setGeometry(6, 56, 20, 12);
    knob.show();
    QVERIFY(QTest::qWaitForWindowExposed(&knob));
    QSignalSpy pressed(&knob, &transport::KnobButton::knobPressed);
    QSignalSpy moved(&knob, &transport::KnobButton::knobMoved);
    QSignalSpy released(&knob, &transport::KnobButton::knobReleased);
    QTest::mousePress(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(10, 6));
    QTest::mouseMove(&knob, QPoint(-50, 6));
    QTest::mouseMove(&knob, QPoint(12, 6));
    QTest::mouseRelease(&knob, Qt::LeftButton, Qt::NoModifier, QPoint(12, 6));
    QCOMPARE(pressed.size(), 1);
    QCOMPARE(pressed.at(0).at(0).toInt(), 10);
    QCOMPARE(moved.size(), 2);
    QCOMPARE(moved.at(0).at(0).toInt(), 65536 - 50);
    QCOMPARE(moved.at(1).at(0).toInt(), 12);
    QCOMPARE(released.size(), 1);
}

// Key steps: Right or Up add 1 s, Left or Down take 1 s, PgUp and PgDn move 30 s and are clamped
// to 0 and the length, and Home and End go to the ends. Ctrl is refused while the keypad flag is
// accepted.
void TestTransport::keysOnTheKnobSeekLikeADrag_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("fromMs");
    QTest::addColumn<int>("reached");
    const int none = Qt::NoModifier;
    QTest::newRow("Right while playing goes a second on") << int(Qt::Key_Right) << none << true << 10500 << 11500;
    QTest::newRow("Up does the same") << int(Qt::Key_Up) << none << false << 10000 << 11000;
    QTest::newRow("Left while paused moves the resume point back")
        << int(Qt::Key_Left) << none << false << 10000 << 9000;
    QTest::newRow("Down does the same") << int(Qt::Key_Down) << none << true << 10000 << 9000;
    QTest::newRow("PgUp goes thirty seconds on") << int(Qt::Key_PageUp) << none << true << 10000 << 40000;
    QTest::newRow("PgDn near the start stops at the start") << int(Qt::Key_PageDown) << none << false << 10000 << 0;
    // 100 s plus 30 s would pass the 120 s length, so the knob stops at 120 s.
    QTest::newRow("PgUp near the end stops at the end") << int(Qt::Key_PageUp) << none << true << 100000 << 120000;
    QTest::newRow("Home goes to the start") << int(Qt::Key_Home) << none << true << 61000 << 0;
    QTest::newRow("End while paused makes the end the resume point")
        << int(Qt::Key_End) << none << false << 1000 << 120000;
    QTest::newRow("keypad Right counts as Right")
        << int(Qt::Key_Right) << int(Qt::KeypadModifier) << false << 10000 << 11000;
    QTest::newRow("Ctrl+Right is left to the window")
        << int(Qt::Key_Right) << int(Qt::ControlModifier) << false << 10000 << 10000;
}

void TestTransport::keysOnTheKnobSeekLikeADrag()
{
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(bool, playing);
    QFETCH(int, fromMs);
    QFETCH(int, reached);
    transport::KnobButton &knob = *m_knob;

    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = fromMs;
    if (!playing)
        pause();
    m_player->clearCalls();
    // A real key click on the knob goes through the seek bar into the transport, as a drag would.
    QTest::keyClick(&knob, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
    QCOMPARE(m_state->playing, playing ? 1 : 0);
    // A row whose target equals its start is one the knob leaves alone, so the player must get no
    // call at all.
    if (reached == fromMs) {
        QVERIFY(m_player->calls.isEmpty());
        return;
    }
    QCOMPARE(m_state->savedPositionMs, reached);
    QCOMPARE(label(), transport::positionText(reached));
    // Playing, a key seek plays the target once and keeps the timer running; paused, it only moves
    // the resume point and stops the timer.
    if (playing) {
        QCOMPARE(m_player->playedPositions(), QList<int>{reached});
        QVERIFY(timerRuns());
    } else {
        QVERIFY(m_player->calls.isEmpty());
        QVERIFY(!timerRuns());
    }
}

// Each row's x is where the groove is clicked; the knob's middle goes there. Its left edge is x -
// 10, limited to 6..570, and at 564 s each pixel is one second: x 300 gives left 290, so 284 s; x
// 585 gives 575, limited to 570, so 564 s.
void TestTransport::grooveClickPutsTheKnobMiddleThere_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("reached");
    // With a length of 564 s each pixel of knob travel is one second; the knob is 20 pixels wide.
    QTest::newRow("the knob's middle at the start") << true << 16 << 0;
    QTest::newRow("left of where the middle can go") << false << 6 << 0;
    QTest::newRow("half way while playing") << true << 300 << 284000;
    QTest::newRow("half way while paused") << false << 300 << 284000;
    QTest::newRow("the far end") << true << 585 << 564000;
}

void TestTransport::grooveClickPutsTheKnobMiddleThere()
{
    QFETCH(bool, playing);
    QFETCH(int, x);
    QFETCH(int, reached);
    openRecording(u"/tmp/a.mp3"_s, 564);
    m_player->positionMs = 100000;
    if (!playing)
        pause();
    m_player->clearCalls();
    m_seekBar->onGrooveClicked(x);
    QCOMPARE(m_state->savedPositionMs, reached);
    // Paused, a groove click only sets the resume point, so the player hears nothing; playing, it
    // plays the target.
    QCOMPARE(m_player->calls.isEmpty(), !playing);
    if (playing)
        QCOMPARE(m_player->lastPlayed(), reached);
}

// The knob presents itself as a slider whose value is the position in whole seconds, ranging from
// 0 to the length in seconds. Its description combines position and length text.
void TestTransport::knobIsASliderToAssistiveTechnology()
{
    transport::KnobButton knob;
    knob.setAccessibleName(u"播放进度"_s);
    knob.showLength(u"62:05"_s, 3725);
    knob.showPosition(u"1:05"_s, 65);
    QAccessibleInterface *a = QAccessible::queryAccessibleInterface(&knob);
    QVERIFY(a);
    QCOMPARE(a->role(), QAccessible::Slider);
    QCOMPARE(a->text(QAccessible::Name), u"播放进度"_s);
    QCOMPARE(a->text(QAccessible::Description), u"当前 1:05，总长 62:05"_s);
    QAccessibleValueInterface *value = a->valueInterface();
    QVERIFY(value);
    QCOMPARE(value->currentValue().toInt(), 65);
    QCOMPARE(value->minimumValue().toInt(), 0);
    QCOMPARE(value->maximumValue().toInt(), 3725);
    // The value-change events only go out to a running screen reader; tests/e2e listens for them.

    QSignalSpy seek(&knob, &transport::KnobButton::seekToRequested);
    // Setting the value from assistive technology asks for a seek in milliseconds: 30 s becomes
    // 30000.
    value->setCurrentValue(30);
    QCOMPARE(seek.size(), 1);
    QCOMPARE(seek.at(0).at(0).toInt(), 30000);
}

// Before any file the shown position is empty. Afterwards it is the label's text from the last
// tick, 83999 ms truncated to 1:23, not the player's current position.
void TestTransport::insertsTheShownPosition()
{
    QCOMPARE(m_transport->shownPosition(), QString());

    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 83999;
    m_transport->onPositionTimer();
    // The player moves on, but what is inserted is what the label shows.
    m_player->positionMs = 85000;
    QCOMPARE(m_transport->shownPosition(), u"1:23"_s);
}

// Paused, seekTo keeps full milliseconds as the resume point while the label truncates to 1:01.
// progressChanged and seeked each fire once with 61500. The player is not called and the timer
// stays stopped.
void TestTransport::resumePointIsReportedInMilliseconds()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 10000;
    m_transport->onPositionTimer();
    pause();
    m_player->clearCalls();
    QSignalSpy progress(m_transport.get(), &transport::Transport::progressChanged);
    QSignalSpy seeked(m_transport.get(), &transport::Transport::seeked);
    m_transport->seekTo(61500);
    QCOMPARE(m_state->savedPositionMs, 61500);
    QCOMPARE(label(), u"1:01"_s);
    QCOMPARE(progress.size(), 1);
    QCOMPARE(progress.at(0).at(0).toInt(), 61500);
    QCOMPARE(seeked.size(), 1);
    QCOMPARE(seeked.at(0).at(0).toInt(), 61500);
    QCOMPARE(knobLeft(), transport::knobLeftForPosition(61500, 120));
    QVERIFY(!timerRuns());
    QVERIFY(m_player->calls.isEmpty());

    // A drag moves the knob away from what was reported; going back there must move it back.
    drag(10, QList<int>(30, 11));
    QCOMPARE(knobLeft(), transport::knobLeftForPosition(61500, 120) + 30);
    m_transport->seekTo(61500);
    QCOMPARE(knobLeft(), transport::knobLeftForPosition(61500, 120));
    m_transport->togglePlayPause();
    QCOMPARE(m_player->lastPlayed(), 61500);
}

// seekTo is clamped to 0 and the length like a drag, and keeps the current play state.
void TestTransport::seekingGoesThereLikeADrag_data()
{
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("target");
    QTest::addColumn<int>("reached");
    QTest::newRow("playing continues from there") << true << 61500 << 61500;
    QTest::newRow("paused it becomes the resume point") << false << 61500 << 61500;
    QTest::newRow("past the end stops at the end") << true << 500000 << 120000;
    QTest::newRow("before the start stops at the start") << false << -3000 << 0;
}

void TestTransport::seekingGoesThereLikeADrag()
{
    QFETCH(bool, playing);
    QFETCH(int, target);
    QFETCH(int, reached);
    // Before any file seekTo reaches no player.
    m_transport->seekTo(30000);
    QVERIFY(m_player->calls.isEmpty());

    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 10000;
    if (!playing)
        pause();
    m_player->clearCalls();
    m_transport->seekTo(target);
    QCOMPARE(m_state->playing, playing ? 1 : 0);
    QCOMPARE(m_state->savedPositionMs, reached);
    QCOMPARE(label(), transport::positionText(reached));
    QCOMPARE(knobLeft(), transport::knobLeftForPosition(reached, 120));
    if (playing) {
        QCOMPARE(m_player->playedPositions(), QList<int>{reached});
        QVERIFY(timerRuns());
    } else {
        QVERIFY(m_player->calls.isEmpty());
        QVERIFY(!timerRuns());
        m_transport->togglePlayPause();
        QCOMPARE(m_player->lastPlayed(), reached);
    }
}

// After one tick at 1000 ms, two ticks at 1050 ms give a second progressChanged but no second
// positionShown, since the label text is unchanged. The repeated millisecond emits nothing.
void TestTransport::signalsReportOnlyChanges()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    QSignalSpy shown(m_transport.get(), &transport::Transport::positionShown);
    QSignalSpy progress(m_transport.get(), &transport::Transport::progressChanged);
    QSignalSpy playing(m_transport.get(), &transport::Transport::playingChanged);
    m_player->positionMs = 1000;
    m_transport->onPositionTimer();
    // Ticks within the same second tell the label nothing new, and the same millisecond tells nobody anything.
    m_player->positionMs = 1050;
    m_transport->onPositionTimer();
    m_transport->onPositionTimer();
    QCOMPARE(shown.size(), 1);
    QCOMPARE(shown.at(0).at(0).toString(), u"0:01"_s);
    QCOMPARE(progress.size(), 2);
    QCOMPARE(progress.at(1).at(0).toInt(), 1050);
    // Opening another file while playing changes no playing state.
    openRecording(u"/tmp/b.mp3"_s, 60);
    QVERIFY(playing.isEmpty());
}

// A listener that reads the transport in its slot reads what the signal reports.
void TestTransport::listenersReadTheNewState()
{
    QStringList wrong;
    const auto check = [&](const char *signal, bool ok) {
        if (!ok)
            wrong.append(QString::fromLatin1(signal));
    };
    // The sequence below covers every connected signal: open, tick, pause, paused jump, resume,
    // playing jump, seek, drag, speed and voice.
    transport::Transport *t = m_transport.get();
    connect(t, &transport::Transport::mediaOpened, this,
        [&] { check("mediaOpened", t->state().mediaLoaded == 1 && t->state().lengthSeconds == 120); });
    connect(t, &transport::Transport::playingChanged, this,
        [&](bool playing) { check("playingChanged", t->state().playing == (playing ? 1 : 0)); });
    connect(t, &transport::Transport::lengthShown, this,
        [&](const QString &, int seconds) { check("lengthShown", t->state().lengthSeconds == seconds); });
    connect(t, &transport::Transport::positionShown, this,
        [&](const QString &text) { check("positionShown", t->shownPosition() == text); });
    connect(t, &transport::Transport::seeked, this,
        [&](int positionMs) { check("seeked", t->currentPositionMs() == positionMs); });
    connect(t, &transport::Transport::speedChanged, this,
        [&](double speed) { check("speedChanged", t->speed() == speed); });
    connect(t, &transport::Transport::voiceEnhancedChanged, this,
        [&](bool on) { check("voiceEnhancedChanged", t->voiceEnhanced() == on); });

    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 30000;
    m_transport->onPositionTimer();
    m_transport->togglePlayPause();
    m_transport->jumpBack();
    m_transport->togglePlayPause();
    m_transport->jumpForward();
    m_transport->seekTo(90000);
    drag(10, {11, 12});
    m_transport->setSpeed(0.8);
    m_transport->setVoiceEnhanced(true);
    // Lists every signal whose slot read stale state, so one failure names them all.
    QVERIFY2(wrong.isEmpty(), qPrintable(wrong.join(u", "_s)));
}

// Generates main for the fixture; the slots defined below still belong to the class declared
// above.
QTEST_MAIN(TestTransport)
#include "tst_transport.moc"

void TestTransport::speedStepsWithinItsRange_data()
{
    QTest::addColumn<QString>("steps"); // - slower, + faster, = normal, a number: setSpeed
    QTest::addColumn<double>("speed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<int>("changes");
    QTest::newRow("starts normal, shows nothing") << QString() << 1.0 << QString() << 0;
    QTest::newRow("one step slower") << u"-"_s << 0.9 << u"0.9×"_s << 1;
    QTest::newRow("three steps slower") << u"---"_s << 0.7 << u"0.7×"_s << 3;
    QTest::newRow("never below half") << u"-------"_s << 0.5 << u"0.5×"_s << 5;
    QTest::newRow("never above double") << u"++++++++++++"_s << 2.0 << u"2.0×"_s << 10;
    QTest::newRow("normal again shows nothing") << u"--="_s << 1.0 << QString() << 3;
    QTest::newRow("normal at normal changes nothing") << u"="_s << 1.0 << QString() << 0;
    // A free rate is rounded to the nearest step: 0.74 becomes 0.7. A rate above the range becomes
    // 2.0 and a rate of 0 becomes 0.5.
    QTest::newRow("a rate goes to the nearest step") << u"0.74"_s << 0.7 << u"0.7×"_s << 1;
    QTest::newRow("a rate above the range is the fastest") << u"3"_s << 2.0 << u"2.0×"_s << 1;
    QTest::newRow("a rate of nothing is the slowest") << u"0"_s << 0.5 << u"0.5×"_s << 1;
    QTest::newRow("not a number changes nothing") << u"nan"_s << 1.0 << QString() << 0;
}

void TestTransport::speedStepsWithinItsRange()
{
    QFETCH(QString, steps);
    QFETCH(double, speed);
    QFETCH(QString, shown);
    QFETCH(int, changes);
    QSignalSpy changed(m_transport.get(), &transport::Transport::speedChanged);
    QSignalSpy shownSpy(m_transport.get(), &transport::Transport::speedShown);
    bool isNumber = false;
    const double rate = steps.toDouble(&isNumber);
    // "nan" is passed to setSpeed like a number, and the row expects no change at all.
    if (isNumber || steps == u"nan"_s) {
        m_transport->setSpeed(rate);
    } else {
        for (QChar step : steps) {
            if (step == u'-')
                m_transport->setSpeed(m_transport->speed() - transport::Transport::SpeedStep);
            else if (step == u'+')
                m_transport->setSpeed(m_transport->speed() + transport::Transport::SpeedStep);
            else
                m_transport->setSpeed(1.0);
        }
    }
    QCOMPARE(m_transport->speed(), speed);
    QCOMPARE(transport::speedText(m_transport->speed()), shown);
    // The player must end at the same speed as the transport, and speedChanged and speedShown must
    // each fire once per actual change, not once per call.
    QCOMPARE(m_player->speed, speed);
    QCOMPARE(changed.count(), changes);
    QCOMPARE(shownSpy.count(), changes);
    if (changes > 0)
        QCOMPARE(shownSpy.constLast().at(0).toString(), shown);
}

// Five steps down take the speed to 0.5. Opening keeps it; jumps still move 5 s of recording time,
// so 12 s back is 7 s and forward again is 12 s. Two opens add no speed call to the five made by
// the steps.
void TestTransport::speedLeavesJumpsAndOpeningInRecordingTime()
{
    for (int i = 0; i < 5; ++i)
        m_transport->setSpeed(m_transport->speed() - transport::Transport::SpeedStep);
    openRecording(u"/tmp/a.mp3"_s, 120);
    // Opening does not reset the speed, and the player is not told anything new.
    QCOMPARE(m_transport->speed(), 0.5);
    QCOMPARE(m_player->speed, 0.5);
    m_player->positionMs = 12000;
    m_transport->jumpBack();
    QCOMPARE(m_player->lastPlayed(), 7000);
    QCOMPARE(label(), u"0:07"_s);
    m_transport->jumpForward();
    QCOMPARE(m_player->lastPlayed(), 12000);
    openRecording(u"/tmp/b.mp3"_s, 60);
    QCOMPARE(transport::speedText(m_transport->speed()), u"0.5×"_s);
    const auto speedCalls = std::count_if(m_player->calls.cbegin(), m_player->calls.cend(),
        [](const FakePlayer::Call &call) { return call.op == FakePlayer::Op::Speed; });
    QCOMPARE(speedCalls, 5);
}

// Setting voice enhancement to its current value makes no player call. Switching it on twice
// before any file reaches the player once, and switching it off again makes a second call.
// Toggling does not seek; the last played position stays at the 7 s from the jump.
void TestTransport::voiceEnhancementReachesThePlayerOnChangesOnly()
{
    QSignalSpy changed(m_transport.get(), &transport::Transport::voiceEnhancedChanged);
    const auto voiceCalls = [this] {
        return std::count_if(m_player->calls.cbegin(), m_player->calls.cend(),
            [](const FakePlayer::Call &call) { return call.op == FakePlayer::Op::Voice; });
    };
    QVERIFY(!m_transport->voiceEnhanced());
    m_transport->setVoiceEnhanced(false);
    QCOMPARE(voiceCalls(), 0);

    // Before any file: the player keeps it for the file opened next.
    m_transport->setVoiceEnhanced(true);
    m_transport->setVoiceEnhanced(true);
    QVERIFY(m_player->voiceEnhanced);
    openRecording(u"/tmp/a.mp3"_s, 120);
    QVERIFY(m_transport->voiceEnhanced());
    m_player->positionMs = 12000;
    m_transport->jumpBack();
    QCOMPARE(m_player->lastPlayed(), 7000);

    m_transport->setVoiceEnhanced(false);
    QVERIFY(!m_player->voiceEnhanced);
    QCOMPARE(voiceCalls(), 2);
    QCOMPARE(changed.count(), 2);
    QCOMPARE(changed.constLast().at(0).toBool(), false);
    // The switch itself asks the player for no seek.
    QCOMPARE(m_player->lastPlayed(), 7000);
}
