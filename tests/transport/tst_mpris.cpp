// The MPRIS player driven by a client on a private session bus (the test runs under dbus-run-session).
#include "support/fakeplayer.h"
#include "support/scripteddialogs.h"
#include "transport/mpris/mprisservice.h"
#include "transport/transport.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QRegularExpression>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;
using testing::FakePlayer;
using transport::MprisService;

namespace {

// The MPRIS player interface; call and property use it unless told otherwise.
const QString Player = u"org.mpris.MediaPlayer2.Player"_s;
// The root MPRIS interface, which holds Identity, DesktopEntry and CanQuit.
const QString Root = u"org.mpris.MediaPlayer2"_s;
// The object path the service exports, and the path the signal subscriptions match on.
const QString Path = u"/org/mpris/MediaPlayer2"_s;

// A variant as it comes over the bus: nested maps arrive as QDBusArgument.
QVariantMap asMap(const QVariant &value)
{
    if (value.canConvert<QDBusArgument>())
        return qdbus_cast<QVariantMap>(value.value<QDBusArgument>());
    return value.toMap();
}

} // namespace

// The service is registered on the default session connection, while every request and signal
// subscription goes through m_client, a second named connection, so the test talks to it as an
// outside client would through the bus daemon. Signals are collected into m_changes and m_seeks.
class TestMpris : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void answersBeforeAnyFile();
    void metadataAfterOpening();
    void playAndPauseRequests_data();
    void playAndPauseRequests();
    void seekingMovesInRecordingTime();
    void rateIsTheSpeed();
    void endOfTheRecordingIsToldAsItIs();
    void secondInstanceTakesAName();
    void withoutABusNothingHappensAndNothingIsSaid();

    // These two slots take an argument, so QtTest does not run them as test functions; they only
    // receive signals.
    void onPropertiesChanged(const QDBusMessage &message);
    void onSeeked(const QDBusMessage &message);

private:
    QDBusMessage call(const QString &method, const QVariantList &args = {}, const QString &iface = Player);
    QVariant property(const QString &name, const QString &iface = Player);
    void setProperty(const QString &name, const QVariant &value);
    void openRecording(const QString &path, int lengthSeconds);
    // Every PropertiesChanged so far, merged; what was announced last wins.
    QVariantMap announced() const;

    std::unique_ptr<transport::TransportState> m_state;
    std::unique_ptr<testing::ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakePlayer> m_player;
    std::unique_ptr<transport::Transport> m_transport;
    std::unique_ptr<MprisService> m_service;
    // QDBusConnection has no default constructor; this one, made from an empty name, is
    // unconnected until initTestCase replaces it.
    QDBusConnection m_client{QString()};
    // The changed-properties map of each PropertiesChanged for the player interface, in the order
    // they arrived.
    QList<QVariantMap> m_changes;
    // The position, in microseconds, carried by each Seeked signal.
    QList<qlonglong> m_seeks;
};

// Runs once: the subscriptions made here stay for every test, and init only empties the lists they
// fill. An empty service name matches senders of any name.
void TestMpris::initTestCase()
{
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no session bus: run under dbus-run-session");
    m_client = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"client"_s);
    QVERIFY(m_client.isConnected());
    QVERIFY(m_client.connect(QString(), Path, u"org.freedesktop.DBus.Properties"_s, u"PropertiesChanged"_s, this,
        SLOT(onPropertiesChanged(QDBusMessage))));
    QVERIFY(m_client.connect(QString(), Path, Player, u"Seeked"_s, this, SLOT(onSeeked(QDBusMessage))));
}

// The plain service name has to be free here, which cleanup of the previous test makes sure of by
// waiting for it to go.
void TestMpris::init()
{
    m_state = std::make_unique<transport::TransportState>();
    m_dialogs = std::make_unique<testing::ScriptedDialogs>();
    m_player = std::make_unique<FakePlayer>();
    m_transport = std::make_unique<transport::Transport>(*m_state, *m_player, *m_dialogs);
    m_service = std::make_unique<MprisService>(*m_transport, QDBusConnection::sessionBus());
    QVERIFY(m_service->registerOnBus());
    QCOMPARE(m_service->registeredName(), MprisService::serviceName());
    m_changes.clear();
    m_seeks.clear();
}

