// Foot pedals through a fake hidraw tree: uevent files in a temporary folder and FIFOs for the device nodes.
#include "support/fakeplayer.h"
#include "support/scripteddialogs.h"
#include "transport/footpedals.h"
#include "transport/transport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;
using transport::FootPedals;
using transport::PedalModel;

// Registering the enum as a metatype lets QTest::addColumn and QFETCH hold PedalModel values in a
// data table.
Q_DECLARE_METATYPE(PedalModel)

namespace {

// A HID_ID line that the id table below expects to be recognised as a pedal; addDevice uses it to
// plant a pedal in the tree.
const QByteArray Infinity = "HID_ID=0003:000005F3:000000FF";
// A HID_ID line the id table expects to map to PedalModel::None, so start() must pass over a
// device carrying it.
const QByteArray Keyboard = "HID_ID=0003:0000046D:0000C31C";

} // namespace

// Each test builds its own tree under a temporary folder, with sys holding uevent files and dev
// holding FIFOs, and hands both folders to a new FootPedals. Reports reach FootPedals by writing
// into the FIFO that stands for each device node.
class TestFootPedals : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void recognisesPedalsByTheirIds_data();
    void recognisesPedalsByTheirIds();
    void decodesReports_data();
    void decodesReports();

    void pedalsDriveTheTransport();
    void middlePedalPlaysOnlyWhileHeld();
    void unpluggedWhileHeldPausesAndPluggingInAgainIsFound();

private:
    // A hidraw device in the fake tree, its node a FIFO.
    void addDevice(const QString &name, const QByteArray &hidId);
    // Opening a FIFO write-only and non-blocking fails at once when no reader has it open, so this
    // returns -1 unless FootPedals has already opened the node; that is why start() or rescan()
    // always comes first and the result is checked.
    int writerFor(const QString &name);
    // Writes the bytes of one report and then lets the event loop run, so FootPedals reads and
    // acts on it before the next check.
    void send(int writer, std::initializer_list<unsigned char> report);

    // Owns the temporary tree, and is destroyed last in cleanup so every file under it is unused
    // by then.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<transport::TransportState> m_state;
    std::unique_ptr<testing::ScriptedDialogs> m_dialogs;
    std::unique_ptr<testing::FakePlayer> m_player;
    std::unique_ptr<transport::Transport> m_transport;
    std::unique_ptr<FootPedals> m_pedals;
    // Write ends opened by writerFor, closed in cleanup; a test that closes one itself removes it
    // from here first.
    QList<int> m_writers;
};

// Order matters: Transport takes references to the state, player and dialogs, and FootPedals takes
// a reference to the transport, so each is built after what it refers to. Every test starts with a
// 120 s file loaded and playing at 30 s.
void TestFootPedals::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    QVERIFY(QDir(m_dir->path()).mkpath(u"sys"_s) && QDir(m_dir->path()).mkpath(u"dev"_s));
    m_state = std::make_unique<transport::TransportState>();
    m_dialogs = std::make_unique<testing::ScriptedDialogs>();
    m_player = std::make_unique<testing::FakePlayer>();
    m_transport = std::make_unique<transport::Transport>(*m_state, *m_player, *m_dialogs);
    m_pedals = std::make_unique<FootPedals>(*m_transport, m_dir->filePath(u"sys"_s), m_dir->filePath(u"dev"_s));
    m_player->lengthAfterOpen = 120;
    m_transport->startMedia(u"/tmp/a.mp3"_s);
    m_player->positionMs = 30000;
}

// Writers are closed first, then objects are freed in the reverse order of init, so nothing
// outlives what it refers to.
void TestFootPedals::cleanup()
{
    for (int fd : std::as_const(m_writers))
        ::close(fd);
    m_writers.clear();
    m_pedals.reset();
    m_transport.reset();
    m_player.reset();
    m_dialogs.reset();
    m_state.reset();
    m_dir.reset();
}

// Mirrors the hidraw layout: sys/<name>/device/uevent holds the id among other lines, and
// dev/<name> is the node.
void TestFootPedals::addDevice(const QString &name, const QByteArray &hidId)
{
    const QString device = m_dir->filePath(u"sys/"_s + name + u"/device"_s);
    QVERIFY(QDir().mkpath(device));
    QFile uevent(device + u"/uevent"_s);
    QVERIFY(uevent.open(QIODevice::WriteOnly));
    uevent.write("DRIVER=hid-generic\n" + hidId + "\nHID_NAME=Some Device\nHID_PHYS=usb-0000:00:14.0-1/input0\n");
    // mkfifo returns 0 on success; the node is readable and writable by the owner only.
    QCOMPARE(::mkfifo(QFile::encodeName(m_dir->filePath(u"dev/"_s + name)).constData(), 0600), 0);
}

