/*
 * Checks the main window as a user first meets it: the caption and status texts, the exact places
 * of the controls in the client area, the menu items with their keys, the toolbar buttons reached
 * by index, and how the editor follows resizing. It also drives the transport through keys,
 * toolbar clicks, the knob and the groove, and checks that the labels, knob, buttons and
 * accessibility values follow. Each test opens a fresh window through WindowFixture in init and
 * closes it in cleanup. A fake player records the calls the transport makes, scripted dialogs
 * answer the open prompt, and whenModalOpens runs checks while a modal dialog is up.
 */
#include "app/mainwindow.h"
#include "app/skin.h"
#include "editor/transcriptedit.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"
#include "support/windowfixture.h"
#include "transport/gototimewindow.h"
#include "transport/knobbutton.h"
#include "transport/seekbar.h"
#include "transport/timetext.h"
#include "transport/transport.h"

#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMimeData>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTest>
#include <QToolBar>

using namespace Qt::StringLiterals;

// The cached pointers come from the fixture in init and are valid only until cleanup closes it.
class TestMainWindow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::initResources(); }
    void init();
    void cleanup();

    void startsWithCaptionAndStatusTexts();
    void controlsAtTheirPlaces_data();
    void controlsAtTheirPlaces();
    void menuItemsShowTheirKeys_data();
    void menuItemsShowTheirKeys();
    void toolbarIndicesFollowTheLayout_data();
    void toolbarIndicesFollowTheLayout();
    void resizeKeepsEditorRule();
    void tinyWindowDoesNotBreakTheRule();
    void functionKeysAndTabInsertNothing();
    void escClosesUnmodifiedWindow();
    void toolbarOverflowArrowsAreDrawn();
    void everyCommandIsANamedAction();
    void transportShowsInTheWindow();
    void insertPositionPutsTheLabelIntoTheText();
    void keysRunCommandsThatShowNoKey();
    void transportKeysActWhileADialogIsOpen();
    void goToTimeWindowGoesThere();

private:
    testing::WindowFixture m_fixture;
    // Process state holding the transport and document fields the tests read directly.
    app::ProcessState *m_state = nullptr;
    testing::ScriptedDialogs *m_dialogs = nullptr;
    app::MainWindow *m_window = nullptr;
};

void TestMainWindow::init()
{
    QVERIFY(m_fixture.open());
    m_state = m_fixture.state();
    m_dialogs = m_fixture.dialogs();
    m_window = m_fixture.window();
}

void TestMainWindow::cleanup()
{
    m_fixture.close();
}

void TestMainWindow::startsWithCaptionAndStatusTexts()
{
    // The caption carries no file name until a recording is opened.
    QCOMPARE(m_window->windowTitle(), u"Vornel录音整理工具5.0"_s);
    // Status panel 0 holds the drag hint and panel 1 starts empty.
    QCOMPARE(testing::statusText(m_window, 0), u"请拖放文件到标题栏"_s);
    QCOMPARE(testing::statusText(m_window, 1), QString());
    // 594 × 368 is the client area at start; the geometries below depend on it.
    QCOMPARE(testing::control<QWidget>(m_window, u"client"_s)->size(), QSize(594, 368));
    auto *fixed = m_window->findChild<QLabel *>(u"标签1"_s);
    QVERIFY(fixed);
    // The blanks leave room for the position and length labels, which sit at x 400 and 489 inside
    // this label's span from x 361.
    QCOMPARE(fixed->text(), u"当前：         总长：          "_s);
    QVERIFY(m_state->skinEngine.attached);
}

void TestMainWindow::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    // Geometries are in client-area coordinates and must match to the pixel.
    QTest::newRow("colour picker") << u"颜色选择器1"_s << QRect(219, 29, 45, 20);
    QTest::newRow("font box") << u"组合框1"_s << QRect(7, 29, 136, 20);
    QTest::newRow("size box") << u"组合框2"_s << QRect(150, 29, 64, 20);
    QTest::newRow("format toolbar") << u"工具条2"_s << QRect(269, 28, 209, 24);
    QTest::newRow("length label") << u"总长标签"_s << QRect(489, 3, 50, 20);
    QTest::newRow("knob") << u"超级按钮1"_s << QRect(6, 56, 20, 12);
    QTest::newRow("groove") << u"画板1"_s << QRect(6, 60, 580, 4);
    QTest::newRow("position label") << u"当前标签"_s << QRect(400, 3, 50, 20);
    QTest::newRow("status bar") << u"状态条1"_s << QRect(0, 348, 594, 20);
    QTest::newRow("fixed captions") << u"标签1"_s << QRect(361, 3, 248, 20);
    // At the start size: 594 − 10 = 584 wide and 368 − 105 = 263 high, the same rule the resize
    // tests check at other sizes.
    QTest::newRow("editor follows the client area") << u"超级编辑框1"_s << QRect(5, 80, 584, 263);
    // The main toolbar spans the whole top row, wider than the client area.
    QTest::newRow("main toolbar") << u"工具条1"_s << QRect(0, 0, 2000, 28);
}

