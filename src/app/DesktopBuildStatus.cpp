/*
 * Passes a build's progress to the launcher entry and its end to the notifier; m_started drops
 * calls outside a build.
 */
#include "app/DesktopBuildStatus.h"

void DesktopBuildStatus::start()
{
    if (m_started)
        return;
    m_started = true;
    m_launcherEntry.showProgress(0);
}

void DesktopBuildStatus::setProgress(double fraction)
{
    if (m_started)
        m_launcherEntry.showProgress(fraction);
}

void DesktopBuildStatus::finish(bool succeeded, const QString& imagePath, bool windowActive)
{
    if (!m_started)
        return;
    // Once cleared, a second finish for the same build sends no second notification.
    m_started = false;
    m_launcherEntry.hideProgress();
    if (!windowActive)
        m_notifier.notifyBuildEnded(succeeded, imagePath);
}
