#include "app/mainwindow.h"
#include "app/skin.h"
#include "editor/transcriptedit.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"
#include "support/windowfixture.h"
#include "transport/gototimewindow.h"
#include "transport/knobbutton.h"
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
    void mainToolbarHasSeventeenButtons();
    void resizeKeepsEditorRule();
    void tinyWindowDoesNotBreakTheRule();
    void functionKeysAndTabInsertNothing();
    void escClosesUnmodifiedWindow();
    void toolbarOverflowArrowsAreDrawn();
    void everyCommandIsANamedAction();
    void transportShowsInTheWindow();
    void toolbarIndicesRunTheirButtons();
    void insertPositionPutsTheLabelIntoTheText();
    void keysRunCommandsThatShowNoKey();
    void transportKeysActWhileADialogIsOpen();
    void goToTimeWindowGoesThere();

private:
    testing::WindowFixture m_fixture;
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
    QCOMPARE(m_window->windowTitle(), u"Vornel录音整理工具5.0"_s);
    QCOMPARE(testing::statusText(m_window, 0), u"请拖放文件到标题栏"_s);
    QCOMPARE(testing::statusText(m_window, 1), QString());
    QCOMPARE(testing::control<QWidget>(m_window, u"client"_s)->size(), QSize(594, 368));
    auto *fixed = m_window->findChild<QLabel *>(u"标签1"_s);
    QVERIFY(fixed);
    QCOMPARE(fixed->text(), u"当前：         总长：          "_s);
    QVERIFY(m_state->skinEngine.attached);
}

void TestMainWindow::controlsAtTheirPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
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
    QTest::newRow("editor follows the client area") << u"超级编辑框1"_s << QRect(5, 80, 584, 263);
    QTest::newRow("main toolbar") << u"工具条1"_s << QRect(0, 0, 2000, 28);
}

void TestMainWindow::controlsAtTheirPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    auto *w = testing::control<QWidget>(m_window, u"client"_s)->findChild<QWidget *>(name);
    QVERIFY2(w, qPrintable(name));
    QCOMPARE(w->geometry(), place);
    QCOMPARE(w->parentWidget(), testing::control<QWidget>(m_window, u"client"_s));
}

void TestMainWindow::menuItemsShowTheirKeys_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QString>("item");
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
    QVERIFY(found->isEnabled());
    QVERIFY(!found->isCheckable());
}

void TestMainWindow::mainToolbarHasSeventeenButtons()
{
    const QStringList tips = {u"新建文本"_s, u"打开文本"_s, u"保存文本"_s, u"另存文本"_s, QString(), u"重做"_s,
        u"撤销"_s, u"剪切"_s, u"复制"_s, u"粘贴"_s, QString(), u"打开音频"_s, u"播放"_s, u"暂停"_s, u"快退5秒"_s,
        u"快进5秒"_s, QString()};
    QCOMPARE(testing::control<QToolBar>(m_window, u"工具条1"_s)->actions().size(), 17);
    for (int i = 0; i < tips.size(); ++i) {
        QAction *a = m_window->commands().mainToolbarButton(i);
        QCOMPARE(a->isSeparator(), tips.at(i).isEmpty());
        if (!a->isSeparator())
            QCOMPARE(a->toolTip(), tips.at(i));
        QVERIFY(a->isEnabled());
        QVERIFY(!a->isChecked());
    }
    // Separators and indices outside the table run nothing.
    for (int index : {4, 10, 16, 17, -1, 99})
        m_window->onMainToolbarClick(index);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainWindow::resizeKeepsEditorRule()
{
    testing::control<QComboBox>(m_window, u"组合框1"_s)->setFocus();
    m_window->resize(1000, 700 + m_window->menuBar()->height());
    QTRY_COMPARE(testing::control<QWidget>(m_window, u"client"_s)->size(), QSize(1000, 700));
    QCOMPARE(m_window->editor().geometry(), QRect(5, 80, 990, 595));
    QCOMPARE(testing::control<transport::KnobButton>(m_window, u"超级按钮1"_s)->geometry(), QRect(6, 56, 20, 12));
    QCOMPARE(testing::control<QToolBar>(m_window, u"工具条2"_s)->geometry(), QRect(269, 28, 209, 24));
    QTRY_VERIFY(m_window->editor().hasFocus());
}

void TestMainWindow::tinyWindowDoesNotBreakTheRule()
{
    testing::control<QWidget>(m_window, u"client"_s)->resize(8, 50);
    QCOMPARE(m_window->editor().size(), QSize(0, 0));
    testing::control<QWidget>(m_window, u"client"_s)->resize(600, 400);
    QCOMPARE(m_window->editor().geometry(), QRect(5, 80, 590, 295));
}

void TestMainWindow::functionKeysAndTabInsertNothing()
{
    editor::TranscriptEdit *edit = &m_window->editor();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());
    QTest::keyClicks(edit, u"abc"_s);
    for (Qt::Key key : {Qt::Key_F4, Qt::Key_F5, Qt::Key_F6})
        QTest::keyClick(edit, key);
    QCOMPARE(edit->toPlainText(), u"abc"_s);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCOMPARE(edit->toPlainText(), u"abc"_s);
    QVERIFY(!edit->hasFocus());
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(edit->toPlainText(), u"abc\n"_s);
}

