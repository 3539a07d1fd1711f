/*
 * Qt Test suite for the transcript document, which sits between an editor widget, a shared
 * document state and a dialog interface. It covers save, Save As, the save question, opening, long
 * loads done in parts, and conversion of word-processor files. init() gives each test a fresh
 * temporary folder, state, editor, scripted dialogs and document; cleanup() fails any test that
 * left a scripted answer unasked, then destroys the document first because it holds references to
 * the others. Dialog answers are queued on the scripted dialogs before the call that asks for
 * them. The status text and the path part are followed only through the document's signals, into
 * m_message and m_path. Failure cases build real file-system conditions: small tmpfs mounts in a
 * private mount namespace, a file size limit, a lowered effective user, FIFOs, links, and a helper
 * process killed in mid-save.
 */
#include "editor/converters.h"
#include "editor/rtf/rtf.h"
#include "editor/rtf/textproperties.h"
#include "editor/textcodec.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "support/scripteddialogs.h"
#include "support/testhelpers.h"

#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>

#include <condition_variable>
#include <csignal>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <pwd.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using editor::SaveAnswer;
using editor::TextFormat;
using testing::longRtf;

// Registers SaveAnswer with the meta-type system so that a QTest data column and QFETCH can carry
// it.
Q_DECLARE_METATYPE(editor::SaveAnswer)

namespace {

// Returns the whole file, or an empty array when it cannot be opened, so a missing file and an
// empty one read the same to callers.
QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// True only when the file opened and a single write call took every byte; a short write counts as
// failure.
bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Looks only at the opening group and control word, which is enough to tell an RTF save from a
// plain-text one.
bool isRtf(const QByteArray &bytes)
{
    return bytes.startsWith("{\\rtf");
}

// Lists files, links and special files including dot-named ones, which is how leftovers such as
// ".name.XXXXXXXX.vornel-save" are seen. Folders are not listed, so callers add them by name when
// they need them.
QStringList filesIn(const QString &dir)
{
    return QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

// A 256 KB file system on the folder, in a mount namespace of this thread's own, so that no mount outlives the
// test even when it crashes. Empty text when it is there; otherwise why not.
QString mountSmallFileSystem(const QString &dir)
{
    // Both steps are tried only on the first call, because the static is initialised once. Later
    // mounts land in the same namespace. Making every mount below / private keeps them from
    // propagating back to the rest of the system.
    static const bool isolated
        = ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
    // On failure, the returned reason is used as the QSKIP text by both callers.
    if (!isolated)
        return u"no mount namespace of our own (needs root): "_s + QString::fromLocal8Bit(std::strerror(errno));
    // Caps the tmpfs at 256 KB so that fillUp() exhausts it in a few dozen 4096-byte writes;
    // nosuid and nodev add nothing the tests need.
    if (::mount("tmpfs", QFile::encodeName(dir).constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=256k") != 0)
        return u"tmpfs cannot be mounted: "_s + QString::fromLocal8Bit(std::strerror(errno));
    return {};
}

// Writes until the file system is full.
void fillUp(const QString &path)
{
    // Unbuffered, so each block goes straight to the file system and the loop sees the failure as
    // soon as space runs out, not at a later flush.
    QFile filler(path);
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return;
    const QByteArray block(4096, 'x');
    // Stops at the first write that returns 0 or -1. The file stays, holding the space, and
    // QFile's destructor closes it.
    while (filler.write(block) > 0) { }
}

// Files larger than the limit cannot be written, as on a full disk (EFBIG instead of ENOSPC); any user may set it.
class FileSizeLimit
{
public:
    // Lowers only the soft RLIMIT_FSIZE and keeps the hard maximum, so that the destructor can
    // raise the soft limit again without privilege.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        const rlimit limit{bytes, m_old.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // Puts back the limit that was in force at construction, so only the code inside the object's
    // scope is limited.
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    // Not copyable, so the old limit is restored exactly once.
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

private:
    // The soft and hard limits read at construction.
    rlimit m_old{};
};

// Root may write in any folder; to be refused like a typist, the file operations run as nobody for a while.
class ActingAs
{
public:
    // Switches only when running as root and asked for a non-root user; otherwise m_changed stays
    // false and the object does nothing. The real user stays root, which is what lets seteuid(0)
    // switch back later.
    explicit ActingAs(uid_t uid)
        : m_changed(::geteuid() == 0 && uid != 0 && ::seteuid(uid) == 0)
    {
    }
    ~ActingAs()
    {
        // Nothing to undo when the constructor did not switch.
        if (!m_changed)
            return;
        // Fatal, so no later test runs as the wrong user.
        if (::seteuid(0) != 0)
            qFatal("cannot become root again");
        // A change of user leaves the process undumpable, which LeakSanitizer's check at exit cannot work with.
        ::prctl(PR_SET_DUMPABLE, 1);
    }
    // Not copyable, so root is restored once.
    ActingAs(const ActingAs &) = delete;
    ActingAs &operator=(const ActingAs &) = delete;

private:
    // Whether the constructor actually changed the effective user.
    bool m_changed;
};

// After a while, writes to the FIFO if somebody has opened it for reading; a reader that waits for a writer
// is then released, and the test sees what it read instead of hanging.
class LateWriter
{
public:
    // m_thread is declared last, so the mutex, condition variable and flags exist before the
    // thread body runs. The thread waits up to 3 seconds for stop(), then opens the path for
    // writing without blocking. On a FIFO with no reader that open fails (ENXIO), so a successful
    // open means a reader is there.
    explicit LateWriter(const QString &fifo)
        : m_thread([this, path = QFile::encodeName(fifo)] {
            std::unique_lock lock(m_mutex);
            // The predicate form returns true once m_stop is set, so a stop before the timeout
            // ends the thread and spurious wakeups are ignored.
            if (m_wake.wait_for(lock, std::chrono::seconds(3), [this] { return m_stop; }))
                return;
            const int fd = ::open(path.constData(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (fd < 0)
                return;
            // Set while the lock is still held; stop() joins before foundReader() is read, so the
            // read sees the final value.
            m_foundReader = true;
            // 13 is the length of the literal without its terminator. The result is ignored
            // because only the open matters.
            [[maybe_unused]] const ssize_t written = ::write(fd, "from a writer", 13);
            ::close(fd);
        })
    {
    }
    // Whether somebody had the FIFO open for reading, to be asked after stop().
    bool foundReader() const { return m_foundReader; }
    // m_stop is set under the mutex before the notify, so the thread cannot test the flag and then
    // miss the wake. The join makes foundReader() final.
    void stop()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }
    // Stopping here matters when a test returns early: destroying a joinable std::thread would end
    // the process.
    ~LateWriter() { stop(); }

private:
    // Guards m_stop and m_foundReader between the test thread and the writer thread.
    std::mutex m_mutex;
    std::condition_variable m_wake;
    // Set by stop(); ends the wait early so nothing is written.
    bool m_stop = false;
    // True once the open for writing succeeded after the wait.
    bool m_foundReader = false;
    std::thread m_thread;
};

// The text of the file, a long paragraph as one line however it is held.
QString textReadInOneGo(const QByteArray &rtf)
{
    // Reads the whole RTF in one pass into a throwaway document, as a reference for what the
    // parts-wise load must end up showing.
    QTextDocument whole;
    rtf::readRtf(rtf, &whole);
    QString text;
    for (QTextBlock block = whole.begin(); block.isValid(); block = block.next()) {
        // A block that continues the previous line is joined with no break; every other block
        // after the first starts a new line. Example: blocks "ab", "cd" (continuing) and "ef" give
        // "abcd\nef".
        if (block != whole.begin() && !rtf::continuesLine(block))
            text += u'\n';
        text += block.text();
    }
    return text;
}

bool setAge(const QString &path, int seconds)
{
    // Sets access and modification time alike. For example, 3600 dates the entry one hour back and
    // 2 * 24 * 3600 two days back.
    const timespec when{std::time(nullptr) - seconds, 0};
    const timespec times[2] = {when, when};
    // AT_SYMLINK_NOFOLLOW dates a link itself, not the file it points to, so the snapshot of a
    // link records the link's own age.
    return ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW) == 0;
}

// Every entry of the folder but one, with what it holds: a file's bytes, a link's target, a FIFO or a folder,
// each with its permissions and age.
QMap<QString, QByteArray> snapshot(const QString &dir, const QString &except)
{
    // Keyed by name, so two snapshots compare entry by entry with QMap's operator==.
    QMap<QString, QByteArray> entries;
    for (const QString &name :
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
        if (name == except)
            continue;
        struct stat info;
        const QByteArray native = QFile::encodeName(dir + u'/' + name);
        // Uses lstat so a link is described as a link, never as its target; an entry that vanished
        // meanwhile is left out.
        if (::lstat(native.constData(), &info) != 0)
            continue;
        // Mode in octal, modification time and owner uid lead the value, so any change of
        // permissions, type, age or ownership changes it. A 0600 regular file, for example, starts
        // "100600 ".
        QByteArray what = QByteArray::number(info.st_mode, 8) + ' ' + QByteArray::number(qint64(info.st_mtime)) + ' '
            + QByteArray::number(info.st_uid) + ' ';
        // Only regular files add their bytes and links their target. FIFOs and folders are known
        // by mode, age and owner alone.
        if (S_ISREG(info.st_mode))
            what += readAll(dir + u'/' + name);
        else if (S_ISLNK(info.st_mode))
            what += QFile::encodeName(QFile::symLinkTarget(dir + u'/' + name));
        entries.insert(name, what);
    }
    return entries;
}

} // namespace

// Qt Test runs each private slot in turn, with init() before and cleanup() after; a slot with a
// _data twin runs once per data row.
class TestTranscriptDocument : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void saveQuestionAnswers_data();
    void saveQuestionAnswers();
    void saveChoosesFormatByLastThreeBytes_data();
    void saveChoosesFormatByLastThreeBytes();
    void saveAsChoosesFormatByReturnedName_data();
    void saveAsChoosesFormatByReturnedName();
    void saveAsDialogIsAskedTheSameWayEveryTime();
    void unmodifiedSaveShowsHintAndLaterSaveGoesToPath();
    void savedMessageStaysUntilNextChange();
    void failedSaveKeepsOldFileAndState_data();
    void failedSaveKeepsOldFileAndState();
    void saveKeepsPermissions_data();
    void saveKeepsPermissions();
    void fullDiskKeepsTheOldFile_data();
    void fullDiskKeepsTheOldFile();
    void lookAlikeFilesSurviveEverySave_data();
    void lookAlikeFilesSurviveEverySave();
    void leftoverOfAKilledSaveGoesWithTheNextSave();
    void saveWritesThroughLinks_data();
    void saveWritesThroughLinks();
    void longestNamesSave();
    void noBreakSpaceIsKeptInPlainText();
    void yesWithFailedSaveKeepsTheWork();
    void newTranscriptClearsEverything();
    void loadTranscriptStopsAtZeroByte();
    void loadingIsNotAChangeAndCannotBeUndone();
    void loadedRtfThatIsNotRtfShowsItsText();
    void longRtfGoesOnLoadingAndEndsAsOneGoWould();
    void whatComesDuringALongLoadSeesTheWholeText_data();
    void whatComesDuringALongLoadSeesTheWholeText();
    void anotherTranscriptDuringALongLoadReplacesIt_data();
    void anotherTranscriptDuringALongLoadReplacesIt();
    void closingDuringALongLoadIsSafe_data();
    void closingDuringALongLoadIsSafe();
    void damagedRtfLoadsWhatWasReadAndSaysSo_data();
    void damagedRtfLoadsWhatWasReadAndSaysSo();
    void longLinesLoadInPartsAndSaveAsTheyWere_data();
    void longLinesLoadInPartsAndSaveAsTheyWere();
    void longRtfParagraphsLoadInPartsAndSaveAsTheyWere_data();
    void longRtfParagraphsLoadInPartsAndSaveAsTheyWere();
    void editingWhereALongLineIsSplit_data();
    void editingWhereALongLineIsSplit();
    void aBreakTypedInALongLineOutlivesItsPiece();
    void copyingAcrossTheJoinOfALongLine();
    void rtfSaveAndReopenKeepsFormatting();
    void loadedPlainTextDoesNotTakeTheCaretsFormat();
    void unreadableFileChangesNothing();
    void specialFilesAreRefused_data();
    void specialFilesAreRefused();
    void openDialogAsksForTheEditorsFilters();
    void openRoutesByFilterAndExtension_data();
    void openRoutesByFilterAndExtension();
    void cancelledOpenChangesNothing();
    void failedConversionChangesNothing();
    void libreOfficeConvertsDocx();

private:
    // Inserts at the end through a copy of the editor's cursor and sets it back, so the edit
    // reaches the document as a typist's change would and marks it modified.
    void type(const QString &text);
    // Installs a converter source with one Word-style converter; an empty error means conversion
    // succeeds with the given RTF.
    void useFakeConverter(const QByteArray &rtf, const QString &error = {});
    // Path of a name inside the per-test temporary folder.
    QString file(const QString &name) const { return m_dir->filePath(name); }

    // Created fresh in init(). cleanup() resets them explicitly so that the document goes before
    // the state, editor and dialogs it refers to.
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<editor::DocumentState> m_state;
    std::unique_ptr<editor::TranscriptEdit> m_editor;
    std::unique_ptr<testing::ScriptedDialogs> m_dialogs;
    std::unique_ptr<editor::TranscriptDocument> m_doc;
    // The status text as the document last reported it through messageChanged; init() seeds it
    // with the expected start text.
    QString m_message;
    // The path part as last sent by pathPartChanged; empty until a load or save sends one.
    QString m_path;
    // Each path handed to the fake converter, in call order.
    QStringList m_converted;
};

void TestTranscriptDocument::initTestCase()
{
    // Writing past the file size limit fails with EFBIG; by default the signal would end the test.
    std::signal(SIGXFSZ, SIG_IGN);
}

// Each test starts from a new temporary folder and new objects, so no file, answer or state
// carries over between tests.
void TestTranscriptDocument::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_state = std::make_unique<editor::DocumentState>();
    m_editor = std::make_unique<editor::TranscriptEdit>();
    m_dialogs = std::make_unique<testing::ScriptedDialogs>();
    // Seeded with the start text so that the check before the connections compares the document's
    // own first message with it.
    m_message = u"请拖放文件到标题栏"_s;
    m_path.clear();
    m_converted.clear();
    // The document keeps references to state, editor and dialogs, which must outlive it.
    m_doc = std::make_unique<editor::TranscriptDocument>(*m_state, *m_editor, *m_dialogs);
    // An empty converter list by default, so the open dialog shows only the built-in filters
    // unless a test installs a converter.
    m_doc->setConverterSource([] { return QList<editor::Converter>(); });
    // The status bar as the window keeps it: written only through the document's signals.
    QCOMPARE(m_doc->message(), m_message);
    // Connected after the first check, so m_message only ever changes through the document's
    // signal.
    connect(
        m_doc.get(), &editor::TranscriptDocument::messageChanged, this, [this](const QString &t) { m_message = t; });
    connect(m_doc.get(), &editor::TranscriptDocument::pathPartChanged, this, [this](const QString &t) { m_path = t; });
}

void TestTranscriptDocument::cleanup()
{
    // An answer queued but never asked means the code took another path than the test scripted.
    QVERIFY2(m_dialogs->allAnswersUsed(), "a scripted answer was not asked for");
    // The document goes first because it refers to the editor, the dialogs and the state.
    m_doc.reset();
    m_editor.reset();
    m_dialogs.reset();
    m_state.reset();
    m_dir.reset();
}

void TestTranscriptDocument::type(const QString &text)
{
    QTextCursor c = m_editor->textCursor();
    c.movePosition(QTextCursor::End);
    c.insertText(text);
    m_editor->setTextCursor(c);
}

void TestTranscriptDocument::useFakeConverter(const QByteArray &rtf, const QString &error)
{
    // Rebuilt each time the document asks, so every open sees the same single converter. convert
    // records the path and returns either the RTF or an empty array with the error.
    m_doc->setConverterSource([this, rtf, error] {
        editor::Converter c;
        c.name = u"Word/WPS文档"_s;
        c.patterns = {u"*.doc"_s, u"*.docx"_s, u"*.wps"_s, u"*.odt"_s};
        c.convert = [this, rtf, error](const QString &path) {
            m_converted.append(path);
            return editor::ConversionResult{error.isEmpty() ? rtf : QByteArray(), error};
        };
        return QList<editor::Converter>{c};
    });
}

void TestTranscriptDocument::saveQuestionAnswers_data()
{
    // pathName empty means the document has no file yet, so the question's Yes must go through
    // Save As.
    QTest::addColumn<QString>("pathName"); // the document's file, empty for none
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("saveAsName"); // what Save As returns, empty for Cancel, "-" for not shown
    QTest::addColumn<SaveAnswer>("result");
    QTest::addColumn<bool>("written");

    // The answer codes are as the row names give them: 5 for yes, 6 for no, 1 for cancel, and any
    // other code such as 0 counts as no.
    QTest::newRow("yes saves to the file and goes on") << u"a.txt"_s << 5 << u"-"_s << SaveAnswer::Proceed << true;
    QTest::newRow("yes on a new transcript then cancelled save as still goes on")
        << QString() << 5 << QString() << SaveAnswer::Proceed << false;
    QTest::newRow("yes on a new transcript saves where save as says")
        << QString() << 5 << u"b.rtf"_s << SaveAnswer::Proceed << true;
    QTest::newRow("no goes on without saving") << u"a.txt"_s << 6 << u"-"_s << SaveAnswer::Proceed << false;
    QTest::newRow("cancel stops") << u"a.txt"_s << 1 << u"-"_s << SaveAnswer::Cancelled << false;
    QTest::newRow("any other code counts as no") << u"a.txt"_s << 0 << u"-"_s << SaveAnswer::Proceed << false;
}

void TestTranscriptDocument::saveQuestionAnswers()
{
    QFETCH(QString, pathName);
    QFETCH(int, answer);
    QFETCH(QString, saveAsName);
    QFETCH(SaveAnswer, result);
    QFETCH(bool, written);

    // A real "old" file is made only when there is a path, so a row that writes can be told from
    // one that does not.
    const QString path = pathName.isEmpty() ? QString() : file(pathName);
    if (!path.isEmpty())
        QVERIFY(writeFile(path, "old"));
    m_state->documentPath = path;
    type(u"改过的稿子"_s);
    QCOMPARE(m_state->documentModified, 1);

    // The question is answered first; a Save As answer is queued only for rows that expect the
    // Save As dialog, and unused answers fail cleanup.
    m_dialogs->answerMessage(answer);
    if (saveAsName != u"-")
        m_dialogs->answerSave(saveAsName.isEmpty() ? QString() : file(saveAsName));

    // Exactly one question, with the caption, text, three buttons and question icon checked below.
    QCOMPARE(m_doc->askToSave(), result);
    QCOMPARE(m_dialogs->messages.size(), 1);
    const auto &asked = m_dialogs->messages.constFirst();
    QCOMPARE(asked.text, u"文件已经被修改，是否保存？"_s);
    QCOMPARE(asked.caption, u"询问"_s);
    QCOMPARE(asked.buttons, common::Buttons::YesNoCancel);
    QCOMPARE(asked.icon, common::Icon::Question);

    // The file that should have been written: Save As's answer when it gave one, otherwise the
    // document's own. For "yes on a new transcript saves where save as says", that is b.rtf.
    const QString target = saveAsName != u"-" && !saveAsName.isEmpty() ? file(saveAsName) : path;
    QCOMPARE(m_state->documentModified, written ? 0 : 1);
    // The editor text survives every answer, including Cancel.
    QCOMPARE(m_editor->toPlainText(), u"改过的稿子"_s);
    if (!target.isEmpty())
        QCOMPARE(readAll(target) != "old" && !readAll(target).isEmpty(), written);

    // Without changes nothing is asked.
    m_state->documentModified = 0;
    // With no change, askToSave proceeds without asking, so the question count stays at one.
    QCOMPARE(m_doc->askToSave(), SaveAnswer::Proceed);
    QCOMPARE(m_dialogs->messages.size(), 1);
}

void TestTranscriptDocument::saveChoosesFormatByLastThreeBytes_data()
{
    QTest::addColumn<QString>("name");
    // Worked cases: "notestxt" ends in "txt", so plain text; "letter.docx" ends in "ocx", so Save
    // As; "notes.Rtf" becomes RTF because case is ignored.
    QTest::addColumn<int>("format"); // 0 plain, 1 RTF, -1 Save As

    QTest::newRow("lower-case txt") << u"notes.txt"_s << 0;
    QTest::newRow("capital TXT is text too") << u"NOTES.TXT"_s << 0;
    QTest::newRow("txt without a dot is text") << u"notestxt"_s << 0;
    QTest::newRow("chinese name") << u"讲话稿.txt"_s << 0;
    QTest::newRow("mixed-case rtf") << u"notes.Rtf"_s << 1;
    QTest::newRow("word document goes to save as") << u"letter.doc"_s << -1;
    QTest::newRow("docx goes to save as") << u"letter.docx"_s << -1;
    QTest::newRow("no file goes to save as") << QString() << -1;
}

void TestTranscriptDocument::saveChoosesFormatByLastThreeBytes()
{
    QFETCH(QString, name);
    QFETCH(int, format);

    const QString path = name.isEmpty() ? QString() : file(name);
    m_state->documentPath = path;
    type(u"第一段\n第二段"_s);
    // Save As is cancelled, so nothing is written and the document stays modified on its old path.
    if (format < 0)
        m_dialogs->answerSave(QString());
    m_doc->saveTranscript();

    if (format < 0) {
        QCOMPARE(m_dialogs->saveRequests.size(), 1);
        QCOMPARE(m_state->documentModified, 1);
        QCOMPARE(m_state->documentPath, path);
        // Even a name that was given must not have been created by the cancelled route.
        if (!path.isEmpty())
            QVERIFY(!QFile::exists(path));
        return;
    }
    const QByteArray bytes = readAll(path);
    if (format == 0) {
        // Plain text is compared byte for byte with the encoder's output, line break included.
        QCOMPARE(bytes, editor::encodePlainText(u"第一段\n第二段"_s));
        QCOMPARE(m_doc->textFormat(), TextFormat::PlainText);
    } else {
        QVERIFY(isRtf(bytes));
        QCOMPARE(m_doc->textFormat(), TextFormat::RichText);
    }
    QCOMPARE(m_state->documentModified, 0);
    QCOMPARE(m_state->documentPath, path);
    // The path part is sent again on success, matching the document's path.
    QCOMPARE(m_path, path);
    QCOMPARE(m_message, u"保存成功!"_s);
}

void TestTranscriptDocument::saveAsChoosesFormatByReturnedName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("plain");

