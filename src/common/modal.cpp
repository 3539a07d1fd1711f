#include "modal.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>

namespace common {

int execOwnerless(QDialog &dialog)
{
    const QPointer<QWidget> previous = QApplication::activeWindow();
    const QPointer<QWidget> focus = QApplication::focusWidget();
    const int result = dialog.exec();
    if (previous && previous->isVisible() && previous != &dialog) {
        previous->activateWindow();
        // The caret goes back where the typist left it, also when the window manager reactivates the window
        // without telling Qt which of its controls had the keyboard.
        if (focus && focus->window() == previous)
            focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}

} // namespace common