void TestMainWindow::escClosesUnmodifiedWindow()
{
    m_window->editor().setFocus();
    QTest::keyClick(&m_window->editor(), Qt::Key_Escape);
    QTRY_VERIFY(!m_window->isVisible());
}

void TestMainWindow::toolbarOverflowArrowsAreDrawn()
{
    // The skin's style reads these from Qt's own images; a renamed image must not leave the button blank.
    for (QStyle::StandardPixmap arrow :
        {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton}) {
        const QIcon icon
            = m_window->style()->standardIcon(arrow, nullptr, testing::control<QToolBar>(m_window, u"工具条1"_s));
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
        QAction *a = m_window->findChild<QAction *>(name);
        QVERIFY2(a, qPrintable(name));
        QCOMPARE(a, m_window->commands().action(name));
    }
    // A menu item and its toolbar button are one action: the menu's text, the button's tooltip.
    QAction *save = m_window->commands().action(u"saveTranscript"_s);
    QCOMPARE(m_window->commands().mainToolbarButton(2), save);
    QCOMPARE(save->text(), u"保存"_s);
    QCOMPARE(save->toolTip(), u"保存文本"_s);
    QVERIFY(!save->isIconVisibleInMenu());
}

void TestMainWindow::transportShowsInTheWindow()
{
    testing::FakePlayer *player = m_fixture.player();
    player->lengthAfterOpen = 120;
    m_dialogs->answerOpen(u"/录音/第一次会议.mp3"_s);
    testing::triggerAction(m_window, u"openMedia"_s);
    QCOMPARE(m_window->windowTitle(), u"Vornel录音整理工具5.0  第一次会议.mp3"_s);
    QCOMPARE(testing::control<QLabel>(m_window, u"总长标签"_s)->text(), u"2:00"_s);
    QAction *play = m_window->commands().mainToolbarButton(12);
    QAction *pause = m_window->commands().mainToolbarButton(13);
    QVERIFY(play->isChecked() && !pause->isChecked());

    player->positionMs = 60000;
    m_window->transport().onPositionTimer();
    auto *knob = testing::control<transport::KnobButton>(m_window, u"超级按钮1"_s);
    QCOMPARE(testing::control<QLabel>(m_window, u"当前标签"_s)->text(), u"1:00"_s);
    QCOMPARE(knob->pos(), QPoint(m_window->transport().knobLeft(), 56));

    // The keys act from the editor and type nothing.
    editor::TranscriptEdit *edit = &m_window->editor();
    QTest::keyClick(edit, Qt::Key_F4);
    QCOMPARE(m_state->transport.playing, 0);
    QVERIFY(!play->isChecked() && pause->isChecked());
    QTest::keyClick(edit, Qt::Key_F5);
    QCOMPARE(testing::control<QLabel>(m_window, u"当前标签"_s)->text(), u"0:55"_s);
    QCOMPARE(knob->x(), transport::knobLeftForPosition(55000, 120));
    QTest::keyClick(edit, Qt::Key_F6);
    QCOMPARE(m_state->transport.savedPositionMs, 60000);
    QCOMPARE(edit->toPlainText(), QString());

    // Dragging the knob widget reaches the transport.
    QTest::mousePress(knob, Qt::LeftButton, Qt::NoModifier, QPoint(10, 6));
    QTest::mouseMove(knob, QPoint(12, 6));
    QTest::mouseRelease(knob, Qt::LeftButton, Qt::NoModifier, QPoint(12, 6));
    QCOMPARE(knob->x(), transport::knobLeftForPosition(60000, 120) + 1);

    // A screen reader reads the labels' times, and the knob is a slider at the shown second.
    for (const QString &name : {u"当前标签"_s, u"总长标签"_s}) {
        auto *label = testing::control<QLabel>(m_window, name);
        QCOMPARE(QAccessible::queryAccessibleInterface(label)->text(QAccessible::Name), label->text());
    }
    QCOMPARE(QAccessible::queryAccessibleInterface(knob)->valueInterface()->currentValue().toInt(), 60);

    // A click on the groove beside the knob puts the knob's middle there: paused, as the resume point.
    auto *groove = testing::control<QLabel>(m_window, u"画板1"_s);
    QTest::mouseClick(groove, Qt::LeftButton, Qt::NoModifier, QPoint(294, 2));
    QCOMPARE(m_state->transport.savedPositionMs, transport::secondsForKnobLeft(290, 120) * 1000);
    QCOMPARE(knob->x(), transport::knobLeftForPosition(m_state->transport.savedPositionMs, 120));
}