// The service is freed first because it refers to the transport; the name disappears from the bus
// only after the daemon learns of it, hence the QTRY before the next test registers again.
void TestMpris::cleanup()
{
    m_service.reset();
    QTRY_VERIFY(!m_client.interface()->isServiceRegistered(MprisService::serviceName()));
    m_transport.reset();
    m_player.reset();
    m_dialogs.reset();
    m_state.reset();
}

void TestMpris::onPropertiesChanged(const QDBusMessage &message)
{
    // Argument 0 names the interface whose properties changed; changes to the root interface are
    // ignored, and argument 1 is the map of changed values.
    if (message.arguments().value(0).toString() == Player)
        m_changes.append(asMap(message.arguments().value(1)));
}

void TestMpris::onSeeked(const QDBusMessage &message)
{
    m_seeks.append(message.arguments().value(0).toLongLong());
}

QDBusMessage TestMpris::call(const QString &method, const QVariantList &args, const QString &iface)
{
    // Addressed to the well-known name, so the call goes through the bus daemon to the service.
    QDBusMessage message = QDBusMessage::createMethodCall(MprisService::serviceName(), Path, iface, method);
    message.setArguments(args);
    // The service answers on this thread: wait with the event loop running.
    return m_client.call(message, QDBus::BlockWithGui);
}

QVariant TestMpris::property(const QString &name, const QString &iface)
{
    // Properties.Get returns its value wrapped in a D-Bus variant, which is unwrapped here.
    const QDBusMessage reply = call(u"Get"_s, {iface, name}, u"org.freedesktop.DBus.Properties"_s);
    return reply.arguments().value(0).value<QDBusVariant>().variant();
}

void TestMpris::setProperty(const QString &name, const QVariant &value)
{
    // Properties.Set takes its value as a D-Bus variant, so it is wrapped in QDBusVariant; the
    // check fails if the service answers with an error.
    const QDBusMessage reply = call(
        u"Set"_s, {Player, name, QVariant::fromValue(QDBusVariant(value))}, u"org.freedesktop.DBus.Properties"_s);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
}

void TestMpris::openRecording(const QString &path, int lengthSeconds)
{
    // Set before startMedia so that opening reads this length.
    m_player->lengthAfterOpen = lengthSeconds;
    m_transport->startMedia(path);
}

QVariantMap TestMpris::announced() const
{
    QVariantMap all;
    for (const QVariantMap &change : m_changes)
        all.insert(change);
    return all;
}

void TestMpris::answersBeforeAnyFile()
{
    // With nothing opened, the player reports Stopped, cannot play or seek but accepts control,
    // offers rates from 0.5 to 2.0 and has a track id under the NoTrack path only.
    QCOMPARE(property(u"Identity"_s, Root).toString(), u"Vornel录音整理工具"_s);
    QCOMPARE(property(u"DesktopEntry"_s, Root).toString(), u"example.vornel.transcriber"_s);
    QCOMPARE(property(u"CanQuit"_s, Root).toBool(), false);
    QCOMPARE(property(u"PlaybackStatus"_s).toString(), u"Stopped"_s);
    QCOMPARE(property(u"CanPlay"_s).toBool(), false);
    QCOMPARE(property(u"CanSeek"_s).toBool(), false);
    QCOMPARE(property(u"CanControl"_s).toBool(), true);
    QCOMPARE(property(u"MinimumRate"_s).toDouble(), 0.5);
    QCOMPARE(property(u"MaximumRate"_s).toDouble(), 2.0);
    QCOMPARE(property(u"Position"_s).toLongLong(), 0);
    const QVariantMap metadata = asMap(property(u"Metadata"_s));
    QCOMPARE(metadata.keys(), QStringList{u"mpris:trackid"_s});
    QCOMPARE(metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path(),
        u"/org/mpris/MediaPlayer2/TrackList/NoTrack"_s);
    // Each control request gets an ordinary reply rather than an error, yet none reaches the
    // player or loads anything.
    for (const char *method : {"PlayPause", "Play", "Next", "Previous"})
        QCOMPARE(call(QString::fromLatin1(method)).type(), QDBusMessage::ReplyMessage);
    QVERIFY(m_player->calls.isEmpty());
    QCOMPARE(m_state->mediaLoaded, 0);
}

