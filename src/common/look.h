#pragma once

#include <QFont>
#include <QIcon>

namespace common {

// The program icon in all its sizes, for every window's title bar.
QIcon programIcon();

// 宋体 9 pt: the toolbars, the status bar and the help text.
QFont songti9();

} // namespace common
