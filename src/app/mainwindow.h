#pragma once

#include "app/commands.h"
#include "app/processstate.h"
#include "app/services.h"

#include "editor/formatting.h"

#include <QByteArray>
#include <QMainWindow>

class QLabel;
class QToolBar;

namespace common {
class Announcer;
}
namespace editor {
class TranscriptDocument;
class TranscriptEdit;
} // namespace editor
namespace transport {
class DropTarget;
class KnobButton;
class SeekBar;
class Transport;
} // namespace transport

namespace app {

class StatusPart;

// What the window shows and drives; the composition root makes them.
struct WindowParts
{
    transport::Transport &transport;
    editor::TranscriptDocument &document;
    // Placed in the window, which owns it from then on.
    editor::TranscriptEdit &editor;
    editor::Formatting &formatting;
};

// The one main window: the layout of its controls, the menus and toolbars of the command table, and the
// signals of the document and the transport connected to what shows them. The behaviour lives in those
// subsystems.
class MainWindow : public QMainWindow, public WindowCommands
{
    Q_OBJECT
public:
    static QString caption() { return QStringLiteral("Vornel录音整理工具5.0"); }
    // In the status bar when 总在最前 is asked for where the desktop cannot do it.
    static QString cannotStayOnTopMessage() { return QStringLiteral("本桌面不支持总在最前"); }
    // The client area below the menu bar at creation: the 600 × 400 outer size less its frame.
    static constexpr int InitialClientWidth = 594;
    static constexpr int InitialClientHeight = 368;

    // The services' dialogs must be there.
    MainWindow(ProcessState &state, const Services &services, const WindowParts &parts, QWidget *parent = nullptr);
    ~MainWindow() override;

    // Fills the menus, both toolbars and the keys from the command table, and gives the format strip its
    // buttons. Once, before the creation sequence.
    void installCommands(CommandTable &commands);

    // The creation sequence, run while the window is still hidden. Its last step lets files be dropped.
    void onMainWindowCreated();
    void registerDropTarget();

    // Where phrases for a screen reader go: the services' announcer, or the window's own in its status bar.
    common::Announcer &announcer() const { return *m_services.announcer; }

public slots:
    void onMainToolbarClick(int index);
    void onFormatToolbarClick(int index);
    void onMainWindowResized();
    void onFileDropped(const QString &path);

    void exitProgram() override;
    void toggleAlwaysOnTop() override;
    void openDateTimeWindow() override;
    void openVersionWindow() override;
    void openHelpWindow() override;
    void openGoToTimeWindow() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildControls();
    void buildStatusBar();
    void connectTransport();
    void connectDocument();
    void placeAtCreation();
    void applySkin(const QByteArray &skin, const char *password, int hue, int saturation, int brightness);
    void checkForUpdateAtStartup();

    ProcessState &m_state;
    Services m_services;
    transport::Transport &m_transport;
    editor::TranscriptDocument &m_document;
    editor::TranscriptEdit &m_editor;
    editor::Formatting &m_formatting;
    CommandTable *m_commands = nullptr;
    bool m_exiting = false;

    QWidget *m_client = nullptr;
    QToolBar *m_mainToolbar = nullptr;
    QToolBar *m_formatToolbar = nullptr;
    editor::FormatStrip m_formatStrip;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_lengthLabel = nullptr;
    QLabel *m_speedLabel = nullptr;
    QLabel *m_voiceMarker = nullptr;
    transport::KnobButton *m_knob = nullptr;
    QLabel *m_groove = nullptr;
    transport::SeekBar *m_seekBar = nullptr;
    QLabel *m_link = nullptr;
    QWidget *m_statusBar = nullptr;
    StatusPart *m_messagePart = nullptr;
    StatusPart *m_pathPart = nullptr;
    transport::DropTarget *m_dropTarget = nullptr;
};

} // namespace app
