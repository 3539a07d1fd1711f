/*
 * Exposes the transport on the session bus through the MPRIS root and player interfaces.
 * MprisService owns a plain QObject carrying both adaptors; registerOnBus exports it and claims a
 * bus name, and the adaptors forward D-Bus calls to the transport through the service. The service
 * follows the transport's signals: mediaOpened bumps a track counter used for track ids, and the
 * other signals make announceChanges compare the current player properties with the last announced
 * set and send PropertiesChanged for the differences. Positions are clamped to the known length
 * and converted between milliseconds and microseconds.
 */
#include "mprisservice.h"

#include "transport/transport.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QUrl>

#include <climits>

namespace transport {

namespace {

// MPRIS positions and lengths are in microseconds while the transport works in milliseconds; 65000
// ms becomes 65000000.
constexpr qlonglong MicrosecondsPerMs = 1000;

QString playerInterface()
{
    return QStringLiteral("org.mpris.MediaPlayer2.Player");
}

} // namespace

MprisService::MprisService(Transport &transport, const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_bus(bus)
{
    connect(&m_transport, &Transport::mediaOpened, this, [this](const QString &path, const QString &fileName) {
        m_path = path;
        m_fileName = fileName;
        // Each opened file gets the next track number and so a new track id. The metadata change
        // itself is announced when lengthShown follows.
        ++m_track;
    });
    // The length is known once the file is open; the metadata changes with it.
    connect(&m_transport, &Transport::lengthShown, this, &MprisService::announceChanges);
    connect(&m_transport, &Transport::playingChanged, this, &MprisService::announceChanges);
    connect(&m_transport, &Transport::atEndChanged, this, &MprisService::announceChanges);
    connect(&m_transport, &Transport::speedChanged, this, &MprisService::announceChanges);
}

MprisService::~MprisService()
{
    // Only a service that registered holds a name and an object to remove.
    if (!m_name.isEmpty()) {
        m_bus.unregisterService(m_name);
        m_bus.unregisterObject(QString::fromLatin1(ObjectPath));
    }
}

bool MprisService::registerOnBus()
{
    if (!m_name.isEmpty())
        return true;
    if (!m_bus.isConnected())
        return false;
    // The adaptors are made once and reused if registration is retried after a failure.
    if (!m_exported) {
        m_exported = new QObject(this);
        new MprisRootAdaptor(m_exported);
        auto *player = new MprisPlayerAdaptor(m_exported, *this);
        connect(&m_transport, &Transport::seeked, player, [this, player](int positionMs) {
            const int lengthMs = m_transport.lengthMs();
            // Seeked reports the new place clamped to a known length, as Position does, so a
            // client never sees a place past mpris:length.
            emit player->Seeked(qlonglong(lengthMs > 0 ? qMin(positionMs, lengthMs) : positionMs) * MicrosecondsPerMs);
        });
    }
    // The object goes on the bus before any name; if no name can be had, it is taken off again at
    // the check below.
    if (!m_bus.registerObject(QString::fromLatin1(ObjectPath), m_exported, QDBusConnection::ExportAdaptors))
        return false;
    // A second instance takes a name of its own, as media players do.
    const QString ownName
        = serviceName() + QStringLiteral(".instance") + QString::number(QCoreApplication::applicationPid());
    // The plain name is tried first. With process id 4321 the fallback is the plain name followed
    // by .instance4321.
    for (const QString &name : {serviceName(), ownName}) {
        if (m_bus.registerService(name)) {
            m_name = name;
            break;
        }
    }
    if (m_name.isEmpty()) {
        m_bus.unregisterObject(QString::fromLatin1(ObjectPath));
        return false;
    }
    // The current values become the baseline, so the first announceChanges sends only what changed
    // after registering.
    m_announced = announcedProperties();
    return true;
}

QString MprisService::playbackStatus() const
{
    if (m_transport.state().mediaLoaded != 1)
        return QStringLiteral("Stopped");
    // At the end of the recording nothing plays, although the transport still counts as playing.
    const bool playing = m_transport.state().playing == 1 && !m_transport.atEnd();
    return playing ? QStringLiteral("Playing") : QStringLiteral("Paused");
}

QDBusObjectPath MprisService::trackId() const
{
    if (m_track == 0)
        return QDBusObjectPath(QStringLiteral("/org/mpris/MediaPlayer2/TrackList/NoTrack"));
    // The counter gives each opened file a distinct path, e.g. the second file opened is
    // .../track/2, so SetPosition can spot a request meant for an earlier file.
    return QDBusObjectPath(QStringLiteral("/org/vornel/transcriber/track/") + QString::number(m_track));
}

QVariantMap MprisService::metadata() const
{
    QVariantMap map;
    map.insert(QStringLiteral("mpris:trackid"), QVariant::fromValue(trackId()));
    // With no file ever opened, only the NoTrack id is given.
    if (m_track == 0)
        return map;
    map.insert(QStringLiteral("mpris:length"), qlonglong(m_transport.lengthMs()) * MicrosecondsPerMs);
    map.insert(QStringLiteral("xesam:title"), m_fileName);
    map.insert(QStringLiteral("xesam:url"), QUrl::fromLocalFile(m_path).toString(QUrl::FullyEncoded));
    return map;
}

bool MprisService::canPlay() const
{
    return m_transport.state().mediaLoaded == 1;
}

QVariantMap MprisService::announcedProperties() const
{
    const bool loaded = canPlay();
    return {
        {QStringLiteral("PlaybackStatus"), playbackStatus()},
        {QStringLiteral("Metadata"), metadata()},
        {QStringLiteral("Rate"), m_transport.speed()},
        {QStringLiteral("CanGoNext"), loaded},
        {QStringLiteral("CanGoPrevious"), loaded},
        {QStringLiteral("CanPlay"), loaded},
        {QStringLiteral("CanPause"), loaded},
        {QStringLiteral("CanSeek"), loaded},
    };
}

// Qt's adaptors answer property reads but announce nothing; desktops redraw their controls from this signal.
void MprisService::announceChanges()
{
    if (m_name.isEmpty())
        return;
    const QVariantMap now = announcedProperties();
    QVariantMap changed;
    for (auto it = now.cbegin(); it != now.cend(); ++it) {
        // A key missing from m_announced reads as an invalid QVariant and so counts as changed.
        if (m_announced.value(it.key()) != it.value())
            changed.insert(it.key(), it.value());
    }
    m_announced = now;
    if (changed.isEmpty())
        return;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(ObjectPath),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    // The arguments are the interface, the changed values and an empty list of invalidated names.
    signal << playerInterface() << changed << QStringList();
    m_bus.send(signal);
}

MprisRootAdaptor::MprisRootAdaptor(QObject *exported)
    : QDBusAbstractAdaptor(exported)
{
}

MprisPlayerAdaptor::MprisPlayerAdaptor(QObject *exported, MprisService &service)
    : QDBusAbstractAdaptor(exported)
    , m_service(service)
{
}

double MprisPlayerAdaptor::rate() const
{
    return m_service.transport().speed();
}

void MprisPlayerAdaptor::setRate(double rate)
{
    // A rate of 0 means pause; anything else goes to the nearest speed the program has.
    if (rate == 0.0)
        m_service.transport().pause();
    else
        m_service.transport().setSpeed(rate);
}

qlonglong MprisPlayerAdaptor::position() const
{
    const Transport &t = m_service.transport();
    // Never past the length the metadata gives, wherever the player stands beyond it.
    const int positionMs = t.lengthMs() > 0 ? qMin(t.currentPositionMs(), t.lengthMs()) : t.currentPositionMs();
    return qlonglong(positionMs) * MicrosecondsPerMs;
}

double MprisPlayerAdaptor::minimumRate() const
{
    return Transport::SlowestSpeed;
}

double MprisPlayerAdaptor::maximumRate() const
{
    return Transport::FastestSpeed;
}

void MprisPlayerAdaptor::Next()
{
    m_service.transport().jumpForward();
}

void MprisPlayerAdaptor::Previous()
{
    m_service.transport().jumpBack();
}

void MprisPlayerAdaptor::Pause()
{
    m_service.transport().pause();
}

void MprisPlayerAdaptor::PlayPause()
{
    m_service.transport().togglePlayPause();
}

// Stopping would lose the place in the recording, which a typist never wants; it pauses.
void MprisPlayerAdaptor::Stop()
{
    m_service.transport().pause();
}

void MprisPlayerAdaptor::Play()
{
    m_service.transport().play();
}

void MprisPlayerAdaptor::Seek(qlonglong offset)
{
    Transport &t = m_service.transport();
    if (t.state().mediaLoaded != 1)
        return;
    // offset is divided before adding, truncating toward zero. At 3000 ms, an offset of -5000000
    // µs gives a target of -2000, which qBound raises to 0.
    const qlonglong target = qlonglong(t.currentPositionMs()) + offset / MicrosecondsPerMs;
    // Before the start is the start; past the end is the end, where the file stays open.
    t.seekTo(int(qBound(0LL, target, qlonglong(INT_MAX))));
}

void MprisPlayerAdaptor::SetPosition(const QDBusObjectPath &trackId, qlonglong position)
{
    Transport &t = m_service.transport();
    // A request for another track than the open one is stale.
    if (t.state().mediaLoaded != 1 || trackId != m_service.trackId())
        return;
    // Out-of-range positions are ignored rather than clamped: with a 60000 ms length, anything
    // past 60000000 µs is dropped.
    if (position < 0 || position > qlonglong(t.lengthMs()) * MicrosecondsPerMs)
        return;
    // Microseconds truncate to whole milliseconds: 1500999 becomes 1500.
    t.seekTo(int(position / MicrosecondsPerMs));
}

} // namespace transport
