#pragma once

#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QString>

#include <optional>

class QSocketNotifier;
class QTimer;

namespace transport {

class Transport;

// The USB transcription foot pedals read directly, so they work while another window has the focus.
enum class PedalModel {
    None,
    // VEC/Infinity IN-USB-1, -2 and -3 (05f3:00ff).
    Infinity,
    // Philips ACC2310/2320 (0911:1844) and ACC2330 (0911:091a).
    Philips,
};

// Both kinds report the pedals held down in the first byte: bit 0 the left (rewind) pedal, bit 1 the middle
// (play) one, bit 2 the right (forward) one; other bits (a fourth pedal) are ignored.
enum Pedal : unsigned { LeftPedal = 1, MiddlePedal = 2, RightPedal = 4 };
constexpr unsigned AllPedals = LeftPedal | MiddlePedal | RightPedal;

// The model named by a hidraw device's uevent text (its HID_ID line); None for anything else.
PedalModel pedalModelForUevent(QByteArrayView uevent);
// The pedals held down according to a report; nullopt for an empty one.
std::optional<unsigned> pedalsInReport(QByteArrayView report);

// Finds the pedals among the hidraw devices at start and every few seconds after (so one plugged in later is
// found), reads their reports without ever blocking, and drives the transport as transcription pedals do:
// left = jump back, right = jump forward, both on the press; the middle one plays while it is held down.
class FootPedals : public QObject
{
    Q_OBJECT
public:
    static constexpr int RescanMs = 2000;

    // sysDir lists the hidraw devices (hidraw0, ...) with their device/uevent; devDir holds their nodes.
    FootPedals(Transport &transport, const QString &sysDir = QStringLiteral("/sys/class/hidraw"),
        const QString &devDir = QStringLiteral("/dev"), QObject *parent = nullptr);
    ~FootPedals() override;

    // Looks for pedals now and keeps looking.
    void start();
    int openPedals() const { return int(m_devices.size()); }

public slots:
    void rescan();

private:
    struct Device
    {
        int fd = -1;
        QSocketNotifier *notifier = nullptr;
        unsigned held = 0;
    };

    void readReports(const QString &name);
    void close(const QString &name);
    void apply(unsigned before, unsigned now);

    Transport &m_transport;
    const QString m_sysDir;
    const QString m_devDir;
    QTimer *m_rescan;
    QHash<QString, Device> m_devices;
};

} // namespace transport
