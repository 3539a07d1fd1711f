/*
 * Tests how files reach the program: routing a path by its ending, collecting files from
 * command-line arguments, onFileDropped() for each route with and without a modified transcript,
 * and synthetic drag-and-drop events on the editor and the window. Each test gets a fresh window
 * from WindowFixture with a FakePlayer owned by the test, so the player's call log shows whether
 * media was opened. ScriptedDialogs supplies every expected answer, and cleanup() checks that all
 * of them were used.
 */
#include "app/mainwindow.h"
#include "app/skin.h"
#include "editor/transcriptedit.h"
#include "support/fakeplayer.h"
#include "support/scripteddialogs.h"
#include "support/windowfixture.h"
#include "transport/droprouter.h"

#include <QApplication>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace Qt::StringLiterals;
using testing::FakePlayer;
using transport::DropRoute;
using Reply = testing::ScriptedDialogs::Reply;

namespace {

// What a dropped file ends in.
enum class Outcome { Transcript, Media, Message, Nothing };

} // namespace

// These types are registered so that QFETCH can read them from the data tables.
Q_DECLARE_METATYPE(transport::DropRoute)
Q_DECLARE_METATYPE(Reply)
Q_DECLARE_METATYPE(Outcome)

class TestDrops : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void routesByTheLastThreeBytes_data();
    void routesByTheLastThreeBytes();
    void filesFromTheCommandLine_data();
    void filesFromTheCommandLine();
    void droppedFileGoesItsRoute_data();
    void droppedFileGoesItsRoute();
    void fileDroppedOnTheEditorIsNotInserted();
    void severalFilesTakeTheFirst();
    void textDraggedInTheEditorStillMoves();
    void fileDroppedOnTheWindowElsewhere();
    void noDropsBeforeRegistration();

private:
    QString writeFile(const QString &name, const QByteArray &content);
    static QMimeData *filesMime(const QStringList &paths);
    static bool sendDrop(QWidget *target, const QPoint &pos, const QMimeData *mime);

    QTemporaryDir m_dir;
    testing::WindowFixture m_fixture;
    app::ProcessState *m_state = nullptr;
    testing::ScriptedDialogs *m_dialogs = nullptr;
    FakePlayer *m_player = nullptr;
    app::MainWindow *m_window = nullptr;
};

void TestDrops::initTestCase()
{
    app::initResources();
    QVERIFY(m_dir.isValid());
}

void TestDrops::init()
{
    // The test owns this player so that the fixture uses it instead of its own; it must outlive
    // the program that uses it.
    m_player = new FakePlayer;
    app::Services services;
    services.player = m_player;
    QVERIFY(m_fixture.open(services));
    m_state = m_fixture.state();
    m_dialogs = m_fixture.dialogs();
    m_window = m_fixture.window();
}

void TestDrops::cleanup()
{
    // A queued answer left over means a question the test expected was never asked.
    QVERIFY(m_dialogs->allAnswersUsed());
    // The program is torn down before the player it uses is deleted.
    m_fixture.close();
    delete m_player;
}

QString TestDrops::writeFile(const QString &name, const QByteArray &content)
{
    const QString path = m_dir.filePath(name);
    QFile file(path);
    // A failed open or a short write returns an empty path, which droppedFileGoesItsRoute checks
    // for.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        return {};
    return path;
}

QMimeData *TestDrops::filesMime(const QStringList &paths)
{
    auto *mime = new QMimeData;
    QList<QUrl> urls;
    for (const QString &path : paths)
        urls.append(QUrl::fromLocalFile(path));
    mime->setUrls(urls);
    return mime;
}

bool TestDrops::sendDrop(QWidget *target, const QPoint &pos, const QMimeData *mime)
{
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &enter);
    // A target that refuses the enter event would never see a drop, so the sequence stops there
    // and reports failure.
    if (!enter.isAccepted())
        return false;
    QDragMoveEvent move(pos, actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &move);
    QDropEvent drop(QPointF(pos), actions, mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(target, &drop);
    // The result reports whether the drop itself was accepted, not just the enter event.
    return drop.isAccepted();
}

