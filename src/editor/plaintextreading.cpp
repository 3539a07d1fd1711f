#include "plaintextreading.h"

#include "editor/rtf/textproperties.h"

#include <QTextBoundaryFinder>

namespace editor {

namespace {

// Lines up to this long stay one block: laid out again at a key, such a line without a place to wrap costs tens
// of milliseconds, and an ordinary one far less.
constexpr qsizetype kLongLine = 16 * 1024;
// The blocks a longer line is held in: a few milliseconds of layout each.
constexpr qsizetype kPiece = 4 * 1024;
// How far back from a piece's end a place to wrap is looked for, so that the line wraps there as it would anyway.
constexpr qsizetype kWrapSearch = 1024;
// Longer than any time mark.
constexpr qsizetype kLongestMark = 16;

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
        if (end - start > kLongLine)
            return true;
        start = end + 1;
    }
    return false;
}

void PlainTextReading::readSome(qsizetype characters)
{
    const qsizetype stop = qMin(m_text.size(), m_done + qMax<qsizetype>(characters, 1));
    while (m_done < stop) {
        if (m_lineEnd < m_done) {
            m_lineEnd = lineEndFrom(m_text, m_done);
            m_longLine = m_lineEnd - m_done > kLongLine;
        }
        if (!m_longLine || m_lineEnd - m_done + m_blockLength <= kPiece) {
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
        if (m_blockLength >= kPiece) {
            // Numbers go on from one load to the next, so that no two blocks of a document ever share one.
            static qint64 serial = 0;
            QTextBlockFormat continued = m_cursor.blockFormat();
            continued.setProperty(rtf::ContinuedLineProperty, ++serial);
            m_cursor.insertBlock(continued);
            m_blockLength = 0;
            continue;
        }
        const qsizetype cut = cutBefore(m_done + kPiece - m_blockLength);
        insert(qMin(stop, cut));
        if (m_done == cut)
            m_blockLength = kPiece;
    }
}

// Where a piece of a long line ending at limit is best cut: where the line may wrap, else at limit, though never
// between the halves of a surrogate pair.
qsizetype PlainTextReading::cutBefore(qsizetype limit) const
{
    const qsizetype from = qMax(m_done, limit - kWrapSearch);
    // One character past the limit, so that whether the line may wrap before it is judged by both sides.
    const qsizetype length = qMin(limit + 1, m_text.size()) - from;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, m_text.constData() + from, length);
    finder.setPosition(limit - from);
    const qsizetype wrap = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    if (wrap > 0)
        return from + wrap;
    // A time mark such as 【1:23】 is found within one block: one that the limit would cut goes whole into the
    // next piece.
    for (qsizetype i = limit - 1; i > m_done && i >= limit - kLongestMark; --i) {
        if (m_text.at(i) == u'】')
            break;
        if (m_text.at(i) == u'【')
            return i;
    }
    if (limit > m_done + 1 && m_text.at(limit - 1).isHighSurrogate())
        return limit - 1;
    return limit;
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