void TestMainWindow::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    auto *w = testing::control<QWidget>(m_window, u"client"_s)->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), place);
    // Each control must be a direct child of the client widget, so its geometry is in client
    // coordinates.
    QCOMPARE(w->parentWidget(), testing::control<QWidget>(m_window, u"client"_s));
}

void TestMainWindow::menuItemsShowTheirKeys_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
    // PortableText form of the item's shortcut; an empty value means the item has no key.
    QTest::addColumn<QString>("key");
    QTest::newRow("new") << u"文件(&F)"_s << u"新建文本"_s << u"Ctrl+N"_s;
    QTest::newRow("open") << u"文件(&F)"_s << u"打开文本"_s << u"Ctrl+O"_s;
    QTest::newRow("save") << u"文件(&F)"_s << u"保存"_s << u"Ctrl+S"_s;
    QTest::newRow("save as has no key") << u"文件(&F)"_s << u"另存为"_s << QString();
    QTest::newRow("exit") << u"文件(&F)"_s << u"退出"_s << u"Ctrl+Q"_s;
    QTest::newRow("divider") << u"编辑(&E)"_s << u"插入分割线"_s << QString();
    QTest::newRow("position") << u"编辑(&E)"_s << u"插入当前时间秒数"_s << QString();
    QTest::newRow("open audio") << u"音频(&V)"_s << u"打开音频"_s << QString();
    QTest::newRow("play/pause") << u"音频(&V)"_s << u"播放/暂停"_s << u"F4"_s;
    QTest::newRow("back") << u"音频(&V)"_s << u"快退5秒"_s << u"F5"_s;
    QTest::newRow("forward") << u"音频(&V)"_s << u"快进5秒"_s << u"F6"_s;
    QTest::newRow("slower") << u"音频(&V)"_s << u"减速"_s << u"F8"_s;
    QTest::newRow("faster") << u"音频(&V)"_s << u"加速"_s << u"F9"_s;
    QTest::newRow("normal speed") << u"音频(&V)"_s << u"正常速度"_s << u"Ctrl+F9"_s;
    QTest::newRow("version") << u"帮助(&H)"_s << u"检查新版本"_s << QString();
    QTest::newRow("help") << u"帮助(&H)"_s << u"帮助文档"_s << QString();
}

void TestMainWindow::menuItemsShowTheirKeys()
{
    QFETCH(QString, menu);
    QFETCH(QString, item);
    QFETCH(QString, key);
    QAction *found = testing::menuItem(m_window, item, menu);
    QVERIFY2(found, qPrintable(item));
    QCOMPARE(found->shortcut().toString(QKeySequence::PortableText), key);
    // At start, with no recording, every listed item is enabled and none is checkable.
    QVERIFY(found->isEnabled());
    QVERIFY(!found->isCheckable());
}

