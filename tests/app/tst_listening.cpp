// The listening tools in the window: speed, time marks in the text, media keys.
#include "app/mainwindow.h"
#include "editor/transcriptedit.h"
#include "support/windowfixture.h"
#include "transport/timetext.h"
#include "transport/transport.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTimer>

using namespace Qt::StringLiterals;

// Each slot runs against a fresh window: init opens the fixture and puts the focus in the editor,
// and cleanup closes it, so no state carries from one test to the next.
class TestListening : public QObject
{
    Q_OBJECT

private slots:
    // Runs once, before the first init opens a window.
    void initTestCase() { app::initResources(); }
    void init();
    void cleanup();

    void newItemsEndTheAudioMenuAfterASeparator();
    void speedKeysWorkFromTheEditorAndShowBesideTheLength();
    void voiceEnhancementFromKeyOrMenuShowsUnderTheSpeed();
    void ctrlClickOnATimeMarkGoesThere_data();
    void ctrlClickOnATimeMarkGoesThere();
    void handOverAMarkOnlyWhileCtrlIsHeld();
    void keyGoesToTheMarkAtOrBeforeTheCaret_data();
    void keyGoesToTheMarkAtOrBeforeTheCaret();
    void mediaKeysDoWhatF4F5F6Do();

private:
    // Sets the fake player's length and scripts the open dialog's answer, then runs openMedia; the
    // tests after this call treat the recording as open and playing.
    void openRecording(int lengthSeconds);
    // The centre of the character at a text position, in the editor's viewport.
    QPoint pointAt(int position) const;
    // Builds one mouse event with the button and held-buttons that a real press, release or move
    // would carry, and delivers it to the editor's viewport.
    void sendMouse(QEvent::Type type, const QPoint &at, Qt::KeyboardModifiers modifiers);
    QLabel *speedLabel() const { return testing::control<QLabel>(m_window, u"speedLabel"_s); }

    // m_window and m_edit point into the fixture and are valid only between init and cleanup.
    testing::WindowFixture m_fixture;
    app::MainWindow *m_window = nullptr;
    editor::TranscriptEdit *m_edit = nullptr;
};

