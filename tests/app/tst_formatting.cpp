/*
 * Checks the formatting controls of a real MainWindow: the font box 组合框1, the size box 组合框2, the
 * colour picker 颜色选择器1, the toolbar toggles and the clipboard, undo, divider, date-time and
 * always-on-top commands. Each test opens a fresh window through WindowFixture, with a fixed clock
 * so the date-time list gives known entries. Formats are checked by reading a character's
 * QTextCharFormat back into editor::CharFormat and comparing it with one built by make, so a
 * difference in name, size, effects or colour fails the comparison.
 */
#include "app/mainwindow.h"
#include "app/skin.h"
#include "editor/charformat.h"
#include "editor/colorpicker.h"
#include "editor/editcommands.h"
#include "editor/formatting.h"
#include "editor/transcriptedit.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"
#include "support/windowfixture.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QCollator>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextCursor>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QWindow>

using namespace Qt::StringLiterals;
using editor::CharFormat;
using testing::select;

namespace {

// Builds the expected format in the fields that formatAt reads back; textColor uses the same
// qint32 encoding the picker reports, for example 0x0000FF for red.
CharFormat make(const QString &name, int size, int effects, qint32 color)
{
    CharFormat f;
    f.fontName = name;
    f.fontSize = size;
    f.effects = effects;
    f.textColor = color;
    return f;
}

CharFormat formatAt(QTextEdit *edit, int position)
{
    QTextCursor c(edit->document());
    // A cursor reports the format of the character before it, so position + 1 reads the character
    // at position; formatAt(edit, 0) reads the first character.
    c.setPosition(position + 1);
    return editor::fromTextCharFormat(c.charFormat());
}

} // namespace

class TestFormatting : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::initResources(); }
    void init();
    void cleanup();

    void startsInSongti11();
    void fontBoxListsInstalledFamiliesSorted();
    void selectionShowsItsFormat();
    void typedSizeTakesEffectWithBold();
    void pickingAColourAppliesTheWholeFormat();
    void choosingAListItemAppliesAndFocusesTheEditor();
    void escInAnOpenListClosesOnlyTheList();
    void clipboardButtonsFollowTheSelection();
    void undoAndRedoFromTheToolbar();
    void dividerFromTheMenu();
    void dateTimeWindowInsertsAtTheCaret();
    void dateTimeWindowCancelInsertsNothing();
    void alwaysOnTopFlipsAndRestores();
    void alwaysOnTopRefusedWhereTheDesktopCannotKeepIt();

private:
    QAction *command(const QString &name) const { return testing::commandAction(m_fixture, name); }

    testing::WindowFixture m_fixture;
    app::ProcessState *m_state = nullptr;
    testing::ScriptedDialogs *m_dialogs = nullptr;
    app::MainWindow *m_window = nullptr;
    editor::TranscriptEdit *m_edit = nullptr;
};

