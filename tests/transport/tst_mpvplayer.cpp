// The libmpv player against real files: silent output (ao=null), WAV tones written by the test.
#include "support/mediaencoder.h"
#include "support/wavwriter.h"
#include "transport/mpv/mpvplayer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using transport::MpvPlayer;

namespace {

// Between play() returning and the next read, the tone keeps playing; a busy machine adds some.
constexpr int slackMs = 250;
// On a busy machine the audio output may still take a few milliseconds after the pause is reported.
constexpr int settleMs = 30;

MpvPlayer::Options silent()
{
    MpvPlayer::Options options;
    options.audioOutput = QByteArrayLiteral("null");
    return options;
}

} // namespace

class TestMpvPlayer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void nothingOpenReportsUnknown();
    void opensAtStartWithTruncatedLength_data();
    void opensAtStartWithTruncatedLength();
    void playAdvancesAndPauseHolds();
    void jumpsLandWhereAsked_data();
    void jumpsLandWhereAsked();
    void resumesWherePaused_data();
    void resumesWherePaused();
    void secondFileReplacesFirstAndEndIsKept();
    void refusedFileReportsNothingOpen_data();
    void refusedFileReportsNothingOpen();
    void playPastTheEndReturnsAtTheEnd();
    void positionFollowsTheSoundToTheEnd_data();
    void positionFollowsTheSoundToTheEnd();
    void speedHoldsForLaterFilesInRecordingTime();
    void voiceFiltersGoInAndOutWhilePlaying();
    void preparedPlayerOpensAndPlays();
    void playerGoesWhilePreparing();

private:
    QString file(const char *name) const { return m_dir.filePath(QString::fromLatin1(name)); }

    QTemporaryDir m_dir;
};

void TestMpvPlayer::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(testing::writeSineWav(file("tone20.wav"), 20.0));
    QVERIFY(testing::writeSineWav(file("tone19.9.wav"), 19.9));
    QVERIFY(testing::writeSineWav(file("tone0.5.wav"), 0.5));
    QString error;
    QVERIFY2(testing::encodeMedia(file("tone20.wav"), file("tone20.mp3"), "libmp3lame", {}, &error), qPrintable(error));
    QVERIFY2(testing::encodeMedia(file("tone20.wav"), file("tone20.m4a"), "aac", {}, &error), qPrintable(error));
    QVERIFY2(testing::encodeMedia(QStringLiteral("av://lavfi:testsrc=duration=4:size=160x120:rate=10[out0];"
                                                 "sine=duration=4[out1]"),
                 file("picture4.mp4"), "aac", "mpeg4", &error),
        qPrintable(error));
    QVERIFY2(testing::encodeMedia(QStringLiteral("av://lavfi:testsrc=duration=4:size=160x120:rate=10"),
                 file("silent4.mp4"), "aac", "mpeg4", &error),
        qPrintable(error));
    QFile text(file("notes.txt"));
    QVERIFY(text.open(QIODevice::WriteOnly));
    text.write("This is a transcript, not a recording.\r\n");
    QVERIFY(::mkfifo(QFile::encodeName(file("pipe.mp3")).constData(), 0600) == 0);
    QVERIFY(QFile::link(QStringLiteral("/dev/zero"), file("zero.wav")));
}

void TestMpvPlayer::nothingOpenReportsUnknown()
{
    MpvPlayer player(silent());
    player.play(1000);
    player.pause();
    player.play(-1);
    QCOMPARE(player.getPositionMs(), -1);
    QCOMPARE(player.getLengthSeconds(), 0);
}

void TestMpvPlayer::opensAtStartWithTruncatedLength_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("length");
    QTest::newRow("twenty seconds") << u"tone20.wav"_qs << 20;
    QTest::newRow("19.9 seconds are 19") << u"tone19.9.wav"_qs << 19;
    QTest::newRow("half a second is 0") << u"tone0.5.wav"_qs << 0;
    QTest::newRow("an MP3") << u"tone20.mp3"_qs << 20;
    QTest::newRow("AAC in M4A") << u"tone20.m4a"_qs << 20;
    QTest::newRow("a video plays its sound") << u"picture4.mp4"_qs << 4;
}

void TestMpvPlayer::opensAtStartWithTruncatedLength()
{
    QFETCH(QString, name);
    QFETCH(int, length);
    MpvPlayer player(silent());
    QVERIFY(player.open(m_dir.filePath(name)));
    QCOMPARE(player.getLengthSeconds(), length);
    QCOMPARE(player.getPositionMs(), 0);
    // Still at the start a moment later: the transport starts playback itself.
    QTest::qWait(200);
    QCOMPARE(player.getPositionMs(), 0);
    player.play(0);
    QTRY_VERIFY(player.getPositionMs() >= qMin(300, length * 1000 + 400));
}