void TestMainWindow::toolbarIndicesFollowTheLayout_data()
{
    QTest::addColumn<QString>("toolbar");
    QTest::addColumn<int>("index");
    QTest::addColumn<QString>("command"); // empty: a separator, or nothing at that index
    QTest::addColumn<QString>("toolTip");
    const QString main = u"工具条1"_s;
    const QString format = u"工具条2"_s;
    // Lists follow the toolbar's order; a {nullptr, nullptr} pair marks a separator at that index,
    // giving 17 entries for 工具条1 and 9 for 工具条2.
    const QList<std::pair<const char *, const char16_t *>> mainButtons = {{"newTranscript", u"新建文本"},
        {"openTranscript", u"打开文本"}, {"saveTranscript", u"保存文本"}, {"saveTranscriptAs", u"另存文本"},
        {nullptr, nullptr}, {"redoEdit", u"重做"}, {"undoEdit", u"撤销"}, {"cutEdit", u"剪切"}, {"copyEdit", u"复制"},
        {"pasteEdit", u"粘贴"}, {nullptr, nullptr}, {"openMedia", u"打开音频"}, {"playButton", u"播放"},
        {"pauseButton", u"暂停"}, {"jumpBack", u"快退5秒"}, {"jumpForward", u"快进5秒"}, {nullptr, nullptr}};
    const QList<std::pair<const char *, const char16_t *>> formatButtons = {{"toggleBold", u"粗体"},
        {"toggleItalic", u"斜体"}, {"toggleUnderline", u"下划线"}, {"openDateTimeWindow", u"插入日期时间"},
        {"insertPosition", u"插入当前秒数"}, {"insertDivider", u"插入横线"}, {nullptr, nullptr},
        {"openHelpWindow", u"帮助"}, {"toggleAlwaysOnTop", u"总在最前"}};
    // Row names give the bar, the index and the tooltip or "a separator";
    // QString::fromLatin1(nullptr) gives an empty command, which marks a separator row.
    for (const auto &[bar, buttons] : {std::pair(main, mainButtons), std::pair(format, formatButtons)}) {
        for (int i = 0; i < buttons.size(); ++i) {
            const auto &[name, tip] = buttons.at(i);
            const QString row = QStringLiteral("%1 index %2 is %3")
                                    .arg(bar)
                                    .arg(i)
                                    .arg(name ? QString::fromUtf16(tip) : u"a separator"_s);
            QTest::newRow(qPrintable(row))
                << bar << i << QString::fromLatin1(name) << (tip ? QString::fromUtf16(tip) : QString());
        }
    }
    // Indices past either end, and -1, must do nothing.
    QTest::newRow("工具条1 index 17 runs nothing") << main << 17 << QString() << QString();
    QTest::newRow("工具条1 index -1 runs nothing") << main << -1 << QString() << QString();
    QTest::newRow("工具条2 index 9 runs nothing") << format << 9 << QString() << QString();
}

void TestMainWindow::toolbarIndicesFollowTheLayout()
{
    QFETCH(QString, toolbar);
    QFETCH(int, index);
    QFETCH(QString, command);
    QFETCH(QString, toolTip);
    const bool isMain = toolbar == u"工具条1"_s;
    auto *bar = testing::control<QToolBar>(m_window, toolbar);
    // The action counts match the lists' sizes, 17 and 9.
    QCOMPARE(bar->actions().size(), isMain ? 17 : 9);
    // The index lookup may give null for an index outside the toolbar; the empty-command branch
    // accepts that.
    QAction *button
        = isMain ? m_fixture.commands().mainToolbarButton(index) : m_fixture.commands().formatToolbarButton(index);
    // Clicks go through the index handlers, not the actions, so the index-to-command mapping is
    // what each row tests.
    const auto click = [&] {
        if (isMain)
            m_window->onMainToolbarClick(index);
        else
            m_window->onFormatToolbarClick(index);
    };

    // Paused at 30 s, so that a click on 播放 or 暂停 shows that both toggle.
    testing::FakePlayer *player = m_fixture.player();
    // Starting the media plays it; the toggle pauses it at 30 000 ms, and clearCalls drops those
    // calls so each row sees only its own click.
    m_fixture.transport().startMedia(u"/tmp/a.mp3"_s);
    player->positionMs = 30000;
    m_fixture.transport().togglePlayPause();
    player->clearCalls();

    if (command.isEmpty()) {
        // A separator index gives the separator action at that very place; an index outside the
        // bar gives null.
        QVERIFY(!button || button->isSeparator());
        if (button)
            QCOMPARE(bar->actions().at(index), button);
        // A click on a separator or on nothing reaches no player, shows no message and types no
        // text.
        click();
        QVERIFY(player->calls.isEmpty());
        QVERIFY(m_dialogs->messages.isEmpty());
        QCOMPARE(m_fixture.editor().toPlainText(), QString());
        return;
    }
    QCOMPARE(button, m_fixture.commands().action(command));
    QCOMPARE(bar->actions().at(index), button);
    QCOMPARE(button->toolTip(), toolTip);
    // Cut, copy and paste follow the selection and the clipboard.
    const QStringList followTheSelection = {u"cutEdit"_s, u"copyEdit"_s, u"pasteEdit"_s};
    // Every other button is enabled at start.
    QVERIFY(button->isEnabled() || followTheSelection.contains(command));
    // Being paused, only the pause button may show checked.
    QVERIFY(!button->isChecked() || command == u"pauseButton"_s);
    if (command == u"playButton"_s || command == u"pauseButton"_s) {
        // Either button toggles: the first click resumes at 30 000 ms, the second pauses again,
        // and only the pause button then shows checked.
        click();
        QCOMPARE(m_state->transport.playing, 1);
        QCOMPARE(player->lastPlayed(), 30000);
        click();
        QCOMPARE(m_state->transport.playing, 0);
        QVERIFY(!m_fixture.commands().action(u"playButton"_s)->isChecked());
        QVERIFY(m_fixture.commands().action(u"pauseButton"_s)->isChecked());
    }
}

