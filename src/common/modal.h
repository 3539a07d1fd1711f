#pragma once

class QDialog;

namespace common {

// Runs a modal window that has no owner, then hands the keyboard back to the window that had it. Without an
// owner the window manager may leave the keyboard nowhere once the dialog closes, and the typist's next keys
// would be lost until a click.
int execOwnerless(QDialog &dialog);

} // namespace common