    QTest::newRow("txt") << u"a.txt"_s << true;
    QTest::newRow("capital TXT") << u"a.TXT"_s << true;
    QTest::newRow("rtf") << u"a.rtf"_s << false;
    QTest::newRow("a word name gets rtf") << u"a.doc"_s << false;
    QTest::newRow("a name without extension gets rtf") << u"a"_s << false;
}

void TestTranscriptDocument::saveAsChoosesFormatByReturnedName()
{
    QFETCH(QString, name);
    QFETCH(bool, plain);

    type(u"abc"_s);
    // Proves Save As writes even with nothing modified, unlike Save.
    m_state->documentModified = 0; // Save As saves whether or not anything changed
    // The second argument is the filter index the dialog reports; the format still follows the
    // returned name, so "a.doc" and "a" with filter 1 both get RTF.
    m_dialogs->answerSave(file(name), plain ? 0 : 1);
    m_doc->saveTranscriptAs();

    // Plain rows must hold exactly "abc", with no RTF wrapper and no added line end.
    const QByteArray bytes = readAll(file(name));
    QCOMPARE(isRtf(bytes), !plain);
    if (plain)
        QCOMPARE(bytes, QByteArray("abc"));
    QCOMPARE(m_state->documentPath, file(name));
    QCOMPARE(m_path, file(name));
    QCOMPARE(m_message, u"保存成功!"_s);
}

