#pragma once

#include <QString>

class QWidget;

namespace editor {

class TranscriptEdit;

// The divider line: a line break, 28 heavy box-drawing strokes, then an empty line.
QString dividerText();

// The editor's own Ctrl+Z / Ctrl+Y, queued: they are handled after the focus has moved to the editor.
void undoEdit(QWidget *editor);
void redoEdit(QWidget *editor);

void cutEdit(TranscriptEdit *editor);
void copyEdit(TranscriptEdit *editor);
void pasteEdit(TranscriptEdit *editor);

// Pastes the divider at the caret, leaving the clipboard as it was.
void insertDivider(TranscriptEdit *editor);

} // namespace editor
