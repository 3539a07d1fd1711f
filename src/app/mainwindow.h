#pragma once

#include "app/processstate.h"
#include "app/services.h"

#include <QByteArray>
#include <QMainWindow>

class QLabel;

namespace common {
class Announcer;
}
namespace editor {
class Formatting;
class TranscriptDocument;
class TranscriptEdit;
} // namespace editor
namespace transport {
class DropTarget;
class KnobButton;
class Transport;
} // namespace transport

namespace app {

class CommandTable;
class StatusPart;

// The one main window: the layout of its controls, the command table, and the signals of the document and the
// transport connected to what shows them. The behaviour lives in those subsystems.
class MainWindow : public QMainWindow
{
    Q_OBJECT
public:
    static QString caption() { return QStringLiteral("Vornel录音整理工具5.0"); }
    // The client area below the menu bar at creation: the 600 × 400 outer size less its frame.
    static constexpr int InitialClientWidth = 594;
    static constexpr int InitialClientHeight = 368;

    // The services' dialogs and player must be there.
    MainWindow(ProcessState &state, const Services &services, QWidget *parent = nullptr);
    ~MainWindow() override;

    // The creation sequence, run while the window is still hidden. Its last step lets files be dropped.
    void onMainWindowCreated();
    void registerDropTarget();

    ProcessState &state() const { return m_state; }
    CommandTable &commands() const { return *m_commands; }
    editor::TranscriptEdit &editor() const { return *m_editor; }
    editor::TranscriptDocument &document() const { return *m_document; }
    editor::Formatting &formatting() const { return *m_formatting; }
    transport::Transport &transport() const { return *m_transport; }
    common::Announcer &announcer() const { return *m_services.announcer; }

public slots:
    void onMainToolbarClick(int index);
    void onFormatToolbarClick(int index);
    void onMainWindowResized();
    void onFileDropped(const QString &path);

    void exitProgram();
    void toggleAlwaysOnTop();
    void openDateTimeWindow();
    void openVersionWindow();
    void openHelpWindow();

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
    bool m_exiting = false;

    QWidget *m_client = nullptr;
    editor::TranscriptEdit *m_editor = nullptr;
    QLabel *m_positionLabel = nullptr;
    QLabel *m_lengthLabel = nullptr;
    QLabel *m_speedLabel = nullptr;
    transport::KnobButton *m_knob = nullptr;
    QLabel *m_groove = nullptr;
    QLabel *m_link = nullptr;
    QWidget *m_statusBar = nullptr;
    StatusPart *m_messagePart = nullptr;
    StatusPart *m_pathPart = nullptr;
    transport::DropTarget *m_dropTarget = nullptr;

    transport::Transport *m_transport = nullptr;
    editor::TranscriptDocument *m_document = nullptr;
    CommandTable *m_commands = nullptr;
    editor::Formatting *m_formatting = nullptr;
};

} // namespace app