void TestTranscriptDocument::saveAsDialogIsAskedTheSameWayEveryTime()
{
    type(u"x"_s);
    m_dialogs->answerSave(QString());
    m_dialogs->answerSave(QString());
    m_doc->saveTranscriptAs();
    m_doc->saveTranscriptAs();
    QCOMPARE(m_dialogs->saveRequests.size(), 2);
    for (const common::FileRequest &r : std::as_const(m_dialogs->saveRequests)) {
        QCOMPARE(r.title, u"另存为"_s);
        QCOMPARE(r.filters, QStringList({u"文本文件(*.txt)"_s, u"富文本文件(*.rtf)"_s}));
        QCOMPARE(r.selectedFilter, 0);
        QCOMPARE(r.fileName, QString());
    }
    QCOMPARE(m_state->documentModified, 1);
    QCOMPARE(m_state->documentPath, QString());
}

void TestTranscriptDocument::unmodifiedSaveShowsHintAndLaterSaveGoesToPath()
{
    const QString path = file(u"a.txt"_s);
    QVERIFY(writeFile(path, "old"));
    m_doc->loadTranscript(path, TextFormat::PlainText);
    QCOMPARE(m_path, path);

    m_doc->saveTranscript();
    QCOMPARE(m_path, u"提示：文档还未做任何修改，无法保存！"_s);
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(readAll(path), QByteArray("old"));

    type(u" new"_s);
    // A typed change leaves the hint in place; only the next successful save puts the path back.
    QCOMPARE(m_path, u"提示：文档还未做任何修改，无法保存！"_s);
    m_doc->saveTranscript();
    QCOMPARE(readAll(path), QByteArray("old new"));
    QCOMPARE(m_path, path);
}

void TestTranscriptDocument::savedMessageStaysUntilNextChange()
{
    type(u"a"_s);
    QCOMPARE(m_message, QString()); // the first change clears the start text
    m_state->documentPath = file(u"a.rtf"_s);
    m_doc->saveTranscript();
    QCOMPARE(m_message, u"保存成功!"_s);
    QCOMPARE(m_state->documentModified, 0);

    m_editor->moveCursor(QTextCursor::Start);
    QCOMPARE(m_message, u"保存成功!"_s);
    QCOMPARE(m_state->documentModified, 0);

    type(u"b"_s);
    QCOMPARE(m_message, QString());
    QCOMPARE(m_state->documentModified, 1);
}

void TestTranscriptDocument::failedSaveKeepsOldFileAndState_data()
{
    // Each kind makes the save fail in one real way; reason is the last part of the error box
    // text.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("read-only file") << u"readonly"_s << u"没有写入权限"_s;
    QTest::newRow("missing folder") << u"missing"_s << u"文件夹不存在"_s;
    QTest::newRow("a folder by that name") << u"folder"_s << u"已有同名的文件夹"_s;
    QTest::newRow("a folder that takes no new file") << u"lockedfolder"_s << u"没有写入权限"_s;
    QTest::newRow("a read-only file system") << u"readonlyfs"_s << u"只读文件系统"_s;
    QTest::newRow("a FIFO by that name") << u"fifo"_s << u"不是普通文件"_s;
}