void TestMpvPlayer::playAdvancesAndPauseHolds()
{
    MpvPlayer player(silent());
    QVERIFY(player.open(file("tone20.wav")));
    player.play(player.getPositionMs());
    QTRY_VERIFY(player.getPositionMs() > 400);
    player.pause();
    const int stopped = player.getPositionMs();
    QVERIFY(stopped > 400);
    QTest::qWait(300);
    const int settled = player.getPositionMs();
    QVERIFY2(settled >= stopped && settled <= stopped + settleMs,
        qPrintable(QStringLiteral("paused at %1, then %2").arg(stopped).arg(settled)));
    QTest::qWait(300);
    QCOMPARE(player.getPositionMs(), settled);
}

void TestMpvPlayer::jumpsLandWhereAsked_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("from");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("step");
    QTest::addColumn<bool>("voice");
    QTest::newRow("back while playing") << u"tone20.wav"_qs << 12000 << false << -5000 << false;
    QTest::newRow("forward while playing") << u"tone20.wav"_qs << 12000 << false << 5000 << false;
    QTest::newRow("back to the very start") << u"tone20.wav"_qs << 5000 << false << -5000 << false;
    QTest::newRow("forward from a pause plays again") << u"tone20.wav"_qs << 3000 << true << 5000 << false;
    QTest::newRow("back from a pause plays again") << u"tone20.wav"_qs << 9000 << true << -5000 << false;
    QTest::newRow("a millisecond on from a pause") << u"tone20.wav"_qs << 9000 << true << 1 << false;
    // Compressed frames are decoded from before the target; the position still reads the target.
    QTest::newRow("back in an MP3") << u"tone20.mp3"_qs << 12000 << false << -5000 << false;
    QTest::newRow("forward in an MP3 from a pause") << u"tone20.mp3"_qs << 3000 << true << 5000 << false;
    QTest::newRow("back in AAC to the very start") << u"tone20.m4a"_qs << 4000 << false << -5000 << false;
    // The voice filters hold sound back for their analysis; the position must not run ahead or behind.
    QTest::newRow("voice enhanced: back while playing") << u"tone20.wav"_qs << 12000 << false << -5000 << true;
    QTest::newRow("voice enhanced: back to the very start") << u"tone20.wav"_qs << 5000 << false << -5000 << true;
    QTest::newRow("voice enhanced: forward in an MP3 from a pause") << u"tone20.mp3"_qs << 3000 << true << 5000 << true;
}

void TestMpvPlayer::jumpsLandWhereAsked()
{
    QFETCH(QString, name);
    QFETCH(int, from);
    QFETCH(bool, paused);
    QFETCH(int, step);
    QFETCH(bool, voice);
    MpvPlayer player(silent());
    player.setVoiceEnhanced(voice);
    QVERIFY(player.open(m_dir.filePath(name)));
    player.play(from);
    if (paused)
        player.pause();
    const int before = player.getPositionMs();
    QVERIFY2(before >= from && before < from + slackMs, qPrintable(QString::number(before)));

    const int target = qMax(0, before + step);
    player.play(target);
    const int landed = player.getPositionMs();
    QVERIFY2(landed >= target && landed < target + slackMs,
        qPrintable(QStringLiteral("asked %1, landed %2").arg(target).arg(landed)));
    // Plays on from there; a loaded machine under the sanitizers may take seconds to refill the audio chain.
    QTRY_VERIFY_WITH_TIMEOUT(player.getPositionMs() > landed + 200, 15000);
}

void TestMpvPlayer::resumesWherePaused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fromCurrent");
    QTest::newRow("from the saved position") << u"tone20.wav"_qs << false;
    QTest::newRow("from the current position (-1)") << u"tone20.wav"_qs << true;
    QTest::newRow("an MP3 from the saved position") << u"tone20.mp3"_qs << false;
}

// Resuming at the very position read while paused goes on from the held sound instead of seeking; the
// position read back must still be the saved one or later.
void TestMpvPlayer::resumesWherePaused()
{
    QFETCH(QString, name);
    QFETCH(bool, fromCurrent);
    MpvPlayer player(silent());
    QVERIFY(player.open(m_dir.filePath(name)));
    player.play(6000);
    QTest::qWait(300);
    player.pause();
    const int saved = player.getPositionMs();
    player.pause();
    const int again = player.getPositionMs();
    QVERIFY2(again >= saved && again <= saved + settleMs,
        qPrintable(QStringLiteral("paused at %1, paused again at %2").arg(saved).arg(again)));
    QTest::qWait(300);
    player.play(fromCurrent ? -1 : saved);
    const int resumed = player.getPositionMs();
    QVERIFY2(resumed >= saved && resumed < saved + slackMs,
        qPrintable(QStringLiteral("paused at %1, resumed at %2").arg(saved).arg(resumed)));
    QTRY_VERIFY(player.getPositionMs() > resumed + 200);
}

