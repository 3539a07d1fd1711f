#pragma once

#include "editor/rtf/rtf.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTextCharFormat>
#include <QTextDocument>
#include <QTimer>

#include <memory>

namespace editor {

// Reads an RTF or plain-text transcript into a document shown in the editor a part at a time, one part per turn
// of the event loop, so that the window keeps answering while a long transcript loads and the editor lays out
// only what each part added. An RTF transcript of ordinary length goes in whole at once.
class TranscriptLoader : public QObject
{
    Q_OBJECT
public:
    explicit TranscriptLoader(QObject *parent = nullptr);
    ~TranscriptLoader() override;

    // Stops a load in progress and starts reading these bytes into the document; the first part goes in before
    // this returns, and when it was all of them, finished has been emitted already. False, with the document
    // untouched and nothing emitted, when the bytes are not RTF.
    bool start(const QByteArray &bytes, QTextDocument *document);
    // Stops a load in progress and starts putting the text, in the format, into the document, which is empty.
    // The first part goes in before this returns.
    void startPlainText(const QString &text, const QTextCharFormat &format, QTextDocument *document);
    // Parts remain to be read.
    bool isLoading() const { return m_loading; }
    // Reads all that remains now.
    void finish();
    // Stops reading; the document keeps the text read so far, and finished is not emitted.
    void cancel();

signals:
    // The text of a part is in the document, and the editor has not been told yet: what is done here does not
    // make it lay out what was added.
    void partRead();
    void finished(const rtf::ReadResult &result);

private:
    struct Source;
    struct RtfSource;
    struct PlainTextSource;

    void begin(std::unique_ptr<Source> reading, QTextDocument *document, qsizetype firstPart);
    void readPart(qsizetype amount);
    void readNextPart();

    std::unique_ptr<Source> m_reading;
    QPointer<QTextDocument> m_document;
    QTimer m_nextPart;
    QElapsedTimer m_clock;
    qsizetype m_partBytes = 0;
    bool m_loading = false;
};

} // namespace editor
