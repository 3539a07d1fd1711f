#pragma once

#include "editor/converters.h"
#include "editor/documentstate.h"
#include "editor/textformat.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

namespace common {
class Dialogs;
}

namespace editor {

class TranscriptEdit;
class TranscriptLoader;

// The one open transcript, the content of the editor: its file, whether it changed, and the commands that
// create, open and save it. What the status bar shows is reported through signals.
class TranscriptDocument : public QObject
{
    Q_OBJECT
public:
    TranscriptDocument(
        DocumentState &state, TranscriptEdit &editor, common::Dialogs &dialogs, QObject *parent = nullptr);

    static QString openDialogTitle() { return QStringLiteral("请输入欲打开文档的文件名:"); }
    static QString saveAsTitle() { return QStringLiteral("另存为"); }
    static QString notModifiedHint() { return QStringLiteral("提示：文档还未做任何修改，无法保存！"); }
    static QString savedMessage() { return QStringLiteral("保存成功!"); }
    static QString saveQuestion() { return QStringLiteral("文件已经被修改，是否保存？"); }
    static QString startMessage() { return QStringLiteral("请拖放文件到标题栏"); }
    static QString saveFailedText(const QString &path, const QString &reason = {});

    const DocumentState &state() const { return m_state; }
    // The status bar's message part; it starts with the hint to drop files.
    QString message() const { return m_message; }
    // A passing message of the program's in the message part; the next change of the text clears it.
    void showMessage(const QString &text) { setMessage(text); }

    // How the editor's whole text is read and written; a setting of the editor, kept here.
    TextFormat textFormat() const { return m_textFormat; }
    void setTextFormat(TextFormat format) { m_textFormat = format; }

    // Where the open dialog's converters come from; LibreOffice's when present, by default.
    void setConverterSource(std::function<QList<Converter>()> source) { m_converters = std::move(source); }

    // The editor's own open dialog: loads the chosen file and returns its path, or empty text when nothing was loaded.
    QString openDocument();

    // The editor's whole text as bytes in a format, and its replacement by bytes read in one. A long RTF
    // transcript goes on loading after setEditorText returns; editorText waits for it.
    QByteArray editorText(TextFormat format) const;
    void setEditorText(const QByteArray &bytes, TextFormat format);

    // A transcript is still going into the editor; it is not a change, and nothing may act on it yet.
    bool isLoading() const;

public slots:
    SaveAnswer askToSave();
    void newTranscript();
    void openTranscript();
    void loadTranscript(const QString &path, TextFormat format);
    SaveOutcome saveTranscript();
    SaveOutcome saveTranscriptAs();
    SaveOutcome writeTranscript(const QString &path);
    void onEditorTextChanged();
    bool canCloseMainWindow();
    // A text chosen in the date-time window replaces the selection as plain text in the format there.
    void insertChosenDateTime(const QString &text);
    // Reads what is left of a transcript still loading, at once.
    void finishLoading() const;

signals:
    // The last part of a transcript that went on loading after setEditorText returned is in.
    void loadingFinished();
    void messageChanged(const QString &text);
    // The path part: the document's path, or the hint that there is nothing to save.
    void pathPartChanged(const QString &text);
    void modifiedChanged(bool modified);

private:
    void setMessage(const QString &text);
    void setModified(int modified);
    void adoptPath(const QString &path);
    bool readFile(const QString &path, QByteArray *bytes);
    void showOpenError(const QString &path, const QString &reason);
    void warnIfDamaged(const QString &path);
    void resetCaretFormat();
    void keepCaretAtStart();
    void onRtfLoaded(bool damaged);

    DocumentState &m_state;
    TranscriptEdit &m_editor;
    common::Dialogs &m_dialogs;
    QString m_message = startMessage();
    TextFormat m_textFormat = TextFormat::RichText;
    std::function<QList<Converter>()> m_converters;
    bool m_loadedDamaged = false;
    TranscriptLoader *m_loader = nullptr;
    bool m_loadGoesOn = false;
    // The file whose damage is to be reported once it has loaded.
    QString m_damageToReport;
};

} // namespace editor
