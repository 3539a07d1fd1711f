/*
 * A text editor that refuses any edit touching characters marked with rtf::ProtectedProperty,
 * beeping and emitting protectedTextRefused instead. Most input handlers first call needWholeText,
 * so that they act on the complete text. A long line held in several blocks, marked with
 * rtf::ContinuedLineProperty, is handled as one line: copying joins its blocks, Backspace and
 * Delete step over the soft break between them, and blocks newly split off by typing or pasting
 * lose the mark. The default character format is reapplied whenever the document becomes empty.
 */
#include "transcriptedit.h"

#include "editor/rtf/textproperties.h"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>

namespace editor {

TranscriptEdit::TranscriptEdit(QWidget *parent)
    : QTextEdit(parent)
{
    setAcceptRichText(true);
    setTabChangesFocus(true);
    setLineWrapMode(QTextEdit::WidgetWidth);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    setFocusPolicy(Qt::StrongFocus);
    QPalette p = palette();
    p.setColor(QPalette::Base, Qt::white);
    setPalette(p);
    // Runs on every content change, so each clear or empty load gets the default format back
    // without the callers asking for it.
    connect(document(), &QTextDocument::contentsChanged, this, &TranscriptEdit::restoreDefaultFormatIfEmpty);
}

// The family and size also go into the document's default font, so text without its own format
// shows them too.
void TranscriptEdit::setDefaultCharFormat(const QTextCharFormat &format)
{
    m_defaultFormat = format;
    QFont font = document()->defaultFont();
    if (format.hasProperty(QTextFormat::FontFamilies))
        font.setFamilies(format.fontFamilies().toStringList());
    if (format.hasProperty(QTextFormat::FontPointSize))
        font.setPointSizeF(format.fontPointSize());
    document()->setDefaultFont(font);
    // With a selection, setCurrentCharFormat would restyle the selected text; only the bare caret
    // takes the format.
    if (!textCursor().hasSelection())
        setCurrentCharFormat(format);
}

void TranscriptEdit::restoreDefaultFormatIfEmpty()
{
    // A cleared or newly loaded empty document starts again in the default format, with the family and
    // size written into the text itself rather than left to the document's default font.
    if (!m_defaultFormat.isValid() || !document()->isEmpty() || textCursor().hasSelection())
        return;
    // A caret format that already names a family is left as it is.
    if (!currentCharFormat().hasProperty(QTextFormat::FontFamilies))
        setCurrentCharFormat(m_defaultFormat);
}

// The separator at a block's end lies in no fragment and counts as unprotected: a fragment at 10
// of length 5 covers 10 to 14, so 15 gives false.
bool TranscriptEdit::isProtectedAt(int position) const
{
    const QTextBlock block = document()->findBlock(position);
    if (!block.isValid())
        return false;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
        const QTextFragment fragment = it.fragment();
        if (position >= fragment.position() && position < fragment.position() + fragment.length())
            return fragment.charFormat().boolProperty(rtf::ProtectedProperty);
    }
    return false;
}

bool TranscriptEdit::touchesProtectedText(int from, int to) const
{
    if (from > to)
        std::swap(from, to);
    // A caret is inside protected text only when the characters on both sides are protected. With
    // 5 to 9 protected, a caret at 5 sees 4 unprotected and may type; a caret at 7 is refused.
    if (from == to)
        return from > 0 && isProtectedAt(from - 1) && isProtectedAt(from);
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() < to;
         block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const int start = fragment.position();
            const int end = start + fragment.length();
            // Half-open overlap of [start, end) with [from, to); a fragment ending exactly at from
            // does not count.
            if (end > from && start < to && fragment.charFormat().boolProperty(rtf::ProtectedProperty))
                return true;
        }
    }
    return false;
}

bool TranscriptEdit::selectionOrCaretTouchesProtected() const
{
    const QTextCursor c = textCursor();
    return touchesProtectedText(c.selectionStart(), c.selectionEnd());
}

// Returns false, so callers that report success can end with return refuse().
bool TranscriptEdit::refuse()
{
    QApplication::beep();
    emit protectedTextRefused();
    return false;
}

// The caret takes its format from the character before it; without this step, text typed right
// after a protected run would itself become protected.
void TranscriptEdit::unprotectCaretFormat()
{
    if (textCursor().hasSelection())
        return;
    QTextCharFormat format = currentCharFormat();
    if (format.boolProperty(rtf::ProtectedProperty)) {
        format.clearProperty(rtf::ProtectedProperty);
        setCurrentCharFormat(format);
    }
}

// False when refused; the caller then knows nothing was inserted.
bool TranscriptEdit::replaceSelection(const QString &text)
{
    if (selectionOrCaretTouchesProtected())
        return refuse();
    unprotectCaretFormat();
    QTextCursor c = textCursor();
    const int from = c.selectionStart();
    c.insertText(text);
    setTextCursor(c);
    // Blocks split off by newlines in the inserted text would otherwise carry the continued-line
    // mark of the block they came from.
    unmarkNewBlocks(from, c.position());
    return true;
}

