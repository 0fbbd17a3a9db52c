#pragma once

#include "app/DesktopNotifier.h"
#include "app/LauncherEntry.h"

#include <QString>

// A build as the desktop shows it outside the window: its progress over the taskbar entry
// while it runs, and a notification when it ends while the user is in another window.
class DesktopBuildStatus
{
public:
    // Starts showing a build; a build already shown goes on.
    void start();
    // From 0 to 1; ignored outside a build.
    void setProgress(double fraction);
    // Ends a started build: the progress goes, and a notification says how it ended when the
    // window is not the active one; a built image's offers to show it. Ignored outside a build.
    void finish(bool succeeded, const QString& imagePath, bool windowActive);

private:
    LauncherEntry m_launcherEntry;
    DesktopNotifier m_notifier;
    bool m_started = false;
};
