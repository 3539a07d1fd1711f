/*
 * Builds the subsystems in the order they depend on each other and tears them down in an explicit
 * order. The accessors hand out references that stay valid for the Program's lifetime.
 */
#include "program.h"

#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/narration.h"
#include "app/processstate.h"
#include "app/services.h"
#include "editor/formatting.h"
#include "editor/transcriptdocument.h"
#include "editor/transcriptedit.h"
#include "transport/transport.h"

namespace app {

Program::Program(ProcessState &state, const Services &services)
{
    Q_ASSERT(services.dialogs && services.player);
    m_transport = std::make_unique<transport::Transport>(state.transport, *services.player, *services.dialogs);
    // Created bare and handed to the document and the window; it is deleted with the window, not
    // here.
    m_editor = new editor::TranscriptEdit;
    m_document = std::make_unique<editor::TranscriptDocument>(state.document, *m_editor, *services.dialogs);
    m_formatting = std::make_unique<editor::Formatting>(*m_editor);
    m_window = std::make_unique<MainWindow>(
        state, services, WindowParts{*m_transport, *m_document, *m_editor, *m_formatting});
    // The command table comes after the window, because it needs both the window and its
    // announcer.
    m_commands = std::make_unique<CommandTable>(
        CommandTargets{*m_document, *m_editor, *m_formatting, *m_transport, *m_window, m_window->announcer()});
    m_window->installCommands(*m_commands);
    m_narration = std::make_unique<Narration>(*m_transport, *m_document, m_window->announcer());
}

Program::~Program()
{
    // Narration, formatting and the document go before the window, which deletes the editor that
    // formatting and the document refer to.
    m_narration.reset();
    m_formatting.reset();
    m_document.reset();
    m_window.reset();
    m_commands.reset();
    m_transport.reset();
}

} // namespace app
