#include "transcriptdocument.h"

#include "common/bytes.h"
#include "common/dialogs.h"
#include "editor/plaintextreading.h"
#include "editor/rtf/rtf.h"
#include "editor/rtf/textproperties.h"
#include "editor/textcodec.h"
#include "editor/transcriptedit.h"
#include "editor/transcriptfile.h"
#include "editor/transcriptloader.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace editor {

namespace {

// The last three bytes of the path as the file system spells it, A to Z lower-cased; shorter paths whole.
QByteArray lastThreeBytes(const QString &path)
{
    QByteArray tail = QFile::encodeName(path).right(3);
    for (char &c : tail) {
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    return tail;
}

// The part after the last dot of the file name, lower-cased; empty without a dot.
QString extensionOf(const QString &path)
{
    const QString name = QFileInfo(path).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    return dot < 0 ? QString() : name.mid(dot + 1).toLower();
}

// Plain text up to this long, without a line held in pieces, goes into the editor in one go.
constexpr qsizetype kWholePlainText = 64 * 1024;

// The text as the typist sees it, no-break spaces included (toPlainText() turns them into blanks); paragraph
// and line separators are left for the encoder, frame boundaries become breaks as toPlainText() makes them. A
// line held in several blocks is one line again.
QString textKeepingNoBreakSpaces(const QTextDocument *document)
{
    QString text = document->toRawText();
    for (QChar &c : text) {
        if (c.unicode() == 0xFDD0 || c.unicode() == 0xFDD1)
            c = QLatin1Char('\n');
    }
    QString joined;
    qsizetype from = 0;
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!rtf::continuesLine(block))
            continue;
        const qsizetype softBreak = block.position() - 1;
        joined.append(QStringView(text).sliced(from, softBreak - from));
        from = softBreak + 1;
    }
    if (from == 0)
        return text;
    joined.append(QStringView(text).sliced(from));
    return joined;
}

} // namespace

TranscriptDocument::TranscriptDocument(
    DocumentState &state, TranscriptEdit &editor, common::Dialogs &dialogs, QObject *parent)
    : QObject(parent)
    , m_state(state)
    , m_editor(editor)
    , m_dialogs(dialogs)
    , m_converters(&availableConverters)
    , m_loader(new TranscriptLoader(this))
{
    connect(&m_editor, &QTextEdit::textChanged, this, &TranscriptDocument::onEditorTextChanged);
    connect(&m_editor, &TranscriptEdit::wholeTextNeeded, this, &TranscriptDocument::finishLoading);
    connect(m_loader, &TranscriptLoader::partRead, this, &TranscriptDocument::keepCaretAtStart);
    connect(m_loader, &TranscriptLoader::finished, this,
        [this](const rtf::ReadResult &result) { onRtfLoaded(result.damaged); });
}

bool TranscriptDocument::isLoading() const
{
    return m_loader->isLoading();
}

void TranscriptDocument::finishLoading() const
{
    m_loader->finish();
}

void TranscriptDocument::setMessage(const QString &text)
{
    m_message = text;
    emit messageChanged(text);
}

void TranscriptDocument::setModified(int modified)
{
    const bool changed = m_state.documentModified != modified;
    m_state.documentModified = modified;
    if (changed)
        emit modifiedChanged(modified == 1);
}

QString TranscriptDocument::saveFailedText(const QString &path, const QString &reason)
{
    QString text = QStringLiteral("保存") + path + QStringLiteral("失败！\r\n可能该文件已被打开。");
    // What the system said, so that the typist knows whether to free space or choose another folder.
    if (!reason.isEmpty())
        text += QStringLiteral("\r\n原因：") + reason;
    return text;
}

SaveAnswer TranscriptDocument::askToSave()
{
    if (m_state.documentModified != 1)
        return SaveAnswer::Proceed;
    const int answer = m_dialogs.message(
        saveQuestion(), QStringLiteral("询问"), common::Buttons::YesNoCancel, common::Icon::Question);
    if (answer == common::AnswerYes) {
        // The typist asked for the work to be kept; when the disk refused it, it must not be thrown away.
        return saveTranscript() == SaveOutcome::Failed ? SaveAnswer::Cancelled : SaveAnswer::Proceed;
    }
    if (answer == common::AnswerCancel)
        return SaveAnswer::Cancelled;
    return SaveAnswer::Proceed;
}

void TranscriptDocument::newTranscript()
{
    if (askToSave() == SaveAnswer::Cancelled)
        return;
    setEditorText(QByteArray(), m_textFormat);
    m_state.documentPath.clear();
    setMessage(QString());
    emit pathPartChanged(QString());
    setModified(0);
}