void TestMainWindow::resizeKeepsEditorRule()
{
    // The focus is put in the font box first, so the last check shows the resize handing it back
    // to the editor.
    testing::control<QComboBox>(m_window, u"组合框1"_s)->setFocus();
    // The menu bar's height is added so the client area gets exactly 1000 × 700.
    m_window->resize(1000, 700 + m_window->menuBar()->height());
    // The client area follows the window's resize through events, so its size is polled.
    QTRY_COMPARE(testing::control<QWidget>(m_window, u"client"_s)->size(), QSize(1000, 700));
    // 1000 − 10 = 990 and 700 − 105 = 595; the knob and the format toolbar keep their fixed
    // places.
    QCOMPARE(m_fixture.editor().geometry(), QRect(5, 80, 990, 595));
    QCOMPARE(testing::control<transport::KnobButton>(m_window, u"超级按钮1"_s)->geometry(), QRect(6, 56, 20, 12));
    QCOMPARE(testing::control<QToolBar>(m_window, u"工具条2"_s)->geometry(), QRect(269, 28, 209, 24));
    QTRY_VERIFY(m_fixture.editor().hasFocus());
}

void TestMainWindow::tinyWindowDoesNotBreakTheRule()
{
    testing::control<QWidget>(m_window, u"client"_s)->resize(8, 50);
    // 8 − 10 and 50 − 105 are negative; the editor stops at 0 × 0 rather than taking a negative
    // size.
    QCOMPARE(m_fixture.editor().size(), QSize(0, 0));
    testing::control<QWidget>(m_window, u"client"_s)->resize(600, 400);
    // 600 − 10 = 590 and 400 − 105 = 295.
    QCOMPARE(m_fixture.editor().geometry(), QRect(5, 80, 590, 295));
}

void TestMainWindow::functionKeysAndTabInsertNothing()
{
    editor::TranscriptEdit *edit = &m_fixture.editor();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, u"abc"_s);
    // F4, F5 and F6 are transport keys and type nothing.
    for (Qt::Key key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
        QTest::keyClick(edit, key);
    QCOMPARE(edit->toPlainText(), u"abc"_s);
    // Tab moves the focus on instead of typing a tab character.
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->toPlainText(), u"abc"_s);
    QVERIFY(!edit->hasFocus());
    // keyClick delivers to the editor even without the focus, so Return still reaches it and types
    // its line break.
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), u"abc\n"_s);
}

