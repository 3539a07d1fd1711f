#include "longlines.h"

#include <QTextBoundaryFinder>

namespace rtf {

namespace {

// How far back from a piece's end a place to wrap is looked for, so that the line wraps there as it would anyway.
constexpr qsizetype kWrapSearch = 1024;
// Longer than any time mark.
constexpr qsizetype kLongestMark = 16;

} // namespace

qsizetype linePieceEnd(QStringView text, qsizetype from, qsizetype limit)
{
    const qsizetype start = qMax(from, limit - kWrapSearch);
    // One character past the limit, so that whether the line may wrap before it is judged by both sides.
    const qsizetype length = qMin(limit + 1, text.size()) - start;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, text.constData() + start, length);
    finder.setPosition(limit - start);
    const qsizetype wrap = finder.isAtBoundary() ? finder.position() : finder.toPreviousBoundary();
    if (wrap > 0)
        return start + wrap;
    // A time mark is found within one block: one that the limit would cut goes whole into the next piece.
    for (qsizetype i = limit - 1; i > from && i >= limit - kLongestMark; --i) {
        if (text.at(i) == u'】')
            break;
        if (text.at(i) == u'【')
            return i;
    }
    if (limit > from + 1 && text.at(limit - 1).isHighSurrogate())
        return limit - 1;
    return limit;
}

qint64 nextContinuedLineMark()
{
    // Numbers go on from one load to the next, so that no two blocks of a document ever share one.
    static qint64 serial = 0;
    return ++serial;
}

} // namespace rtf