void TranscriptDocument::openTranscript()
{
    if (askToSave() == SaveAnswer::Cancelled)
        return;
    m_loadedDamaged = false;
    const QString path = openDocument();
    if (path.isEmpty())
        return;
    // Loading raised text changes; the freshly opened file is not a change.
    adoptPath(path);
    warnIfDamaged(path);
}

void TranscriptDocument::loadTranscript(const QString &path, TextFormat format)
{
    m_textFormat = format;
    QByteArray bytes;
    if (!readFile(path, &bytes))
        return;
    m_loadedDamaged = false;
    setEditorText(bytes, format);
    adoptPath(path);
    warnIfDamaged(path);
}

SaveOutcome TranscriptDocument::saveTranscript()
{
    if (m_state.documentModified != 1) {
        emit pathPartChanged(notModifiedHint());
        return SaveOutcome::NothingToSave;
    }
    const QByteArray tail = lastThreeBytes(m_state.documentPath);
    if (tail == "txt") {
        m_textFormat = TextFormat::PlainText;
        return writeTranscript(m_state.documentPath);
    }
    if (tail == "rtf") {
        m_textFormat = TextFormat::RichText;
        return writeTranscript(m_state.documentPath);
    }
    return saveTranscriptAs();
}

SaveOutcome TranscriptDocument::saveTranscriptAs()
{
    common::FileRequest request;
    request.title = saveAsTitle();
    request.filters = {QStringLiteral("文本文件(*.txt)"), QStringLiteral("富文本文件(*.rtf)")};
    request.selectedFilter = 0;
    request.defaultSuffix = QStringLiteral("txt");
    const common::FileChoice choice = m_dialogs.saveFile(request);
    if (choice.cancelled())
        return SaveOutcome::Cancelled;
    m_textFormat = lastThreeBytes(choice.path) == "txt" ? TextFormat::PlainText : TextFormat::RichText;
    return writeTranscript(choice.path);
}

SaveOutcome TranscriptDocument::writeTranscript(const QString &path)
{
    const QByteArray bytes = editorText(m_textFormat);
    const SaveResult saved = saveFileSafely(path, bytes);
    if (!saved.ok()) {
        m_dialogs.message(
            saveFailedText(path, saved.reason()), QStringLiteral("错误"), common::Buttons::Ok, common::Icon::Error);
        return SaveOutcome::Failed;
    }
    m_state.documentPath = path;
    setModified(0);
    emit pathPartChanged(path);
    setMessage(savedMessage());
    return SaveOutcome::Written;
}

void TranscriptDocument::onEditorTextChanged()
{
    // The parts of a transcript loading are no more a change than its first part was.
    if (m_loader->isLoading())
        return;
    setModified(1);
    if (!m_message.isEmpty())
        setMessage(QString());
}

void TranscriptDocument::insertChosenDateTime(const QString &text)
{
    m_textFormat = TextFormat::PlainText;
    const bool inserted = m_editor.replaceSelection(text);
    m_textFormat = TextFormat::RichText;
    if (!inserted)
        return;
    // The editor may not report a change of its own for this insertion.
    onEditorTextChanged();
}

bool TranscriptDocument::canCloseMainWindow()
{
    return askToSave() == SaveAnswer::Proceed;
}

QString TranscriptDocument::openDocument()
{
    const QList<Converter> converters = m_converters ? m_converters() : QList<Converter>();
    common::FileRequest request;
    request.title = openDialogTitle();
    request.filters.append(QStringLiteral("RTF文件 (*.rtf)"));
    for (const Converter &c : converters)
        request.filters.append(c.filterLabel());
    request.filters.append(QStringLiteral("文本文档 (*.txt)"));
    request.filters.append(QStringLiteral("所有文件 (*.*)"));
    request.selectedFilter = 0;
    request.defaultSuffix = QStringLiteral("rtf");
    const common::FileChoice choice = m_dialogs.openFile(request);
    if (choice.cancelled())
        return {};

    const QString path = choice.path;
    const QString extension = extensionOf(path);
    const Converter *converter = nullptr;
    const qsizetype chosen = choice.filterIndex - 1;
    // Our own readers know RTF and plain text better than any converter does.
    if (chosen >= 0 && chosen < converters.size() && extension != u"rtf" && extension != u"txt")
        converter = &converters.at(chosen);
    if (!converter && extension != u"rtf" && extension != u"txt") {
        for (const Converter &c : converters) {
            if (c.handles(extension)) {
                converter = &c;
                break;
            }
        }
    }

    if (converter) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        const ConversionResult result = converter->convert(path);
        QGuiApplication::restoreOverrideCursor();
        if (!result.ok()) {
            showOpenError(path, result.error);
            return {};
        }
        setEditorText(result.rtf, TextFormat::RichText);
        return path;
    }

    QByteArray bytes;
    if (!readFile(path, &bytes))
        return {};
    setEditorText(bytes, extension == u"rtf" ? TextFormat::RichText : TextFormat::PlainText);
    return path;
}