void TestMpris::metadataAfterOpening()
{
    // The path holds non-ASCII characters and a space; PropertiesChanged arrives asynchronously
    // over the bus, so the QTRY waits for it.
    openRecording(u"/录音/第一次 会议.mp3"_s, 125);
    QTRY_VERIFY(announced().contains(u"Metadata"_s));
    const QVariantMap changes = announced();
    QCOMPARE(changes.value(u"PlaybackStatus"_s).toString(), u"Playing"_s);
    QCOMPARE(changes.value(u"CanPlay"_s).toBool(), true);
    QCOMPARE(changes.value(u"CanSeek"_s).toBool(), true);
    const QVariantMap announcedMetadata = asMap(changes.value(u"Metadata"_s));
    QCOMPARE(announcedMetadata.value(u"xesam:title"_s).toString(), u"第一次 会议.mp3"_s);

    const QVariantMap metadata = asMap(property(u"Metadata"_s));
    QCOMPARE(metadata.value(u"xesam:title"_s).toString(), u"第一次 会议.mp3"_s);
    // mpris:length is in microseconds: 125 s * 1'000'000 = 125'000'000.
    QCOMPARE(metadata.value(u"mpris:length"_s).toLongLong(), 125'000'000LL);
    // The URL is the file path as a percent-encoded file URL.
    QCOMPARE(metadata.value(u"xesam:url"_s).toString(),
        u"file:///%E5%BD%95%E9%9F%B3/%E7%AC%AC%E4%B8%80%E6%AC%A1%20%E4%BC%9A%E8%AE%AE.mp3"_s);
    const QString first = metadata.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path();
    // Track ids live under the application's own path, not under the MPRIS NoTrack path.
    QVERIFY(first.startsWith(u"/org/vornel/transcriber/track/"_s));

    // Another file is another track, announced again.
    m_changes.clear();
    openRecording(u"/录音/第二次.wav"_s, 60);
    QTRY_VERIFY(announced().contains(u"Metadata"_s));
    const QVariantMap second = asMap(announced().value(u"Metadata"_s));
    QCOMPARE(second.value(u"xesam:title"_s).toString(), u"第二次.wav"_s);
    QCOMPARE(second.value(u"mpris:length"_s).toLongLong(), 60'000'000LL);
    QVERIFY(second.value(u"mpris:trackid"_s).value<QDBusObjectPath>().path() != first);
    // Nothing but what changed is announced.
    QVERIFY(!announced().contains(u"CanPlay"_s));
}

void TestMpris::playAndPauseRequests_data()
{
    // The state before the requests, the requests sent, the status expected afterwards, and how
    // many player PropertiesChanged signals the requests should cause; a request that changes
    // nothing sends none.
    QTest::addColumn<bool>("playing");
    QTest::addColumn<QStringList>("requests");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("statusChanges");
    QTest::newRow("PlayPause pauses") << true << QStringList{u"PlayPause"_s} << u"Paused"_s << 1;
    QTest::newRow("PlayPause twice plays again")
        << true << QStringList{u"PlayPause"_s, u"PlayPause"_s} << u"Playing"_s << 2;
    QTest::newRow("Pause pauses") << true << QStringList{u"Pause"_s} << u"Paused"_s << 1;
    QTest::newRow("Play while playing changes nothing") << true << QStringList{u"Play"_s} << u"Playing"_s << 0;
    QTest::newRow("Pause while paused changes nothing") << false << QStringList{u"Pause"_s} << u"Paused"_s << 0;
    QTest::newRow("Play resumes") << false << QStringList{u"Play"_s} << u"Playing"_s << 1;
    QTest::newRow("Play and Pause in turn, in step")
        << true << QStringList{u"Pause"_s, u"Play"_s, u"Pause"_s} << u"Paused"_s << 3;
    // Stop is answered as a pause, so the status is Paused rather than Stopped.
    QTest::newRow("Stop pauses and keeps the place") << true << QStringList{u"Stop"_s} << u"Paused"_s << 1;
}

void TestMpris::playAndPauseRequests()
{
    QFETCH(bool, playing);
    QFETCH(QStringList, requests);
    QFETCH(QString, status);
    QFETCH(int, statusChanges);
    openRecording(u"/tmp/a.mp3"_s, 120);
    m_player->positionMs = 42000;
    // Pauses before the requests when the row starts paused.
    if (!playing)
        m_transport->togglePlayPause();
    // Waits for the starting status to be announced before emptying m_changes, so it is not
    // counted among the changes from the requests.
    QTRY_VERIFY(announced().value(u"PlaybackStatus"_s).toString() == (playing ? u"Playing"_s : u"Paused"_s));
    m_changes.clear();
    for (const QString &request : requests)
        QCOMPARE(call(request).type(), QDBusMessage::ReplyMessage);
    QCOMPARE(property(u"PlaybackStatus"_s).toString(), status);
    QCOMPARE(m_state->playing, status == u"Playing"_s ? 1 : 0);
    QTRY_COMPARE(m_changes.size(), statusChanges);
    if (statusChanges > 0)
        QCOMPARE(m_changes.constLast().value(u"PlaybackStatus"_s).toString(), status);
    // Whatever happened, the place in the recording is kept.
    QCOMPARE(property(u"Position"_s).toLongLong(), 42'000'000LL);
}