void TestMainWindow::escClosesUnmodifiedWindow()
{
    m_fixture.editor().setFocus();
    // With nothing typed, Esc closes the window; the close is polled since it may finish after the
    // key event.
    QTest::keyClick(&m_fixture.editor(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestMainWindow::toolbarOverflowArrowsAreDrawn()
{
    // The skin's style reads these from Qt's own images; a renamed image must not leave the button blank.
    for (QStyle::StandardPixmap arrow :
        {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon
            = m_window->style()->standardIcon(arrow, nullptr, testing::control<QToolBar>(m_window, u"工具条1"_s));
        // Both the listed sizes and an actual 16-pixel rendering are checked, so an icon whose
        // image fails to load is caught.
        QVERIFY(!icon.availableSizes().isEmpty());
        QVERIFY(!icon.pixmap(16, 16).isNull());
    }
}

void TestMainWindow::everyCommandIsANamedAction()
{
    const QStringList names = {u"newTranscript"_s, u"openTranscript"_s, u"saveTranscript"_s, u"saveTranscriptAs"_s,
        u"exitProgram"_s, u"redoEdit"_s, u"undoEdit"_s, u"cutEdit"_s, u"copyEdit"_s, u"pasteEdit"_s, u"insertDivider"_s,
        u"insertPosition"_s, u"openMedia"_s, u"togglePlayPause"_s, u"jumpBack"_s, u"jumpForward"_s, u"toggleBold"_s,
        u"toggleItalic"_s, u"toggleUnderline"_s, u"openDateTimeWindow"_s, u"toggleAlwaysOnTop"_s,
        u"openVersionWindow"_s, u"openHelpWindow"_s};
    for (const QString &name : names) {
        // Each command is looked up by name in the registry, and its objectName must equal that
        // name.
        QAction *a = m_fixture.commands().action(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a->objectName(), name);
        // In a menu, on a toolbar or among the window's keys.
        QVERIFY2(!a->associatedObjects().isEmpty(), qPrintable(name));
    }
    // A menu item and its toolbar button are one action: the menu's text, the button's tooltip.
    QAction *save = m_fixture.commands().action(u"saveTranscript"_s);
    QCOMPARE(testing::menuItem(m_window, u"保存"_s), save);
    QVERIFY(testing::control<QToolBar>(m_window, u"工具条1"_s)->actions().contains(save));
    QCOMPARE(save->text(), u"保存"_s);
    QCOMPARE(save->toolTip(), u"保存文本"_s);
    // The menu entry shows no icon beside its text.
    QVERIFY(!save->isIconVisibleInMenu());
}

void TestMainWindow::transportShowsInTheWindow()
{
    testing::FakePlayer *player = m_fixture.player();
    player->lengthAfterOpen = 120;
    m_dialogs->answerOpen(u"/录音/第一次会议.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
    // The file name follows the caption after two spaces; the folder part is left out.
    QCOMPARE(m_window->windowTitle(), u"Vornel录音整理工具5.0  第一次会议.mp3"_s);
    // 120 s shown as minutes and seconds: 2:00.
    QCOMPARE(testing::control<QLabel>(m_window, u"总长标签"_s)->text(), u"2:00"_s);
    QAction *play = testing::commandAction(m_fixture, u"playButton"_s);
    QAction *pause = testing::commandAction(m_fixture, u"pauseButton"_s);
    // Opening starts playback: play checked, pause not.
    QVERIFY(play->isChecked() && !pause->isChecked());

    player->positionMs = 60000;
    // Calling the tick directly makes the transport read the player's 60 000 ms without waiting on
    // the timer.
    m_fixture.transport().onPositionTimer();
    auto *knob = testing::control<transport::KnobButton>(m_window, u"超级按钮1"_s);
    QCOMPARE(testing::control<QLabel>(m_window, u"当前标签"_s)->text(), u"1:00"_s);
    // The knob's left edge comes from knobLeftForPosition; its y stays at 56.
    QCOMPARE(knob->pos(), QPoint(transport::knobLeftForPosition(60000, 120), 56));

    // The keys act from the editor and type nothing.
    editor::TranscriptEdit *edit = &m_fixture.editor();
    // F4 pauses.
    QTest::keyClick(edit, Qt::Key_F4);
    QCOMPARE(m_state->transport.playing, 0);
    QVERIFY(!play->isChecked() && pause->isChecked());
    QTest::keyClick(edit, Qt::Key_F5);
    // F5 steps back 5 s: 60 s becomes 55 s, and the label and knob follow.
    QCOMPARE(testing::control<QLabel>(m_window, u"当前标签"_s)->text(), u"0:55"_s);
    QCOMPARE(knob->x(), transport::knobLeftForPosition(55000, 120));
    QTest::keyClick(edit, Qt::Key_F6);
    // F6 steps forward 5 s, back to 60 000 ms.
    QCOMPARE(m_state->transport.savedPositionMs, 60000);
    QCOMPARE(edit->toPlainText(), QString());

    // Dragging the knob widget reaches the transport.
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, QPoint(10, 6));
    QTest::mouseMove(knob, QPoint(12, 6));
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, QPoint(12, 6));
    // A two-pixel drag, from x 10 to 12 inside the knob, must leave the knob one pixel right of
    // its 60-second place.
    QCOMPARE(knob->x(), transport::knobLeftForPosition(60000, 120) + 1);

    // A screen reader reads the labels' times, and the knob is a slider at the shown second.
    for (const QString &name : {u"当前标签"_s, u"总长标签"_s}) {
        auto *label = testing::control<QLabel>(m_window, name);
        // Each label's accessible name equals its shown text.
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
    }
    // The slider's value is in whole seconds: still 60 after the one-pixel drag.
    QCOMPARE(QAccessible::queryAccessibleInterface(knob)->valueInterface()->currentValue().toInt(), 60);

    // A click on the groove beside the knob puts the knob's middle there: paused, as the resume point.
    auto *groove = testing::control<QLabel>(m_window, u"画板1"_s);
    // The groove sits at x 6 in the client area, so its local x 294 is client x 300; with the knob
    // 20 wide, its left edge goes to 300 − 10 = 290, which secondsForKnobLeft turns into the saved
    // position.
    QTest::mouseClick(groove, Qt::LeftButton, Qt::NoModifier, QPoint(294, 2));
    QCOMPARE(m_state->transport.savedPositionMs, transport::secondsForKnobLeft(290, 120) * 1000);
    // The knob is then placed at the saved position's spot.
    QCOMPARE(knob->x(), transport::knobLeftForPosition(m_state->transport.savedPositionMs, 120));
}

void TestMainWindow::insertPositionPutsTheLabelIntoTheText()
{
    // The typist copied a speaker's name from a rich-text program.
    auto *copied = new QMimeData;
    // The clipboard gets both plain text and HTML, and QClipboard takes ownership of the
    // QMimeData.
    copied->setText(u"主持人"_s);
    copied->setHtml(u"<b>主持人</b>"_s);
    QGuiApplication::clipboard()->setMimeData(copied);
    // The formats are recorded now so they can be compared after the insert.
    const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();

    testing::triggerAction(m_fixture, u"insertPosition"_s);
    // With no recording open the command inserts empty brackets.
    QCOMPARE(m_fixture.editor().toPlainText(), u"【】"_s);

    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
    // The tick reads 83 999 ms, shown as 1:23 with the part second dropped; the 85 000 ms set
    // after it is never ticked, so the mark must use the position from the last tick, not a fresh
    // read.
    player->positionMs = 83999;
    m_fixture.transport().onPositionTimer();
    player->positionMs = 85000;
    m_fixture.commands().action(u"insertPosition"_s)->trigger();
    QCOMPARE(m_fixture.editor().toPlainText(), u"【】【1:23】"_s);
    // The insert marks the document as modified.
    QCOMPARE(m_state->document.documentModified, 1);

    // The clipboard still holds what the typist copied, in all its formats.
    const QMimeData *kept = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(kept->formats(), formats);
    QCOMPARE(kept->text(), u"主持人"_s);
    QCOMPARE(kept->html(), u"<b>主持人</b>"_s);
    // One undo removes the whole inserted mark.
    m_fixture.editor().undo();
    QCOMPARE(m_fixture.editor().toPlainText(), u"【】"_s);
}

void TestMainWindow::keysRunCommandsThatShowNoKey()
{
    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
    // The tick reads 61 000 ms, which F7 below inserts as 【1:01】.
    player->positionMs = 61000;
    m_fixture.transport().onPositionTimer();
    editor::TranscriptEdit *edit = &m_fixture.editor();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_F7);
    QCOMPARE(edit->toPlainText(), u"【1:01】"_s);
    // F7 works, though the menu item shows no key for it.
    QCOMPARE(testing::menuItem(m_window, u"插入当前时间秒数"_s)->shortcut(), QKeySequence());

    // Ctrl+B works as the button does: on the selection, and the button shows it.
    testing::select(edit, 0, 3);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(m_fixture.commands().action(u"toggleBold"_s)->isChecked());
    QTextCursor c = edit->textCursor();
    c.setPosition(1);
    // charFormat at position 1 is the format of the character before it, the first character of
    // the selection.
    QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    // The same selection again; a second Ctrl+B must clear both the bold and the button's check.
    testing::select(edit, 0, 3);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!m_fixture.commands().action(u"toggleBold"_s)->isChecked());
    QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(m_fixture.commands().action(u"toggleItalic"_s)->isChecked());
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(m_fixture.commands().action(u"toggleUnderline"_s)->isChecked());

    // The boxes take the focus from their keys, and Esc gives it back without closing the window.
    auto *fontBox = testing::control<QComboBox>(m_window, u"组合框1"_s);
    auto *sizeBox = testing::control<QComboBox>(m_window, u"组合框2"_s);
    QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY(fontBox->hasFocus());
    // Esc goes to whichever widget holds the focus now, the box or its line edit.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(edit->hasFocus());
    // Unlike escClosesUnmodifiedWindow, Esc in a box only hands the focus back.
    QVERIFY(m_window->isVisible());
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(sizeBox->hasFocus());
    // The size box comes up with its whole text selected, so typing replaces it.
    QCOMPARE(sizeBox->lineEdit()->selectedText(), sizeBox->currentText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    // Setting window flags hides and re-shows a top-level window, so the flag is polled.
    QTRY_VERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_fixture.commands().action(u"toggleAlwaysOnTop"_s)->isChecked());
    // None of these keys changed the text.
    QCOMPARE(edit->toPlainText(), u"【1:01】"_s);
}

void TestMainWindow::transportKeysActWhileADialogIsOpen()
{
    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
    player->positionMs = 30000;
    // Tick at 30 000 ms, so the transport has read the position before the dialog opens.
    m_fixture.transport().onPositionTimer();

    bool checked = false;
    // whenModalOpens runs the lambda once a modal dialog is up; poll stays in scope until after
    // the trigger below.
    auto poll = testing::whenModalOpens([&](QWidget *dialog) {
        // Keys go to the dialog's focused widget, or to the dialog itself if none has the focus,
        // as a typist's keys would.
        QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_F4);
        QCOMPARE(m_state->transport.playing, 0);
        QTest::keyClick(focus, Qt::Key_F5);
        QCOMPARE(m_state->transport.savedPositionMs, 25000);
        QTest::keyClick(focus, Qt::Key_F6);
        QTest::keyClick(focus, Qt::Key_F6);
        QCOMPARE(m_state->transport.savedPositionMs, 35000);
        QTest::keyClick(focus, Qt::Key_F7);
        // F7 while paused inserts the saved position, 0:35, into the editor behind the dialog.
        QCOMPARE(m_fixture.editor().toPlainText(), u"【0:35】"_s);
        QTest::keyClick(focus, Qt::Key_F4);
        QCOMPARE(player->lastPlayed(), 35000);
        // A failed QVERIFY or QCOMPARE only returns from the lambda, so this flag, checked after
        // the trigger, catches both a failure and a lambda that never ran.
        checked = true;
    });
    // Opening the help window brings up the modal dialog the checks run in.
    testing::triggerAction(m_fixture, u"openHelpWindow"_s);
    QVERIFY(checked);
}

