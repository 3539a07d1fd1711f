/*
 * Watches every key event of the program through one application-wide filter. When a key aimed at
 * another top-level window matches an enabled command's shortcut, the filter swallows it and
 * triggers that command. commandFor picks the command, and eventFilter consumes both the override
 * and the press.
 */
#include "dialogkeys.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace app {

DialogKeyRelay::DialogKeyRelay(QWidget &mainWindow, QList<QAction *> commands)
    : QObject(&mainWindow)
    , m_mainWindow(mainWindow)
    , m_commands(std::move(commands))
{
    // Installed on the application rather than a widget, so windows created later are covered too.
    qApp->installEventFilter(this);
}

QAction *DialogKeyRelay::commandFor(QObject *watched, QEvent *event) const
{
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride)
        return nullptr;
    const auto *widget = qobject_cast<QWidget *>(watched);
    if (!widget)
        return nullptr;
    const QWidget *window = widget->window();
    if (window == &m_mainWindow || window->windowType() == Qt::Popup || window->windowType() == Qt::ToolTip)
        return nullptr;
    const QKeySequence key(static_cast<QKeyEvent *>(event)->keyCombination());
    for (QAction *command : m_commands) {
        // The first match in list order wins; a disabled command lets the key through to the
        // dialog.
        if (command->isEnabled() && command->shortcut() == key)
            return command;
    }
    return nullptr;
}

bool DialogKeyRelay::eventFilter(QObject *watched, QEvent *event)
{
    QAction *command = commandFor(watched, event);
    if (!command)
        return QObject::eventFilter(watched, event);
    // Accepting the override keeps the dialog's own shortcuts off the key; the press that follows runs it.
    event->accept();
    if (event->type() == QEvent::KeyPress)
        command->trigger();
    return true;
}

} // namespace app
