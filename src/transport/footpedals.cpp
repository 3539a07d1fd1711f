/*
 * Watches hidraw devices for known USB foot pedals and turns their button reports into transport
 * commands. start runs rescan at once and then on a timer; rescan matches each new device's uevent
 * against the known vendor and product pairs, opens its node without blocking and attaches a
 * socket notifier. The notifier calls readReports, which keeps each device's held pedals in
 * m_devices and hands the old and new bitmask to apply. A failed read closes the device and
 * releases whatever it held.
 */
#include "footpedals.h"

#include "transport/transport.h"

#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace transport {

namespace {

struct KnownPedal
{
    quint32 vendor;
    quint32 product;
    PedalModel model;
};

constexpr KnownPedal KnownPedals[] = {
    {0x05f3, 0x00ff, PedalModel::Infinity},
    {0x0911, 0x1844, PedalModel::Philips},
    {0x0911, 0x091a, PedalModel::Philips},
};

// Larger than any report of these pedals; a read returns one report at a time.
constexpr int ReportBufferSize = 64;

} // namespace

PedalModel pedalModelForUevent(QByteArrayView uevent)
{
    // HID_ID=0003:000005F3:000000FF: bus, vendor, product in hexadecimal.
    const QList<QByteArray> lines = uevent.toByteArray().split('\n');
    // Only the first HID_ID line counts, since the loop returns on it whatever it holds. For
    // HID_ID=0003:000005F3:000000FF, mid(7) leaves three parts, giving vendor 0x5F3 and product
    // 0xFF, which match Infinity.
    for (const QByteArray &line : lines) {
        if (!line.startsWith("HID_ID="))
            continue;
        const QList<QByteArray> parts = QByteArray(line.mid(7)).trimmed().split(':');
        if (parts.size() != 3)
            return PedalModel::None;
        bool vendorOk = false;
        bool productOk = false;
        const quint32 vendor = parts[1].toUInt(&vendorOk, 16);
        const quint32 product = parts[2].toUInt(&productOk, 16);
        if (!vendorOk || !productOk)
            return PedalModel::None;
        for (const KnownPedal &known : KnownPedals) {
            if (known.vendor == vendor && known.product == product)
                return known.model;
        }
        return PedalModel::None;
    }
    return PedalModel::None;
}

std::optional<unsigned> pedalsInReport(QByteArrayView report)
{
    if (report.isEmpty())
        return std::nullopt;
    // Bits beyond the three pedals are masked off: a first byte of 0x0A gives 0x0A & 7 = 2, the
    // middle pedal alone.
    return static_cast<unsigned char>(report[0]) & AllPedals;
}

FootPedals::FootPedals(Transport &transport, const QString &sysDir, const QString &devDir, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_sysDir(sysDir)
    , m_devDir(devDir)
    , m_rescan(new QTimer(this))
{
    connect(m_rescan, &QTimer::timeout, this, &FootPedals::rescan);
}

FootPedals::~FootPedals()
{
    // The keys are copied first because close erases from the hash being walked.
    const QStringList names = m_devices.keys();
    for (const QString &name : names)
        close(name);
}

void FootPedals::start()
{
    rescan();
    m_rescan->start(RescanMs);
}

void FootPedals::rescan()
{
    const QStringList names = QDir(m_sysDir).entryList({QStringLiteral("hidraw*")}, QDir::AllEntries | QDir::System);
    for (const QString &name : names) {
        // A device already open is skipped, so each scan opens only newly appeared nodes and never
        // a second descriptor for one.
        if (m_devices.contains(name))
            continue;
        QFile uevent(m_sysDir + QLatin1Char('/') + name + QStringLiteral("/device/uevent"));
        if (!uevent.open(QIODevice::ReadOnly) || pedalModelForUevent(uevent.read(4096)) == PedalModel::None)
            continue;
        // Without the udev rule the node is root's alone; the next scan tries again, as the rule may come later.
        const QByteArray node = QFile::encodeName(m_devDir + QLatin1Char('/') + name);
        // Non-blocking, so a drained device answers EAGAIN instead of stalling the event loop.
        const int fd = ::open(node.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        Device device;
        device.fd = fd;
        device.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
        connect(device.notifier, &QSocketNotifier::activated, this, [this, name] { readReports(name); });
        m_devices.insert(name, device);
    }
}

void FootPedals::readReports(const QString &name)
{
    char report[ReportBufferSize];
    while (true) {
        // The loop drains every waiting report until EAGAIN. The device is looked up on each pass,
        // so an entry removed meanwhile ends the loop.
        const auto found = m_devices.find(name);
        if (found == m_devices.end())
            return;
        const ssize_t got = ::read(found->fd, report, sizeof report);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            return;
        if (got <= 0) {
            // Unplugged. A pedal still held counts as released, so playback does not run on unattended.
            const unsigned held = found->held;
            close(name);
            apply(held, 0);
            return;
        }
        if (const std::optional<unsigned> now = pedalsInReport(QByteArrayView(report, got))) {
            const unsigned before = found->held;
            found->held = *now;
            apply(before, *now);
        }
    }
}

void FootPedals::apply(unsigned before, unsigned now)
{
    // Edges, not levels, drive the transport. Going from before 2 to now 3 gives pressed 1 (left,
    // so jump back) and released 0, so play is not sent again.
    const unsigned pressed = now & ~before;
    const unsigned released = before & ~now;
    if (pressed & LeftPedal)
        m_transport.jumpBack();
    if (pressed & RightPedal)
        m_transport.jumpForward();
    if (pressed & MiddlePedal)
        m_transport.play();
    if (released & MiddlePedal)
        m_transport.pause();
}

void FootPedals::close(const QString &name)
{
    const auto found = m_devices.find(name);
    if (found == m_devices.end())
        return;
    // The notifier is disabled before its descriptor closes, and it is deleted later, because
    // close can run inside that notifier's own activated signal through readReports.
    found->notifier->setEnabled(false);
    found->notifier->deleteLater();
    ::close(found->fd);
    m_devices.erase(found);
}

} // namespace transport
