/*
 * Gives the editor's edit commands one entry point each. Undo and redo post a synthetic Ctrl chord
 * to the editor after focusing it, so the editor's own key handling carries them out once the
 * queue reaches them. Cut, copy, paste and the divider call TranscriptEdit directly.
 */
#include "editcommands.h"

#include "editor/transcriptedit.h"

#include <QCoreApplication>
#include <QKeyEvent>

namespace editor {

namespace {

void postControlChord(QWidget *editor, Qt::Key key)
{
    editor->setFocus(Qt::OtherFocusReason);
    // Ctrl down, the key down, Ctrl up, the key up, as a typist's fingers would do it.
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, Qt::Key_Control, Qt::ControlModifier));
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyPress, key, Qt::ControlModifier));
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Control, Qt::NoModifier));
    // Releasing Ctrl before the key means the final release carries no modifier, so nothing reads
    // it as a second chord.
    QCoreApplication::postEvent(editor, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier));
}

} // namespace

QString dividerText()
{
    // The result is 34 characters: 2 for the leading break, 28 strokes, then 4 for the break and
    // the empty line.
    return QStringLiteral("\r\n") + QString(28, QChar(0x2501)) + QStringLiteral("\r\n\r\n");
}

void undoEdit(QWidget *editor)
{
    postControlChord(editor, Qt::Key_Z);
}

void redoEdit(QWidget *editor)
{
    postControlChord(editor, Qt::Key_Y);
}

void cutEdit(TranscriptEdit *editor)
{
    editor->cut();
}

void copyEdit(TranscriptEdit *editor)
{
    editor->copy();
}

void pasteEdit(TranscriptEdit *editor)
{
    editor->paste();
}

void insertDivider(TranscriptEdit *editor)
{
    editor->pasteText(dividerText());
}

} // namespace editor