void TestListening::init()
{
    // A failure here fails the test before its body runs.
    QVERIFY(m_fixture.open());
    m_window = m_fixture.window();
    m_edit = &m_fixture.editor();
    m_edit->setFocus();
    // The focus arrives only once the window is active, so it is polled; every key click sent to
    // the editor below relies on it.
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestListening::cleanup()
{
    m_fixture.close();
}

void TestListening::openRecording(int lengthSeconds)
{
    // Set before the open is triggered, so the length is already in place when the recording
    // opens.
    m_fixture.player()->lengthAfterOpen = lengthSeconds;
    m_fixture.dialogs()->answerOpen(u"/录音/会议.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
}

void TestListening::newItemsEndTheAudioMenuAfterASeparator()
{
    QMenu *audio = nullptr;
    for (QAction *top : m_window->menuBar()->actions()) {
        // Matched on the full title with its mnemonic; if no menu matches, audio stays null and
        // the QVERIFY below fails.
        if (top->text() == u"音频(&V)"_s)
            audio = top->menu();
    }
    QVERIFY(audio);
    QStringList items;
    // Separators become "-" so the whole menu compares as one list: four transport items, a
    // separator, four speed and jump items, a separator, and the voice item as the very last
    // entry.
    for (QAction *a : audio->actions())
        items.append(a->isSeparator() ? u"-"_s : a->text());
    QCOMPARE(items.mid(0, 4), (QStringList{u"打开音频"_s, u"播放/暂停"_s, u"快退5秒"_s, u"快进5秒"_s}));
    QCOMPARE(items.value(4), u"-"_s);
    QCOMPARE(items.mid(5, 4), (QStringList{u"减速"_s, u"加速"_s, u"正常速度"_s, u"跳到光标处的时间"_s}));
    QCOMPARE(items.value(9), u"-"_s);
    QCOMPARE(items.mid(10), QStringList{u"人声增强"_s});
    QCOMPARE(testing::menuItem(m_window, u"跳到光标处的时间"_s)->shortcut().toString(), u"Ctrl+J"_s);
}

void TestListening::voiceEnhancementFromKeyOrMenuShowsUnderTheSpeed()
{
    QAction *item = testing::menuItem(m_window, u"人声增强"_s, u"音频(&V)"_s);
    QVERIFY(item);
    // PortableText gives untranslated key names, so the comparison holds under any locale.
    QCOMPARE(item->shortcut().toString(QKeySequence::PortableText), u"Ctrl+R"_s);
    QVERIFY(item->isCheckable());
    auto *marker = testing::control<QLabel>(m_window, u"voiceMarker"_s);
    // Off at every start.
    QVERIFY(!item->isChecked());
    QVERIFY(!marker->isVisible());
    QVERIFY(!m_fixture.player()->voiceEnhanced);

    // Before any recording, from the editor; the key types nothing.
    QTest::keyClick(m_edit, Qt::Key_R, Qt::ControlModifier);
    // The toggle works with no recording open, and the openRecording call below must leave it on.
    QVERIFY(m_fixture.player()->voiceEnhanced);
    QVERIFY(item->isChecked());
    QVERIFY(marker->isVisible());
    QCOMPARE(m_edit->toPlainText(), QString());
    openRecording(120);
    QVERIFY(item->isChecked());
    QVERIFY(m_fixture.player()->voiceEnhanced);

    // Under the speed, inside the first window width, over nothing.
    for (int i = 0; i < 10; ++i)
        QTest::keyClick(m_edit, Qt::Key_F9);
    // Ten F9 presses from normal speed: 1.0 + 10 × 0.1 = 2.0.
    QCOMPARE(speedLabel()->text(), u"2.0×"_s);
    QCOMPARE(marker->x(), speedLabel()->x());
    QVERIFY(marker->geometry().top() > speedLabel()->geometry().bottom());
    // 594 is the client area's width when the window first opens, so the marker must fit without
    // any resize.
    QVERIFY(marker->geometry().right() < 594);
    // The marker's text must fit its own width, or part of it would be clipped.
    QVERIFY(marker->fontMetrics().horizontalAdvance(marker->text()) <= marker->width());
    // Each visible direct child of the client area must stay clear of the marker; a failure names
    // the overlapping widget.
    for (QWidget *other : testing::control<QWidget>(m_window, u"client"_s)
                              ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (other == marker || !other->isVisible())
            continue;
        QVERIFY2(!other->geometry().intersects(marker->geometry()), qPrintable(other->objectName()));
    }
    auto *formatBar = testing::control<QWidget>(m_window, u"工具条2"_s);
    QVERIFY(formatBar->geometry().right() < marker->x());

    // The menu item turns it off again; a click shows the state the transport took, not a flip of its own.
    item->trigger();
    QVERIFY(!m_fixture.player()->voiceEnhanced);
    QVERIFY(!item->isChecked());
    QVERIFY(!marker->isVisible());
    // Turning the voice setting off leaves the 2.0 speed set above as it was.
    QCOMPARE(m_fixture.player()->speed, 2.0);
}

void TestListening::speedKeysWorkFromTheEditorAndShowBesideTheLength()
{
    openRecording(120);
    // At normal speed the label is empty; it only shows a changed speed.
    QCOMPARE(speedLabel()->text(), QString());
    for (int i = 0; i < 4; ++i)
        QTest::keyClick(m_edit, Qt::Key_F8);
    // Four F8 presses from 1.0 at 0.1 each: 1.0 − 4 × 0.1 = 0.6, shown with one decimal and the ×
    // sign.
    QCOMPARE(speedLabel()->text(), u"0.6×"_s);
    QCOMPARE(m_fixture.player()->speed, 0.6);
    QTest::keyClick(m_edit, Qt::Key_F9);
    QCOMPARE(speedLabel()->text(), u"0.7×"_s);
    // The speed keys type nothing into the focused editor.
    QCOMPARE(m_edit->toPlainText(), QString());

    // Right of the length, inside the first window width, over nothing but the caption's blanks.
    auto *length = testing::control<QLabel>(m_window, u"总长标签"_s);
    QVERIFY(speedLabel()->isVisible());
    QVERIFY(speedLabel()->geometry().left() >= length->geometry().right());
    QVERIFY(speedLabel()->geometry().right() < 594);
    // The label is sized for "2.0×", the 2.0 speed reached in the voice test, while it shows a
    // shorter text.
    QVERIFY(speedLabel()->fontMetrics().horizontalAdvance(u"2.0×"_s) <= speedLabel()->width());
    for (QWidget *other : testing::control<QWidget>(m_window, u"client"_s)
                              ->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        // 标签1 spans the fixed captions and 工具条1 the whole top row, so both are exempt here; the
        // toolbar is checked through its buttons below.
        if (other == speedLabel() || !other->isVisible() || other->objectName() == u"标签1"_s
            || other->objectName() == u"工具条1"_s)
            continue;
        QVERIFY2(!other->geometry().intersects(speedLabel()->geometry()), qPrintable(other->objectName()));
    }
    // The main toolbar spans the top row under the labels; its buttons end well before them.
    auto *toolbar = testing::control<QWidget>(m_window, u"工具条1"_s);
    // childrenRect covers only the toolbar's buttons, not its full width.
    QVERIFY(toolbar->childrenRect().right() < speedLabel()->x());

    // Ctrl+F9 resets the speed to 1.0, and the label empties again.
    QTest::keyClick(m_edit, Qt::Key_F9, Qt::ControlModifier);
    QCOMPARE(speedLabel()->text(), QString());
    QCOMPARE(m_fixture.player()->speed, 1.0);
}

QPoint TestListening::pointAt(int position) const
{
    QTextCursor c(m_edit->document());
    c.setPosition(position);
    const QRect left = m_edit->cursorRect(c);
    c.setPosition(position + 1);
    const QRect right = m_edit->cursorRect(c);
    // Takes the x halfway between the caret rectangles before and after the character, so the
    // click lands on the character itself rather than on a boundary that hit testing could give to
    // either neighbour; position + 1 must still lie inside the document.
    return QPoint((left.x() + right.x()) / 2, left.center().y());
}

void TestListening::sendMouse(QEvent::Type type, const QPoint &at, Qt::KeyboardModifiers modifiers)
{
    QWidget *viewport = m_edit->viewport();
    // Only a press or release names a button; a move has none.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    // The held buttons describe the state after the event: left held after a press, nothing after
    // a release or during a move.
    const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
    QMouseEvent event(type, at, viewport->mapToGlobal(at), button, held, modifiers);
    // QTextEdit takes its mouse events on the viewport; sendEvent delivers at once, so the checks
    // right after see the result.
    QApplication::sendEvent(viewport, &event);
}

void TestListening::ctrlClickOnATimeMarkGoesThere_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("clickAt");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<bool>("playing");
    QTest::addColumn<int>("expectedMs"); // -1: no seek
    // Positions used below: 2 to 7 is 【1:05】, 65 s; 8 is the character after it; 12 lies in 【1:7】,
    // whose seconds field has one digit; 17 lies in 【1:02:03】, 1 h 2 min 3 s = 3723 s.
    const QString text = u"开会【1:05】讲话【1:7】【1:02:03】"_s;
    QTest::newRow("while playing, playback goes on from the mark")
        << text << 4 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 65000;
    QTest::newRow("while paused, the mark becomes the resume point")
        << text << 4 << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 65000;
    QTest::newRow("on the opening bracket") << text << 2 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 65000;
    QTest::newRow("on the closing bracket") << text << 7 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 65000;
    QTest::newRow("an hour mark from another tool")
        << text << 17 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << 3723000;
    QTest::newRow("next to a mark") << text << 8 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << -1;
    QTest::newRow("a malformed mark is plain text")
        << text << 12 << Qt::KeyboardModifiers(Qt::ControlModifier) << true << -1;
    QTest::newRow("without Ctrl a click only places the caret") << text << 4 << Qt::KeyboardModifiers() << true << -1;
    // 【3:00:00】 is 10800 s but openRecording(7200) makes the recording 7200 s long, so the seek is
    // held at 7 200 000 ms.
    QTest::newRow("beyond the length it stops at the end")
        << u"【3:00:00】"_s << 2 << Qt::KeyboardModifiers(Qt::ControlModifier) << false << 7200000;
}

void TestListening::ctrlClickOnATimeMarkGoesThere()
{
    QFETCH(QString, text);
    QFETCH(int, clickAt);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(bool, playing);
    QFETCH(int, expectedMs);
    // Two hours long, so every mark in the rows except 3:00:00 lies inside the recording.
    openRecording(7200);
    testing::FakePlayer *player = m_fixture.player();
    player->positionMs = 30000;
    // F4 pauses the playback the open started, saving 30 000 ms as the resume point.
    if (!playing)
        QTest::keyClick(m_edit, Qt::Key_F4);
    m_edit->setPlainText(text);
    QTextCursor caret = m_edit->textCursor();
    // The caret starts at 1 so the check at the end can tell whether the click moved it.
    caret.setPosition(1);
    m_edit->setTextCursor(caret);
    // Drops the calls made so far, so the checks below see only what the click caused.
    player->clearCalls();
    // Held by reference, so it reads the transport's state as it is after the click.
    const transport::TransportState &state = m_fixture.transport().state();

    const QPoint at = pointAt(clickAt);
    sendMouse(QEvent::MouseButtonPress, at, modifiers);
    sendMouse(QEvent::MouseButtonRelease, at, modifiers);

    if (expectedMs < 0) {
        QVERIFY(player->calls.isEmpty());
        // With no seek the saved position stays as it was: 0 while playing, 30 000 after the
        // pause.
        QCOMPARE(state.savedPositionMs, playing ? 0 : 30000);
    } else if (playing) {
        // Playing: exactly one play call, at the mark, with playback on and the position timer
        // running.
        QCOMPARE(player->playedPositions(), QList<int>{expectedMs});
        QCOMPARE(state.playing, 1);
        QVERIFY(m_fixture.positionTimer()->isActive());
    } else {
        // Paused: the player gets no call; the mark becomes the resume point, the position label
        // shows it, and the timer stays stopped.
        QVERIFY(player->calls.isEmpty());
        QCOMPARE(state.savedPositionMs, expectedMs);
        QCOMPARE(testing::control<QLabel>(m_window, u"当前标签"_s)->text(), transport::positionText(expectedMs));
        QVERIFY(!m_fixture.positionTimer()->isActive());
    }
    // A click on a link leaves the caret where the typist was; any other click moves it.
    QCOMPARE(m_edit->textCursor().position() == 1, expectedMs >= 0);
    // The click never changes the text.
    QCOMPARE(m_edit->toPlainText(), text);
}

void TestListening::handOverAMarkOnlyWhileCtrlIsHeld()
{
    // Position 4 lies inside 【0:42】 and position 8 is the character after its closing bracket.
    m_edit->setPlainText(u"说到【0:42】这里"_s);
    QWidget *viewport = m_edit->viewport();
    const QPoint onMark = pointAt(4);
    const QPoint offMark = pointAt(8);
    // The editor sets its pointer shape on the viewport, so that is where it is read.
    auto shape = [viewport] { return viewport->cursor().shape(); };

    // Without Ctrl, a mark shows the ordinary text cursor.
    sendMouse(QEvent::MouseMove, onMark, Qt::NoModifier);
    QCOMPARE(shape(), Qt::IBeamCursor);
    // The shape changes on the key press alone, with the mouse still resting on the mark and no
    // new move sent.
    QTest::keyPress(m_edit, Qt::Key_Control);
    QCOMPARE(shape(), Qt::PointingHandCursor);
    sendMouse(QEvent::MouseMove, offMark, Qt::ControlModifier);
    QCOMPARE(shape(), Qt::IBeamCursor);
    sendMouse(QEvent::MouseMove, onMark, Qt::ControlModifier);
    QCOMPARE(shape(), Qt::PointingHandCursor);
    // Releasing Ctrl restores the text cursor while the mouse is still over the mark.
    QTest::keyRelease(m_edit, Qt::Key_Control);
    QCOMPARE(shape(), Qt::IBeamCursor);
    QCOMPARE(m_edit->toPlainText(), u"说到【0:42】这里"_s);
}

void TestListening::keyGoesToTheMarkAtOrBeforeTheCaret_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("caret");
    QTest::addColumn<int>("expectedMs"); // -1: nothing happens
    // In this text 【0:10】 spans 0 to 5, the first newline is at 9, 【0:20】 spans 13 to 18, 【0:30】
    // spans 21 to 26, the second newline is at 27 and the third line starts at 28, so caret 0 and
    // caret 13 sit exactly where a mark begins, and caret 28 has no mark on its line.
    const QString text = u"【0:10】第一段\n第二段【0:20】讲话【0:30】\n第三段"_s;
    QTest::newRow("just after a mark") << text << 6 << 10000;
    QTest::newRow("inside a mark") << text << 13 << 20000;
    QTest::newRow("before the next mark in the line") << text << 19 << 20000;
    QTest::newRow("at the end of the line") << text << 25 << 30000;
    QTest::newRow("a line without a mark looks above") << text << 28 << 30000;
    QTest::newRow("at the very start") << text << 0 << 10000;
    // 【1:7】 has a one-digit seconds field and is not a mark, and 【0:20】 lies after caret 5, so
    // nothing is found and the saved position must not move.
    QTest::newRow("no mark before the caret") << u"开始【1:7】之后【0:20】"_s << 5 << -1;
}

