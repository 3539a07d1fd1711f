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
    // A popup the dialog left open (the file name's completer) makes Qt ignore the window system handing the
    // keyboard back: our window then has it, yet no window counts as active and typed keys go nowhere.
    while (QWidget *popup = QApplication::activePopupWidget())
        popup->close();
    if (previous && previous->isVisible() && previous != &dialog) {
        // The caret goes back where the typist left it, also when the window manager reactivates the window
        // without telling Qt which of its controls had the keyboard.
        if (focus && focus->window() == previous)
            focus->setFocus(Qt::ActiveWindowFocusReason);
        previous->activateWindow();
        if (!QApplication::activeWindow() && previous->windowHandle()
            && QGuiApplication::focusWindow() == previous->windowHandle())
            QApplication::setActiveWindow(previous);
    }
    return result;
}

} // namespace common