void TranscriptEdit::cut()
{
    // Without a selection a cut removes nothing, so there is nothing to refuse.
    if (textCursor().hasSelection() && selectionOrCaretTouchesProtected()) {
        refuse();
        return;
    }
    QTextEdit::cut();
}

void TranscriptEdit::insertFromMimeData(const QMimeData *source)
{
    // Every paste ends here, also those that come through no command or key (assistive technology).
    needWholeText();
    if (selectionOrCaretTouchesProtected()) {
        refuse();
        return;
    }
    unprotectCaretFormat();
    // Taken before the paste moves the caret, so the range to unmark covers all that was pasted.
    const int from = textCursor().selectionStart();
    QTextEdit::insertFromMimeData(source);
    unmarkNewBlocks(from, textCursor().position());
}

QMimeData *TranscriptEdit::createMimeDataFromSelection() const
{
    const QTextCursor c = textCursor();
    const int from = c.selectionStart();
    const int to = c.selectionEnd();
    // Offsets into the selected text of the separators that are soft breaks. With the selection
    // starting at 100 and a continuing block at 140, its separator at 139 becomes offset 39.
    QList<int> joins;
    bool marked = false;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        // Any mark in the range, even one without a soft break inside the selection, sends the
        // copy through the plain-text path.
        marked = marked || block.blockFormat().hasProperty(rtf::ContinuedLineProperty);
        if (block.position() > from && rtf::continuesLine(block))
            joins.append(block.position() - 1 - from);
    }
    // A long line's blocks' numbers must not come back with a paste.
    if (!marked)
        return QTextEdit::createMimeDataFromSelection();
    // A long line held in several blocks is copied as the one line it is, as plain text, which is all it is.
    const QString selected = c.selectedText();
    QString text;
    text.reserve(selected.size());
    qsizetype next = 0;
    for (qsizetype i = 0; i < selected.size(); ++i) {
        // The offsets are ascending because blocks are visited in order, so a single index into
        // joins suffices.
        if (next < joins.size() && i == joins.at(next)) {
            ++next;
            continue;
        }
        const QChar ch = selected.at(i);
        text.append(ch == QChar::ParagraphSeparator || ch == QChar::LineSeparator ? QChar(u'\n') : ch);
    }
    auto *data = new QMimeData;
    data->setText(text);
    return data;
}

// Going through insertFromMimeData keeps the protection check and the unmarking of new blocks for
// text that comes from the program.
void TranscriptEdit::pasteText(const QString &text)
{
    QMimeData data;
    data.setText(text);
    insertFromMimeData(&data);
}

void TranscriptEdit::keyPressEvent(QKeyEvent *event)
{
    // A modifier alone changes nothing yet; Ctrl on its way to Ctrl+O must not wait for the text it replaces.
    switch (event->key()) {
    case Qt::Key_Control:
    case Qt::Key_Shift:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R: break;
    default: needWholeText(); break;
    }
    // Ctrl+Y is redo on the desktop the typists come from; Qt's Linux default is only Ctrl+Shift+Z.
    if (event->key() == Qt::Key_Y && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier) {
        redo();
        ensureCursorVisible();
        event->accept();
        return;
    }

    // Done before the range is computed, so the protection check sees the character the key will
    // actually remove.
    stepOverContinuedLineBreak(event);

    // What the key would change, checked against protected text before Qt handles the key at all.
    QTextCursor range = textCursor();
    bool edits = true;
    if (event->matches(QKeySequence::Cut)) {
        edits = range.hasSelection();
    } else if (range.hasSelection()) {
        // With a selection, typing, deleting or a new line replaces the whole selection, so the
        // range is the selection.
        const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
        edits = typing || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::Delete)
            || event->key() == Qt::Key_Backspace || event->matches(QKeySequence::DeleteStartOfWord)
            || event->matches(QKeySequence::DeleteEndOfWord) || event->matches(QKeySequence::DeleteEndOfLine)
            || event->matches(QKeySequence::InsertParagraphSeparator)
            || event->matches(QKeySequence::InsertLineSeparator);
    } else if (event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier)) {
        // Shift+Backspace deletes like Backspace; other modifiers fall through to the last branch.
        range.movePosition(QTextCursor::PreviousCharacter, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::Delete)) {
        range.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::DeleteStartOfWord)) {
        range.movePosition(QTextCursor::PreviousWord, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::DeleteEndOfWord)) {
        range.movePosition(QTextCursor::NextWord, QTextCursor::KeepAnchor);
    } else if (event->matches(QKeySequence::DeleteEndOfLine)) {
        range.movePosition(QTextCursor::EndOfLine, QTextCursor::KeepAnchor);
    } else {
        const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
        edits = typing || event->matches(QKeySequence::Paste) || event->matches(QKeySequence::InsertParagraphSeparator)
            || event->matches(QKeySequence::InsertLineSeparator);
        // A paste is left alone here because insertFromMimeData clears the protection itself.
        if (edits && !event->matches(QKeySequence::Paste))
            unprotectCaretFormat();
    }
    if (edits && touchesProtectedText(range.selectionStart(), range.selectionEnd())) {
        refuse();
        event->accept();
        return;
    }
    const int from = textCursor().selectionStart();
    QTextEdit::keyPressEvent(event);
    // Enter splits a block, and the new one copies the continued-line mark of the old.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        unmarkNewBlocks(from, textCursor().position());
}