void TestListening::keyGoesToTheMarkAtOrBeforeTheCaret()
{
    QFETCH(QString, text);
    QFETCH(int, caret);
    QFETCH(int, expectedMs);
    openRecording(120);
    // Paused first, so the jump shows up as the saved position rather than as a play call.
    QTest::keyClick(m_edit, Qt::Key_F4);
    m_edit->setPlainText(text);
    QTextCursor c = m_edit->textCursor();
    c.setPosition(caret);
    m_edit->setTextCursor(c);
    // Read before Ctrl+J so the no-mark row can check that nothing moved.
    const int before = m_fixture.transport().state().savedPositionMs;
    QTest::keyClick(m_edit, Qt::Key_J, Qt::ControlModifier);
    QCOMPARE(m_fixture.transport().state().savedPositionMs, expectedMs < 0 ? before : expectedMs);
    QCOMPARE(m_edit->toPlainText(), text);
    // The jump leaves both the text and the caret as they were.
    QCOMPARE(m_edit->textCursor().position(), caret);
}

namespace {

// QTest::keyClick knows no text for media keys and gives up on them.
void pressMediaKey(QWidget *widget, Qt::Key key)
{
    // A press and a release with empty text make one whole stroke, which the window's key handling
    // sees as any other key.
    QTest::sendKeyEvent(QTest::Press, widget, key, QString(), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, widget, key, QString(), Qt::NoModifier);
}

} // namespace