// Seek offsets are in recording time whatever the speed: at 0.5, +10 s from 30000 lands at 40000.
void TestMpris::seekingMovesInRecordingTime()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    const QDBusObjectPath track = m_service->trackId();
    m_player->positionMs = 30000;
    m_transport->setSpeed(0.5);

    call(u"Seek"_s, {qlonglong(10'000'000)});
    QCOMPARE(m_player->lastPlayed(), 40000);
    call(u"Seek"_s, {qlonglong(-60'000'000)});
    // -60 s from 40000 would be -20000, so the result is held at 0.
    QCOMPARE(m_player->lastPlayed(), 0);
    call(u"SetPosition"_s, {QVariant::fromValue(track), qlonglong(90'000'000)});
    QCOMPARE(m_player->lastPlayed(), 90000);
    call(u"Next"_s);
    // Next and Previous jump 5 s: 90000 + 5000 = 95000, then back to 90000. Each move sends one
    // Seeked, in microseconds.
    QCOMPARE(m_player->lastPlayed(), 95000);
    call(u"Previous"_s);
    QCOMPARE(m_player->lastPlayed(), 90000);
    QTRY_COMPARE(m_seeks, (QList<qlonglong>{40'000'000, 0, 90'000'000, 95'000'000, 90'000'000}));

    // Stale or impossible positions are ignored.
    m_player->clearCalls();
    // A track id that is not the current one, a position past the 120 s length and a negative
    // position are each rejected before reaching the player.
    call(
        u"SetPosition"_s, {QVariant::fromValue(QDBusObjectPath(u"/org/vornel/transcriber/track/999"_s)), qlonglong(1)});
    call(u"SetPosition"_s, {QVariant::fromValue(track), qlonglong(121'000'000)});
    call(u"SetPosition"_s, {QVariant::fromValue(track), qlonglong(-1)});
    QVERIFY(m_player->calls.isEmpty());

    // While paused, a seek moves the resume point and Position reports it.
    call(u"Pause"_s);
    // Paused, so the seek moves the saved position: 90000 - 5500 = 84500.
    call(u"Seek"_s, {qlonglong(-5'500'000)});
    QCOMPARE(m_state->savedPositionMs, 84500);
    QCOMPARE(property(u"Position"_s).toLongLong(), 84'500'000LL);
    // +600 s goes past the end and is held at the 120000 ms length; the Seeked signal carries it
    // as 120'000'000.
    call(u"Seek"_s, {qlonglong(600'000'000)});
    QCOMPARE(m_state->savedPositionMs, 120000);
    QTRY_COMPARE(m_seeks.constLast(), 120'000'000LL);
}

// Rate reads and writes the transport speed and the player speed.
void TestMpris::rateIsTheSpeed()
{
    openRecording(u"/tmp/a.mp3"_s, 120);
    // Waits for the announcements from opening and drops them, so any Rate found later comes from
    // the changes below.
    QTRY_VERIFY(!m_changes.isEmpty());
    m_changes.clear();
    setProperty(u"Rate"_s, 0.7);
    QCOMPARE(m_transport->speed(), 0.7);
    QCOMPARE(m_player->speed, 0.7);
    QTRY_COMPARE(announced().value(u"Rate"_s).toDouble(), 0.7);
    // A change in the window is announced too.
    m_transport->setSpeed(0.6);
    QTRY_COMPARE(announced().value(u"Rate"_s).toDouble(), 0.6);
    QCOMPARE(property(u"Rate"_s).toDouble(), 0.6);
    setProperty(u"Rate"_s, 5.0);
    // 5.0 is above MaximumRate, so it is held at 2.0.
    QCOMPARE(property(u"Rate"_s).toDouble(), 2.0);
    // A rate of 0 pauses and leaves the speed alone.
    setProperty(u"Rate"_s, 0.0);
    QCOMPARE(m_state->playing, 0);
    QCOMPARE(property(u"Rate"_s).toDouble(), 2.0);
    QTRY_COMPARE(announced().value(u"PlaybackStatus"_s).toString(), u"Paused"_s);
}

