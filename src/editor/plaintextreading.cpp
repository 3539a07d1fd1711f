/*
 * Feeds plain text into a document through a cursor kept at its end, a bounded number of
 * characters per readSome call. Lines are found by scanning for block-ending characters. A line
 * longer than rtf::kLongLine is split into blocks of at most rtf::kLinePiece characters, cut where
 * rtf::linePieceEnd chooses, and each new block gets a fresh ContinuedLineProperty number. m_done,
 * m_lineEnd, m_longLine and m_blockLength carry the position between calls, so a call may stop
 * anywhere, even in the middle of a line.
 */
#include "plaintextreading.h"

#include "editor/rtf/longlines.h"
#include "editor/rtf/textproperties.h"

namespace editor {

namespace {

// What the editor's plain text takes as the end of a block.
bool endsBlock(QChar c)
{
    return c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == QChar(0xFDD0) || c == QChar(0xFDD1);
}

qsizetype lineEndFrom(const QString &text, qsizetype from)
{
    for (qsizetype i = from; i < text.size(); ++i) {
        if (endsBlock(text.at(i)))
            return i;
    }
    return text.size();
}

} // namespace

PlainTextReading::PlainTextReading(QString text, const QTextCharFormat &format, QTextDocument *document)
    : m_text(std::move(text))
    , m_format(format)
    , m_cursor(document)
{
    m_cursor.movePosition(QTextCursor::End);
}

bool PlainTextReading::hasLongLine(const QString &text)
{
    qsizetype start = 0;
    while (start < text.size()) {
        const qsizetype end = lineEndFrom(text, start);
        if (end - start > rtf::kLongLine)
            return true;
        start = end + 1;
    }
    return false;
}

void PlainTextReading::readSome(qsizetype characters)
{
    // The qMax means even readSome(0) inserts at least one character, so a caller looping until
    // atEnd always progresses.
    const qsizetype stop = qMin(m_text.size(), m_done + qMax<qsizetype>(characters, 1));
    while (m_done < stop) {
        // m_lineEnd falls behind m_done only once the previous break has been passed, or at the
        // start with -1, so each line is scanned once.
        if (m_lineEnd < m_done) {
            m_lineEnd = lineEndFrom(m_text, m_done);
            m_longLine = m_lineEnd - m_done > rtf::kLongLine;
        }
        // A long line's remainder still goes whole into the current block when it fits in
        // kLinePiece together with what the block already holds.
        if (!m_longLine || m_lineEnd - m_done + m_blockLength <= rtf::kLinePiece) {
            // The rest of the line, and the break after it, go into this block.
            const qsizetype end = qMin(stop, qMin(m_lineEnd + 1, m_text.size()));
            const bool broken = end > m_lineEnd;
            insert(end);
            if (broken) {
                m_blockLength = 0;
                // The next line is a line of its own, not one more piece of this one.
                if (m_cursor.blockFormat().hasProperty(rtf::ContinuedLineProperty)) {
                    QTextBlockFormat own = m_cursor.blockFormat();
                    own.clearProperty(rtf::ContinuedLineProperty);
                    m_cursor.setBlockFormat(own);
                }
            }
            continue;
        }
        if (m_blockLength >= rtf::kLinePiece) {
            QTextBlockFormat continued = m_cursor.blockFormat();
            continued.setProperty(rtf::ContinuedLineProperty, rtf::nextContinuedLineMark());
            m_cursor.insertBlock(continued);
            m_blockLength = 0;
            continue;
        }
        const qsizetype cut = cutBefore(m_done + rtf::kLinePiece - m_blockLength);
        insert(qMin(stop, cut));
        // Reaching the cut counts the block as full, so the next pass opens a continued block. For
        // example, with a cut at 4000 characters, m_blockLength becomes kLinePiece rather than
        // 4000.
        if (m_done == cut)
            m_blockLength = rtf::kLinePiece;
    }
}

qsizetype PlainTextReading::cutBefore(qsizetype limit) const
{
    return rtf::linePieceEnd(m_text, m_done, limit);
}

void PlainTextReading::insert(qsizetype end)
{
    if (end <= m_done)
        return;
    m_cursor.insertText(m_text.mid(m_done, end - m_done), m_format);
    m_blockLength += end - m_done;
    m_done = end;
}

} // namespace editor
