// What a typist who cannot see the window is told after a key, and that nothing is said while the recording
// just plays.
#include "app/mainwindow.h"
#include "app/narration.h"
#include "common/announcer.h"
#include "editor/transcriptedit.h"
#include "support/recordingannouncer.h"
#include "support/windowfixture.h"
#include "transport/transport.h"

#include <QAccessible>
#include <QApplication>
#include <QMouseEvent>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

// Each test opens a new window through the fixture with m_announcer as its announcer, so every
// string the window speaks is appended to m_announcer.said in order, and the test compares that
// list.
class TestSpokenFeedback : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::initResources(); }
    void init();
    void cleanup();

    void aKeySaysWhatItChanged_data();
    void aKeySaysWhatItChanged();
    void ctrlClickOnAMarkSaysItsTime();
    void openingARecordingSaysItsNameAndLength();
    void playingOnSaysNothing();
    void insertingAPositionWithoutARecordingInsertsNothing();
    void savingSaysTheStatusMessage();

    void nothingHappensWithoutAssistiveTechnology();

private:
    void openRecording(int lengthSeconds);

    testing::WindowFixture m_fixture;
    testing::RecordingAnnouncer m_announcer;
    app::MainWindow *m_window = nullptr;
    editor::TranscriptEdit *m_edit = nullptr;
};

