#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QToolBar;
class QWidget;

namespace common {
class Announcer;
}
namespace editor {
class Formatting;
class TranscriptDocument;
class TranscriptEdit;
} // namespace editor
namespace transport {
class Transport;
}

namespace app {

// What only the main window does: closing itself, its own flags, the program's other windows opened over it.
class WindowCommands
{
public:
    virtual void exitProgram() = 0;
    virtual void toggleAlwaysOnTop() = 0;
    virtual void openDateTimeWindow() = 0;
    virtual void openVersionWindow() = 0;
    virtual void openHelpWindow() = 0;
    virtual void openGoToTimeWindow() = 0;

protected:
    ~WindowCommands() = default;
};

// What the commands act on.
struct CommandTargets
{
    editor::TranscriptDocument &document;
    editor::TranscriptEdit &editor;
    editor::Formatting &formatting;
    transport::Transport &transport;
    WindowCommands &window;
    // What a screen reader is told of a command's result that the window shows only in passing, or not at all.
    common::Announcer &announcer;
};

// Every command of the program as a named QAction (objectName = the command's name) with its text, key,
// image, what it runs and what is true of it, declared once in commands.cpp. The menus and both toolbars are
// built from that table; nothing else knows a toolbar index.
class CommandTable : public QObject
{
    Q_OBJECT
public:
    explicit CommandTable(const CommandTargets &targets, QObject *parent = nullptr);

    // The command's action; null for a name the table does not have.
    QAction *action(const QString &name) const;
    QList<QAction *> actions() const { return m_actions; }

    void fillMenuBar(QMenuBar *bar) const;
    void fillMainToolbar(QToolBar *toolbar);
    void fillFormatToolbar(QToolBar *toolbar);

    // A toolbar button by its index, separators counted; null outside the toolbar.
    QAction *mainToolbarButton(int index) const { return m_mainButtons.value(index); }
    QAction *formatToolbarButton(int index) const { return m_formatButtons.value(index); }
    // Runs the command of a button as its click does, after the button has flipped its own check state.
    // Separators and indices outside the toolbar run nothing.
    void runMainToolbarButton(int index);
    void runFormatToolbarButton(int index);

    // Gives the window the keys of commands that are in no menu or toolbar, and lets the keys of commands that
    // work while a dialog is open act from the program's other windows. Once the menus and toolbars are filled.
    void installKeys(QWidget &window);

private:
    void run(QAction *action);
    // 播放 checked while playing, 暂停 while paused.
    void showPlaying(bool playing);
    void fillToolbar(QToolBar *toolbar, const char *const *names, int count, QList<QAction *> &buttons);

    CommandTargets m_targets;
    QList<QAction *> m_actions;
    QList<QAction *> m_mainButtons;
    QList<QAction *> m_formatButtons;
};

} // namespace app
