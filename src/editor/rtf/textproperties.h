#pragma once

#include <QTextBlock>
#include <QTextFormat>

namespace rtf {

// Properties that QTextCharFormat and QTextBlockFormat have no field for, shared by the RTF module and the editor.
enum TextProperty : int {
    // Baseline offset in twentieths of a point (RTF \up / \dn); positive raises. Absent means 0.
    OffsetTwipsProperty = QTextFormat::UserProperty + 1,
    // Protected text (RTF \protect): the editor refuses changes to it.
    ProtectedProperty = QTextFormat::UserProperty + 2,
    // Of a block: it goes on with the line before it (continuesLine).
    ContinuedLineProperty = QTextFormat::UserProperty + 3,
};

// A line far longer than a screen, with no place to wrap it, would be laid out whole at every key: it is held in
// blocks of a few thousand characters, and the file has no break between them. Each block after the first carries
// a number of its own in its format (ContinuedLineProperty), which undo and redo restore with the block. A block
// that Enter or a paste makes inside such a block takes its format and so its number; only the first block with
// a number goes on with the line before it.
inline bool continuesLine(const QTextBlock &block)
{
    if (!block.isValid())
        return false;
    const QVariant mark = block.blockFormat().property(ContinuedLineProperty);
    if (!mark.isValid())
        return false;
    const QTextBlock previous = block.previous();
    return previous.isValid() && previous.blockFormat().property(ContinuedLineProperty) != mark;
}

} // namespace rtf
