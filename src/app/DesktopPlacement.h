#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where a window of the given outer size stands when centred on the desktop: the remainders
// dropped, and never left of or above the desktop's origin.
QPoint desktopCentredPosition(const QRect& desktop, const QSize& outerSize);

// Centres a top-level window on the desktop that spans all screens.
void moveToDesktopCentre(QWidget& window);

// Where a window of the given outer size goes beside another: to its right where the desktop
// has room, else to its left, else as far right as the desktop allows; level with its top.
QPoint besidePosition(const QRect& desktop, const QRect& besideFrame, const QSize& outerSize);

// Moves the window beside the other one, on the other one's screen.
void moveBeside(QWidget& window, const QWidget& other);