void TestTranscriptDocument::failedSaveKeepsOldFileAndState()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);

    // Set per kind below; stays empty only if no branch sets it.
    QString path;
    // The user the save runs as, switched by ActingAs only for the locked-folder case when running
    // as root.
    uid_t actor = ::geteuid();
    const QString disk = file(u"disk"_s);
    // Declared before the mount, so the file system is detached on every exit, QSKIP and failed
    // checks included.
    const auto unmount = qScopeGuard([&] {
        if (kind == u"readonlyfs")
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    });
    // The file is written while the tmpfs is still writable, then the whole mount is made
    // read-only.
    if (kind == u"readonlyfs") {
        QVERIFY(QDir().mkdir(disk));
        const QString why = mountSmallFileSystem(disk);
        if (!why.isEmpty())
            QSKIP(qPrintable(u"no file system to make read-only: "_s + why));
        path = disk + u"/a.txt"_s;
        QVERIFY(writeFile(path, "old words"));
        QVERIFY(::mount(nullptr, QFile::encodeName(disk).constData(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0);
    } else if (kind == u"readonly") {
        path = file(u"locked.txt"_s);
        QVERIFY(writeFile(path, "old words"));
        QVERIFY(QFile::setPermissions(path, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    } else if (kind == u"missing") {
        path = file(u"nowhere/a.txt"_s);
    } else if (kind == u"fifo") {
        path = file(u"pipe.txt"_s);
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    } else if (kind == u"folder") {
        path = file(u"sub.txt"_s);
        QVERIFY(QDir(m_dir->path()).mkdir(u"sub.txt"_s));
    } else {
        // The file may be written, its folder takes no new file: the typist is not root, and root is not.
        const passwd *nobody = ::getpwnam("nobody");
        if (::geteuid() == 0 && !nobody)
            QSKIP("running as root, and there is no user nobody to be refused as");
        // Root is refused nothing, so when running as root the save is done as nobody; otherwise
        // as the current user.
        actor = ::geteuid() == 0 ? nobody->pw_uid : ::geteuid();
        QVERIFY(QDir(m_dir->path()).mkdir(u"locked"_s));
        path = file(u"locked/a.txt"_s);
        QVERIFY(writeFile(path, "old words"));
        // The file belongs to the acting user, so it could be written in place even though its
        // folder takes no new entries.
        QVERIFY(::chown(QFile::encodeName(path).constData(), actor, gid_t(-1)) == 0);
        // 0755 lets another user pass through the temporary folder into locked.
        QVERIFY(::chmod(QFile::encodeName(m_dir->path()).constData(), 0755) == 0);
        // 0555 allows no new entry or rename inside locked, so a save that goes through a new file
        // there must fail.
        QVERIFY(::chmod(QFile::encodeName(file(u"locked"_s)).constData(), 0555) == 0);
    }
    m_state->documentPath = path;
    // Reset because the start text is what must remain after a failed save.
    m_message = u"请拖放文件到标题栏"_s;
    // Signals are blocked while typing so the change neither clears the start text nor is
    // reported; modified is then set by hand.
    m_editor->blockSignals(true);
    type(u"new words"_s);
    m_editor->blockSignals(false);
    m_state->documentModified = 1;

    // The error box's OK.
    m_dialogs->answerMessage(common::AnswerOk);
    {
        // Scoped so the original user is back before the checks and before the chmod that follows.
        const ActingAs typist(actor);
        m_doc->saveTranscript();
    }
    // Writable again so the temporary folder can be removed afterwards.
    if (kind == u"lockedfolder")
        QVERIFY(::chmod(QFile::encodeName(file(u"locked"_s)).constData(), 0755) == 0);

    QCOMPARE(m_dialogs->messages.size(), 1);
    const auto &box = m_dialogs->messages.constFirst();
    // The error text is the fixed prefix, the path, a fixed middle with \r\n line breaks, and the
    // reason for this kind.
    QCOMPARE(box.text, u"保存"_s + path + u"失败！\r\n可能该文件已被打开。\r\n原因："_s + reason);
    QCOMPARE(box.caption, u"错误"_s);
    QCOMPARE(box.buttons, common::Buttons::Ok);
    QCOMPARE(box.icon, common::Icon::Error);
    QCOMPARE(m_state->documentModified, 1);
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(m_message, u"请拖放文件到标题栏"_s);
    // No pathPartChanged was sent, so the path part stays empty.
    QCOMPARE(m_path, QString());
    // Only kinds with a real old file can check its bytes; the others had none.
    if (kind == u"readonly" || kind == u"lockedfolder" || kind == u"readonlyfs")
        QCOMPARE(readAll(path), QByteArray("old words"));
    // No temporary file, whose name would hold ".txt.", may be left in the folder.
    QVERIFY(filesIn(m_dir->path()).filter(u".txt."_s).isEmpty());
    // The locked folder still holds only the original file.
    if (kind == u"lockedfolder")
        QCOMPARE(filesIn(file(u"locked"_s)), QStringList{u"a.txt"_s});
}

void TestTranscriptDocument::saveKeepsPermissions_data()
{
    QTest::addColumn<int>("mode");
    // For the last row the file belongs to nobody and the save runs as root.
    QTest::addColumn<bool>("othersFile"); // owned by another user, saved by root

    QTest::newRow("a private transcript stays private") << 0600 << false;
    QTest::newRow("one shared with the group stays so") << 0640 << false;
    QTest::newRow("one the group may write too") << 0664 << false;
    QTest::newRow("root saving a typist's file leaves it the typist's") << 0600 << true;
}

void TestTranscriptDocument::saveKeepsPermissions()
{
    QFETCH(int, mode);
    QFETCH(bool, othersFile);

    const QString path = file(u"shared.txt"_s);
    const QByteArray native = QFile::encodeName(path);
    QVERIFY(writeFile(path, "old"));
    QVERIFY(::chmod(native.constData(), mode_t(mode)) == 0);
    uid_t owner = ::geteuid();
    if (othersFile) {
        const passwd *nobody = ::getpwnam("nobody");
        // Changing a file's owner to another user needs root.
        if (::geteuid() != 0 || !nobody)
            QSKIP("needs root and a user nobody");
        owner = nobody->pw_uid;
        QVERIFY(::chown(native.constData(), owner, gid_t(-1)) == 0);
    }
    m_state->documentPath = path;
    type(u"new"_s);
    m_doc->saveTranscript();
    QCOMPARE(readAll(path), QByteArray("new"));
    struct stat info;
    QVERIFY(::stat(native.constData(), &info) == 0);
    // All twelve permission bits must be those set before the save; for 0664 that includes group
    // write.
    QCOMPARE(int(info.st_mode & 07777), mode);
    // The owner must survive too, so root saving nobody's file leaves it nobody's.
    QCOMPARE(info.st_uid, owner);
    // No temporary file may stay beside it.
    QCOMPARE(filesIn(m_dir->path()), QStringList({u"shared.txt"_s}));
}

void TestTranscriptDocument::fullDiskKeepsTheOldFile_data()
{
    // Every combination of the four columns makes a row: 2 × 2 × 2 × 2 = 16.
    QTest::addColumn<bool>("fileSystem"); // a full tmpfs, or else a file size limit
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("kilobytes");
    QTest::addColumn<bool>("saveAs");

    // Below 16 KB, the size of QFileDevice's buffer, the error used to come only at commit().
    for (const bool fileSystem : {true, false}) {
        for (const bool saveAs : {false, true}) {
            for (const QString &name : {u"稿.txt"_s, u"稿.rtf"_s}) {
                for (const int kilobytes : {12, 40}) {
                    QTest::addRow("%s, %s of %d KB to %s", fileSystem ? "full disk" : "file size limit",
                        saveAs ? "Save As" : "Save", kilobytes, qPrintable(name))
                        << fileSystem << name << kilobytes << saveAs;
                }
            }
        }
    }
}

void TestTranscriptDocument::fullDiskKeepsTheOldFile()
{
    QFETCH(bool, fileSystem);
    QFETCH(QString, name);
    QFETCH(int, kilobytes);
    QFETCH(bool, saveAs);

    // The folder is made in both cases; only the full-disk rows mount a tmpfs on it.
    const QString disk = file(u"disk"_s);
    QVERIFY(QDir().mkdir(disk));
    if (fileSystem) {
        const QString why = mountSmallFileSystem(disk);
        if (!why.isEmpty())
            QSKIP(qPrintable(u"no small file system to fill: "_s + why));
    }
    // Declared after a possible QSKIP, which returns before anything is mounted.
    const auto unmount = qScopeGuard([&] {
        if (fileSystem)
            ::umount2(QFile::encodeName(disk).constData(), MNT_DETACH);
    });

    const QString oldPath = disk + u"/old.txt"_s;
    QVERIFY(writeFile(oldPath, "old words"));
    const QString target = disk + u'/' + name;
    // For Save the old file is renamed to the target, so the save must replace a file that exists.
    // For Save As the document stays on old.txt and the target is new.
    if (!saveAs) {
        QVERIFY(QFile::rename(oldPath, target));
        m_state->documentPath = target;
    } else {
        m_state->documentPath = oldPath;
    }
    const QString pathBefore = m_state->documentPath;
    const bool plain = name.endsWith(u".txt"_s);
    // Two bytes a character in GBK text, eight as RTF's \'hh\'hh.
    type(QString(kilobytes * 1024 / (plain ? 2 : 8), QChar(u'字')));
    const qsizetype size
        = plain ? editor::encodePlainText(m_editor->toPlainText()).size() : rtf::writeRtf(m_editor->document()).size();
    // Guarantees that each size falls on the intended side of 16 KB; the size is printed if not.
    QVERIFY2((size < 16 * 1024) == (kilobytes < 16), qPrintable(QString::number(size)));
    // Filling comes after the old file is written, so it exists while the filler takes all the
    // remaining space.
    if (fileSystem)
        fillUp(disk + u"/filler"_s);
    // The listing includes the filler, so the final comparison means no file was added or removed.
    const QStringList before = filesIn(disk);

    if (saveAs)
        m_dialogs->answerSave(target, plain ? 0 : 1);
    m_dialogs->answerMessage(common::AnswerOk);
    {
        // The 4096-byte limit holds only around the save, so the test's own setup writes are not
        // limited; every text here is larger.
        std::unique_ptr<FileSizeLimit> limit;
        if (!fileSystem)
            limit = std::make_unique<FileSizeLimit>(4096);
        if (saveAs)
            m_doc->saveTranscriptAs();
        else
            m_doc->saveTranscript();
    }

    QCOMPARE(m_dialogs->messages.size(), 1);
    // The expected text is built with saveFailedText: a full tmpfs and a file size limit each give
    // their own reason.
    QCOMPARE(m_dialogs->messages.constFirst().text,
        editor::TranscriptDocument::saveFailedText(target, fileSystem ? u"磁盘空间不足"_s : u"文件太大"_s));
    QCOMPARE(m_dialogs->messages.constFirst().icon, common::Icon::Error);
    // Empty because the typing already cleared the start text, and a failed save sets no message.
    QCOMPARE(m_message, QString());
    QCOMPARE(m_path, QString());
    QCOMPARE(m_state->documentModified, 1);
    // For Save As the document keeps old.txt, which must still hold its words.
    QCOMPARE(m_state->documentPath, pathBefore);
    QCOMPARE(readAll(pathBefore), QByteArray("old words"));
    QCOMPARE(filesIn(disk), before);
}

void TestTranscriptDocument::lookAlikeFilesSurviveEverySave_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("saveAs");

    // Four rows: Save and Save As, each to a .txt and an .rtf transcript.
    for (const bool saveAs : {false, true}) {
        for (const QString &name : {u"稿.txt"_s, u"稿.rtf"_s})
            QTest::addRow("%s to %s", saveAs ? "Save As" : "Save", qPrintable(name)) << name << saveAs;
    }
}

// The typist's own files beside the transcript, named, dated and filled as leftovers of a killed save could be,
// and files whose names are exactly those of leftovers but which are links, folders, shared or not ours.
void TestTranscriptDocument::lookAlikeFilesSurviveEverySave()
{
    QFETCH(QString, name);
    QFETCH(bool, saveAs);

    const QString path = file(name);
    const QString text = u"第一段：会议开始。第二段：主持人讲话。"_s;
    type(text);
    // The bytes the document itself would write, so look-alikes can hold exactly the transcript, a
    // longer text starting with it, or a different one.
    const QByteArray saved = m_doc->editorText(name.endsWith(u".txt"_s) ? TextFormat::PlainText : TextFormat::RichText);
    QVERIFY(writeFile(path, saved));

    const QByteArray sameStart = saved + "and an older tail";
    const QByteArray different = saved.left(64) + "other words entirely";
    // Full-path suffixes such as "稿.txt.MyCopy" and "稿.txt~". The last one has the leftover ending
    // but lacks the leading dot.
    const QList<std::pair<QString, QByteArray>> copies = {
        {u".MyCopy"_s, sameStart},
        {u".LiMing"_s, saved},
        {u".oldRTF"_s, sameStart},
        {u".OtherB"_s, different},
        {u".ProofA"_s, different},
        {u".wangXF"_s, saved},
        {u".myNote"_s, QByteArray()},
        {u".cbfssu"_s, sameStart},
        {u".QxWbTe"_s, QByteArray()},
        {u".BACKUP"_s, saved},
        {u".bak"_s, saved},
        {u"~"_s, saved},
        {u".ABCDEFGH.vornel-save"_s, saved},
    };
    for (const auto &[suffix, bytes] : copies)
        QVERIFY(writeFile(path + suffix, bytes));
    // Each near miss breaks the leftover pattern, a dot, the name, a dot, eight letters or digits
    // and ".vornel-save", in one way: no middle part, three or nine characters, a '-', a trailing
    // '~', capitals, a changed name, or another transcript's name.
    const QStringList nearMisses = {
        u"."_s + name + u".vornel-save"_s,
        u"."_s + name + u".abc.vornel-save"_s,
        u"."_s + name + u".ABCDEFGHI.vornel-save"_s,
        u"."_s + name + u".ABCDEFG-.vornel-save"_s,
        u"."_s + name + u".ABCDEFGH.vornel-save~"_s,
        u"."_s + name + u".ABCDEFGH.VORNEL-SAVE"_s,
        u"."_s + name + u"x.ABCDEFGH.vornel-save"_s,
        u".other.rtf.ABCDEFGH.vornel-save"_s,
    };
    for (const QString &n : nearMisses)
        QVERIFY(writeFile(file(n), n.size() % 2 ? saved : QByteArray()));
    // Names of exactly the leftover shape, each argument eight characters long, but none of them a
    // plain single-linked file of ours.
    const QString exact = u"."_s + name + u".%1.vornel-save"_s;
    QVERIFY(QFile::link(path + u".MyCopy"_s, file(exact.arg(u"Link0001"_s))));
    QVERIFY(QDir().mkdir(file(exact.arg(u"Folder01"_s))));
    // A hard link to another file, so both names share one file with a link count of two.
    QVERIFY(::link(QFile::encodeName(path + u".LiMing"_s).constData(),
                QFile::encodeName(file(exact.arg(u"Shared01"_s))).constData())
        == 0);
    QVERIFY(::mkfifo(QFile::encodeName(file(exact.arg(u"Fifo0001"_s))).constData(), 0600) == 0);
    // Only root can give a file to nobody, so this entry appears only when running as root and the
    // user exists.
    if (const passwd *nobody = ::getpwnam("nobody"); nobody && ::geteuid() == 0) {
        const QString theirs = file(exact.arg(u"Nobody01"_s));
        QVERIFY(writeFile(theirs, saved));
        QVERIFY(::chown(QFile::encodeName(theirs).constData(), nobody->pw_uid, gid_t(-1)) == 0);
    }
    // Everything but the transcript is dated two days back, as the leftovers of an old killed save
    // would be; the folder is added by name because filesIn() lists no folders.
    for (const QString &n : filesIn(m_dir->path()) + QStringList{exact.arg(u"Folder01"_s)}) {
        if (n != name)
            QVERIFY(setAge(file(n), 2 * 24 * 3600));
    }
    // Everything in the folder except the transcript: content, mode, age and owner.
    const QMap<QString, QByteArray> before = snapshot(m_dir->path(), name);

    // Two rounds, so a second save, run after the first has come and gone, leaves them alone too.
    // For Save As the document starts from elsewhere.txt each time.
    for (int i = 0; i < 2; ++i) {
        type(u"又一段。"_s);
        if (saveAs) {
            m_state->documentPath = file(u"elsewhere.txt"_s);
            m_dialogs->answerSave(path, name.endsWith(u".txt"_s) ? 0 : 1);
            m_doc->saveTranscriptAs();
        } else {
            m_state->documentPath = path;
            m_doc->saveTranscript();
        }
        QCOMPARE(m_message, u"保存成功!"_s);
    }
    // The transcript did grow, so both saves really wrote it.
    QVERIFY(readAll(path).size() > saved.size());
    // Every other entry is unchanged to the byte, the permission bit, the second and the owner.
    QCOMPARE(snapshot(m_dir->path(), name), before);
}

// A save killed once its temporary file was complete leaves that file, and the transcript as it was. While that
// save still runs its file is not touched; once it is killed, the next save takes it away.
void TestTranscriptDocument::leftoverOfAKilledSaveGoesWithTheNextSave()
{
    const QString path = file(u"大稿.rtf"_s);
    QVERIFY(writeFile(path, "{\\rtf1 old}"));
    // An hour-old empty look-alike that must survive every save.
    QVERIFY(writeFile(path + u".cbfssu"_s, QByteArray()));
    QVERIFY(setAge(path + u".cbfssu"_s, 3600));
    // The leftover pattern: a dot, the transcript's name, a dot, eight ASCII letters or digits,
    // and ".vornel-save".
    const QRegularExpression leftoverName(u"^\\.大稿\\.rtf\\.[A-Za-z0-9]{8}\\.vornel-save$"_s);

    QProcess save;
    // A helper program beside the test binary, given the path and the RTF to save.
    save.setProgram(QCoreApplication::applicationDirPath() + u"/interruptedsave"_s);
    save.setArguments({path, u"{\\rtf1 the killed save}"_s});
    save.start();
    QVERIFY2(save.waitForStarted(), qPrintable(save.errorString()));
    // Kills the helper on any early exit so it never outlives the test.
    const auto end = qScopeGuard([&] {
        save.kill();
        save.waitForFinished();
    });
    // Each wait allows 20 s; the helper announces with one line that its temporary file is
    // complete.
    while (!save.canReadLine())
        QVERIFY2(save.waitForReadyRead(20000), "the interrupted save never wrote its file");
    QCOMPARE(save.readLine(), QByteArray("written\n"));
    const QStringList leftovers = filesIn(m_dir->path()).filter(leftoverName);
    QCOMPARE(leftovers.size(), 1);
    const QString leftover = file(leftovers.constFirst());
    // Aged an hour, so that age alone cannot be what keeps it while the helper lives.
    QVERIFY(setAge(leftover, 3600));

    m_state->documentPath = path;
    type(u"一"_s);
    // Saved while the helper still runs: its temporary file must stay.
    m_doc->saveTranscript();
    QCOMPARE(m_message, u"保存成功!"_s);
    QVERIFY2(QFileInfo::exists(leftover), "the file of a save still running was removed");

    // SIGKILL gives the helper no chance to clean up, so its file is now a true leftover.
    QVERIFY(::kill(save.processId(), SIGKILL) == 0);
    QVERIFY(save.waitForFinished());
    QCOMPARE(save.exitStatus(), QProcess::CrashExit);
    QVERIFY(QFileInfo::exists(leftover));
    // The killed save never replaced the transcript; the file ends with the first save's text.
    QVERIFY(textReadInOneGo(readAll(path)).endsWith(u"一"_s));

    type(u"二"_s);
    m_doc->saveTranscript();
    QCOMPARE(m_message, u"保存成功!"_s);
    // The next save takes the dead save's file away.
    QVERIFY(!QFileInfo::exists(leftover));
    // Sorted by name, only the transcript and the look-alike remain.
    QCOMPARE(filesIn(m_dir->path()), QStringList({u"大稿.rtf"_s, u"大稿.rtf.cbfssu"_s}));
}

void TestTranscriptDocument::saveWritesThroughLinks_data()
{
    // Each line is "link>target", with the target relative to the link's folder.
    QTest::addColumn<QString>("link"); // link name -> what it points to, one pair a line
    QTest::addColumn<QString>("real"); // the file that is written, below the folder

    QTest::newRow("a link beside the file") << u"稿.txt>真稿.txt"_s << u"真稿.txt"_s;
    QTest::newRow("a link into another folder") << u"稿.txt>sub/真稿.txt"_s << u"sub/真稿.txt"_s;
    QTest::newRow("a link to a link") << u"稿.txt>l2.txt\nl2.txt>sub/真稿.txt"_s << u"sub/真稿.txt"_s;
    QTest::newRow("a link to a file not there yet") << u"稿.txt>sub/新稿.txt"_s << u"sub/新稿.txt"_s;
}

void TestTranscriptDocument::saveWritesThroughLinks()
{
    QFETCH(QString, link);
    QFETCH(QString, real);

    QVERIFY(QDir().mkdir(file(u"sub"_s)));
    // A real name containing "新" marks a target that does not exist yet.
    const bool existed = !real.contains(u"新"_s);
    if (existed) {
        QVERIFY(writeFile(file(real), "old"));
        // 0600, so the permission check below can see whether the mode survived the save.
        QVERIFY(::chmod(QFile::encodeName(file(real)).constData(), 0600) == 0);
    }
    QMap<QString, QString> links;
    for (const QString &line : link.split(u'\n')) {
        const QStringList pair = line.split(u'>');
        links.insert(pair.at(0), pair.at(1));
        // Relative targets, resolved from the folder that holds the link.
        QVERIFY(QFile::link(pair.at(1), file(pair.at(0))));
    }

    m_state->documentPath = file(u"稿.txt"_s);
    type(u"新的话"_s);
    m_doc->saveTranscript();
    QCOMPARE(m_message, u"保存成功!"_s);
    // The final target holds the new text.
    QCOMPARE(readAll(file(real)), editor::encodePlainText(u"新的话"_s));
    // The real file is still a file, not replaced by a link.
    QVERIFY(!QFileInfo(file(real)).isSymLink());
    for (auto it = links.cbegin(); it != links.cend(); ++it)
        QCOMPARE(QFile::symLinkTarget(file(it.key())), QFileInfo(file(it.value())).absoluteFilePath());
    if (existed)
        QCOMPARE(QFileInfo(file(real)).permissions() & 0x0077, QFileDevice::Permissions());
    // Only the links and the one real file exist; "sub" is a folder and is not counted.
    QCOMPARE(filesIn(file(u"sub"_s)).size() + filesIn(m_dir->path()).size(), links.size() + 1);
}

// The temporary file's name is longer than the transcript's; a name near the system's limit still saves, and
// the leftovers of killed saves of it are found by the shortened name.
void TestTranscriptDocument::longestNamesSave()
{
    // 83 characters of three UTF-8 bytes each plus ".txt" make 83 × 3 + 4 = 253 bytes, which the
    // next check confirms for the local encoding.
    const QString name = QString(83, u'稿') + u".txt"_s;
    QCOMPARE(QFile::encodeName(name).size(), 253);
    const QString path = file(name);
    // 1 + 77 × 3 + 9 + 12 = 253 bytes. It carries only the first 77 characters of the name, the
    // shortened form under which leftovers of this transcript are found.
    const QString leftover = file(u"."_s + QString(77, u'稿') + u".Zz09Zz09.vornel-save"_s);
    QVERIFY(writeFile(leftover, "half"));
    m_state->documentPath = path;
    type(u"长名字"_s);
    m_doc->saveTranscript();
    QCOMPARE(m_message, u"保存成功!"_s);
    QCOMPARE(readAll(path), editor::encodePlainText(u"长名字"_s));
    // The old leftover was removed and no new one stays.
    QCOMPARE(filesIn(m_dir->path()), QStringList{name});
}

void TestTranscriptDocument::noBreakSpaceIsKeptInPlainText()
{
    // Two no-break spaces and a closing U+2028 line separator.
    type(u"第一段\n姓名：\u00A0\u00A0张三\u2028"_s);
    const QString path = file(u"a.txt"_s);
    m_state->documentPath = path;
    m_doc->saveTranscript();
    // GB18030 has U+00A0 as four bytes.
    QCOMPARE(readAll(path),
        QByteArray("\xB5\xDA\xD2\xBB\xB6\xCE\r\n\xD0\xD5\xC3\xFB\xA3\xBA\x81\x30\x84\x32\x81\x30\x84\x32\xD5\xC5\xC8"
                   "\xFD\r\n"));
    // On reload every line end reads back as U+2029, including the one that was U+2028, while the
    // no-break spaces stay.
    m_doc->loadTranscript(path, TextFormat::PlainText);
    QCOMPARE(m_editor->document()->toRawText(), u"第一段\u2029姓名：\u00A0\u00A0张三\u2029"_s);
}

void TestTranscriptDocument::yesWithFailedSaveKeepsTheWork()
{
    const QString path = file(u"nowhere/a.txt"_s);
    m_state->documentPath = path;
    type(u"一天的工作"_s);
    m_dialogs->answerMessage(common::AnswerYes);
    m_dialogs->answerMessage(common::AnswerOk);
    QCOMPARE(m_doc->askToSave(), SaveAnswer::Cancelled);
    QCOMPARE(m_dialogs->messages.size(), 2);
    QCOMPARE(m_dialogs->messages.at(1).caption, u"错误"_s);
    QCOMPARE(m_state->documentModified, 1);
    QCOMPARE(m_editor->toPlainText(), u"一天的工作"_s);
}

void TestTranscriptDocument::newTranscriptClearsEverything()
{
    const QString path = file(u"a.txt"_s);
    QVERIFY(writeFile(path, "abc"));
    m_doc->loadTranscript(path, TextFormat::PlainText);
    type(u"d"_s);

    // Cancel at the save question leaves text, path, modified flag and path part as they were.
    m_dialogs->answerMessage(common::AnswerCancel);
    m_doc->newTranscript();
    QCOMPARE(m_editor->toPlainText(), u"abcd"_s);
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(m_state->documentModified, 1);
    QCOMPARE(m_path, path);

    m_dialogs->answerMessage(common::AnswerNo);
    // Seeded, so the check below shows that a new transcript clears the message.
    m_message = u"保存成功!"_s;
    m_doc->newTranscript();
    QCOMPARE(m_editor->toPlainText(), QString());
    QCOMPARE(m_state->documentPath, QString());
    QCOMPARE(m_state->documentModified, 0);
    QCOMPARE(m_path, QString());
    QCOMPARE(m_message, QString());
    // Answering No leaves the file on disk as it was.
    QCOMPARE(readAll(path), QByteArray("abc"));
}

void TestTranscriptDocument::loadTranscriptStopsAtZeroByte()
{
    const QString path = file(u"dropped.txt"_s);
    // The length is given because the const char* constructor alone would stop at the zero byte.
    QVERIFY(writeFile(path, QByteArray("before\0after", 12)));
    // Rich mode is set first, so the check below shows that the load switches the mode to plain.
    m_doc->setTextFormat(TextFormat::RichText);
    m_doc->loadTranscript(path, TextFormat::PlainText);
    QCOMPARE(m_editor->toPlainText(), u"before"_s);
    QCOMPARE(m_doc->textFormat(), TextFormat::PlainText);
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(m_path, path);
    QCOMPARE(m_state->documentModified, 0);
    QCOMPARE(m_message, QString()); // loading was the first text change

    // Saving writes back to it, without the tail.
    type(u"!"_s);
    m_doc->saveTranscript();
    QCOMPARE(readAll(path), QByteArray("before!"));
}

void TestTranscriptDocument::loadingIsNotAChangeAndCannotBeUndone()
{
    type(u"old transcript"_s);
    const QString txt = file(u"a.txt"_s);
    const QString rtfPath = file(u"b.rtf"_s);
    QVERIFY(writeFile(txt, "plain"));
    QVERIFY(writeFile(rtfPath, "{\\rtf1\\ansi rich\\par}"));
    // A structured binding over pairs, loading the plain file and then the RTF in turn.
    for (const auto &[path, format] :
        {std::pair{txt, TextFormat::PlainText}, std::pair{rtfPath, TextFormat::RichText}}) {
        m_doc->loadTranscript(path, format);
        QCOMPARE(m_state->documentModified, 0);
        // The undo stack is cleared, so undo cannot bring back the old transcript.
        QVERIFY2(!m_editor->document()->isUndoAvailable(), qPrintable(path));
        QVERIFY(!m_editor->toPlainText().contains(u"old"_s));
        // The caret is at the start with nothing selected, so a first key inserts rather than
        // replaces.
        QCOMPARE(m_editor->textCursor().position(), 0);
        QVERIFY2(!m_editor->textCursor().hasSelection(), qPrintable(path));
    }
    // The caret no longer sticks to the start once the text is in, and the key replaces nothing.
    QTest::keyClicks(m_editor.get(), u"!"_s);
    QCOMPARE(m_editor->textCursor().position(), 1);
    // The last load was the RTF, whose text is "rich".
    QCOMPARE(m_editor->toPlainText(), u"!rich"_s);
}

void TestTranscriptDocument::loadedRtfThatIsNotRtfShowsItsText()
{
    const QString path = file(u"plain.rtf"_s);
    QVERIFY(writeFile(path, "just words, no rtf"));
    // A ".rtf" that is not RTF loads with its bytes shown as text, and the document still adopts
    // the path unmodified.
    m_doc->loadTranscript(path, TextFormat::RichText);
    QCOMPARE(m_editor->toPlainText(), u"just words, no rtf"_s);
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(m_state->documentModified, 0);
}

void TestTranscriptDocument::longRtfGoesOnLoadingAndEndsAsOneGoWould()
{
    // A long RTF from the test helpers, ending with the given words.
    const QByteArray bytes = longRtf("the end");
    const QString path = file(u"long.rtf"_s);
    QVERIFY(writeFile(path, bytes));
    QSignalSpy finished(m_doc.get(), &editor::TranscriptDocument::loadingFinished);
    m_doc->loadTranscript(path, TextFormat::RichText);
    // Still loading after the call returns: only a first part is in.
    QVERIFY(m_doc->isLoading());
    // The window shows the file as opened, and the first screen of it, at once.
    QCOMPARE(m_path, path);
    QCOMPARE(m_state->documentModified, 0);
    QCOMPARE(m_message, QString());
    QVERIFY(m_editor->toPlainText().startsWith(u"【0:0】你好"_s));
    QVERIFY(!m_editor->toPlainText().contains(u"the end"_s));
    QCOMPARE(m_editor->textCursor().position(), 0);
    QVERIFY(!m_editor->textCursor().hasSelection());

    // Created after the load started, so it counts only what the rest of the load sends.
    QSignalSpy modified(m_doc.get(), &editor::TranscriptDocument::modifiedChanged);
    // QSignalSpy::wait gives up after five seconds by default.
    QVERIFY(finished.wait());
    QCOMPARE(finished.count(), 1);
    QVERIFY(!m_doc->isLoading());
    QTextDocument whole;
    rtf::readRtf(bytes, &whole);
    // Writing both documents as RTF shows that the parts-wise result matches a one-pass read,
    // formatting included.
    QCOMPARE(rtf::writeRtf(m_editor->document()), rtf::writeRtf(&whole));
    // Finishing the load sends no modifiedChanged and adds nothing to undo.
    QCOMPARE(modified.count(), 0);
    QCOMPARE(m_state->documentModified, 0);
    QVERIFY(!m_editor->document()->isUndoAvailable());
    QCOMPARE(m_editor->textCursor().position(), 0);
    QVERIFY(!m_editor->textCursor().hasSelection());
    QVERIFY(m_dialogs->messages.isEmpty());

    // The typist's first key is the first change, and the only one to undo.
    QTest::keyClicks(m_editor.get(), u"!"_s);
    QCOMPARE(m_state->documentModified, 1);
    QCOMPARE(m_editor->toPlainText(), u'!' + whole.toPlainText());
    m_editor->undo();
    QCOMPARE(m_editor->toPlainText(), whole.toPlainText());
    QVERIFY(!m_editor->document()->isUndoAvailable());
}

void TestTranscriptDocument::whatComesDuringALongLoadSeesTheWholeText_data()
{
    // Each action needs the whole text at once, so the load must finish before it takes effect.
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("before"); // what the text then starts with, ahead of the loaded transcript
    QTest::addColumn<int>("modified");

    QTest::newRow("Save As writes every byte") << u"save as"_s << QString() << 0;
    QTest::newRow("a key typed lands at the start, as after a whole load") << u"key"_s << u"x"_s << 1;
    QTest::newRow("a click places the caret in the whole text") << u"click"_s << QString() << 0;
    QTest::newRow("a command or a format asks for the whole text") << u"command"_s << QString() << 0;
}

void TestTranscriptDocument::whatComesDuringALongLoadSeesTheWholeText()
{
    QFETCH(QString, what);
    QFETCH(QString, before);
    QFETCH(int, modified);

    const QByteArray bytes = longRtf("the end");
    const QString path = file(u"long.rtf"_s);
    QVERIFY(writeFile(path, bytes));
    // Shown and exposed so key and mouse events really reach the editor.
    m_editor->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_editor.get()));
    QSignalSpy finished(m_doc.get(), &editor::TranscriptDocument::loadingFinished);
    m_doc->loadTranscript(path, TextFormat::RichText);
    QVERIFY(m_doc->isLoading());

    const QString copy = file(u"copy.rtf"_s);
    if (what == u"save as") {
        m_dialogs->answerSave(copy, 1);
        // Save As reports Written only after the rest of the file is in the editor.
        QCOMPARE(m_doc->saveTranscriptAs(), editor::SaveOutcome::Written);
    } else if (what == u"key") {
        QTest::keyClick(m_editor.get(), Qt::Key_X);
    } else if (what == u"click") {
        // A left click near the top-left corner of the viewport.
        QTest::mouseClick(m_editor->viewport(), Qt::LeftButton, {}, QPoint(3, 3));
    } else {
        // The call a command or a format change makes for the whole text.
        m_editor->needWholeText();
    }

    // Every action finished the load synchronously, with loadingFinished sent once.
    QVERIFY(!m_doc->isLoading());
    QCOMPARE(finished.count(), 1);
    // For the key row, "x" sits ahead of the whole text, as the caret was at position 0.
    QCOMPARE(m_editor->toPlainText(), before + textReadInOneGo(bytes));
    QCOMPARE(m_state->documentModified, modified);
    // Only the typed key leaves something to undo.
    QCOMPARE(m_editor->document()->isUndoAvailable(), modified == 1);
    if (what == u"save as") {
        QTextDocument whole;
        rtf::readRtf(bytes, &whole);
        QCOMPARE(readAll(copy), rtf::writeRtf(&whole));
    }
}

