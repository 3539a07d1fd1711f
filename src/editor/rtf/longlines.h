#pragma once

#include <QStringView>

namespace rtf {

// Lines up to this long stay one block: laid out again at a key, such a line without a place to wrap costs tens
// of milliseconds, and an ordinary one far less.
constexpr qsizetype kLongLine = 16 * 1024;
// The blocks a longer line is held in (see continuesLine): a few milliseconds of layout each.
constexpr qsizetype kLinePiece = 4 * 1024;

// Where a piece of a long line that starts at `from` in text, and may run up to `limit`, is best cut: where the
// line may wrap, else at limit, though never inside a time mark such as 【1:23】 nor between the halves of a
// surrogate pair. The character at limit, when text has it, is looked at too. Always after from.
qsizetype linePieceEnd(QStringView text, qsizetype from, qsizetype limit);

// A number for ContinuedLineProperty that no block of any document has had yet in this run.
qint64 nextContinuedLineMark();

} // namespace rtf