QByteArray TranscriptDocument::editorText(TextFormat format) const
{
    finishLoading();
    if (format == TextFormat::PlainText)
        return encodePlainText(textKeepingNoBreakSpaces(m_editor.document()));
    return rtf::writeRtf(m_editor.document());
}

void TranscriptDocument::setEditorText(const QByteArray &bytes, TextFormat format)
{
    // What was still loading gives way to the new text; its damage is no longer news.
    if (m_loader->isLoading()) {
        m_loader->cancel();
        m_editor.document()->setUndoRedoEnabled(true);
    }
    m_loadGoesOn = false;
    m_damageToReport.clear();
    if (format == TextFormat::RichText) {
        QTextDocument *document = m_editor.document();
        // The caret stays at the start while the text goes in: moving it there afterwards would lay out the
        // whole document at once just to find where it had been.
        QTextCursor caret(document);
        caret.setKeepPositionOnInsert(true);
        m_editor.setTextCursor(caret);
        // Loading is not an edit the typist could undo; the history starts again with the new text.
        document->setUndoRedoEnabled(false);
        if (m_loader->start(common::upToFirstZero(bytes).toByteArray(), document)) {
            m_loadGoesOn = m_loader->isLoading();
            return;
        }
        onRtfLoaded(false);
        // What is not RTF at all is shown as the text it holds, the way the editor takes any text.
    }
    resetCaretFormat();
    const QString text = decodePlainText(bytes);
    if (text.size() <= kWholePlainText && !PlainTextReading::hasLongLine(text)) {
        m_editor.setPlainText(text);
        return;
    }
    const QTextCharFormat caretFormat = m_editor.currentCharFormat();
    m_editor.setPlainText(QString());
    QTextDocument *document = m_editor.document();
    QTextCursor caret(document);
    caret.setKeepPositionOnInsert(true);
    m_editor.setTextCursor(caret);
    document->setUndoRedoEnabled(false);
    m_loader->startPlainText(text, caretFormat, document);
    m_loadGoesOn = m_loader->isLoading();
}

void TranscriptDocument::keepCaretAtStart()
{
    // Text inserted where the caret's anchor is pushes the anchor along, whatever the caret keeps: the whole
    // text would end up selected, and the first key typed would replace it. Put right before the editor lays
    // out the new text, the caret costs nothing to move.
    const QTextCursor caret = m_editor.textCursor();
    if (caret.position() == 0 && !caret.hasSelection())
        return;
    QTextCursor start(m_editor.document());
    start.setKeepPositionOnInsert(true);
    m_editor.setTextCursor(start);
}

void TranscriptDocument::onRtfLoaded(bool damaged)
{
    m_editor.document()->setUndoRedoEnabled(true);
    m_editor.setTextCursor(QTextCursor(m_editor.document()));
    m_loadedDamaged = damaged;
    if (!std::exchange(m_loadGoesOn, false))
        return;
    // The file was opened a while ago; what is wrong with it is news now.
    if (!m_damageToReport.isEmpty())
        warnIfDamaged(std::exchange(m_damageToReport, QString()));
    emit loadingFinished();
}

void TranscriptDocument::resetCaretFormat()
{
    // Plain text takes the caret's format; loaded or new text starts in the editor's default font instead.
    const QFont font = m_editor.document()->defaultFont();
    QTextCharFormat format;
    format.setFontFamilies(font.families());
    if (font.pointSizeF() > 0)
        format.setFontPointSize(font.pointSizeF());
    QTextCursor cursor = m_editor.textCursor();
    cursor.clearSelection();
    m_editor.setTextCursor(cursor);
    m_editor.setCurrentCharFormat(format);
}

void TranscriptDocument::adoptPath(const QString &path)
{
    m_state.documentPath = path;
    emit pathPartChanged(path);
    setModified(0);
}

bool TranscriptDocument::readFile(const QString &path, QByteArray *bytes)
{
    if (!readRegularFile(path, bytes)) {
        showOpenError(path, QStringLiteral("无法读取该文件。"));
        return false;
    }
    return true;
}

void TranscriptDocument::showOpenError(const QString &path, const QString &reason)
{
    m_dialogs.message(QStringLiteral("打开") + path + QStringLiteral("失败！\r\n") + reason, QStringLiteral("错误"),
        common::Buttons::Ok, common::Icon::Error);
}

void TranscriptDocument::warnIfDamaged(const QString &path)
{
    if (m_loader->isLoading()) {
        m_damageToReport = path;
        return;
    }
    if (!m_loadedDamaged)
        return;
    m_loadedDamaged = false;
    m_dialogs.message(QStringLiteral("文件") + path + QStringLiteral("已损坏，只读入了损坏处之前的内容。"), QString(),
        common::Buttons::Ok, common::Icon::Warning);
}

} // namespace editor