int TestFootPedals::writerFor(const QString &name)
{
    const int fd = ::open(QFile::encodeName(m_dir->filePath(u"dev/"_s + name)).constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0)
        m_writers.append(fd);
    return fd;
}

void TestFootPedals::send(int writer, std::initializer_list<unsigned char> report)
{
    // The initializer list is contiguous, so its bytes are copied straight into a QByteArray of
    // the same length.
    const QByteArray bytes(reinterpret_cast<const char *>(report.begin()), qsizetype(report.size()));
    // A short or failed write would deliver a partial report, so it fails the test here.
    QCOMPARE(::write(writer, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
    // One report per read, as hidraw gives them.
    QTest::qWait(30);
}

// Rows cover both cases of hexadecimal digits, an id that differs from a known one only in its
// last field, too few fields, non-hexadecimal digits and an empty uevent, all but the known ids
// giving None.
void TestFootPedals::recognisesPedalsByTheirIds_data()
{
    QTest::addColumn<QByteArray>("uevent");
    QTest::addColumn<PedalModel>("model");
    QTest::newRow("Infinity IN-USB") << Infinity << PedalModel::Infinity;
    QTest::newRow("Philips ACC2310/2320") << QByteArray("HID_ID=0003:00000911:00001844") << PedalModel::Philips;
    QTest::newRow("Philips ACC2330") << QByteArray("HID_ID=0003:00000911:0000091A") << PedalModel::Philips;
    QTest::newRow("lower-case hexadecimal") << QByteArray("HID_ID=0003:000005f3:000000ff") << PedalModel::Infinity;
    QTest::newRow("among other lines") << QByteArray("DRIVER=hid-generic\n" + Infinity + "\nHID_NAME=x\n")
                                       << PedalModel::Infinity;
    QTest::newRow("a keyboard") << Keyboard << PedalModel::None;
    QTest::newRow("the vendor's other product") << QByteArray("HID_ID=0003:00000911:00001845") << PedalModel::None;
    QTest::newRow("no HID_ID") << QByteArray("DRIVER=hid-generic\n") << PedalModel::None;
    QTest::newRow("a malformed HID_ID") << QByteArray("HID_ID=05F3:00FF") << PedalModel::None;
    QTest::newRow("not hexadecimal") << QByteArray("HID_ID=0003:ZZZZ05F3:000000FF") << PedalModel::None;
    QTest::newRow("empty") << QByteArray() << PedalModel::None;
}

void TestFootPedals::recognisesPedalsByTheirIds()
{
    QFETCH(QByteArray, uevent);
    QFETCH(PedalModel, model);
    QCOMPARE(transport::pedalModelForUevent(uevent), model);
}

// Only the low three bits of the first byte count: 0xff gives 7, 0x08 gives 0, and a 7 in the
// second byte gives 0. An empty report is no report at all.
void TestFootPedals::decodesReports_data()
{
    QTest::addColumn<QByteArray>("report");
    QTest::addColumn<int>("pedals"); // -1: not a report
    QTest::newRow("all up") << QByteArray("\x00\x00", 2) << 0;
    QTest::newRow("left, rewind") << QByteArray("\x01\x00", 2) << 1;
    QTest::newRow("middle, play") << QByteArray("\x02", 1) << 2;
    QTest::newRow("right, forward") << QByteArray("\x04\x00", 2) << 4;
    QTest::newRow("all three") << QByteArray("\x07", 1) << 7;
    QTest::newRow("a fourth pedal is ignored") << QByteArray("\x08", 1) << 0;
    QTest::newRow("every bit set") << QByteArray("\xff\xff", 2) << 7;
    QTest::newRow("later bytes do not count") << QByteArray("\x00\x07", 2) << 0;
    QTest::newRow("empty") << QByteArray() << -1;
}

void TestFootPedals::decodesReports()
{
    QFETCH(QByteArray, report);
    QFETCH(int, pedals);
    // value_or(-1) turns the empty optional returned for an empty report into the -1 the table
    // expects.
    QCOMPARE(int(transport::pedalsInReport(report).value_or(-1)), pedals);
}

// Two devices, one of them a keyboard; only the pedal is opened. Jumps are edge-triggered: a pedal
// acts when its bit goes from clear to set, not while it stays set.
void TestFootPedals::pedalsDriveTheTransport()
{
    addDevice(u"hidraw0"_s, Keyboard);
    addDevice(u"hidraw1"_s, Infinity);
    m_pedals->start();
    // The keyboard is left alone.
    QCOMPARE(m_pedals->openPedals(), 1);
    const int pedal = writerFor(u"hidraw1"_s);
    QVERIFY(pedal >= 0);

    m_transport->togglePlayPause();
    QCOMPARE(m_state->savedPositionMs, 30000);
    // Paused, so the left pedal moves the saved resume point: 30000 - 5000 = 25000.
    send(pedal, {0x01, 0x00});
    QCOMPARE(m_state->savedPositionMs, 25000);
    // Held down: no more jumps until it is pressed again.
    send(pedal, {0x01, 0x00});
    send(pedal, {0x00, 0x00});
    QCOMPARE(m_state->savedPositionMs, 25000);
    send(pedal, {0x01, 0x00});
    send(pedal, {0x00, 0x00});
    // A fresh press after a release jumps again: 25000 - 5000 = 20000.
    QCOMPARE(m_state->savedPositionMs, 20000);
    send(pedal, {0x04, 0x00});
    send(pedal, {0x00, 0x00});
    // Right pedal forward: 20000 + 5000 = 25000, and playback stays paused throughout.
    QCOMPARE(m_state->savedPositionMs, 25000);
    QCOMPARE(m_state->playing, 0);

    // While playing, the jumps play from 5 s before or after.
    m_transport->togglePlayPause();
    m_player->positionMs = 60000;
    send(pedal, {0x04, 0x00});
    // Playing, so the jump goes to the player: 60000 + 5000 = 65000.
    QCOMPARE(m_player->lastPlayed(), 65000);
    // Right held, left pressed too: only the new pedal acts.
    send(pedal, {0x05, 0x00});
    // 60000 is 5 s before the 65000 just played, so the newly set left bit acted once and the
    // right bit, still set, did not act again.
    QCOMPARE(m_player->lastPlayed(), 60000);
    send(pedal, {0x00, 0x00});
    // Releasing the left and right pedals leaves playback running.
    QCOMPARE(m_state->playing, 1);
}

// The middle pedal plays on its press and pauses on its release, with togglePlayPause in between
// changing what the release does.
void TestFootPedals::middlePedalPlaysOnlyWhileHeld()
{
    addDevice(u"hidraw0"_s, "HID_ID=0003:00000911:00001844");
    m_pedals->start();
    const int pedal = writerFor(u"hidraw0"_s);
    QVERIFY(pedal >= 0);
    m_transport->togglePlayPause();
    QCOMPARE(m_state->playing, 0);

    // Press while paused: playback resumes from the saved 30000.
    send(pedal, {0x02});
    QCOMPARE(m_state->playing, 1);
    QCOMPARE(m_player->lastPlayed(), 30000);
    // Rewinding with the middle pedal still down keeps playing.
    m_player->positionMs = 40000;
    send(pedal, {0x03});
    // With the middle bit still set, the newly set left bit jumps back from 40000 to 35000 without
    // pausing.
    QCOMPARE(m_player->lastPlayed(), 35000);
    QCOMPARE(m_state->playing, 1);
    send(pedal, {0x00});
    QCOMPARE(m_state->playing, 0);
    // Released while already paused (F4 meanwhile): stays paused.
    send(pedal, {0x02});
    m_transport->togglePlayPause();
    // The release does not play again when playback was already paused by togglePlayPause.
    send(pedal, {0x00});
    QCOMPARE(m_state->playing, 0);
    // Pressed while already playing (F4 before): it keeps playing, and the release pauses.
    m_transport->togglePlayPause();
    send(pedal, {0x02});
    QCOMPARE(m_state->playing, 1);
    send(pedal, {0x00});
    QCOMPARE(m_state->playing, 0);
}

// Covers a device that appears only after start(), and one that disappears while its middle pedal
// is down.
void TestFootPedals::unpluggedWhileHeldPausesAndPluggingInAgainIsFound()
{
    m_pedals->start();
    QCOMPARE(m_pedals->openPedals(), 0);
    // Plugged in later: found by the next scan.
    addDevice(u"hidraw3"_s, Infinity);
    m_pedals->rescan();
    QCOMPARE(m_pedals->openPedals(), 1);
    int pedal = writerFor(u"hidraw3"_s);
    QVERIFY(pedal >= 0);
    m_transport->togglePlayPause();
    send(pedal, {0x02, 0x00});
    QCOMPARE(m_state->playing, 1);

    // Pulled out with the middle pedal down: playback must not run on by itself.
    ::close(m_writers.takeLast());
    QTRY_COMPARE(m_pedals->openPedals(), 0);
    // The middle pedal was down when the device went away, so its pending release has to pause
    // playback.
    QCOMPARE(m_state->playing, 0);

    // The same node is found and opened again by the next scan, and a new writer can open it only
    // after that.
    m_pedals->rescan();
    QCOMPARE(m_pedals->openPedals(), 1);
    pedal = writerFor(u"hidraw3"_s);
    send(pedal, {0x02, 0x00});
    QCOMPARE(m_state->playing, 1);
}

// Runs the tests under a QCoreApplication, whose event loop qWait and QTRY rely on.
QTEST_GUILESS_MAIN(TestFootPedals)
#include "tst_footpedals.moc"