void TestMpvPlayer::secondFileReplacesFirstAndEndIsKept()
{
    MpvPlayer player(silent());
    QVERIFY(player.open(file("tone20.wav")));
    player.play(8000);
    QVERIFY(player.open(file("tone0.5.wav")));
    QCOMPARE(player.getLengthSeconds(), 0);
    QCOMPARE(player.getPositionMs(), 0);

    player.play(player.getPositionMs());
    QTRY_COMPARE(player.getPositionMs(), 500);
    QTest::qWait(300);
    QCOMPARE(player.getPositionMs(), 500);

    player.play(100);
    const int again = player.getPositionMs();
    QVERIFY2(again >= 100 && again < 100 + slackMs, qPrintable(QString::number(again)));
    QTRY_VERIFY(player.getPositionMs() >= 450);
}

void TestMpvPlayer::refusedFileReportsNothingOpen_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("a text file") << file("notes.txt");
    QTest::newRow("a video without sound") << file("silent4.mp4");
    QTest::newRow("a missing file") << file("gone.mp3");
    QTest::newRow("a folder") << m_dir.path();
    QTest::newRow("an empty path") << QString();
    QTest::newRow("a FIFO, which would wait for a writer") << file("pipe.mp3");
    QTest::newRow("a link to a device") << file("zero.wav");
}

void TestMpvPlayer::refusedFileReportsNothingOpen()
{
    QFETCH(QString, path);
    MpvPlayer player(silent());
    QVERIFY(player.open(file("tone20.wav")));
    player.play(3000);

    QVERIFY(!player.open(path));
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) == 0 && S_ISFIFO(info.st_mode)) {
        // Refused, not opened: a writer that does not wait finds no reader.
        const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        QVERIFY2(fd < 0 && error == ENXIO, "the player opened the FIFO");
    }
    QCOMPARE(player.getLengthSeconds(), 0);
    QCOMPARE(player.getPositionMs(), -1);
    player.play(1000);
    player.pause();
    QCOMPARE(player.getPositionMs(), -1);

    // The player is still good for the next file.
    QVERIFY(player.open(file("tone20.wav")));
    QCOMPARE(player.getLengthSeconds(), 20);
}

void TestMpvPlayer::playPastTheEndReturnsAtTheEnd()
{
    MpvPlayer player(silent());
    QVERIFY(player.open(file("tone20.wav")));
    player.play(19000);
    QElapsedTimer clock;
    clock.start();
    player.play(25000);
    // Far below the wait's own bound: the end counts as the seek's arrival.
    QVERIFY2(clock.elapsed() < 1500, qPrintable(QString::number(clock.elapsed())));
    const int end = player.getPositionMs();
    QVERIFY2(end >= 19900 && end <= 20000, qPrintable(QString::number(end)));

    player.pause();
    QCOMPARE(player.getPositionMs(), end);
    player.play(15000);
    const int back = player.getPositionMs();
    QVERIFY2(back >= 15000 && back < 15000 + slackMs, qPrintable(QString::number(back)));
    QTRY_VERIFY(player.getPositionMs() > back + 200);
}

void TestMpvPlayer::positionFollowsTheSoundToTheEnd_data()
{
    QTest::addColumn<bool>("voice");
    QTest::newRow("plain") << false;
    QTest::newRow("voice enhanced: the filters' last sound is heard too") << true;
}

void TestMpvPlayer::positionFollowsTheSoundToTheEnd()
{
    QFETCH(bool, voice);
    MpvPlayer player(silent());
    player.setVoiceEnhanced(voice);
    QVERIFY(player.open(file("tone20.wav")));
    player.play(19000);
    // The last half second is decoded long before it is heard; the position must not leap over it.
    QElapsedTimer clock;
    clock.start();
    int previous = player.getPositionMs();
    qint64 previousAt = clock.elapsed();
    while (previous < 20000 && clock.elapsed() < 5000) {
        QTest::qWait(20);
        const int now = player.getPositionMs();
        const qint64 at = clock.elapsed();
        QVERIFY2(now - previous <= at - previousAt + 200,
            qPrintable(
                QStringLiteral("%1 ms after %2 the position read %3").arg(at - previousAt).arg(previous).arg(now)));
        previous = now;
        previousAt = at;
    }
    QCOMPARE(previous, 20000);
}

void TestMpvPlayer::preparedPlayerOpensAndPlays()
{
    MpvPlayer player(silent());
    player.prepare();
    player.prepare();
    QVERIFY(player.open(file("tone20.mp3")));
    QCOMPARE(player.getLengthSeconds(), 20);
    player.play(0);
    QTRY_VERIFY(player.getPositionMs() > 300);
    // Once there is a core, preparing again leaves the open file alone.
    player.prepare();
    player.play(4000);
    const int landed = player.getPositionMs();
    QVERIFY2(landed >= 4000 && landed < 4000 + slackMs, qPrintable(QString::number(landed)));
}

