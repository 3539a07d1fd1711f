// The transport over the real libmpv player (ao=null) on recordings whose first length is only an estimate:
// an AMR-NB phone recording whose first frames are larger than the rest, and a VBR MP3 without a Xing header
// that starts loud and goes on quiet. sox and ffmpeg write them.
#include "support/scripteddialogs.h"
#include "transport/mpv/mpvplayer.h"
#include "transport/transport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace Qt::StringLiterals;

class TestRecordingLength : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void lengthFollowsThePlayerToTheEnd_data();
    void lengthFollowsThePlayerToTheEnd();

private:
    bool run(const QString &program, const QStringList &arguments);
    QString file(const QString &name) const { return m_dir.filePath(name); }

    QTemporaryDir m_dir;
};

bool TestRecordingLength::run(const QString &program, const QStringList &arguments)
{
    if (QStandardPaths::findExecutable(program).isEmpty()) {
        qWarning("%s not found: scripts/install-deps --test installs it", qPrintable(program));
        return false;
    }
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        qWarning("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
        return false;
    }
    return true;
}

void TestRecordingLength::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // AMR-NB: 2 s at 12.2 kbit/s, then 6 s at 4.75 kbit/s; the frames carry their own mode, so the second
    // stream's frames follow the first's after its header.
    QVERIFY(run(u"sox"_s,
        {u"-n"_s, u"-r"_s, u"8000"_s, u"-c"_s, u"1"_s, u"-C"_s, u"7"_s, file(u"rich.amr-nb"_s), u"synth"_s, u"2"_s,
            u"sine"_s, u"300:3000"_s, u"vol"_s, u"0.5"_s}));
    QVERIFY(run(u"sox"_s,
        {u"-n"_s, u"-r"_s, u"8000"_s, u"-c"_s, u"1"_s, u"-C"_s, u"0"_s, file(u"plain.amr-nb"_s), u"synth"_s, u"6"_s,
            u"sine"_s, u"500"_s, u"vol"_s, u"0.3"_s}));
    QFile rich(file(u"rich.amr-nb"_s));
    QFile plain(file(u"plain.amr-nb"_s));
    QFile phone(file(u"phone.amr"_s));
    QVERIFY(rich.open(QIODevice::ReadOnly) && plain.open(QIODevice::ReadOnly) && phone.open(QIODevice::WriteOnly));
    const QByteArray header = "#!AMR\n";
    const QByteArray second = plain.readAll();
    QVERIFY(second.startsWith(header));
    phone.write(rich.readAll() + second.mid(header.size()));
    phone.close();

    // VBR MP3: 2 s of noise, then 8 s of a quiet tone, without the header that counts the frames.
    QVERIFY(run(u"sox"_s,
        {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"1"_s, file(u"noise.wav"_s), u"synth"_s, u"2"_s, u"whitenoise"_s,
            u"vol"_s, u"0.5"_s}));
    QVERIFY(run(u"sox"_s,
        {u"-n"_s, u"-r"_s, u"44100"_s, u"-c"_s, u"1"_s, file(u"quiet.wav"_s), u"synth"_s, u"8"_s, u"sine"_s, u"440"_s,
            u"vol"_s, u"0.05"_s}));
    QVERIFY(run(u"sox"_s, {file(u"noise.wav"_s), file(u"quiet.wav"_s), file(u"talk.wav"_s)}));
    QVERIFY(run(u"ffmpeg"_s,
        {u"-v"_s, u"error"_s, u"-y"_s, u"-i"_s, file(u"talk.wav"_s), u"-c:a"_s, u"libmp3lame"_s, u"-q:a"_s, u"4"_s,
            u"-write_xing"_s, u"0"_s, file(u"talk.mp3"_s)}));
}

void TestRecordingLength::lengthFollowsThePlayerToTheEnd_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("decodedMs");
    QTest::newRow("AMR-NB phone recording") << u"phone.amr"_s << 8000;
    QTest::newRow("VBR MP3 without a Xing header") << u"talk.mp3"_s << 10000;
}

void TestRecordingLength::lengthFollowsThePlayerToTheEnd()
{
    QFETCH(QString, name);
    QFETCH(int, decodedMs);

    transport::MpvPlayer::Options options;
    options.audioOutput = QByteArrayLiteral("null");
    transport::MpvPlayer player(options);
    transport::TransportState state;
    testing::ScriptedDialogs dialogs;
    transport::Transport t(state, player, dialogs);
    QStringList beyond;
    connect(&t, &transport::Transport::positionShown, this, [&](const QString &text, int seconds) {
        if (seconds > state.lengthSeconds)
            beyond.append(text + u" of "_s + QString::number(state.lengthSeconds));
    });

    // Twice as fast, so that the whole recording plays in half its time.
    t.setSpeed(2.0);
    t.startMedia(file(name));
    QCOMPARE(state.mediaLoaded, 1);
    // The first length falls short; otherwise this recording shows nothing.
    QVERIFY2(t.lengthMs() < decodedMs - 1000, qPrintable(QString::number(t.lengthMs())));

    QTRY_VERIFY_WITH_TIMEOUT(t.atEnd(), decodedMs / 2 + 10000);
    QVERIFY2(qAbs(t.lengthMs() - decodedMs) < 1000, qPrintable(QString::number(t.lengthMs())));
    QVERIFY(qAbs(state.lengthSeconds * 1000 - decodedMs) < 1000);
    QVERIFY2(beyond.isEmpty(), qPrintable(beyond.join(u", "_s)));
    QVERIFY(player.getPositionMs() <= t.lengthMs());

    // End reaches the true end: a pause there keeps the last second, not the first estimate's.
    t.jumpBack();
    QVERIFY(!t.atEnd() || player.getPositionMs() < t.lengthMs());
    t.seekToEnd();
    t.togglePlayPause();
    QVERIFY2(state.savedPositionMs >= decodedMs - 1500, qPrintable(QString::number(state.savedPositionMs)));
}

QTEST_MAIN(TestRecordingLength)
#include "tst_recordinglength.moc"
