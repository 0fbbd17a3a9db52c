#include "DesktopPlacement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

QPoint DesktopCentredPosition(const QRect& desktop, const QSize& outerSize)
{
    return desktop.topLeft() + QPoint(std::max(0, (desktop.width() - outerSize.width()) / 2),
                                      std::max(0, (desktop.height() - outerSize.height()) / 2));
}

void MoveToDesktopCentre(QWidget& window)
{
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    window.move(DesktopCentredPosition(screen->virtualGeometry(), window.frameGeometry().size()));
}
