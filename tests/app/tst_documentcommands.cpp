/*
 * Drives a real MainWindow through WindowFixture to check that keys, menu items and named commands
 * reach the transcript document, and that they ask to save when they should. ScriptedDialogs
 * stands in for every dialog: a test queues its answers before the action that opens the dialog,
 * then inspects the recorded messages and save requests. init opens a fresh window and temporary
 * directory for each test, and cleanup fails the test if a queued answer was never asked for. Long
 * RTF files load in the background, and one test checks which commands run during that load and
 * which wait for it to finish.
 */
#include "app/mainwindow.h"
#include "app/skin.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"
#include "support/windowfixture.h"

#include <QAction>
#include <QFile>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    // An unreadable or absent file gives an empty array, so a comparison against the expected
    // bytes fails instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What a command on a modified transcript asks first.
enum class Asks { SaveQuestion, SaveAsDialog };

} // namespace

// Needed so that QTest::addColumn<Asks> and QFETCH can carry the enum through the data tables.
Q_DECLARE_METATYPE(Asks)

class TestDocumentCommands : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { app::initResources(); }
    void init();
    void cleanup();

    void startsUnmodifiedAndFirstKeystrokeClearsStartText();
    void commandsReachTheDocument_data();
    void commandsReachTheDocument();
    void ctrlSSavesAndShowsSuccessUntilNextKeystroke();
    void closingAsksOnce_data();
    void closingAsksOnce();
    void unmodifiedWindowClosesWithoutQuestion();
    void droppedTextFileLoadsUpToZeroByte();
    void commandsDuringALongLoad_data();
    void commandsDuringALongLoad();

private:
    void trigger(const QString &how);

    // Created in init and reset in cleanup only after the window is closed, so each test writes
    // into its own empty directory.
    std::unique_ptr<QTemporaryDir> m_dir;
    testing::WindowFixture m_fixture;
    app::ProcessState *m_state = nullptr;
    testing::ScriptedDialogs *m_dialogs = nullptr;
    app::MainWindow *m_window = nullptr;
};

void TestDocumentCommands::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    app::Services services;
    QVERIFY(m_fixture.open(services));
    m_state = m_fixture.state();
    m_dialogs = m_fixture.dialogs();
    m_window = m_fixture.window();
    // Every test starts with an empty converter list from the document's converter source.
    m_fixture.document().setConverterSource([] { return QList<editor::Converter>(); });
}

void TestDocumentCommands::cleanup()
{
    // A leftover answer means the dialog the test expected never appeared.
    QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was not asked for");
    m_fixture.close();
    m_dir.reset();
}

// "how" takes four forms: "F4"; "Ctrl+<key>", sent to the editor as a key with Control held (for
// "Ctrl+O", QKeySequence(how)[0].key() is Qt::Key_O); "command <name>", where mid(8) strips the
// 8-character "command " prefix; or the text of a menu item.
void TestDocumentCommands::trigger(const QString &how)
{
    QWidget *editor = &m_fixture.editor();
    if (how == u"F4"_s) {
        QTest::keyClick(editor, Qt::Key_F4);
    } else if (how.startsWith(u"Ctrl+"_s)) {
        QTest::keyClick(editor, QKeySequence(how)[0].key(), Qt::ControlModifier);
    } else if (how.startsWith(u"command "_s)) {
        testing::triggerAction(m_fixture, how.mid(8));
    } else {
        QAction *item = testing::menuItem(m_window, how);
        QVERIFY2(item, qPrintable(how));
        item->trigger();
    }
}

void TestDocumentCommands::startsUnmodifiedAndFirstKeystrokeClearsStartText()
{
    // documentModified is held as 0 or 1, and a new window has no path and shows its start hint in
    // status pane 0.
    QCOMPARE(m_state->document.documentModified, 0);
    QCOMPARE(m_state->document.documentPath, QString());
    QCOMPARE(testing::statusText(m_window, 0), u"请拖放文件到标题栏"_s);
    QCOMPARE(m_fixture.document().textFormat(), editor::TextFormat::RichText);

    // One keystroke both marks the document modified and clears the start hint.
    QTest::keyClicks(&m_fixture.editor(), u"a"_s);
    QCOMPARE(m_state->document.documentModified, 1);
    QCOMPARE(testing::statusText(m_window, 0), QString());
}