void TestMpvPlayer::playerGoesWhilePreparing()
{
    {
        MpvPlayer player(silent());
        player.prepare();
    }
    MpvPlayer player(silent());
    QVERIFY(player.open(file("tone20.wav")));
}

QTEST_GUILESS_MAIN(TestMpvPlayer)
#include "tst_mpvplayer.moc"

namespace {

// How far the position moves per millisecond of wall time over about a second of playback.
double measuredRate(MpvPlayer &player)
{
    // A change of speed, file or filter restarts the audio chain; the rate is read once it runs again.
    QTest::qWait(400);
    QElapsedTimer wall;
    const int from = player.getPositionMs();
    wall.start();
    QTest::qWait(1200);
    const int to = player.getPositionMs();
    return double(to - from) / double(wall.elapsed());
}

} // namespace

void TestMpvPlayer::speedHoldsForLaterFilesInRecordingTime()
{
    MpvPlayer player(silent());
    // Chosen before libmpv is even loaded.
    player.setSpeed(0.5);
    QVERIFY(player.open(file("tone20.wav")));
    QCOMPARE(player.getLengthSeconds(), 20);
    player.play(0);
    double rate = measuredRate(player);
    QVERIFY2(rate > 0.35 && rate < 0.65, qPrintable(QString::number(rate)));

    // Jumps are in the recording's time, whatever the speed.
    player.play(12000);
    QVERIFY(qAbs(player.getPositionMs() - 12000) < 100);

    QVERIFY(player.open(file("tone20.mp3")));
    player.play(0);
    rate = measuredRate(player);
    QVERIFY2(rate > 0.35 && rate < 0.65, qPrintable(u"second file: "_qs + QString::number(rate)));

    player.setSpeed(1.0);
    rate = measuredRate(player);
    QVERIFY2(rate > 0.8 && rate < 1.25, qPrintable(u"back to normal: "_qs + QString::number(rate)));
}

void TestMpvPlayer::voiceFiltersGoInAndOutWhilePlaying()
{
    const auto voiceChain = [](const QStringList &filters) {
        return filters.size() >= 1 && filters.first().startsWith(u"lavfi: ") && filters.first().contains(u"afftdn")
            && filters.first().contains(u"speechnorm") && filters.first().contains(u"highpass");
    };
    MpvPlayer player(silent());
    QVERIFY(player.open(file("tone20.wav")));
    QCOMPARE(player.filtersInUse(), QStringList());
    player.play(2000);
    QTest::qWait(300);

    // Switched while playing: the position goes on from where it was, neither back nor ahead. How far it got
    // meanwhile depends on the machine's load, so only the bounds are judged.
    const int before = player.getPositionMs();
    QElapsedTimer clock;
    clock.start();
    player.setVoiceEnhanced(true);
    QTRY_VERIFY(voiceChain(player.filtersInUse()));
    QTest::qWait(300);
    const int after = player.getPositionMs();
    const int elapsed = int(clock.elapsed());
    QVERIFY2(after >= before - slackMs && after <= before + elapsed + slackMs,
        qPrintable(QStringLiteral("%1 before, %2 after %3 ms").arg(before).arg(after).arg(elapsed)));

    // With a slower speed, both; the speed's filter comes after the voice's.
    player.setSpeed(0.5);
    QTRY_COMPARE(player.filtersInUse().size(), 2);
    QVERIFY(voiceChain(player.filtersInUse()));
    QVERIFY(player.filtersInUse().constLast().startsWith(u"scaletempo2"));
    const double rate = measuredRate(player);
    QVERIFY2(rate > 0.35 && rate < 0.65, qPrintable(QString::number(rate)));

    // Off keeps what the speed needs, then nothing at normal speed.
    player.setVoiceEnhanced(false);
    QTRY_COMPARE(player.filtersInUse(), QStringList{u"scaletempo2"_qs});
    player.setSpeed(1.0);
    QTRY_COMPARE(player.filtersInUse(), QStringList());

    // Paused, switched on: the pause holds, and the position with it.
    player.pause();
    const int held = player.getPositionMs();
    player.setVoiceEnhanced(true);
    QTRY_VERIFY(voiceChain(player.filtersInUse()));
    QTest::qWait(300);
    QCOMPARE(player.getPositionMs(), held);
    player.play(held);
    const int resumed = player.getPositionMs();
    QVERIFY2(resumed >= held && resumed < held + slackMs, qPrintable(QString::number(resumed)));

    // Holds for the next file.
    QVERIFY(player.open(file("tone20.mp3")));
    QVERIFY(voiceChain(player.filtersInUse()));
}