void TestTranscriptDocument::anotherTranscriptDuringALongLoadReplacesIt_data()
{
    QTest::addColumn<QString>("name");
    // An empty name and bytes stand for New instead of a second open.
    QTest::addColumn<QByteArray>("bytes"); // empty: a new transcript
    QTest::addColumn<QString>("text");

    QTest::newRow("a short RTF") << u"b.rtf"_s << QByteArray("{\\rtf1\\ansi second\\par}") << u"second"_s;
    const QByteArray longer = longRtf("second");
    QTest::newRow("another long RTF") << u"b.rtf"_s << longer << textReadInOneGo(longer);
    QTest::newRow("plain text") << u"b.txt"_s << QByteArray("second") << u"second"_s;
    // 30,000 lines of five characters. At two bytes a character plus the two-byte line end the
    // encoder writes, each is 12 bytes, 360,000 in all, above 256 KB.
    const QString lines = u"第二段文字\n"_s.repeated(30'000);
    QTest::newRow("a long plain text") << u"b.txt"_s << editor::encodePlainText(lines) << lines;
    QTest::newRow("a new transcript") << QString() << QByteArray() << QString();
}

void TestTranscriptDocument::anotherTranscriptDuringALongLoadReplacesIt()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);

    // The first is damaged: its warning must not come once another file has taken its place.
    const QString first = file(u"a.rtf"_s);
    // The second argument asks the helper for a damaged RTF.
    QVERIFY(writeFile(first, longRtf("first", true)));
    QSignalSpy finished(m_doc.get(), &editor::TranscriptDocument::loadingFinished);
    m_doc->loadTranscript(first, TextFormat::RichText);
    QVERIFY(m_doc->isLoading());

    const QString second = name.isEmpty() ? QString() : file(name);
    if (second.isEmpty()) {
        m_doc->newTranscript();
    } else {
        QVERIFY(writeFile(second, bytes));
        m_doc->loadTranscript(second, name.endsWith(u"txt"_s) ? TextFormat::PlainText : TextFormat::RichText);
    }
    // Polls until the second load is done, for up to five seconds.
    QTRY_VERIFY(!m_doc->isLoading());
    // A short wait lets any step left over from the first load fire, which would show as changed
    // text, an extra signal or a warning.
    QTest::qWait(50);
    QCOMPARE(m_editor->toPlainText(), text);
    // loadingFinished is expected only from a replacement larger than 256 KB, never from the
    // replaced first load.
    QCOMPARE(finished.count(), bytes.size() > 256 * 1024 ? 1 : 0);
    QVERIFY(m_dialogs->messages.isEmpty());
    // New leaves no path; an open adopts the second file.
    QCOMPARE(m_state->documentPath, second);
    QCOMPARE(m_state->documentModified, 0);
    // The typist's edits can be undone again.
    QTest::keyClicks(m_editor.get(), u"!"_s);
    QVERIFY(m_editor->document()->isUndoAvailable());
}

