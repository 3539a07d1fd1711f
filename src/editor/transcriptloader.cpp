#include "transcriptloader.h"

#include "editor/plaintextreading.h"

#include <QAbstractTextDocumentLayout>
#include <QTextCursor>

#include <algorithm>

namespace editor {

namespace {

// A two-hour transcript is about 0.2 MB of RTF: it goes in at once, as fast as it ever did.
constexpr qsizetype kWholeAtOnceBytes = 256 * 1024;
// Of a longer one, the first part fills a screen or two; the next one also lays out what the editor left of it.
constexpr qsizetype kFirstPartBytes = 32 * 1024;
// A character of plain text takes the editor about as long to lay out as eight bytes of RTF do.
constexpr qsizetype kFirstPartCharacters = 8 * 1024;
// Each later part, its layout included, should take about this long: well below what a typist notices, long
// enough that the turns of the event loop in between cost little.
constexpr qint64 kPartNs = 20'000'000;
constexpr qsizetype kLeastPartBytes = 8 * 1024;
constexpr qsizetype kMostPartBytes = 1024 * 1024;

} // namespace

// What is read a part at a time: RTF bytes, or plain text counted in characters.
struct TranscriptLoader::Source
{
    virtual ~Source() = default;
    virtual void readSome(qsizetype amount) = 0;
    virtual bool atEnd() const = 0;
    virtual qsizetype done() const = 0;
    virtual qsizetype size() const = 0;
    virtual rtf::ReadResult result() const = 0;
};

struct TranscriptLoader::RtfSource final : Source
{
    RtfSource(const QByteArray &bytes, QTextDocument *document)
        : reading(bytes, document)
    {
    }
    void readSome(qsizetype amount) override { reading.readSome(amount); }
    bool atEnd() const override { return reading.atEnd(); }
    qsizetype done() const override { return reading.bytesRead(); }
    qsizetype size() const override { return reading.size(); }
    rtf::ReadResult result() const override { return reading.result(); }

    rtf::Reading reading;
};

struct TranscriptLoader::PlainTextSource final : Source
{
    PlainTextSource(const QString &text, const QTextCharFormat &format, QTextDocument *document)
        : reading(text, format, document)
    {
    }
    void readSome(qsizetype amount) override { reading.readSome(amount); }
    bool atEnd() const override { return reading.atEnd(); }
    qsizetype done() const override { return reading.charactersRead(); }
    qsizetype size() const override { return reading.size(); }
    rtf::ReadResult result() const override { return {}; }

    PlainTextReading reading;
};

TranscriptLoader::TranscriptLoader(QObject *parent)
    : QObject(parent)
{
    m_nextPart.setSingleShot(true);
    m_nextPart.setInterval(0);
    connect(&m_nextPart, &QTimer::timeout, this, &TranscriptLoader::readNextPart);
}

TranscriptLoader::~TranscriptLoader() = default;

bool TranscriptLoader::start(const QByteArray &bytes, QTextDocument *document)
{
    cancel();
    auto reading = std::make_unique<RtfSource>(bytes, document);
    if (!reading->reading.isRtf())
        return false;
    begin(std::move(reading), document, bytes.size() <= kWholeAtOnceBytes ? bytes.size() : kFirstPartBytes);
    return true;
}

void TranscriptLoader::startPlainText(const QString &text, const QTextCharFormat &format, QTextDocument *document)
{
    cancel();
    begin(std::make_unique<PlainTextSource>(text, format, document), document, kFirstPartCharacters);
}

void TranscriptLoader::begin(std::unique_ptr<Source> reading, QTextDocument *document, qsizetype firstPart)
{
    m_reading = std::move(reading);
    m_document = document;
    m_partBytes = firstPart;
    readPart(firstPart);
}

void TranscriptLoader::finish()
{
    if (m_loading && m_document)
        readPart(m_reading->size());
}

void TranscriptLoader::cancel()
{
    m_nextPart.stop();
    m_loading = false;
    m_reading.reset();
}

void TranscriptLoader::readNextPart()
{
    if (!m_loading)
        return;
    // The editor closed while its text was loading: nobody waits for the rest.
    if (!m_document) {
        cancel();
        return;
    }
    m_clock.start();
    // The editor lays out a new text a screenful first and the rest in growing steps later, and while it is at
    // that, text added is laid out in small steps that each start over. Done with what is there, it lays out
    // each new part whole and at once.
    m_document->documentLayout()->documentSize();
    const qsizetype before = m_reading->done();
    readPart(m_partBytes);
    if (!m_loading)
        return;
    // The layout of a part costs more than reading it, and neither is known before: the next part is sized by
    // how fast this one went.
    const qsizetype done = m_reading->done() - before;
    const qint64 took = std::max<qint64>(m_clock.nsecsElapsed(), 1);
    m_partBytes = std::clamp<qsizetype>(
        qsizetype(double(done) * double(kPartNs) / double(took)), kLeastPartBytes, kMostPartBytes);
}

void TranscriptLoader::readPart(qsizetype amount)
{
    {
        // The part's changes reach the editor as one, when this block ends.
        QTextCursor batch(m_document);
        batch.beginEditBlock();
        m_reading->readSome(amount);
        emit partRead();
        batch.endEditBlock();
    }
    if (!m_reading->atEnd()) {
        m_loading = true;
        m_nextPart.start();
        return;
    }
    m_nextPart.stop();
    m_loading = false;
    const rtf::ReadResult result = m_reading->result();
    m_reading.reset();
    emit finished(result);
}

} // namespace editor