void TestMainWindow::toolbarIndicesRunTheirButtons()
{
    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    m_window->onMainToolbarClick(11);
    player->positionMs = 30000;
    // 播放 and 暂停 both toggle, and a click does not flip their check by itself.
    m_window->commands().mainToolbarButton(12)->trigger();
    QCOMPARE(m_state->transport.playing, 0);
    QVERIFY(!m_window->commands().mainToolbarButton(12)->isChecked());
    m_window->onMainToolbarClick(13);
    QCOMPARE(m_state->transport.playing, 1);
    QVERIFY(m_window->commands().mainToolbarButton(12)->isChecked());
    m_window->onMainToolbarClick(14);
    QCOMPARE(player->lastPlayed(), 25000);
    m_window->onMainToolbarClick(15);
    QCOMPARE(player->lastPlayed(), 30000);

    // Index 8 of the formatting toolbar is 总在最前; its handler runs after the button flipped.
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_window->onFormatToolbarClick(8);
    QVERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_window->onFormatToolbarClick(8);
    QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    m_window->onFormatToolbarClick(6);
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestMainWindow::insertPositionPutsTheLabelIntoTheText()
{
    // The typist copied a speaker's name from a rich-text program.
    auto *copied = new QMimeData;
    copied->setText(u"主持人"_s);
    copied->setHtml(u"<b>主持人</b>"_s);
    QGuiApplication::clipboard()->setMimeData(copied);
    const QStringList formats = QGuiApplication::clipboard()->mimeData()->formats();

    testing::triggerAction(m_window, u"insertPosition"_s);
    QCOMPARE(m_window->editor().toPlainText(), u"【】"_s);

    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_window, u"openMedia"_s);
    player->positionMs = 83999;
    m_window->transport().onPositionTimer();
    player->positionMs = 85000;
    m_window->commands().formatToolbarButton(4)->trigger();
    QCOMPARE(m_window->editor().toPlainText(), u"【】【1:23】"_s);
    QCOMPARE(m_state->document.documentModified, 1);

    // The clipboard still holds what the typist copied, in all its formats.
    const QMimeData *kept = QGuiApplication::clipboard()->mimeData();
    QCOMPARE(kept->formats(), formats);
    QCOMPARE(kept->text(), u"主持人"_s);
    QCOMPARE(kept->html(), u"<b>主持人</b>"_s);
    m_window->editor().undo();
    QCOMPARE(m_window->editor().toPlainText(), u"【】"_s);
}

