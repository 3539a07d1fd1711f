#pragma once

#include <QtCore/qnamespace.h>

class QDialog;

namespace common {

// The program's own windows have a title and a close button, and nothing else in their frame.
inline constexpr Qt::WindowFlags DialogFrame
    = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

// Runs a modal window that has no owner, then hands the keyboard back to the window that had it. Without an
// owner the window manager may leave the keyboard nowhere once the dialog closes, and the typist's next keys
// would be lost until a click.
int execOwnerless(QDialog &dialog);

} // namespace common
