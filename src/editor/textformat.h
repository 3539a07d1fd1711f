#pragma once

namespace editor {

// How the editor's whole text is read and written.
enum class TextFormat { PlainText = 0, RichText = 1 };

enum class SaveAnswer { Proceed, Cancelled };

// What a save did: wrote the file, failed to (the typist was told), was cancelled in its dialog, or found
// nothing changed to save.
enum class SaveOutcome { Written, Failed, Cancelled, NothingToSave };

} // namespace editor
