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