// A block whose mark equals that of the block before it has its mark cleared.
// joinPreviousEditBlock folds these format changes into the edit just made, so one undo takes back
// both.
void TranscriptEdit::unmarkNewBlocks(int from, int to)
{
    QTextCursor c(document());
    bool joined = false;
    for (QTextBlock block = document()->findBlock(from); block.isValid() && block.position() <= to;
         block = block.next()) {
        const QVariant mark = block.blockFormat().property(rtf::ContinuedLineProperty);
        // The block containing from is compared with the block before it as well, which lies
        // outside the range.
        if (!mark.isValid() || block.previous().blockFormat().property(rtf::ContinuedLineProperty) != mark)
            continue;
        if (!joined) {
            c.joinPreviousEditBlock();
            joined = true;
        }
        QTextBlockFormat own = block.blockFormat();
        own.clearProperty(rtf::ContinuedLineProperty);
        c.setPosition(block.position());
        c.setBlockFormat(own);
    }
    if (joined)
        c.endEditBlock();
}

// Backspace at the start of a continuing block, or Delete at the end of the block before one,
// moves the caret over the soft break, so the key removes the real character beyond it instead of
// merging the blocks.
void TranscriptEdit::stepOverContinuedLineBreak(const QKeyEvent *event)
{
    QTextCursor c = textCursor();
    if (c.hasSelection())
        return;
    const bool back = event->key() == Qt::Key_Backspace && !(event->modifiers() & ~Qt::ShiftModifier);
    if (back && c.atBlockStart() && rtf::continuesLine(c.block()))
        c.movePosition(QTextCursor::PreviousCharacter);
    else if (event->matches(QKeySequence::Delete) && c.atBlockEnd() && rtf::continuesLine(c.block().next()))
        c.movePosition(QTextCursor::NextCharacter);
    else
        return;
    setTextCursor(c);
}

void TranscriptEdit::mousePressEvent(QMouseEvent *event)
{
    // A click places the caret or opens a time mark: both read the text.
    needWholeText();
    QTextEdit::mousePressEvent(event);
}

void TranscriptEdit::mouseDoubleClickEvent(QMouseEvent *event)
{
    needWholeText();
    QTextEdit::mouseDoubleClickEvent(event);
}

void TranscriptEdit::inputMethodEvent(QInputMethodEvent *event)
{
    needWholeText();
    // Preedit text counts as an edit, so composition inside protected text is refused before
    // anything is shown.
    const bool edits
        = !event->commitString().isEmpty() || !event->preeditString().isEmpty() || event->replacementLength() > 0;
    if (edits && selectionOrCaretTouchesProtected()) {
        refuse();
        event->accept();
        return;
    }
    if (edits)
        unprotectCaretFormat();
    QTextEdit::inputMethodEvent(event);
}

void TranscriptEdit::contextMenuEvent(QContextMenuEvent *event)
{
    needWholeText();
    QMenu *menu = createStandardContextMenu(event->pos());
    // Qt's standard menu actions are found by their object names; the others, copy among them,
    // stay enabled.
    if (selectionOrCaretTouchesProtected()) {
        for (QAction *action : menu->actions()) {
            const QString name = action->objectName();
            if (name == QLatin1String("edit-cut") || name == QLatin1String("edit-delete")
                || name == QLatin1String("edit-paste"))
                action->setEnabled(false);
        }
    }
    // popup does not block, so the menu deletes itself once it closes.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->popup(event->globalPos());
}

void TranscriptEdit::dropEvent(QDropEvent *event)
{
    needWholeText();
    const QTextCursor target = cursorForPosition(event->position().toPoint());
    // The drop point follows the caret rule: only a point with protected characters on both sides
    // refuses the drop.
    if (touchesProtectedText(target.position(), target.position())) {
        refuse();
        event->ignore();
        return;
    }
    // Moving protected text out of its place would delete it there.
    if (event->source() == this && selectionOrCaretTouchesProtected() && textCursor().hasSelection())
        event->setDropAction(Qt::CopyAction);
    QTextEdit::dropEvent(event);
}

} // namespace editor