void TestDocumentCommands::commandsReachTheDocument_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<Asks>("asks");

    QTest::newRow("Ctrl+N asks the save question") << u"Ctrl+N"_s << Asks::SaveQuestion;
    QTest::newRow("Ctrl+O asks the save question") << u"Ctrl+O"_s << Asks::SaveQuestion;
    QTest::newRow("Ctrl+S on a new transcript asks where") << u"Ctrl+S"_s << Asks::SaveAsDialog;
    QTest::newRow("menu 另存为") << u"另存为"_s << Asks::SaveAsDialog;
    QTest::newRow("button 新建文本") << u"command newTranscript"_s << Asks::SaveQuestion;
    QTest::newRow("button 打开文本") << u"command openTranscript"_s << Asks::SaveQuestion;
    QTest::newRow("button 保存文本") << u"command saveTranscript"_s << Asks::SaveAsDialog;
    QTest::newRow("button 另存文本") << u"command saveTranscriptAs"_s << Asks::SaveAsDialog;
}

void TestDocumentCommands::commandsReachTheDocument()
{
    QFETCH(QString, how);
    QFETCH(Asks, asks);

    // Typing makes the transcript modified, so each command must ask before it does anything.
    QTest::keyClicks(&m_fixture.editor(), u"typed"_s);
    // The answer is queued before the trigger because the dialog is modal; Cancel to the question,
    // or an empty path from the save dialog, abandons the command, which is why the text and the
    // modified flag are unchanged afterwards.
    if (asks == Asks::SaveQuestion)
        m_dialogs->answerMessage(common::AnswerCancel);
    else
        m_dialogs->answerSave(QString());
    trigger(how);

    if (asks == Asks::SaveQuestion) {
        QCOMPARE(m_dialogs->messages.size(), 1);
        QCOMPARE(m_dialogs->messages.constFirst().text, u"文件已经被修改，是否保存？"_s);
    } else {
        QCOMPARE(m_dialogs->saveRequests.size(), 1);
        QCOMPARE(m_dialogs->saveRequests.constFirst().title, u"另存为"_s);
    }
    QCOMPARE(m_fixture.editor().toPlainText(), u"typed"_s);
    QCOMPARE(m_state->document.documentModified, 1);
}

// A first save of a new transcript asks for a path, then puts the success text in pane 0 and the
// path in pane 1 and clears the modified flag.
void TestDocumentCommands::ctrlSSavesAndShowsSuccessUntilNextKeystroke()
{
    const QString path = m_dir->filePath(u"稿子.txt"_s);
    QTest::keyClicks(&m_fixture.editor(), u"abc"_s);
    m_dialogs->answerSave(path);
    QTest::keyClick(&m_fixture.editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readAll(path), QByteArray("abc"));
    QCOMPARE(testing::statusText(m_window, 0), u"保存成功!"_s);
    QCOMPARE(testing::statusText(m_window, 1), path);
    QCOMPARE(m_state->document.documentPath, path);
    QCOMPARE(m_state->document.documentModified, 0);
    QCOMPARE(m_fixture.editor().toPlainText(), u"abc"_s);

    // Unmodified: only the hint, nothing written.
    QTest::keyClick(&m_fixture.editor(), Qt::Key_S, Qt::ControlModifier);
    // No answer is queued here, and pane 1 shows a hint instead of the path.
    QCOMPARE(testing::statusText(m_window, 1), u"提示：文档还未做任何修改，无法保存！"_s);

    // Home moves the caret without editing, so the success text stays; the "x" typed after it
    // lands at position 0, which is why the file then holds "xabc".
    QTest::keyClick(&m_fixture.editor(), Qt::Key_Home);
    QCOMPARE(testing::statusText(m_window, 0), u"保存成功!"_s);
    QTest::keyClicks(&m_fixture.editor(), u"x"_s);
    QCOMPARE(testing::statusText(m_window, 0), QString());
    // The transcript now has a path, so this save writes to it without asking, and no second
    // answer is queued.
    QTest::keyClick(&m_fixture.editor(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(readAll(path), QByteArray("xabc"));
    QCOMPARE(testing::statusText(m_window, 1), path);
}

void TestDocumentCommands::closingAsksOnce_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closes");

    // Three ways of closing times three answers make nine rows.
    for (const QString &how : {u"Ctrl+Q"_s, u"close box"_s, u"Esc"_s}) {
        QTest::addRow("%s, cancel keeps the window", qPrintable(how)) << how << int(common::AnswerCancel) << false;
        QTest::addRow("%s, no closes without saving", qPrintable(how)) << how << int(common::AnswerNo) << true;
        QTest::addRow("%s, yes saves and closes", qPrintable(how)) << how << int(common::AnswerYes) << true;
    }
}

void TestDocumentCommands::closingAsksOnce()
{
    QFETCH(QString, how);
    QFETCH(int, answer);
    QFETCH(bool, closes);

    const QString path = m_dir->filePath(u"a.rtf"_s);
    QTest::keyClicks(&m_fixture.editor(), u"unsaved"_s);
    m_dialogs->answerMessage(answer);
    // A Yes on a new transcript also needs a save path, so a.rtf exists afterwards only in the Yes
    // rows.
    if (answer == common::AnswerYes)
        m_dialogs->answerSave(path);

    if (how == u"Ctrl+Q")
        QTest::keyClick(&m_fixture.editor(), Qt::Key_Q, Qt::ControlModifier);
    else if (how == u"Esc")
        QTest::keyClick(&m_fixture.editor(), Qt::Key_Escape);
    else
        m_window->close();

    // Whichever way the close starts, the question is asked exactly once.
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.constFirst().text, u"文件已经被修改，是否保存？"_s);
    QCOMPARE(m_window->isVisible(), !closes);
    QCOMPARE(QFile::exists(path), answer == common::AnswerYes);
    if (!closes) {
        QCOMPARE(m_fixture.editor().toPlainText(), u"unsaved"_s);
        QCOMPARE(m_state->document.documentModified, 1);
    }
}

