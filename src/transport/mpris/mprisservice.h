#pragma once

#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

namespace transport {

class Transport;

// The transport as an MPRIS 2 player on the session bus, so that the desktop's media keys, headset buttons,
// sound menus and playerctl reach it while another window has the focus. Next and Previous are the 5-second
// jumps. Positions are in microseconds of the recording, whatever the speed.
class MprisService : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *ObjectPath = "/org/mpris/MediaPlayer2";
    static QString serviceName() { return QStringLiteral("org.mpris.MediaPlayer2.vornel_transcriber"); }

    MprisService(Transport &transport, const QDBusConnection &bus, QObject *parent = nullptr);
    ~MprisService() override;

    // Registers the object and a name: the plain one, or one for this process when another instance holds it.
    // False, and nothing on the bus, without a usable bus.
    bool registerOnBus();
    QString registeredName() const { return m_name; }

    Transport &transport() const { return m_transport; }
    QString playbackStatus() const;
    QVariantMap metadata() const;
    QDBusObjectPath trackId() const;
    bool canPlay() const;

private:
    // Sends PropertiesChanged for the Player properties whose value differs from what was last announced.
    void announceChanges();
    QVariantMap announcedProperties() const;

    Transport &m_transport;
    QDBusConnection m_bus;
    QString m_name;
    QObject *m_exported = nullptr;
    QString m_path;
    QString m_fileName;
    int m_track = 0;
    QVariantMap m_announced;
};

// org.mpris.MediaPlayer2
class MprisRootAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2")
    Q_PROPERTY(bool CanQuit READ canQuit)
    Q_PROPERTY(bool CanRaise READ canRaise)
    Q_PROPERTY(bool HasTrackList READ hasTrackList)
    Q_PROPERTY(QString Identity READ identity)
    Q_PROPERTY(QString DesktopEntry READ desktopEntry)
    Q_PROPERTY(QStringList SupportedUriSchemes READ supportedUriSchemes)
    Q_PROPERTY(QStringList SupportedMimeTypes READ supportedMimeTypes)
public:
    explicit MprisRootAdaptor(QObject *exported);

    bool canQuit() const { return false; }
    bool canRaise() const { return false; }
    bool hasTrackList() const { return false; }
    QString identity() const { return QStringLiteral("Vornel录音整理工具"); }
    // The desktop file's name without .desktop, so that desktops find the program's entry and icon.
    QString desktopEntry() const { return QStringLiteral("example.vornel.transcriber"); }
    QStringList supportedUriSchemes() const { return {}; }
    QStringList supportedMimeTypes() const { return {}; }

public slots:
    // Quitting could lose an unsaved transcript, and raising is the desktop's business.
    void Raise() { }
    void Quit() { }
};

// org.mpris.MediaPlayer2.Player
class MprisPlayerAdaptor : public QDBusAbstractAdaptor
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.mpris.MediaPlayer2.Player")
    Q_PROPERTY(QString PlaybackStatus READ playbackStatus)
    Q_PROPERTY(double Rate READ rate WRITE setRate)
    Q_PROPERTY(QVariantMap Metadata READ metadata)
    Q_PROPERTY(double Volume READ volume WRITE setVolume)
    Q_PROPERTY(qlonglong Position READ position)
    Q_PROPERTY(double MinimumRate READ minimumRate)
    Q_PROPERTY(double MaximumRate READ maximumRate)
    Q_PROPERTY(bool CanGoNext READ canControlMedia)
    Q_PROPERTY(bool CanGoPrevious READ canControlMedia)
    Q_PROPERTY(bool CanPlay READ canControlMedia)
    Q_PROPERTY(bool CanPause READ canControlMedia)
    Q_PROPERTY(bool CanSeek READ canControlMedia)
    Q_PROPERTY(bool CanControl READ canControl)
public:
    MprisPlayerAdaptor(QObject *exported, MprisService &service);

    QString playbackStatus() const { return m_service.playbackStatus(); }
    double rate() const;
    void setRate(double rate);
    QVariantMap metadata() const { return m_service.metadata(); }
    // The program has no volume of its own; the desktop's mixer has.
    double volume() const { return 1.0; }
    void setVolume(double) { }
    qlonglong position() const;
    double minimumRate() const;
    double maximumRate() const;
    bool canControlMedia() const { return m_service.canPlay(); }
    bool canControl() const { return true; }

public slots:
    void Next();
    void Previous();
    void Pause();
    void PlayPause();
    void Stop();
    void Play();
    void Seek(qlonglong offset);
    void SetPosition(const QDBusObjectPath &trackId, qlonglong position);
    void OpenUri(const QString &) { }

signals:
    void Seeked(qlonglong position);

private:
    MprisService &m_service;
};

} // namespace transport
