#include "app/DesktopPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint desktopCentredPosition(const QRect& desktop, const QSize& outerSize)
{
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
