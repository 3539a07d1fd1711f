#pragma once

#include <QPointer>
#include <QString>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

namespace editor {

// Plain text put into an empty document a part at a time, as setPlainText would put it in one go. A line too
// long to lay out quickly is held in blocks of a few thousand characters marked as going on with the line
// (rtf::ContinuedLineProperty), so that no key typed into it waits for the whole line to be laid out again.
class PlainTextReading
{
public:
    PlainTextReading(QString text, const QTextCharFormat &format, QTextDocument *document);

    // Puts in about `characters` more characters.
    void readSome(qsizetype characters);
    bool atEnd() const { return m_done >= m_text.size(); }
    qsizetype charactersRead() const { return m_done; }
    qsizetype size() const { return m_text.size(); }

    // Whether the text has a line that would be held in several blocks.
    static bool hasLongLine(const QString &text);

private:
    qsizetype cutBefore(qsizetype limit) const;
    void insert(qsizetype end);

    QString m_text;
    QTextCharFormat m_format;
    QTextCursor m_cursor;
    qsizetype m_done = 0;
    // Where the line being read ends (its break, or the end of the text), and whether it is held in pieces.
    qsizetype m_lineEnd = -1;
    bool m_longLine = false;
    // Characters in the last block so far.
    qsizetype m_blockLength = 0;
};

} // namespace editor