void TestFormatting::init()
{
    app::Services services;
    // A fixed time, so the entries in the date-time window are known in advance; 15:30:07 appears
    // as "下午 03:30:7" in dateTimeWindowInsertsAtTheCaret.
    services.clock = [] { return QDateTime(QDate(2012, 1, 21), QTime(15, 30, 7)); };
    QVERIFY(m_fixture.open(services));
    m_state = m_fixture.state();
    m_dialogs = m_fixture.dialogs();
    m_window = m_fixture.window();
    m_edit = &m_fixture.editor();
    // Several tests check that commands hand the focus back to the editor, so it must hold the
    // focus before they start.
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestFormatting::cleanup()
{
    m_fixture.close();
}

void TestFormatting::startsInSongti11()
{
    QCOMPARE(testing::control<QComboBox>(m_window, u"组合框1"_s)->currentText(), u"宋体"_s);
    QCOMPARE(testing::control<QComboBox>(m_window, u"组合框2"_s)->currentText(), u"11"_s);
    QTest::keyClicks(m_edit, u"ab"_s);
    // Typed text takes the starting format: 宋体, size 11, no effects, automatic colour.
    QCOMPARE(formatAt(m_edit, 0), make(u"宋体"_s, 11, 0, editor::AutoColor));
    QCOMPARE(formatAt(m_edit, 1), make(u"宋体"_s, 11, 0, editor::AutoColor));
    for (const QString &name : {u"toggleBold"_s, u"toggleItalic"_s, u"toggleUnderline"_s, u"toggleAlwaysOnTop"_s})
        QVERIFY(!command(name)->isChecked());
}

void TestFormatting::fontBoxListsInstalledFamiliesSorted()
{
    QComboBox *box = testing::control<QComboBox>(m_window, u"组合框1"_s);
    QVERIFY(box->count() > 0);
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items.append(box->itemText(i));
    QStringList sorted = items;
    // The box must already be in Chinese-locale order, ignoring case, so sorting a copy with that
    // collator must leave it unchanged.
    QCollator collator(QLocale(QLocale::Chinese, QLocale::China));
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(sorted.begin(), sorted.end(), collator);
    QCOMPARE(items, sorted);
    // Turning the list into a set and comparing sizes catches duplicate families.
    QCOMPARE(QSet<QString>(items.begin(), items.end()).size(), items.size());
    // Foundry tags are Qt's, not part of a family name another program would know.
    for (const QString &item : std::as_const(items))
        QVERIFY2(!item.contains(u" ["_s), qPrintable(item));
    QCOMPARE(items, editor::installedFontFamilies());
}

void TestFormatting::selectionShowsItsFormat()
{
    QTextCursor c(m_edit->document());
    // "bold+under" fills positions 0 to 9 at size 14 and "big" fills 10 to 12 at size 30, both in
    // 宋体.
    c.insertText(u"bold+under"_s,
        editor::toTextCharFormat(make(u"宋体"_s, 14, editor::EffectBold | editor::EffectUnderline, 0x0000FF)));
    c.insertText(u"big"_s, editor::toTextCharFormat(make(u"宋体"_s, 30, editor::EffectItalic, editor::AutoColor)));

    select(m_edit, 0, 10);
    QVERIFY(command(u"toggleBold"_s)->isChecked());
    QVERIFY(!command(u"toggleItalic"_s)->isChecked());
    QVERIFY(command(u"toggleUnderline"_s)->isChecked());
    QCOMPARE(testing::control<QComboBox>(m_window, u"组合框2"_s)->currentText(), u"14"_s);
    QCOMPARE(testing::control<editor::ColorPicker>(m_window, u"颜色选择器1"_s)->color(), 0x0000FF);

    // Two sizes in one selection: the editor reports 0 and the size box stays empty.
    select(m_edit, 8, 12);
    QCOMPARE(testing::control<QComboBox>(m_window, u"组合框2"_s)->currentText(), QString());
    QCOMPARE(testing::control<QComboBox>(m_window, u"组合框1"_s)->currentText(), u"宋体"_s);

    // With the caret at 11, the format shown is that of "b" at 10: size 30, italic, automatic
    // colour.
    select(m_edit, 11, 11);
    QCOMPARE(testing::control<QComboBox>(m_window, u"组合框2"_s)->currentText(), u"30"_s);
    QVERIFY(!command(u"toggleBold"_s)->isChecked());
    QVERIFY(command(u"toggleItalic"_s)->isChecked());
    QCOMPARE(testing::control<editor::ColorPicker>(m_window, u"颜色选择器1"_s)->color(), editor::AutoColor);
}

void TestFormatting::typedSizeTakesEffectWithBold()
{
    QTest::keyClicks(m_edit, u"some words"_s);
    // Positions 5 to 10 select "words"; the space at 4 stays outside the selection, and 592 checks
    // that it keeps size 11 without bold.
    select(m_edit, 5, 10);
    QLineEdit *sizeField = testing::control<QComboBox>(m_window, u"组合框2"_s)->lineEdit();
    sizeField->selectAll();
    QTest::keyClicks(sizeField, u"15"_s);
    // Typing alone changes nothing.
    QCOMPARE(formatAt(m_edit, 5).fontSize, 11);

    // Clicking bold applies the whole toolbar state, including the size still waiting in the
    // field, so the selection becomes bold at 15.
    QWidget *boldButton = testing::control<QToolBar>(m_window, u"工具条2"_s)->widgetForAction(command(u"toggleBold"_s));
    QTest::mouseClick(boldButton, Qt::LeftButton);
    QVERIFY(command(u"toggleBold"_s)->isChecked());
    QCOMPARE(formatAt(m_edit, 5), make(u"宋体"_s, 15, editor::EffectBold, editor::AutoColor));
    QCOMPARE(formatAt(m_edit, 9), make(u"宋体"_s, 15, editor::EffectBold, editor::AutoColor));
    QCOMPARE(formatAt(m_edit, 4), make(u"宋体"_s, 11, 0, editor::AutoColor));
}

void TestFormatting::pickingAColourAppliesTheWholeFormat()
{
    QTextCursor c(m_edit->document());
    // The text starts struck out and in subscript, which the toolbar cannot show, so choosing a
    // colour is expected to clear both.
    QTextCharFormat struck = editor::toTextCharFormat(make(u"宋体"_s, 11, editor::EffectStrikeout, editor::AutoColor));
    struck.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    c.insertText(u"H2O"_s, struck);
    select(m_edit, 0, 3);
    // setChecked, not a click, so italic is only waiting on the toolbar until the colour is
    // chosen.
    command(u"toggleItalic"_s)->setChecked(true);
    QVERIFY(m_edit->hasFocus());

    editor::ColorPicker *picker = testing::control<editor::ColorPicker>(m_window, u"颜色选择器1"_s);
    QTest::mouseClick(picker, Qt::LeftButton);
    QFrame *palette = picker->palettePopup();
    QTRY_VERIFY(palette->isVisible());
    // swatch_16 gives 0x0000FF, which the test's own comment calls red.
    QTest::mouseClick(palette->findChild<QToolButton *>(u"swatch_16"_s), Qt::LeftButton);
    QTRY_VERIFY(!palette->isVisible());

    // Red, italic from the toolbar, no strikeout and no subscript any more.
    QCOMPARE(picker->color(), 0x0000FF);
    for (int i = 0; i < 3; ++i)
        QCOMPARE(formatAt(m_edit, i), make(u"宋体"_s, 11, editor::EffectItalic, 0x0000FF));
    QTextCursor probe(m_edit->document());
    // Position 2 reads the format of the character at 1, the "2".
    probe.setPosition(2);
    QCOMPARE(probe.charFormat().verticalAlignment(), QTextCharFormat::AlignNormal);

    // 自动 takes the explicit colour away again.
    QTest::mouseClick(picker, Qt::LeftButton);
    QTRY_VERIFY(palette->isVisible());
    QTest::mouseClick(palette->findChild<QToolButton *>(u"自动"_s), Qt::LeftButton);
    QCOMPARE(formatAt(m_edit, 0).textColor, editor::AutoColor);

    // 其他颜色... asks the colour dialog; cancelling it chooses nothing.
    QSignalSpy chosen(picker, &editor::ColorPicker::colorChosen);
    // The injected dialog returns an invalid QColor, which counts as cancelled: no colorChosen
    // signal and no change to the text.
    picker->setColorDialog([](const QColor &, QWidget *) { return QColor(); });
    QTest::mouseClick(picker, Qt::LeftButton);
    QTest::mouseClick(palette->findChild<QToolButton *>(u"其他颜色"_s), Qt::LeftButton);
    QCOMPARE(chosen.size(), 0);
    picker->setColorDialog([](const QColor &, QWidget *) { return QColor(0x12, 0x34, 0x56); });
    QTest::mouseClick(picker, Qt::LeftButton);
    QTest::mouseClick(palette->findChild<QToolButton *>(u"其他颜色"_s), Qt::LeftButton);
    QCOMPARE(chosen.size(), 1);
    // QColor(0x12, 0x34, 0x56) is stored with red in the low byte and blue in the high one:
    // 0x563412.
    QCOMPARE(formatAt(m_edit, 1).textColor, 0x563412);
    QTRY_VERIFY(m_edit->hasFocus());
}

void TestFormatting::choosingAListItemAppliesAndFocusesTheEditor()
{
    QTest::keyClicks(m_edit, u"abc"_s);
    select(m_edit, 0, 3);
    QComboBox *sizes = testing::control<QComboBox>(m_window, u"组合框2"_s);
    // The size box takes the focus first so that the next two steps can show the focus going back
    // to the editor.
    sizes->setFocus();
    QTRY_VERIFY(sizes->hasFocus());

    // Dropping the list down hands the focus back to the editor first.
    sizes->showPopup();
    QCOMPARE(m_window->focusWidget(), m_edit);
    sizes->hidePopup();

    const int index = sizes->findText(u"20"_s);
    sizes->setCurrentIndex(index);
    // setCurrentIndex alone does not emit activated, which is only sent for a user's choice, so
    // the test sends it by hand.
    emit sizes->activated(index);
    QCOMPARE(formatAt(m_edit, 1).fontSize, 20);
    QTRY_VERIFY(m_edit->hasFocus());

    QComboBox *fonts = testing::control<QComboBox>(m_window, u"组合框1"_s);
    const QString family = fonts->itemText(0);
    fonts->setCurrentIndex(0);
    emit fonts->activated(0);
    // Changing the family keeps the size 20 set just before.
    QCOMPARE(formatAt(m_edit, 1).fontName, family);
    QCOMPARE(formatAt(m_edit, 1).fontSize, 20);
}

void TestFormatting::escInAnOpenListClosesOnlyTheList()
{
    // Unmodified: an Esc that reached the window would close it at once.
    QComboBox *sizes = testing::control<QComboBox>(m_window, u"组合框2"_s);
    sizes->showPopup();
    QTRY_VERIFY(sizes->view()->isVisible());
    // The window is unmodified, so an Esc reaching it would close it with no question; a visible
    // window and no messages afterwards show the popup consumed the key.
    QTest::keyClick(sizes->view(), Qt::Key_Escape);
    QTRY_VERIFY(!sizes->view()->isVisible());

    editor::ColorPicker *picker = testing::control<editor::ColorPicker>(m_window, u"颜色选择器1"_s);
    picker->showPalette();
    QTRY_VERIFY(picker->palettePopup()->isVisible());
    QTest::keyClick(picker->palettePopup()->findChild<QToolButton *>(u"自动"_s), Qt::Key_Escape);
    QTRY_VERIFY(!picker->palettePopup()->isVisible());

    QVERIFY(m_window->isVisible());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestFormatting::clipboardButtonsFollowTheSelection()
{
    // An empty clipboard at the start keeps the paste command disabled.
    QGuiApplication::clipboard()->clear();
    QTest::keyClicks(m_edit, u"copy me"_s);
    QVERIFY(!command(u"cutEdit"_s)->isEnabled());
    QVERIFY(!command(u"copyEdit"_s)->isEnabled());
    QVERIFY(!command(u"pasteEdit"_s)->isEnabled());

    select(m_edit, 0, 4);
    QVERIFY(command(u"cutEdit"_s)->isEnabled());
    QVERIFY(command(u"copyEdit"_s)->isEnabled());
    testing::triggerAction(m_fixture, u"copyEdit"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"copy"_s);
    // The paste button only learns of the clipboard at the next selection change.
    QVERIFY(!command(u"pasteEdit"_s)->isEnabled());
    // The caret at 7 is the end of "copy me"; with no selection, cut is disabled and the paste
    // adds "copy" at the end.
    select(m_edit, 7, 7);
    QVERIFY(command(u"pasteEdit"_s)->isEnabled());
    QVERIFY(!command(u"cutEdit"_s)->isEnabled());

    testing::triggerAction(m_fixture, u"pasteEdit"_s);
    QCOMPARE(m_edit->toPlainText(), u"copy mecopy"_s);
    // Positions 0 to 5 are "copy ", which the cut both removes and puts on the clipboard.
    select(m_edit, 0, 5);
    testing::triggerAction(m_fixture, u"cutEdit"_s);
    QCOMPARE(m_edit->toPlainText(), u"mecopy"_s);
    QCOMPARE(QGuiApplication::clipboard()->text(), u"copy "_s);
}

void TestFormatting::undoAndRedoFromTheToolbar()
{
    QTest::keyClicks(m_edit, u"typed"_s);
    // Moving the focus away shows that the toolbar undo returns it to the editor.
    testing::control<QComboBox>(m_window, u"组合框1"_s)->setFocus();
    QTRY_VERIFY(!m_edit->hasFocus());

    QTest::mouseClick(
        testing::control<QToolBar>(m_window, u"工具条1"_s)->widgetForAction(command(u"undoEdit"_s)), Qt::LeftButton);
    QTRY_COMPARE(m_edit->toPlainText(), QString());
    QVERIFY(m_edit->hasFocus());

    QTest::mouseClick(
        testing::control<QToolBar>(m_window, u"工具条1"_s)->widgetForAction(command(u"redoEdit"_s)), Qt::LeftButton);
    QTRY_COMPARE(m_edit->toPlainText(), u"typed"_s);
}

void TestFormatting::dividerFromTheMenu()
{
    QGuiApplication::clipboard()->setText(u"张三"_s);
    QTest::keyClicks(m_edit, u"one WORD two"_s);
    // Positions 4 to 8 are "WORD"; the divider replaces them with a newline, 28 of the line
    // characters and two more newlines.
    select(m_edit, 4, 8);
    testing::triggerAction(m_fixture, u"insertDivider"_s);
    const QString line(28, QChar(0x2501));
    QCOMPARE(m_edit->toPlainText(), u"one \n"_s + line + u"\n\n two"_s);
    // The divider took the format at the caret.
    QCOMPARE(formatAt(m_edit, 6), make(u"宋体"_s, 11, 0, editor::AutoColor));
    // The clipboard still holds what the typist copied.
    QTest::keyClick(m_edit, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(m_edit->toPlainText(), u"one \n"_s + line + u"\n\n张三 two"_s);
}

void TestFormatting::dateTimeWindowInsertsAtTheCaret()
{
    QTest::keyClicks(m_edit, u"[]"_s);
    // The caret sits between the brackets, and the bold current format is the one the inserted
    // time must take.
    select(m_edit, 1, 1);
    QTextCharFormat bold = m_edit->currentCharFormat();
    bold.setFontWeight(QFont::Bold);
    m_edit->setCurrentCharFormat(bold);
    // The flag is cleared first so the check at 763 shows that the insertion set it.
    m_state->document.documentModified = 0;

    const auto watch = testing::whenModalOpens([](QWidget *modal) {
        QCOMPARE(modal->windowTitle(), u"日期和时间"_s);
        auto *list = modal->findChild<QListWidget *>(u"列表框1"_s);
        // Row 9 is the entry that 761 expects, "下午 03:30:7"; position 2 lies inside the inserted
        // text.
        list->setCurrentRow(9);
        QTest::mouseClick(modal->findChild<QPushButton *>(u"按钮确定日期"_s), Qt::LeftButton);
    });
    testing::triggerAction(m_fixture, u"openDateTimeWindow"_s);

    QCOMPARE(m_edit->toPlainText(), u"[下午 03:30:7]"_s);
    QCOMPARE(formatAt(m_edit, 2).effects, int(editor::EffectBold));
    QCOMPARE(m_state->document.documentModified, 1);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFormatting::dateTimeWindowCancelInsertsNothing()
{
    QTest::keyClicks(m_edit, u"x"_s);
    // Esc closes the modal with nothing inserted, and no modal stays open.
    const auto watch = testing::whenModalOpens([](QWidget *modal) { QTest::keyClick(modal, Qt::Key_Escape); });
    testing::triggerAction(m_fixture, u"openDateTimeWindow"_s);
    QCOMPARE(m_edit->toPlainText(), u"x"_s);
    QVERIFY(!QApplication::activeModalWidget());
}

void TestFormatting::alwaysOnTopFlipsAndRestores()
{
    // The same native window keeps its place, stays active and keeps the caret and selection where they were:
    // a window built anew was never counted as active again, and the next keys went astray.
    QTest::keyClicks(m_edit, u"before"_s);
    QTextCursor cursor = m_edit->textCursor();
    cursor.setPosition(2);
    // Positions 2 to 4 of "before" select "fo".
    cursor.setPosition(4, QTextCursor::KeepAnchor);
    m_edit->setTextCursor(cursor);
    QTRY_COMPARE(QApplication::activeWindow(), m_window);
    const QRect place = m_window->geometry();
    const WId native = m_window->winId();
    QWidget *button
        = testing::control<QToolBar>(m_window, u"工具条2"_s)->widgetForAction(command(u"toggleAlwaysOnTop"_s));
    // The first click turns the setting on and the second turns it off; each time the window keeps
    // its native id, geometry, activation, focus and selection.
    for (const bool onTop : {true, false}) {
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(command(u"toggleAlwaysOnTop"_s)->isChecked(), onTop);
        QCOMPARE(m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QCOMPARE(m_window->windowHandle()->flags().testFlag(Qt::WindowStaysOnTopHint), onTop);
        QVERIFY(m_window->isVisible());
        QCOMPARE(m_window->winId(), native);
        QCOMPARE(m_window->geometry(), place);
        QCOMPARE(QApplication::activeWindow(), m_window);
        QVERIFY(m_edit->hasFocus());
        QCOMPARE(m_edit->textCursor().selectedText(), u"fo"_s);
    }
    QTest::keyClicks(m_edit, u"X"_s);
    // The kept selection "fo" is replaced by the typed X, giving "beXre".
    QCOMPARE(m_edit->toPlainText(), u"beXre"_s);
}

void TestFormatting::alwaysOnTopRefusedWhereTheDesktopCannotKeepIt()
{
    // The fixture is reopened with a desktop that reports it cannot keep windows on top.
    m_fixture.close();
    app::Services services;
    services.keepsWindowsOnTop = [] { return false; };
    QVERIFY(m_fixture.open(services));
    m_window = m_fixture.window();
    m_edit = &m_fixture.editor();
    m_edit->setFocus();
    QTRY_VERIFY(m_edit->hasFocus());

    // Two presses check that neither one turns the setting on and that each shows the message
    // again in pane 0.
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(m_edit, Qt::Key_T, Qt::ControlModifier);
        QVERIFY(!command(u"toggleAlwaysOnTop"_s)->isChecked());
        QVERIFY(!m_window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
        QCOMPARE(testing::statusText(m_window, 0), app::MainWindow::cannotStayOnTopMessage());
        QVERIFY(m_edit->hasFocus());
    }
    // A passing message: the next key typed clears it, as it clears "保存成功!".
    QTest::keyClicks(m_edit, u"a"_s);
    QCOMPARE(testing::statusText(m_window, 0), QString());
}

QTEST_MAIN(TestFormatting)
#include "tst_formatting.moc"
