#pragma once

#include <memory>

namespace editor {
class Formatting;
class TranscriptDocument;
class TranscriptEdit;
} // namespace editor
namespace transport {
class Transport;
}

namespace app {

class CommandTable;
class MainWindow;
class Narration;
struct ProcessState;
struct Services;

// The program's subsystems, each created once in the order they need each other and handed to whoever uses
// it: the transport and the document to the command table and the window, the command table to the window.
// The caller hands the transport on to the desktop's media interface and the foot pedals.
class Program
{
public:
    // The services' dialogs and player must be there.
    Program(ProcessState &state, const Services &services);
    ~Program();

    transport::Transport &transport() const { return *m_transport; }
    editor::TranscriptDocument &document() const { return *m_document; }
    editor::TranscriptEdit &editor() const { return *m_editor; }
    editor::Formatting &formatting() const { return *m_formatting; }
    CommandTable &commands() const { return *m_commands; }
    MainWindow &window() const { return *m_window; }

private:
    // Declared in the order they go: the document and the strip before the window that holds the editor.
    std::unique_ptr<transport::Transport> m_transport;
    std::unique_ptr<CommandTable> m_commands;
    std::unique_ptr<MainWindow> m_window;
    std::unique_ptr<editor::TranscriptDocument> m_document;
    std::unique_ptr<editor::Formatting> m_formatting;
    std::unique_ptr<Narration> m_narration;
    // Owned by the window once it is placed there.
    editor::TranscriptEdit *m_editor = nullptr;
};

} // namespace app
