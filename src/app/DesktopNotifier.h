#pragma once

#include <QCoreApplication>
#include <QString>

// Tells the user, through the desktop's notification service on the session bus, that a build
// has ended. Without a session bus or a notification service it does nothing.
class DesktopNotifier
{
    Q_DECLARE_TR_FUNCTIONS(DesktopNotifier)

public:
    void notifyBuildEnded(bool succeeded, const QString& imageFileName);
};
