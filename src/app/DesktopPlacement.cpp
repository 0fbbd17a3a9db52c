/*
 * Works out window positions by rectangle arithmetic, then applies them to real widgets. The two
 * position functions take only geometry; the two move functions feed them the frame size, title
 * bar included, and do nothing without a screen. Centring spans all screens, while placing beside
 * keeps to the free area of the other window's screen.
 */
#include "app/DesktopPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint desktopCentredPosition(const QRect& desktop, const QSize& outerSize)
{
    // On a 1920x1080 desktop at the origin, a 510x192 window lands at (705, 444).
    return desktop.topLeft() + QPoint(std::max(0, (desktop.width() - outerSize.width()) / 2),
                                      std::max(0, (desktop.height() - outerSize.height()) / 2));
}

void moveToDesktopCentre(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.move(desktopCentredPosition(screen->virtualGeometry(), window.frameGeometry().size()));
}

QPoint besidePosition(const QRect& desktop, const QRect& besideFrame, const QSize& outerSize)
{
    // std::clamp needs its upper bound no lower than its lower one, hence the inner max: a window
    // taller than the desktop starts at its top.
    const int top = std::clamp(besideFrame.top(), desktop.top(),
                               std::max(desktop.top(), desktop.bottom() + 1 - outerSize.height()));
    // QRect's right() is left + width - 1, so a frame at 100 of width 510 has right() 609 and the
    // neighbour starts at 610.
    if (besideFrame.right() + 1 + outerSize.width() <= desktop.right() + 1)
        return {besideFrame.right() + 1, top};
    if (besideFrame.left() - outerSize.width() >= desktop.left())
        return {besideFrame.left() - outerSize.width(), top};
    return {std::max(desktop.left(), desktop.right() + 1 - outerSize.width()), top};
}

void moveBeside(QWidget& window, const QWidget& other)
{
    const QScreen* screen = other.screen() ? other.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.move(besidePosition(screen->availableGeometry(), other.frameGeometry(),
                               window.frameGeometry().size()));
}