void TestDrops::routesByTheLastThreeBytes_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<DropRoute>("route");
    QTest::newRow("plain text") << u"/home/a/notes.txt"_s << DropRoute::PlainTranscript;
    QTest::newRow("rich text") << u"/home/a/notes.rtf"_s << DropRoute::RichTranscript;
    QTest::newRow("Word document") << u"/home/a/letter.doc"_s << DropRoute::WordDocument;
    // The match is on the last three bytes and is case-sensitive: TXT is not txt, and docx ends in
    // ocx, so both fall through to media.
    QTest::newRow("capitals are not txt") << u"/home/a/NOTES.TXT"_s << DropRoute::Media;
    QTest::newRow("docx ends in ocx") << u"/home/a/report.docx"_s << DropRoute::Media;
    QTest::newRow("a recording") << u"/home/a/会议录音.mp3"_s << DropRoute::Media;
    QTest::newRow("Chinese name of a transcript") << u"/home/a/讲话稿.txt"_s << DropRoute::PlainTranscript;
    // No dot is needed: mytxt still ends in txt.
    QTest::newRow("no dot, same last bytes") << u"/home/a/mytxt"_s << DropRoute::PlainTranscript;
}

void TestDrops::routesByTheLastThreeBytes()
{
    QFETCH(QString, path);
    QFETCH(DropRoute, route);
    QCOMPARE(transport::routeForPath(path), route);
}

void TestDrops::filesFromTheCommandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("files");
    QTest::newRow("none: the program starts as ever") << QStringList() << QStringList();
    QTest::newRow("a recording and a transcript, in their order")
        << QStringList{u"/m/会议.m4a"_s, u"/m/稿.txt"_s} << QStringList{u"/m/会议.m4a"_s, u"/m/稿.txt"_s};
    QTest::newRow("relative to the working folder")
        << QStringList{u"a.mp3"_s, u"../b/c.rtf"_s} << QStringList{u"/work/dir/a.mp3"_s, u"/work/b/c.rtf"_s};
    QTest::newRow("a file address as its path")
        << QStringList{u"file:///m/%E4%BC%9A%20x.wav"_s} << QStringList{u"/m/会 x.wav"_s};
    QTest::newRow("other addresses are no files") << QStringList{u"https://vornel.example/a.mp3"_s} << QStringList();
    // Options and the empty argument are skipped; after -- even -odd.mp3 counts as a file and is
    // made absolute against the working folder.
    QTest::newRow("options are no files, but after -- they are")
        << QStringList{u"--verbose"_s, u"-x"_s, u""_s, u"--"_s, u"-odd.mp3"_s} << QStringList{u"/work/dir/-odd.mp3"_s};
}

void TestDrops::filesFromTheCommandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, files);
    QCOMPARE(transport::filesFromArguments(arguments, u"/work/dir"_s), files);
}

void TestDrops::droppedFileGoesItsRoute_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("modified");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<Outcome>("outcome");
    // reply is the answer to the question a modified transcript raises; NotAsked means no question
    // is expected.
    QTest::newRow("text file onto an unmodified transcript")
        << u"notes.txt"_s << false << Reply::NotAsked << Outcome::Transcript;
    QTest::newRow("rich text onto an unmodified transcript")
        << u"notes.rtf"_s << false << Reply::NotAsked << Outcome::Transcript;
    // Cancel on a modified transcript leaves both the editor and the player untouched.
    QTest::newRow("rich text onto a modified transcript, Cancel")
        << u"notes.rtf"_s << true << Reply::Cancel << Outcome::Nothing;
    QTest::newRow("recording onto a modified transcript, Cancel")
        << u"talk.mp3"_s << true << Reply::Cancel << Outcome::Nothing;
    // With No, the typed text and its modified mark stay while the recording opens.
    QTest::newRow("recording onto a modified transcript, No") << u"talk.mp3"_s << true << Reply::No << Outcome::Media;
    QTest::newRow("capitals take the media route") << u"NOTES.TXT"_s << false << Reply::NotAsked << Outcome::Media;
    QTest::newRow("docx takes the media route") << u"report.docx"_s << false << Reply::NotAsked << Outcome::Media;
    // A dropped Word file is not opened; the drop only brings up one message answered with OK.
    QTest::newRow("Word document is refused") << u"letter.doc"_s << false << Reply::NotAsked << Outcome::Message;
}