void TestMainWindow::keysRunCommandsThatShowNoKey()
{
    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_window, u"openMedia"_s);
    player->positionMs = 61000;
    m_window->transport().onPositionTimer();
    editor::TranscriptEdit *edit = &m_window->editor();
    edit->setFocus();
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_F7);
    QCOMPARE(edit->toPlainText(), u"【1:01】"_s);
    QCOMPARE(testing::menuItem(m_window, u"插入当前时间秒数"_s)->shortcut(), QKeySequence());

    // Ctrl+B works as the button does: on the selection, and the button shows it.
    testing::select(edit, 0, 3);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(m_window->commands().action(u"toggleBold"_s)->isChecked());
    QTextCursor c = edit->textCursor();
    c.setPosition(1);
    QVERIFY(c.charFormat().fontWeight() >= QFont::Bold);
    testing::select(edit, 0, 3);
    QTest::keyClick(edit, Qt::Key_B, Qt::ControlModifier);
    QVERIFY(!m_window->commands().action(u"toggleBold"_s)->isChecked());
    QTest::keyClick(edit, Qt::Key_I, Qt::ControlModifier);
    QVERIFY(m_window->commands().action(u"toggleItalic"_s)->isChecked());
    QTest::keyClick(edit, Qt::Key_U, Qt::ControlModifier);
    QVERIFY(m_window->commands().action(u"toggleUnderline"_s)->isChecked());

    // The boxes take the focus from their keys, and Esc gives it back without closing the window.
    auto *fontBox = testing::control<QComboBox>(m_window, u"组合框1"_s);
    auto *sizeBox = testing::control<QComboBox>(m_window, u"组合框2"_s);
    QTest::keyClick(edit, Qt::Key_D, Qt::ControlModifier);
    QTRY_VERIFY(fontBox->hasFocus());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(edit->hasFocus());
    QVERIFY(m_window->isVisible());
    QTest::keyClick(edit, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
    QTRY_VERIFY(sizeBox->hasFocus());
    QCOMPARE(sizeBox->lineEdit()->selectedText(), sizeBox->currentText());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTRY_VERIFY(edit->hasFocus());

    QTest::keyClick(edit, Qt::Key_T, Qt::ControlModifier);
    QTRY_VERIFY(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    QVERIFY(m_window->commands().action(u"toggleAlwaysOnTop"_s)->isChecked());
    QCOMPARE(edit->toPlainText(), u"【1:01】"_s);
}

void TestMainWindow::transportKeysActWhileADialogIsOpen()
{
    testing::FakePlayer *player = m_fixture.player();
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_window, u"openMedia"_s);
    player->positionMs = 30000;
    m_window->transport().onPositionTimer();

    bool checked = false;
    auto poll = testing::whenModalOpens([&](QWidget *dialog) {
        QWidget *focus = dialog->focusWidget() ? dialog->focusWidget() : dialog;
        QTest::keyClick(focus, Qt::Key_F4);
        QCOMPARE(m_state->transport.playing, 0);
        QTest::keyClick(focus, Qt::Key_F5);
        QCOMPARE(m_state->transport.savedPositionMs, 25000);
        QTest::keyClick(focus, Qt::Key_F6);
        QTest::keyClick(focus, Qt::Key_F6);
        QCOMPARE(m_state->transport.savedPositionMs, 35000);
        QTest::keyClick(focus, Qt::Key_F7);
        QCOMPARE(m_window->editor().toPlainText(), u"【0:35】"_s);
        QTest::keyClick(focus, Qt::Key_F4);
        QCOMPARE(player->lastPlayed(), 35000);
        checked = true;
    });
    testing::triggerAction(m_window, u"openHelpWindow"_s);
    QVERIFY(checked);
}

void TestMainWindow::goToTimeWindowGoesThere()
{
    testing::FakePlayer *player = m_fixture.player();
    player->lengthAfterOpen = 4000;
    m_dialogs->answerOpen(u"/tmp/a.mp3"_s);
    testing::triggerAction(m_window, u"openMedia"_s);
    player->positionMs = 5000;
    m_window->transport().onPositionTimer();

    bool checked = false;
    auto poll = testing::whenModalOpens([&](QWidget *dialog) {
        auto *window = qobject_cast<transport::GoToTimeWindow *>(dialog);
        QVERIFY(window);
        QLineEdit *line = window->timeEdit();
        QCOMPARE(line->text(), u"0:05"_s);
        QCOMPARE(line->selectedText(), u"0:05"_s);
        QTest::keyClicks(line, u"1:5"_s);
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(window->isVisible());
        QVERIFY(window->hint()->isVisibleTo(window));
        QCOMPARE(line->selectedText(), u"1:5"_s);
        QTest::keyClicks(line, u"1:02:03"_s);
        QTest::keyClick(line, Qt::Key_Return);
        QVERIFY(!window->isVisible());
        checked = true;
    });
    QTest::keyClick(&m_window->editor(), Qt::Key_G, Qt::ControlModifier);
    QVERIFY(checked);
    QCOMPARE(player->lastPlayed(), 3723000);
    QCOMPARE(m_state->transport.playing, 1);
}

QTEST_MAIN(TestMainWindow)
#include "tst_mainwindow.moc"
