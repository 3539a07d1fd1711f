#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QWindow>

namespace common {

namespace {

// The window the typist is in. Qt's active widget window can be unset while the window system still gives one
// of ours the keyboard (after a window was taken down and shown again, for instance); its window is the one.
QWidget *typistWindow()
{
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (const QWindow *focus = QGuiApplication::focusWindow()) {
        const auto windows = QApplication::topLevelWidgets();
        for (QWidget *w : windows) {
            if (w->windowHandle() == focus)
                return w;
        }
    }
    return nullptr;
}

} // namespace

int execOwnerless(QDialog &dialog)
{
    const QPointer<QWidget> previous = typistWindow();
    const QPointer<QWidget> focus = previous ? previous->focusWidget() : nullptr;
    const int result = dialog.exec();
    if (previous && previous->isVisible() && previous != &dialog) {
        // The caret goes back where the typist left it, also when the window manager reactivates the window
        // without telling Qt which of its controls had the keyboard.
        if (focus && focus->window() == previous)
            focus->setFocus(Qt::ActiveWindowFocusReason);
        previous->activateWindow();
    }
    return result;
}

} // namespace common