void TestListening::mediaKeysDoWhatF4F5F6Do()
{
    openRecording(120);
    testing::FakePlayer *player = m_fixture.player();
    const transport::TransportState &state = m_fixture.transport().state();
    player->positionMs = 30000;
    // A headset sends Play and Pause in turn, whatever it believes; every press changes the state.
    const Qt::Key headset[] = {Qt::Key_MediaPlay, Qt::Key_MediaPause, Qt::Key_MediaPlay, Qt::Key_MediaPause};
    // The recording opens playing, so expected starts at 1 and each press must flip it: Play while
    // playing pauses, Pause while paused plays.
    int expected = 1;
    for (Qt::Key key : headset) {
        pressMediaKey(m_edit, key);
        expected = 1 - expected;
        QCOMPARE(state.playing, expected);
    }
    // After four presses playback is on again; the toggle key pauses it at the player's 30 000 ms.
    pressMediaKey(m_edit, Qt::Key_MediaTogglePlayPause);
    QCOMPARE(state.playing, 0);
    QCOMPARE(state.savedPositionMs, 30000);
    pressMediaKey(m_edit, Qt::Key_MediaPrevious);
    // Previous steps back like F5: 30 000 − 5 000 = 25 000.
    QCOMPARE(state.savedPositionMs, 25000);
    pressMediaKey(m_edit, Qt::Key_MediaNext);
    // Next steps forward like F6, twice: 25 000 + 2 × 5 000 = 35 000.
    pressMediaKey(m_edit, Qt::Key_MediaNext);
    QCOMPARE(state.savedPositionMs, 35000);
    // None of the media keys typed anything.
    QCOMPARE(m_edit->toPlainText(), QString());
    // The menu still names only the function key.
    QCOMPARE(testing::menuItem(m_window, u"播放/暂停"_s)->shortcut().toString(), u"F4"_s);
}

// Creates the application object the widgets need and runs each private slot as a test.
QTEST_MAIN(TestListening)
#include "tst_listening.moc"
