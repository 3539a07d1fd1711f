#pragma once

#include <QTextCharFormat>
#include <QTextEdit>

namespace editor {

// The transcript editor: rich text, wrapped lines, Tab moves the focus instead of typing a tab,
// Ctrl+Z undoes and Ctrl+Y redoes, and text marked protected cannot be changed.
class TranscriptEdit : public QTextEdit
{
    Q_OBJECT
public:
    explicit TranscriptEdit(QWidget *parent = nullptr);

    // The format of text typed into an empty transcript; it also becomes the document's default font.
    void setDefaultCharFormat(const QTextCharFormat &format);
    QTextCharFormat defaultCharFormat() const { return m_defaultFormat; }

    // Whether replacing [from, to) would change protected text; with from == to, whether inserting there
    // would split a protected run.
    bool touchesProtectedText(int from, int to) const;

    // Replaces the selection (or inserts at the caret) with plain text in the format there.
    // Refused, with protectedTextRefused, over protected text.
    bool replaceSelection(const QString &text);

    // Inserts plain text as a paste of it would (in place of the selection, in the format at the caret, one
    // undo step, refused over protected text) without going through the clipboard, which keeps what it holds.
    void pasteText(const QString &text);

    // To be called before anything reads or changes the text for the typist: a transcript still loading
    // into the editor is read whole first (by whoever listens to wholeTextNeeded).
    void needWholeText() { emit wholeTextNeeded(); }

public slots:
    // Hides QTextEdit::cut, which would remove protected text; pastes are checked in insertFromMimeData.
    void cut();

signals:
    // An edit that would have changed protected text was refused.
    void protectedTextRefused();
    void wholeTextNeeded();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void inputMethodEvent(QInputMethodEvent *event) override;
    void insertFromMimeData(const QMimeData *source) override;
    QMimeData *createMimeDataFromSelection() const override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    bool isProtectedAt(int position) const;
    bool selectionOrCaretTouchesProtected() const;
    bool refuse();
    // A long line is held in several blocks, and the break between two of them is no character the typist
    // sees: Backspace and Delete next to it take the character beyond it.
    void stepOverContinuedLineBreak(const QKeyEvent *event);
    // Blocks that an edit from `from` to `to` made inside a block of a long line took its number with its
    // format; they begin lines of their own. Joined to that edit, so that one undo takes both back.
    void unmarkNewBlocks(int from, int to);
    // Typing next to protected text must not make the new text protected too.
    void unprotectCaretFormat();
    void restoreDefaultFormatIfEmpty();

    QTextCharFormat m_defaultFormat;
};

} // namespace editor