void TestTranscriptDocument::closingDuringALongLoadIsSafe_data()
{
    QTest::addColumn<bool>("editorFirst");
    QTest::addColumn<bool>("plain");
    QTest::newRow("the editor goes first") << true << false;
    QTest::newRow("the document goes first") << false << false;
    QTest::newRow("the editor goes first from a long line") << true << true;
    QTest::newRow("the document goes first from a long line") << false << true;
}

void TestTranscriptDocument::closingDuringALongLoadIsSafe()
{
    QFETCH(bool, editorFirst);
    QFETCH(bool, plain);
    const QString path = file(plain ? u"long.txt"_s : u"long.rtf"_s);
    // 200,000 letters on one plain line, or a long damaged RTF; both load in parts.
    QVERIFY(writeFile(path, plain ? QByteArray(200'000, 'a') : longRtf("the end", true)));
    m_doc->loadTranscript(path, plain ? TextFormat::PlainText : TextFormat::RichText);
    QVERIFY(m_doc->isLoading());
    // Nothing to save and nothing to wait for: the window closes at once, and no warning about the damage comes.
    QVERIFY(m_doc->canCloseMainWindow());
    // One of the pair goes while the load is pending.
    if (editorFirst)
        m_editor.reset();
    else
        m_doc.reset();
    // Gives pending load steps a chance to run with one of them gone.
    QTest::qWait(50);
    // Destroys whatever remains; resetting an already empty unique_ptr does nothing.
    m_doc.reset();
    m_editor.reset();
    // The damaged file's warning never came.
    QVERIFY(m_dialogs->messages.isEmpty());
}

void TestTranscriptDocument::damagedRtfLoadsWhatWasReadAndSaysSo_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("warned");

    // Only the rows that lose text warn. A stray closing brace or control words after the end lose
    // nothing, so they load without a warning.
    QTest::newRow("cut short: the rest may be lost")
        << QByteArray("{\\rtf1\\ansi first part\\par {\\b second") << u"first part\nsecond"_s << true;
    QTest::newRow("a stray brace: everything was read")
        << QByteArray("{\\rtf1\\ansi first part\\par}{\\b second}\\par}") << u"first part\nsecond"_s << false;
    QTest::newRow("control words after the end: nothing is missing")
        << QByteArray("{\\rtf1\\ansi first part\\par}\r\n\\pard\\par\r\n") << u"first part"_s << false;
    const QByteArray cut = longRtf("last words", true);
    QTest::newRow("long and cut short: said once it has loaded") << cut << textReadInOneGo(cut) << true;
}

void TestTranscriptDocument::damagedRtfLoadsWhatWasReadAndSaysSo()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QFETCH(bool, warned);

    const QString path = file(u"cut.rtf"_s);
    QVERIFY(writeFile(path, bytes));
    // OK is queued only for warned rows; an unused answer would fail cleanup.
    if (warned)
        m_dialogs->answerMessage(common::AnswerOk);
    m_doc->loadTranscript(path, TextFormat::RichText);
    // Short files finish within the call. The long one may not warn until its load has finished.
    if (m_doc->isLoading()) {
        QVERIFY(m_dialogs->messages.isEmpty());
        QVERIFY(QSignalSpy(m_doc.get(), &editor::TranscriptDocument::loadingFinished).wait());
    }
    QCOMPARE(m_editor->toPlainText(), text);
    QCOMPARE(m_dialogs->messages.size(), warned ? 1 : 0);
    if (warned) {
        QCOMPARE(m_dialogs->messages.constFirst().text, u"文件"_s + path + u"已损坏，只读入了损坏处之前的内容。"_s);
        QCOMPARE(m_dialogs->messages.constFirst().icon, common::Icon::Warning);
    }
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(m_state->documentModified, 0);
    // Loading never rewrites the file, damaged or not.
    QCOMPARE(readAll(path), bytes);
}

void TestTranscriptDocument::longLinesLoadInPartsAndSaveAsTheyWere_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("a million letters on one line") << QString(1'000'000, u'a');
    QTest::newRow("a million brackets on one line") << QString(1'000'000, u'【');
    QTest::newRow("a long line of words between short lines")
        << u"开头\n"_s + u"word and more words, "_s.repeated(5000) + u"\n结尾\n"_s;
    // U+20000 lies outside the Basic Multilingual Plane, so each character is a surrogate pair
    // that a cut must not split.
    QTest::newRow("characters beyond GBK, in surrogate pairs") << u"\U00020000"_s.repeated(30'000) + u"\n"_s;
    QTest::newRow("many ordinary lines") << u"第一段文字，不长。\n"_s.repeated(20'000);
    // 4093 brackets and then a seven-character mark spanning 4093 to 4099, across 4096, where a
    // piece of that size would end; a second mark follows 20,000 letters later.
    QTest::newRow("a time mark where a piece would end")
        << QString(4093, u'【') + u"【12:34】"_s + QString(20'000, u'a') + u"【1:23】"_s + QString(4080, u'【');
    QTest::newRow("long lines one after another")
        << QString(20'000, u'x') + u"\n"_s + QString(40'000, u'y') + u"\n\n"_s + QString(17'000, u'z');
}

// The file's text comes back exactly, whichever way it is saved, however the editor holds it.
void TestTranscriptDocument::longLinesLoadInPartsAndSaveAsTheyWere()
{
    QFETCH(QString, text);

    // Checks the encoder's round trip first, so a later failure belongs to the loader.
    const QByteArray bytes = editor::encodePlainText(text);
    QCOMPARE(editor::decodePlainText(bytes), text);
    const QString path = file(u"长.txt"_s);
    QVERIFY(writeFile(path, bytes));
    QSignalSpy finished(m_doc.get(), &editor::TranscriptDocument::loadingFinished);
    m_doc->loadTranscript(path, TextFormat::PlainText);
    QVERIFY(m_doc->isLoading());
    // Allows up to 20 s, for the million-character rows.
    QVERIFY(finished.wait(20000));
    QVERIFY(!m_doc->isLoading());
    QCOMPARE(m_state->documentModified, 0);
    QVERIFY(!m_editor->document()->isUndoAvailable());
    QCOMPARE(m_editor->textCursor().position(), 0);
    int longest = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length());
    // A block's length counts its paragraph separator, hence the + 1: no piece holds more than
    // 16,384 characters.
    QVERIFY2(longest <= 16 * 1024 + 1, qPrintable(QString::number(longest)));
    // Time marks are found within a block.
    qsizetype marksWhole = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        marksWhole += block.text().count(u"【12:34】"_s) + block.text().count(u"【1:23】"_s);
    QCOMPARE(marksWhole, text.count(u"【12:34】"_s) + text.count(u"【1:23】"_s));

    // Saving as plain text gives back the file's bytes exactly.
    QCOMPARE(m_doc->editorText(TextFormat::PlainText), bytes);
    // The RTF form is compared with a document holding each line as one block, both read back to
    // text in one go.
    QTextDocument oneBlockALine;
    oneBlockALine.setPlainText(text);
    QCOMPARE(textReadInOneGo(m_doc->editorText(TextFormat::RichText)), textReadInOneGo(rtf::writeRtf(&oneBlockALine)));
    type(u"!"_s);
    m_doc->saveTranscript();
    QCOMPARE(readAll(path), editor::encodePlainText(text + u"!"_s));
}

void TestTranscriptDocument::longRtfParagraphsLoadInPartsAndSaveAsTheyWere_data()
{
    QTest::addColumn<QString>("text");

    QTest::newRow("a million letters in one paragraph") << QString(1'000'000, u'a');
    QTest::newRow("a million brackets in one paragraph") << QString(1'000'000, u'【');
    QTest::newRow("a long paragraph of words between short ones")
        << u"开头\n"_s + u"word and more words, "_s.repeated(20'000) + u"\n结尾"_s;
}

// A paragraph of an RTF transcript too long to lay out quickly loads as a long line of plain text does, and the
// file it is saved to holds it as it was, with the typist's change.
void TestTranscriptDocument::longRtfParagraphsLoadInPartsAndSaveAsTheyWere()
{
    QFETCH(QString, text);

    // The format changes every thousand characters, so that some run goes on where the paragraph is cut.
    QTextDocument original;
    QTextCursor cursor(&original);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Worked example: the chunks at 1000, 3000, 5000 and so on have at % 2000 non-zero and are
    // bold, while 0, 2000, 4000 stay plain.
    for (qsizetype at = 0; at < text.size(); at += 1000)
        cursor.insertText(text.mid(at, 1000), at % 2000 ? bold : QTextCharFormat());
    const QByteArray bytes = rtf::writeRtf(&original);
    const QString path = file(u"长.rtf"_s);
    QVERIFY(writeFile(path, bytes));
    QSignalSpy finished(m_doc.get(), &editor::TranscriptDocument::loadingFinished);
    m_doc->loadTranscript(path, TextFormat::RichText);
    QVERIFY(finished.wait(20000));
    QCOMPARE(m_state->documentModified, 0);
    QCOMPARE(m_message, QString());
    int longest = 0;
    for (QTextBlock block = m_editor->document()->begin(); block.isValid(); block = block.next())
        longest = std::max(longest, block.length());
    // RTF paragraphs are cut smaller than plain lines: at most 4,096 characters plus the
    // separator.
    QVERIFY2(longest <= 4 * 1024 + 1, qPrintable(QString::number(longest)));

    // The RTF save reproduces the file byte for byte.
    QCOMPARE(m_doc->editorText(TextFormat::RichText), bytes);
    QCOMPARE(m_doc->editorText(TextFormat::PlainText), editor::encodePlainText(text));
    type(u"!"_s);
    m_doc->saveTranscript();
    // The long paragraph reads back as one paragraph with the typed change at its end.
    QCOMPARE(textReadInOneGo(readAll(path)), text + u'!');
}

void TestTranscriptDocument::editingWhereALongLineIsSplit_data()
{
    QTest::addColumn<QString>("keys"); // "back", "delete", "enter", "cut", "paste", or text to type
    QTest::addColumn<int>("offset"); // caret from the start of the second block; -1 is the end of the first
    QTest::addColumn<int>("from"); // what becomes of the line: [from, to) around the join is replaced by
    QTest::addColumn<int>("to"); // the replacement, both counted from the join
    QTest::addColumn<QString>("replacement");

    // Worked example: Backspace at the start of the second piece removes the character just before
    // the join in the line, so from is -1 and to is 0.
    QTest::newRow("Backspace takes the character before the join") << u"back"_s << 0 << -1 << 0 << QString();
    QTest::newRow("Delete takes the character after the join") << u"delete"_s << -1 << 0 << 1 << QString();
    QTest::newRow("Enter at the join breaks the line there") << u"enter"_s << 0 << 0 << 0 << u"\n"_s;
    QTest::newRow("Enter inside a later piece breaks the line there") << u"enter"_s << 100 << 100 << 100 << u"\n"_s;
    QTest::newRow("typing at the join goes into the line") << u"z"_s << 0 << 0 << 0 << u"z"_s;
    // A selection from three characters before the join to three after is deleted by the Delete
    // key.
    QTest::newRow("a selection across the join deleted") << u"cut"_s << 0 << -3 << 3 << QString();
    QTest::newRow("text pasted over the join") << u"paste"_s << 0 << -3 << 3 << u"xy\nz"_s;
}

// Whatever the typist does where two blocks of a long line meet, and whatever undo and redo then bring back,
// the file holds the line with just that change.
void TestTranscriptDocument::editingWhereALongLineIsSplit()
{
    QFETCH(QString, keys);
    QFETCH(int, offset);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(QString, replacement);

    // Digits next to digits never wrap: the line is cut where the piece ends, not where a word does.
    const QString line = u"0123456789"_s.repeated(10'000);
    const QString path = file(u"数.txt"_s);
    QVERIFY(writeFile(path, editor::encodePlainText(line)));
    m_doc->loadTranscript(path, TextFormat::PlainText);
    // Finishes the parts-wise load at once, so the block layout is final before positions are
    // taken.
    m_doc->finishLoading();
    const QTextBlock second = m_editor->document()->firstBlock().next();
    QVERIFY(rtf::continuesLine(second));
    const int join = second.position() - 1; // where the second piece starts, in the document and in the line
    QTextCursor caret = m_editor->textCursor();
    // Before the join, document and line positions agree; after it they differ by the separator,
    // hence join + 1 + to. With from -3 and to 3, the line span [join-3, join+3) is selected.
    if (keys == u"cut" || keys == u"paste") {
        caret.setPosition(join + from);
        caret.setPosition(join + 1 + to, QTextCursor::KeepAnchor);
    } else {
        // An offset of -1 puts the caret at the end of the first block; otherwise it goes that
        // many characters into the second.
        caret.setPosition(offset < 0 ? join : second.position() + offset);
    }
    m_editor->setTextCursor(caret);
    // The line with [join+from, join+to) replaced, which is what the file must hold after the
    // edit.
    const QString expected = QString(line).replace(join + from, to - from, replacement);

    if (keys == u"back")
        QTest::keyClick(m_editor.get(), Qt::Key_Backspace);
    else if (keys == u"delete" || keys == u"cut")
        QTest::keyClick(m_editor.get(), Qt::Key_Delete);
    else if (keys == u"enter")
        QTest::keyClick(m_editor.get(), Qt::Key_Return);
    else if (keys == u"paste")
        m_editor->pasteText(replacement);
    else
        QTest::keyClicks(m_editor.get(), keys);
    QCOMPARE(m_state->documentModified, 1);

    // Decodes what a plain save would write, so the check is on the file's text, not on the block
    // layout.
    const auto saved = [this] { return editor::decodePlainText(m_doc->editorText(TextFormat::PlainText)); };
    QCOMPARE(saved(), expected);
    QCOMPARE(textReadInOneGo(m_doc->editorText(TextFormat::RichText)), expected);
    // Two rounds, so repeated undo and redo keep the line exact in both directions.
    for (int round = 0; round < 2; ++round) {
        QTest::keyClick(m_editor.get(), Qt::Key_Z, Qt::ControlModifier);
        QCOMPARE(saved(), line);
        QTest::keyClick(m_editor.get(), Qt::Key_Y, Qt::ControlModifier);
        QCOMPARE(saved(), expected);
    }
    m_doc->saveTranscript();
    QCOMPARE(readAll(path), editor::encodePlainText(expected));
}

// Enter at the end of a piece makes a block that takes the piece's format; once the piece's text is gone, the
// break the typist made is still there.
void TestTranscriptDocument::aBreakTypedInALongLineOutlivesItsPiece()
{
    const QString line = u"0123456789"_s.repeated(4000);
    const QString path = file(u"数.txt"_s);
    QVERIFY(writeFile(path, editor::encodePlainText(line)));
    m_doc->loadTranscript(path, TextFormat::PlainText);
    m_doc->finishLoading();
    // The third block, a piece that starts and ends inside the line.
    const QTextBlock piece = m_editor->document()->firstBlock().next().next();
    QVERIFY(rtf::continuesLine(piece));
    // Two separators lie before the piece, so its start in the line is its position less two.
    const int pieceStart = piece.position() - 2; // in the line
    // A block's length counts its separator, so this is where the piece's text ends in the line.
    const int pieceEnd = pieceStart + piece.length() - 1;
    QTextCursor caret = m_editor->textCursor();
    // Caret at the end of the piece's text; Enter there makes the new block.
    caret.setPosition(piece.position() + piece.length() - 1);
    m_editor->setTextCursor(caret);
    QTest::keyClick(m_editor.get(), Qt::Key_Return);
    // The piece's block keeps its position and length after Enter. The selection runs from the end
    // of the block before it through the piece's text, joining separator included, and Delete
    // removes it.
    caret.setPosition(piece.position() - 1);
    caret.setPosition(piece.position() + piece.length() - 1, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(caret);
    QTest::keyClick(m_editor.get(), Qt::Key_Delete);

    // The line up to the piece, the typed break, then whatever followed the piece.
    const QString expected = line.left(pieceStart) + u"\n"_s + line.mid(pieceEnd);
    QCOMPARE(editor::decodePlainText(m_doc->editorText(TextFormat::PlainText)), expected);
    QCOMPARE(textReadInOneGo(m_doc->editorText(TextFormat::RichText)), expected);
}

void TestTranscriptDocument::copyingAcrossTheJoinOfALongLine()
{
    const QString line = u"0123456789"_s.repeated(4000) + u"\n下一行"_s;
    const QString path = file(u"数.txt"_s);
    QVERIFY(writeFile(path, editor::encodePlainText(line)));
    m_doc->loadTranscript(path, TextFormat::PlainText);
    m_doc->finishLoading();
    const QTextBlock second = m_editor->document()->firstBlock().next();
    QVERIFY(rtf::continuesLine(second));
    const int join = second.position() - 1;
    QTextCursor selection = m_editor->textCursor();
    // From five characters before the join to the end, taking in the real line break and the last
    // line.
    selection.setPosition(join - 5);
    selection.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    m_editor->setTextCursor(selection);
    m_editor->copy();
    // The clipboard gets the line as it is, with no break where the pieces meet.
    QCOMPARE(QGuiApplication::clipboard()->text(), line.mid(join - 5));
}

void TestTranscriptDocument::rtfSaveAndReopenKeepsFormatting()
{
    type(u"普通"_s);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Inserted at the editor's cursor, which type() left at the end.
    m_editor->textCursor().insertText(u"加粗"_s, bold);
    const QString path = file(u"a.rtf"_s);
    // Filter 1, the RTF one.
    m_dialogs->answerSave(path, 1);
    m_doc->saveTranscriptAs();

    // Nothing is modified after the save, so New asks no question.
    m_doc->newTranscript();
    QCOMPARE(m_editor->toPlainText(), QString());
    m_doc->loadTranscript(path, TextFormat::RichText);
    QCOMPARE(m_editor->toPlainText(), u"普通加粗"_s);
    QTextCursor c(m_editor->document());
    // A cursor's charFormat is that of the character before it: position 1 reads "普", position 4
    // reads "粗".
    c.setPosition(1);
    QVERIFY(c.charFormat().fontWeight() < QFont::Bold);
    c.setPosition(4);
    QCOMPARE(c.charFormat().fontWeight(), int(QFont::Bold));
}

void TestTranscriptDocument::loadedPlainTextDoesNotTakeTheCaretsFormat()
{
    QTextCharFormat red;
    red.setForeground(Qt::red);
    red.setFontWeight(QFont::Bold);
    // The editor's cursor now carries red bold, which a careless load would hand on to the loaded
    // text.
    m_editor->textCursor().insertText(u"red"_s, red);
    const QString path = file(u"a.txt"_s);
    QVERIFY(writeFile(path, "plain"));
    m_doc->loadTranscript(path, TextFormat::PlainText);
    QTextCursor c(m_editor->document());
    // Position 3 reads the third character of "plain".
    c.setPosition(3);
    QVERIFY(c.charFormat().fontWeight() < QFont::Bold);
    QVERIFY(!c.charFormat().hasProperty(QTextFormat::ForegroundBrush));
}

void TestTranscriptDocument::unreadableFileChangesNothing()
{
    type(u"keep me"_s);
    // Unmodified, so loading asks no save question; only the error box is scripted.
    m_state->documentModified = 0;
    const QString path = file(u"gone.txt"_s);
    // OK for the error box about the missing file.
    m_dialogs->answerMessage(common::AnswerOk);
    m_doc->loadTranscript(path, TextFormat::PlainText);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.constFirst().text, u"打开"_s + path + u"失败！\r\n无法读取该文件。"_s);
    QCOMPARE(m_dialogs->messages.constFirst().icon, common::Icon::Error);
    QCOMPARE(m_editor->toPlainText(), u"keep me"_s);
    QCOMPARE(m_state->documentPath, QString());
    QCOMPARE(m_path, QString());
}

void TestTranscriptDocument::specialFilesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("fifo"); // else a link to /dev/zero
    QTest::addColumn<bool>("dropped"); // else chosen in the open dialog

    QTest::newRow("a FIFO chosen in the open dialog") << u"稿.txt"_s << true << false;
    QTest::newRow("a FIFO dropped") << u"稿.txt"_s << true << true;
    QTest::newRow("a FIFO named like a Word document") << u"稿.doc"_s << true << false;
    QTest::newRow("a link to /dev/zero chosen in the open dialog") << u"稿.rtf"_s << false << false;
    QTest::newRow("a link to /dev/zero dropped") << u"稿.txt"_s << false << true;
}

void TestTranscriptDocument::specialFilesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, fifo);
    QFETCH(bool, dropped);

    // The converter's own reading; LibreOffice is never reached.
    m_doc->setConverterSource([] {
        editor::Converter c;
        c.name = u"Word/WPS文档"_s;
        c.patterns = {u"*.doc"_s};
        // The converter runs /bin/true with a 5000 ms limit, but the special file must be refused
        // before any conversion.
        c.convert = [](const QString &path) { return editor::convertWithLibreOffice(u"/bin/true"_s, path, 5000); };
        return QList<editor::Converter>{c};
    });
    const QString path = file(name);
    // A FIFO, or a link to /dev/zero, which never ends when read.
    if (fifo)
        QVERIFY(::mkfifo(QFile::encodeName(path).constData(), 0600) == 0);
    else
        QVERIFY(QFile::link(u"/dev/zero"_s, path));
    type(u"keep me"_s);
    m_state->documentModified = 0;

    // Started before the open. A load that blocks on the FIFO is released after 3 s and recorded
    // as a reader.
    LateWriter writer(path);
    m_dialogs->answerMessage(common::AnswerOk);
    if (dropped) {
        m_doc->loadTranscript(path, name.endsWith(u".rtf"_s) ? TextFormat::RichText : TextFormat::PlainText);
    } else {
        // Filter 3, all files, as in the open tests' numbering.
        m_dialogs->answerOpen(path, 3);
        m_doc->openTranscript();
    }
    // Stopped before the checks, so foundReader() is final.
    writer.stop();

    // For the /dev/zero link, opening for writing succeeds too, so this also fails if the refusal
    // took longer than the writer's 3 s wait.
    QVERIFY2(!writer.foundReader(), "the FIFO was opened and waited on");
    QCOMPARE(m_dialogs->messages.size(), 1);
    QCOMPARE(m_dialogs->messages.constFirst().text, u"打开"_s + path + u"失败！\r\n无法读取该文件。"_s);
    QCOMPARE(m_dialogs->messages.constFirst().caption, u"错误"_s);
    QCOMPARE(m_editor->toPlainText(), u"keep me"_s);
    QCOMPARE(m_state->documentPath, QString());
    // The refused file leaves the editor, path and modified flag untouched.
    QCOMPARE(m_state->documentModified, 0);
}

void TestTranscriptDocument::openDialogAsksForTheEditorsFilters()
{
    // Cancelled; only the dialog's request is kept.
    m_dialogs->answerOpen(QString());
    m_doc->openTranscript();
    // The converter arrives between the two opens, so the second dialog must ask for its filter.
    useFakeConverter("{\\rtf1 x}");
    m_dialogs->answerOpen(QString());
    m_doc->openTranscript();

    QCOMPARE(m_dialogs->openRequests.size(), 2);
    const QStringList plainFilters{u"RTF文件 (*.rtf)"_s, u"文本文档 (*.txt)"_s, u"所有文件 (*.*)"_s};
    QCOMPARE(m_dialogs->openRequests.at(0).filters, plainFilters);
    // The converter's filter comes second, its patterns joined by ';'.
    const QStringList withWord{
        u"RTF文件 (*.rtf)"_s, u"Word/WPS文档 (*.doc;*.docx;*.wps;*.odt)"_s, u"文本文档 (*.txt)"_s, u"所有文件 (*.*)"_s};
    QCOMPARE(m_dialogs->openRequests.at(1).filters, withWord);
    for (const common::FileRequest &r : std::as_const(m_dialogs->openRequests)) {
        QCOMPARE(r.title, u"请输入欲打开文档的文件名:"_s);
        QCOMPARE(r.selectedFilter, 0);
        QCOMPARE(r.defaultSuffix, u"rtf"_s);
    }
}

void TestTranscriptDocument::openRoutesByFilterAndExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Filter indices as given, matching the order checked for the open dialog.
    QTest::addColumn<int>("filter"); // 0 RTF, 1 the converter, 2 text, 3 all files
    QTest::addColumn<bool>("converted");
    QTest::addColumn<QString>("expected");

    const QByteArray rtf = "{\\rtf1\\ansi from rtf\\par}";
    QTest::newRow("txt under all files is plain text")
        << u"a.txt"_s << QByteArray("{\\rtf1 as text}") << 3 << false << u"{\\rtf1 as text}"_s;
    QTest::newRow("capital RTF under all files is rtf") << u"a.RTF"_s << rtf << 3 << false << QString();
    // Two bytes are enough, since the fake converter ignores the content.
    QTest::newRow("docx under all files goes through the converter")
        << u"a.docx"_s << QByteArray("PK") << 3 << true << QString();
    QTest::newRow("odd name under the converter's filter is converted")
        << u"a.bak"_s << QByteArray("PK") << 1 << true << QString();
    QTest::newRow("txt under the converter's filter stays ours")
        << u"a.txt"_s << QByteArray("words") << 1 << false << u"words"_s;
    QTest::newRow("unknown extension is plain text")
        << u"a.log"_s << QByteArray("log line") << 0 << false << u"log line"_s;
    QTest::newRow("no extension is plain text") << u"README"_s << QByteArray("read me") << 3 << false << u"read me"_s;
}

void TestTranscriptDocument::openRoutesByFilterAndExtension()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(int, filter);
    QFETCH(bool, converted);
    QFETCH(QString, expected);

    useFakeConverter("{\\rtf1\\ansi converted\\par}");
    const QString path = file(name);
    QVERIFY(writeFile(path, content));
    // Plain mode beforehand; the final check shows that Open does not change it.
    m_doc->setTextFormat(TextFormat::PlainText);
    type(u"before"_s);
    // No to the save question that the typed "before" brings.
    m_dialogs->answerMessage(common::AnswerNo);
    m_dialogs->answerOpen(path, filter);
    m_doc->openTranscript();

    // The converter is asked exactly for the rows that expect conversion, and with the chosen
    // path.
    QCOMPARE(m_converted, converted ? QStringList{path} : QStringList{});
    if (!expected.isEmpty())
        QCOMPARE(m_editor->toPlainText(), expected);
    else
        QVERIFY(!m_editor->toPlainText().contains(u"before"_s));
    QCOMPARE(m_state->documentPath, path);
    QCOMPARE(m_path, path);
    QCOMPARE(m_state->documentModified, 0);
    QCOMPARE(m_doc->textFormat(), TextFormat::PlainText); // Open leaves the mode alone

    if (converted) {
        // The adopted path is the original's, so the next Save asks where to put it.
        type(u"x"_s);
        // Cancelling that Save As still shows the dialog was asked.
        m_dialogs->answerSave(QString());
        m_doc->saveTranscript();
        QCOMPARE(m_dialogs->saveRequests.size(), 1);
    }
}

