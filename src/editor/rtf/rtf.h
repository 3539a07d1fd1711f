#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class QTextDocument;

namespace rtf {

struct ReadResult
{
    // False when the bytes are not RTF at all (no "{\rtf" at their start, after an optional UTF-8 byte-order
    // mark and blanks); the document is left untouched then.
    bool isRtf = false;
    // True when text may be missing: the file ends inside a group (cut short); what came before was read. A stray
    // '}' that closes the root group early loses nothing, since the text after it is read on.
    bool damaged = false;
};

// Replaces the document's content with what the RTF bytes hold. Undo history is cleared; the document's
// default font is left alone, so text without a font of its own shows in it.
ReadResult readRtf(const QByteArray &bytes, QTextDocument *document);

// RTF read into a document a part at a time, so that an editor showing the document can lay it out and answer
// input between the parts. The parts together make the document readRtf makes; nothing else may change the
// document until the end.
class Reading
{
public:
    // Reads nothing yet; the document is untouched until the first part.
    Reading(const QByteArray &bytes, QTextDocument *document);
    ~Reading();
    Reading(const Reading &) = delete;
    Reading &operator=(const Reading &) = delete;

    bool isRtf() const { return m_impl != nullptr; }
    // Reads on for about `bytes` more bytes (a whole control word or group at least) and puts what they hold
    // into the document; the first part replaces its content. Undo is off from the first part to the last,
    // and its history is cleared.
    void readSome(qsizetype bytes);
    bool atEnd() const;
    qsizetype bytesRead() const;
    qsizetype size() const { return m_size; }
    // Complete once atEnd().
    ReadResult result() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
    qsizetype m_size = 0;
};

// The whole document as RTF: 7-bit ASCII, GBK bytes for what GBK has, \uN for the rest.
QByteArray writeRtf(const QTextDocument *document);

} // namespace rtf
