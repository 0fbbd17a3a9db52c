#pragma once

#include <QFont>
#include <QIcon>

namespace WindowLook {

// The font of both windows: 11 pixels high. "MS Sans Serif" is not found on Linux, and the
// usual stand-in for it is wide enough to cut captions; Liberation Sans has its metrics.
QFont font();

// The program's icon, shown by both windows.
QIcon icon();

} // namespace WindowLook
