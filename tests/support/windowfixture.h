#pragma once

#include "app/commands.h"
#include "app/mainwindow.h"
#include "app/processstate.h"
#include "app/program.h"
#include "app/skin.h"
#include "app/statuspart.h"
#include "support/fakeplayer.h"
#include "support/scripteddialogs.h"
#include "transport/transport.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>

#include <memory>

namespace testing {

// The main window and the subsystems as the program builds them: its own process state, scripted dialogs, a fake
// player unless the test brings a player, the creation sequence run, shown and exposed.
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
        m_program = std::make_unique<app::Program>(*m_state, services);
        window()->onMainWindowCreated();
        window()->show();
        return QTest::qWaitForWindowExposed(window());
    }

    void close()
    {
        m_program.reset();
        m_player.reset();
        m_dialogs.reset();
        m_state.reset();
    }

    app::ProcessState *state() const { return m_state.get(); }
    ScriptedDialogs *dialogs() const { return m_dialogs.get(); }
    FakePlayer *player() const { return m_player.get(); }
    app::MainWindow *window() const { return m_program ? &m_program->window() : nullptr; }
    app::CommandTable &commands() const { return m_program->commands(); }
    transport::Transport &transport() const { return m_program->transport(); }
    editor::TranscriptDocument &document() const { return m_program->document(); }
    editor::TranscriptEdit &editor() const { return m_program->editor(); }
    // The transport's position timer 时钟1.
    QTimer *positionTimer() const { return m_program->transport().findChild<QTimer *>(QStringLiteral("时钟1")); }

private:
    std::unique_ptr<app::ProcessState> m_state;
    std::unique_ptr<ScriptedDialogs> m_dialogs;
    std::unique_ptr<FakePlayer> m_player;
    std::unique_ptr<app::Program> m_program;
};

// A command's action by its name; fails the test when the window has no such command.
inline QAction *commandAction(const WindowFixture &fixture, const QString &name)
{
    QAction *action = fixture.commands().action(name);
    if (!action)
        QTest::qFail(qPrintable(QStringLiteral("no command ") + name), __FILE__, __LINE__);
    return action;
}

// Runs a command as its menu item or key does.
inline void triggerAction(const WindowFixture &fixture, const QString &name)
{
    if (QAction *action = commandAction(fixture, name))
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