void TestDrops::droppedFileGoesItsRoute()
{
    QFETCH(QString, name);
    QFETCH(bool, modified);
    QFETCH(Reply, reply);
    QFETCH(Outcome, outcome);

    // Only .rtf names get RTF content, so both transcript routes end with the same plain text.
    const QByteArray content = name.endsWith(u".rtf"_s) ? QByteArrayLiteral("{\\rtf1\\ansi dropped text\\par}")
                                                        : QByteArrayLiteral("dropped text");
    const QString path = writeFile(name, content);
    QVERIFY(!path.isEmpty());
    if (modified) {
        // Typing into the editor is what marks the transcript modified, and this is checked before
        // the drop.
        QTest::keyClicks(&m_fixture.editor(), u"unsaved"_s);
        QCOMPARE(m_state->document.documentModified, 1);
    }
    m_dialogs->answerMessage(reply);
    // The Word refusal is answered with OK; its row queues no other reply.
    if (outcome == Outcome::Message)
        m_dialogs->answerMessage(common::AnswerOk);
    const QString textBefore = m_fixture.editor().toPlainText();
    const QString captionBefore = m_window->windowTitle();

    m_window->onFileDropped(path);

    // Whenever a reply was scripted, the first message must have offered Yes, No and Cancel.
    if (reply != Reply::NotAsked) {
        QVERIFY(!m_dialogs->messages.isEmpty());
        QCOMPARE(m_dialogs->messages.constFirst().buttons, common::Buttons::YesNoCancel);
    }
    if (outcome == Outcome::Transcript) {
        QCOMPARE(m_fixture.editor().toPlainText(), u"dropped text"_s);
        QCOMPARE(m_state->document.documentPath, path);
        // A freshly loaded transcript counts as unmodified, and loading it makes no player calls.
        QCOMPARE(m_state->document.documentModified, 0);
        QVERIFY(m_player->calls.isEmpty());
        return;
    }
    QCOMPARE(m_fixture.editor().toPlainText(), textBefore);
    QCOMPARE(m_state->document.documentModified, modified ? 1 : 0);
    if (outcome == Outcome::Media) {
        QCOMPARE(m_player->calls.constFirst().path, path);
        QCOMPARE(m_state->transport.playing, 1);
        // The window title becomes the program caption, two spaces, then the file's name without
        // its folder.
        QCOMPARE(m_window->windowTitle(), app::MainWindow::caption() + u"  "_s + name);
        return;
    }
    // The Nothing and Message outcomes both leave the player and the title as they were.
    QVERIFY(m_player->calls.isEmpty());
    QCOMPARE(m_window->windowTitle(), captionBefore);
    if (outcome == Outcome::Message) {
        QCOMPARE(m_dialogs->messages.size(), 1);
        const testing::ScriptedDialogs::Message message = m_dialogs->messages.constFirst();
        QCOMPARE(message.text, u"word文件无法实现拖放，请用打开按钮打开word文件"_s);
        QCOMPARE(message.caption, u"信息："_s);
        QCOMPARE(message.buttons, common::Buttons::Ok);
        QCOMPARE(message.icon, common::Icon::None);
    }
}