// With nothing modified, Ctrl+Q closes the window and asks nothing.
void TestDocumentCommands::unmodifiedWindowClosesWithoutQuestion()
{
    QTest::keyClick(&m_fixture.editor(), Qt::Key_Q, Qt::ControlModifier);
    QVERIFY(!m_window->isVisible());
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestDocumentCommands::droppedTextFileLoadsUpToZeroByte()
{
    const QString path = m_dir->filePath(u"notes.txt"_s);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Twelve bytes with a zero byte after "kept": only the four bytes before it are loaded.
        f.write(QByteArray("kept\0dropped", 12));
    }
    m_window->onFileDropped(path);
    QCOMPARE(m_fixture.editor().toPlainText(), u"kept"_s);
    QCOMPARE(testing::statusText(m_window, 1), path);
    QCOMPARE(testing::statusText(m_window, 0), QString());
    // A freshly loaded file counts as unmodified, and a .txt file switches the document to plain
    // text.
    QCOMPARE(m_state->document.documentModified, 0);
    QCOMPARE(m_fixture.document().textFormat(), editor::TextFormat::PlainText);
}

void TestDocumentCommands::commandsDuringALongLoad_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("waits"); // for the rest of the transcript
    QTest::addColumn<QString>("first"); // what the text then starts with

    // Rows with waits false run while the load is still going; rows with true first finish the
    // load, so edits land before the loaded text, as in "x【0:0】".
    QTest::newRow("F4 plays on while the text loads") << u"F4"_s << false << u"【0:0】"_s;
    QTest::newRow("Ctrl+O, cancelled, leaves the load going") << u"Ctrl+O"_s << false << u"【0:0】"_s;
    QTest::newRow("menu 插入分割线 waits and inserts at the start") << u"插入分割线"_s << true << u"\n━━"_s;
    QTest::newRow("Ctrl+B waits for the text it formats") << u"Ctrl+B"_s << true << u"【0:0】"_s;
    QTest::newRow("a typed key waits and lands at the start") << u"key"_s << true << u"x【0:0】"_s;
    QTest::newRow("the date-time window opens on the whole text")
        << u"command openDateTimeWindow"_s << true << u"【0:0】"_s;
}

void TestDocumentCommands::commandsDuringALongLoad()
{
    QFETCH(QString, how);
    QFETCH(bool, waits);
    QFETCH(QString, first);

    const QString path = m_dir->filePath(u"long.rtf"_s);
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(testing::longRtf("the end"));
    }
    m_window->onFileDropped(path);
    // The long RTF file is still loading right after the drop; the tests below depend on that.
    QVERIFY(m_fixture.document().isLoading());
    if (how == u"Ctrl+O"_s)
        m_dialogs->answerOpen(QString());
    bool loadingWhileOpen = true;
    // Records whether loading was still running when a modal window appeared; only rows starting
    // with "command open" check it, and they need it finished.
    const auto watch = testing::whenModalOpens([&](QWidget *) { loadingWhileOpen = m_fixture.document().isLoading(); });
    if (how == u"key"_s)
        QTest::keyClick(&m_fixture.editor(), Qt::Key_X);
    else
        trigger(how);
    if (how.startsWith(u"command open"_s))
        QVERIFY(!loadingWhileOpen);

    // Checked straight after the trigger: a command that waits has already finished the load.
    QCOMPARE(m_fixture.document().isLoading(), !waits);
    // Waits for the background load to end before comparing the whole text.
    QTRY_VERIFY(!m_fixture.document().isLoading());
    const QString text = m_fixture.editor().toPlainText();
    QVERIFY2(text.startsWith(first), qPrintable(text.left(40)));
    QVERIFY(text.endsWith(u"the end"_s));
    QCOMPARE(testing::statusText(m_window, 1), path);
    QVERIFY(m_dialogs->messages.isEmpty());
}

QTEST_MAIN(TestDocumentCommands)
#include "tst_documentcommands.moc"