void TestMpris::endOfTheRecordingIsToldAsItIs()
{
    // A length in milliseconds that is not whole seconds, overriding the 120 s given to
    // openRecording.
    m_player->lengthMsAfterOpen = 120480;
    openRecording(u"/tmp/a.mp3"_s, 120);
    const QDBusObjectPath track = asMap(property(u"Metadata"_s)).value(u"mpris:trackid"_s).value<QDBusObjectPath>();
    // The length as the player knows it, not cut to whole seconds.
    QCOMPARE(asMap(property(u"Metadata"_s)).value(u"mpris:length"_s).toLongLong(), 120'480'000LL);
    QCOMPARE(property(u"PlaybackStatus"_s).toString(), u"Playing"_s);
    QTRY_COMPARE(announced().value(u"PlaybackStatus"_s).toString(), u"Playing"_s);

    // The player runs out: the transport still counts as playing, but nothing plays.
    m_player->positionMs = 120480;
    m_player->atEnd = true;
    // The timer tick notices that the player has reached the end; from then on the status is
    // Paused though the transport state still says playing.
    m_transport->onPositionTimer();
    QCOMPARE(m_state->playing, 1);
    QCOMPARE(property(u"PlaybackStatus"_s).toString(), u"Paused"_s);
    QTRY_COMPARE(announced().value(u"PlaybackStatus"_s).toString(), u"Paused"_s);
    // Position reports where the player stopped: 120480 ms = 120'480'000 microseconds.
    QCOMPARE(property(u"Position"_s).toLongLong(), 120'480'000LL);

    // Going to the very end: a player lands a little past what it counts as the length.
    m_seeks.clear();
    // A position equal to the length is accepted; the player then reports 96 ms past it, and both
    // Position and the Seeked signal stay at most at the length.
    call(u"SetPosition"_s, {QVariant::fromValue(track), 120'480'000LL});
    m_player->positionMs = 120576;
    QVERIFY(property(u"Position"_s).toLongLong() <= 120'480'000LL);
    QTRY_VERIFY(!m_seeks.isEmpty());
    QVERIFY(m_seeks.constLast() <= 120'480'000LL);

    // Back into the recording, it plays again.
    m_player->atEnd = true;
    m_transport->onPositionTimer();
    // After jumpBack, the next tick reports Playing again.
    m_transport->jumpBack();
    m_transport->onPositionTimer();
    QCOMPARE(property(u"PlaybackStatus"_s).toString(), u"Playing"_s);
    QTRY_COMPARE(announced().value(u"PlaybackStatus"_s).toString(), u"Playing"_s);
}

void TestMpris::secondInstanceTakesAName()
{
    // A second connection, so the second service registers while the plain name is still held by
    // m_service.
    QDBusConnection other = QDBusConnection::connectToBus(QDBusConnection::SessionBus, u"second"_s);
    {
        // Scoped so the second service is destroyed before its connection is dropped.
        MprisService second(*m_transport, other);
        QVERIFY(second.registerOnBus());
        QVERIFY(second.registeredName().startsWith(MprisService::serviceName() + u".instance"_s));
        QVERIFY(m_client.interface()->isServiceRegistered(second.registeredName()));
    }
    QDBusConnection::disconnectFromBus(u"second"_s);
}

void TestMpris::withoutABusNothingHappensAndNothingIsSaid()
{
    // Any warning at all fails the test from here on.
    QTest::failOnWarning(QRegularExpression(u".*"_s));
    // A bus address with nothing behind it, so the connection never connects.
    QDBusConnection none = QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_s, u"none"_s);
    QVERIFY(!none.isConnected());
    MprisService service(*m_transport, none);
    QVERIFY(!service.registerOnBus());
    openRecording(u"/tmp/a.mp3"_s, 120);
    // The transport still works without a bus: toggling pauses, and changing the speed produces no
    // warning from the service.
    m_transport->togglePlayPause();
    m_transport->setSpeed(0.9);
    QCOMPARE(m_state->playing, 0);
    QDBusConnection::disconnectFromBus(u"none"_s);
}

// Runs the tests under a QCoreApplication, whose event loop the blocking calls and QTRY checks
// use.
QTEST_GUILESS_MAIN(TestMpris)
#include "tst_mpris.moc"
