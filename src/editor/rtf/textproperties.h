#pragma once

#include <QTextBlock>
#include <QTextFormat>

namespace rtf {

// Character properties that QTextCharFormat has no field for, shared by the RTF module and the editor.
enum TextProperty : int {
    // Baseline offset in twentieths of a point (RTF \up / \dn); positive raises. Absent means 0.
    OffsetTwipsProperty = QTextFormat::UserProperty + 1,
    // Protected text (RTF \protect): the editor refuses changes to it.
    ProtectedProperty = QTextFormat::UserProperty + 2,
};

// Marks a block that goes on with the line of the block before it. A line far longer than a screen, with no
// place to wrap it, would be laid out whole at every key: it is held in blocks of a few thousand characters, and
// the file has no break between them. A block split by Enter keeps the mark on its first half only.
class ContinuedLine : public QTextBlockUserData
{
};

inline bool continuesLine(const QTextBlock &block)
{
    return block.isValid() && dynamic_cast<const ContinuedLine *>(block.userData()) != nullptr;
}

} // namespace rtf
