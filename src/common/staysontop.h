#pragma once

namespace common {

// Whether the desktop keeps a window above the others when the program asks. Not on Wayland, where no protocol
// lets a program ask, nor under an X window manager that does not announce it; a platform without a desktop
// (offscreen) keeps the flag and nothing else, so it counts as keeping it.
bool desktopKeepsWindowsOnTop();

} // namespace common
