#pragma once

#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/processstate.h"
#include "app/skin.h"
#include "app/statuspart.h"
#include "support/fakeplayer.h"
#include "support/scripteddialogs.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <memory>

namespace testing {

// The main window as the program builds it: its own process state, scripted dialogs, a fake player unless the
// test brings a player, the creation sequence run, shown and exposed.
class WindowFixture
{
public:
    bool open(app::Services services = {})
    {
        m_state = std::make_unique<app::ProcessState>();
        m_dialogs = std::make_unique<ScriptedDialogs>();
        m_player = std::make_unique<FakePlayer>();
        services.dialogs = m_dialogs.get();
        if (!services.player)
            services.player = m_player.get();
        app::loadSkinEngine(m_state->skinEngine);
        m_window = std::make_unique<app::MainWindow>(*m_state, services);
        m_window->onMainWindowCreated();
        m_window->show();
        return QTest::qWaitForWindowExposed(m_window.get());
    }

    void close()
    {
        m_window.reset();
        m_player.reset();
        m_dialogs.reset();
        m_state.reset();
    }

    app::ProcessState *state() const { return m_state.get(); }
    ScriptedDialogs *dialogs() const { return m_dialogs.get(); }
    FakePlayer *player() const { return m_player.get(); }
    app::MainWindow *window() const { return m_window.get(); }

private:
    std::unique_ptr<app::ProcessState> m_state;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakePlayer> m_player;
    std::unique_ptr<app::MainWindow> m_window;
};

// A command's action by its name; fails the test when the window has no such command.
inline QAction *commandAction(app::MainWindow *window, const QString &name)
{
    QAction *action = window->commands().action(name);
    if (!action)
        QTest::qFail(qPrintable(QStringLiteral("no command ") + name), __FILE__, __LINE__);
    return action;
}

// Runs a command as its menu item or key does.
inline void triggerAction(app::MainWindow *window, const QString &name)
{
    if (QAction *action = commandAction(window, name))
        action->trigger();
}

// A control of the window by its layout name.
template <typename T = QWidget> T *control(app::MainWindow *window, const QString &name)
{
    return window->findChild<T *>(name);
}

// The status bar's message part (0) or path part (1).
inline QString statusText(app::MainWindow *window, int part)
{
    auto *p = window->findChild<app::StatusPart *>(QStringLiteral("状态条1_%1").arg(part));
    return p ? p->text() : QStringLiteral("<no status part>");
}

// A menu item by its text, in the menu of that title or in any menu.
inline QAction *menuItem(app::MainWindow *window, const QString &item, const QString &menu = QString())
{
    for (QAction *top : window->menuBar()->actions()) {
        if ((!menu.isEmpty() && top->text() != menu) || !top->menu())
            continue;
        for (QAction *a : top->menu()->actions()) {
            if (a->text() == item)
                return a;
        }
    }
    return nullptr;
}

} // namespace testing