void TestDrops::fileDroppedOnTheEditorIsNotInserted()
{
    QTest::keyClicks(&m_fixture.editor(), u"typed"_s);
    // Clearing the mark keeps the media drop from raising the unsaved-text question, which has no
    // queued answer.
    m_state->document.documentModified = 0;
    const QString path = writeFile(u"talk.wav"_s, "RIFF");
    std::unique_ptr<QMimeData> mime(filesMime({path}));
    // The drag also carries the path as text, which the editor must not insert.
    mime->setText(path);
    QVERIFY(sendDrop(m_fixture.editor().viewport(), QPoint(20, 20), mime.get()));
    // QTRY is needed because the player is called after the drop event has returned; two calls are
    // expected, the first being the open of the dropped path.
    QTRY_COMPARE(m_player->calls.size(), 2);
    QCOMPARE(m_player->calls.constFirst().path, path);
    QCOMPARE(m_fixture.editor().toPlainText(), u"typed"_s);
}

void TestDrops::severalFilesTakeTheFirst()
{
    const QString first = writeFile(u"one.mp3"_s, "x");
    const QString second = writeFile(u"two.txt"_s, "y");
    std::unique_ptr<QMimeData> mime(filesMime({first, second}));
    QVERIFY(sendDrop(m_fixture.editor().viewport(), QPoint(20, 20), mime.get()));
    QTRY_COMPARE(m_player->calls.size(), 2);
    QCOMPARE(m_player->calls.constFirst().path, first);
    // Only the first URL is used: the second file, a .txt, does not become the transcript.
    QCOMPARE(m_state->document.documentPath, QString());
}

void TestDrops::textDraggedInTheEditorStillMoves()
{
    QMimeData mime;
    mime.setText(u"moved words"_s);
    // Plain text without URLs keeps the editor's normal drop, which inserts the words into the
    // empty editor.
    QVERIFY(sendDrop(m_fixture.editor().viewport(), QPoint(20, 10), &mime));
    QCOMPARE(m_fixture.editor().toPlainText(), u"moved words"_s);
    QVERIFY(m_player->calls.isEmpty());
}

void TestDrops::fileDroppedOnTheWindowElsewhere()
{
    const QString path = writeFile(u"talk.m4a"_s, "x");
    std::unique_ptr<QMimeData> mime(filesMime({path}));
    // The position labels take no drops themselves; the window gets them.
    QVERIFY(sendDrop(m_window, QPoint(420, 40), mime.get()));
    QTRY_COMPARE(m_player->calls.size(), 2);
    QCOMPARE(m_window->windowTitle(), app::MainWindow::caption() + u"  talk.m4a"_s);
    // A drag of a web address is no file.
    std::unique_ptr<QMimeData> web(new QMimeData);
    web->setUrls({QUrl(u"https://example.org/a.mp3"_s)});
    // The drop is rejected outright rather than accepted and ignored, so sendDrop reports false.
    QVERIFY(!sendDrop(m_window, QPoint(420, 40), web.get()));
}

void TestDrops::noDropsBeforeRegistration()
{
    app::Services services;
    services.dialogs = m_dialogs;
    services.player = m_player;
    app::ProcessState state;
    // Unlike the fixture's window, this one is built without onMainWindowCreated() and is never
    // shown.
    app::Program program(state, services);
    app::MainWindow &fresh = program.window();
    const QString path = writeFile(u"early.mp3"_s, "x");
    std::unique_ptr<QMimeData> mime(filesMime({path}));
    QVERIFY(!fresh.acceptDrops());
    QVERIFY(!sendDrop(&fresh, QPoint(420, 40), mime.get()));
    // Events are processed so that any deferred handling of the refused drop would already have
    // reached the player.
    QCoreApplication::processEvents();
    QVERIFY(m_player->calls.isEmpty());
    // After registration the same data is accepted and opens the recording.
    fresh.registerDropTarget();
    QVERIFY(fresh.acceptDrops());
    QVERIFY(sendDrop(&fresh, QPoint(420, 40), mime.get()));
    QTRY_COMPARE(m_player->calls.size(), 2);
}

QTEST_MAIN(TestDrops)
#include "tst_drops.moc"