void TestSpokenFeedback::init()
{
    // The announcer outlives each test, so what the previous test heard is cleared before the
    // window opens.
    m_announcer.said.clear();
    app::Services services;
    services.announcer = &m_announcer;
    QVERIFY(m_fixture.open(services));
    m_window = m_fixture.window();
    m_edit = &m_fixture.editor();
    m_edit->setFocus();
    // Keys in these tests go to m_edit, so the test waits until the editor really holds focus.
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestSpokenFeedback::cleanup()
{
    m_fixture.close();
}

void TestSpokenFeedback::openRecording(int lengthSeconds)
{
    // Sets the length the fixture's player reports after opening and queues the path the open
    // dialog answers, then fires openMedia; processEvents lets queued work run before the caller
    // checks what was said.
    m_fixture.player()->lengthAfterOpen = lengthSeconds;
    m_fixture.dialogs()->answerOpen(u"/录音/会议.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
    QCoreApplication::processEvents();
}

void TestSpokenFeedback::aKeySaysWhatItChanged_data()
{
    QTest::addColumn<bool>("paused");
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<QString>("said");
    // An empty modifier set, for rows that press a function key alone.
    const Qt::KeyboardModifiers none;
    // The test puts playback at 65400 ms, which reads as 1:05; F5 expects 1:00 and F6 1:10, five
    // seconds either side.
    QTest::newRow("F4 while playing says paused and where") << false << int(Qt::Key_F4) << none << u"暂停 1:05"_s;
    QTest::newRow("F4 while paused says playing") << true << int(Qt::Key_F4) << none << u"播放"_s;
    QTest::newRow("F5 while playing says where playback went") << false << int(Qt::Key_F5) << none << u"1:00"_s;
    QTest::newRow("F6 while paused says the resume point") << true << int(Qt::Key_F6) << none << u"1:10"_s;
    QTest::newRow("F7 says the inserted mark") << true << int(Qt::Key_F7) << none << u"插入 1:05"_s;
    QTest::newRow("F8 says the speed") << false << int(Qt::Key_F8) << none << u"0.9倍速"_s;
    QTest::newRow("F9 says the speed") << false << int(Qt::Key_F9) << none << u"1.1倍速"_s;
    QTest::newRow("Ctrl+R says the voice filter is on")
        << false << int(Qt::Key_R) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"人声增强 开"_s;
    QTest::newRow("Ctrl+J says the mark's time")
        << false << int(Qt::Key_J) << Qt::KeyboardModifiers(Qt::ControlModifier) << u"0:07"_s;
}

void TestSpokenFeedback::aKeySaysWhatItChanged()
{
    QFETCH(bool, paused);
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(QString, said);
    // A 125-second recording, 2:05, keeps a five-second jump either way from 1:05 inside it.
    openRecording(125);
    m_fixture.player()->positionMs = 65400;
    // Calling the timer handler directly makes the transport pick up 65400 ms without waiting for
    // a real timer.
    m_fixture.transport().onPositionTimer();
    // Paused rows press F4 first; what that key says is cleared below along with the opening
    // announcement.
    if (paused)
        QTest::keyClick(m_edit, Qt::Key_F4);
    // The one mark in the text reads 0:07, which is what Ctrl+J expects, and the cursor is left
    // after it.
    m_edit->setPlainText(u"开场【0:07】"_s);
    m_edit->moveCursor(QTextCursor::End);
    m_announcer.said.clear();

    QTest::keyClick(m_edit, Qt::Key(key), modifiers);
    // Exactly one string must be spoken per key; none or a second one fails.
    QCOMPARE(m_announcer.said, QStringList{said});
}

void TestSpokenFeedback::ctrlClickOnAMarkSaysItsTime()
{
    openRecording(125);
    m_edit->setPlainText(u"开场【1:05】"_s);
    m_announcer.said.clear();
    QTextCursor c(m_edit->document());
    // Position 4 lies between the 1 and the colon of the 1:05 mark, inside it.
    c.setPosition(4);
    const QPoint at = m_edit->cursorRect(c).center();
    QWidget *viewport = m_edit->viewport();
    // Press and release go straight to the viewport, which takes the editor's mouse input, both
    // with Ctrl held; only the press lists the left button as held.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        QMouseEvent event(type, at, viewport->mapToGlobal(at), Qt::LeftButton, held, Qt::ControlModifier);
        QApplication::sendEvent(viewport, &event);
    }
    QCOMPARE(m_announcer.said, QStringList{u"1:05"_s});
}

void TestSpokenFeedback::openingARecordingSaysItsNameAndLength()
{
    openRecording(125);
    QCOMPARE(m_announcer.said, QStringList{u"会议.mp3，总长 2:05"_s});
}

void TestSpokenFeedback::playingOnSaysNothing()
{
    openRecording(125);
    m_announcer.said.clear();
    // Twenty-five ticks, 200 ms apart, cover the first five seconds of playback, and none of them
    // may be spoken.
    for (int ms = 0; ms < 5000; ms += 200) {
        m_fixture.player()->positionMs = ms;
        m_fixture.transport().onPositionTimer();
    }
    QCOMPARE(m_announcer.said, QStringList());
}

void TestSpokenFeedback::insertingAPositionWithoutARecordingInsertsNothing()
{
    m_edit->setPlainText(u"开场"_s);
    m_edit->moveCursor(QTextCursor::End);
    // The modified flag is read before F7, so the test checks that the refused insert leaves it as
    // it was, whatever setPlainText made it.
    const bool modified = m_fixture.state()->document.documentModified;
    QTest::keyClick(m_edit, Qt::Key_F7);
    QCOMPARE(m_edit->toPlainText(), u"开场"_s);
    QCOMPARE(m_fixture.state()->document.documentModified, modified);
    QCOMPARE(m_announcer.said, QStringList{u"没有打开音频"_s});
}

void TestSpokenFeedback::savingSaysTheStatusMessage()
{
    // The process id in the name keeps test processes running at the same time from sharing one
    // file.
    const QString path = QDir::temp().filePath(u"spoken-%1.txt"_s.arg(QCoreApplication::applicationPid()));
    m_edit->setPlainText(u"讲话"_s);
    m_fixture.dialogs()->answerSave(path);
    testing::triggerAction(m_fixture, u"saveTranscript"_s);
    // Removed before the comparison, so a failing QCOMPARE, which returns from the test, cannot
    // leave the file behind.
    QFile::remove(path);
    QCOMPARE(m_announcer.said, QStringList{u"保存成功!"_s});
}

void TestSpokenFeedback::nothingHappensWithoutAssistiveTechnology()
{
    QStatusBar *bar = m_window->findChild<QStatusBar *>(u"状态条1"_s);
    QVERIFY(bar);
    // A real AccessibleAnnouncer on the status bar, not the recording one, which must stay silent
    // while no accessibility client is active.
    common::AccessibleAnnouncer announcer(bar);
    QVERIFY(!QAccessible::isActive());
    announcer.announce(u"1:00"_s);
    // The short wait gives any work queued by announce a chance to run before the checks.
    QTest::qWait(20);
    QCOMPARE(announcer.lastText(), QString());
    // No visible child of the status bar may carry the announcement object name.
    for (QWidget *child : bar->findChildren<QWidget *>())
        QVERIFY(!child->isVisible() || child->objectName() != u"announcement"_s);
}

QTEST_MAIN(TestSpokenFeedback)
#include "tst_spokenfeedback.moc"