void TestMainWindow::goToTimeWindowGoesThere()
{
    testing::FakePlayer *player = m_fixture.player();
    // 4000 s long, so 1:02:03 (3723 s) lies inside the recording.
    player->lengthAfterOpen = 4000;
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_fixture, u"openMedia"_s);
    player->positionMs = 5000;
    m_fixture.transport().onPositionTimer();

    bool checked = false;
    auto poll = testing::whenModalOpens([&](QWidget *dialog) {
        auto *window = qobject_cast<transport::GoToTimeWindow *>(dialog);
        QVERIFY(window);
        QLineEdit *line = window->timeEdit();
        // The entry starts at the current position, 5 s shown as 0:05, all selected so typing
        // replaces it.
        QCOMPARE(line->text(), u"0:05"_s);
        QCOMPARE(line->selectedText(), u"0:05"_s);
        // 1:5 has a one-digit seconds field and is refused: the window stays open, the hint shows
        // and the entry is selected again.
        QTest::keyClicks(line, u"1:5"_s);
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(window->isVisible());
        QVERIFY(window->hint()->isVisibleTo(window));
        QCOMPARE(line->selectedText(), u"1:5"_s);
        // Typing replaces the selected entry; 1:02:03 is accepted and the window closes.
        QTest::keyClicks(line, u"1:02:03"_s);
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        checked = true;
    });
    // Ctrl+G from the editor opens the go-to window the lambda checks.
    QTest::keyClick(&m_fixture.editor(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(checked);
    // 1 h 2 min 3 s = 3723 s, so playback resumes at 3 723 000 ms and stays on.
    QCOMPARE(player->lastPlayed(), 3723000);
    QCOMPARE(m_state->transport.playing, 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
