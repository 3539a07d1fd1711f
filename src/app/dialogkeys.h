#pragma once

#include <QList>
#include <QObject>

class QAction;
class QWidget;

namespace app {

// While another window of the program has the keyboard (a file dialog, the date-time window), the given
// commands' keys still run them for the main window; the dialog never sees those keys. Menus and lists that
// drop down keep theirs.
class DialogKeyRelay : public QObject
{
    Q_OBJECT
public:
    DialogKeyRelay(QWidget &mainWindow, QList<QAction *> commands);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *commandFor(QObject *watched, QEvent *event) const;

    QWidget &m_mainWindow;
    QList<QAction *> m_commands;
};

} // namespace app
