#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QAction;
class QMenuBar;
class QToolBar;

namespace app {

class MainWindow;

// Every command of the program as a named QAction (objectName = the command's name) with its text, key,
// image and what it runs, declared once in commands.cpp. The menus and both toolbars are built from that
// table; nothing else knows a toolbar index.
class CommandTable : public QObject
{
    Q_OBJECT
public:
    explicit CommandTable(MainWindow &window);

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

    // Gives the window the keys of commands that are in no menu or toolbar, and lets the transport's keys act
    // from the program's other windows. Once the menus and toolbars are filled.
    void installKeys();

    // 播放 checked while playing, 暂停 while paused.
    void showPlaying(bool playing);

private:
    void run(QAction *action);
    void fillToolbar(QToolBar *toolbar, const char *const *names, int count, QList<QAction *> &buttons);

    MainWindow &m_window;
    QList<QAction *> m_actions;
    QList<QAction *> m_mainButtons;
    QList<QAction *> m_formatButtons;
};

} // namespace app