void TestTranscriptDocument::cancelledOpenChangesNothing()
{
    type(u"text"_s);
    // The path part and message are set by hand to what a saved document would show.
    m_state->documentPath = u"/x/a.txt"_s;
    m_path = u"/x/a.txt"_s;
    m_message = u"保存成功!"_s;
    // No to the save question, then the open dialog is cancelled: nothing may change.
    m_dialogs->answerMessage(common::AnswerNo);
    m_dialogs->answerOpen(QString());
    m_doc->openTranscript();
    QCOMPARE(m_editor->toPlainText(), u"text"_s);
    QCOMPARE(m_state->documentPath, u"/x/a.txt"_s);
    QCOMPARE(m_path, u"/x/a.txt"_s);
    QCOMPARE(m_message, u"保存成功!"_s);
    QCOMPARE(m_state->documentModified, 1);

    // Cancel at the save question: the open dialog is not shown, so requests stay at one.
    m_dialogs->answerMessage(common::AnswerCancel);
    m_doc->openTranscript();
    QCOMPARE(m_dialogs->openRequests.size(), 1);
}

void TestTranscriptDocument::failedConversionChangesNothing()
{
    // An empty result with an error, as a failing conversion returns it.
    useFakeConverter({}, u"LibreOffice无法转换该文件。"_s);
    const QString path = file(u"broken.doc"_s);
    QVERIFY(writeFile(path, "not a word file"));
    m_dialogs->answerOpen(path, 1);
    m_dialogs->answerMessage(common::AnswerOk);
    m_doc->openTranscript();
    QCOMPARE(m_dialogs->messages.size(), 1);
    // The converter's error is shown after the fixed opening text and the path.
    QCOMPARE(m_dialogs->messages.constFirst().text, u"打开"_s + path + u"失败！\r\nLibreOffice无法转换该文件。"_s);
    QCOMPARE(m_dialogs->messages.constFirst().caption, u"错误"_s);
    // The editor stays empty, as it was at the start.
    QCOMPARE(m_editor->toPlainText(), QString());
    QCOMPARE(m_state->documentPath, QString());
}

void TestTranscriptDocument::libreOfficeConvertsDocx()
{
    const QString soffice = QStandardPaths::findExecutable(u"soffice"_s);
    if (soffice.isEmpty())
        QSKIP("LibreOffice is not installed");

    // A .docx made by LibreOffice itself from RTF we write.
    const QString source = file(u"source.rtf"_s);
    QVERIFY(writeFile(source,
        "{\\rtf1\\ansi\\ansicpg936{\\fonttbl{\\f0\\fcharset134 SimSun;}}\\f0 hello \\u20320?\\u22909? world\\par}"));
    // A separate profile folder, so this run neither uses nor locks the user's own LibreOffice
    // profile.
    QTemporaryDir profile;
    QProcess make;
    // Converts the RTF to source.docx in the test folder.
    make.start(soffice,
        {u"-env:UserInstallation="_s + QUrl::fromLocalFile(profile.path()).toString(), u"--headless"_s,
            u"--convert-to"_s, u"docx"_s, u"--outdir"_s, m_dir->path(), source});
    // Allows up to 120 s for LibreOffice to start and convert.
    QVERIFY(make.waitForFinished(120000));
    const QString docx = file(u"讲话 稿.docx"_s);
    // Renamed to a name with a space and Chinese characters, so the converter must pass such paths
    // through intact.
    QVERIFY(QFile::rename(file(u"source.docx"_s), docx));

    const QList<editor::Converter> converters = editor::availableConverters();
    // With soffice installed, exactly one converter is offered, with the filter label the open
    // dialog shows.
    QCOMPARE(converters.size(), 1);
    QCOMPARE(converters.constFirst().filterLabel(), u"Word/WPS文档 (*.doc;*.docx;*.wps;*.odt)"_s);
    m_doc->setConverterSource(&editor::availableConverters);
    m_dialogs->answerOpen(docx, 3);
    m_doc->openTranscript();
    QCOMPARE(m_state->documentPath, docx);
    QCOMPARE(m_state->documentModified, 0);
    // The text is shown in the failure message, cut to 200 characters.
    QVERIFY2(m_editor->toPlainText().contains(u"hello 你好 world"_s), qPrintable(m_editor->toPlainText().left(200)));

    // Not a document at all: a clear message, nothing loaded.
    const QString junk = file(u"junk.docx"_s);
    // 64 bytes of 0x01, which is no document at all.
    QVERIFY(writeFile(junk, QByteArray(64, '\x01')));
    m_dialogs->answerOpen(junk, 1);
    m_dialogs->answerMessage(common::AnswerOk);
    m_doc->openTranscript();
    // The failed open keeps the earlier document's path.
    QCOMPARE(m_state->documentPath, docx);
    QCOMPARE(m_dialogs->messages.size(), 1);
    QVERIFY(m_dialogs->messages.constFirst().text.startsWith(u"打开"_s + junk + u"失败！\r\n"_s));
}

// Creates the application object that the widgets and the clipboard need, then runs every test
// slot.
QTEST_MAIN(TestTranscriptDocument)
#include "tst_transcriptdocument.moc"
