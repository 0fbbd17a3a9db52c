/*
 * Sends progress to docks as session-bus signals, remembering the last fraction so that repeated
 * calls send nothing; no fraction means the progress is hidden.
 */
#include "app/LauncherEntry.h"

#include "app/DesktopIdentity.h"

#include <QDBusConnection>
#include <QDBusMessage>

#include <algorithm>

void LauncherEntry::showProgress(double fraction)
{
    // Clamped before the comparison: 1.2 after 1.0 counts as unchanged.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (m_shownFraction == fraction)
        return;
    m_shownFraction = fraction;
    publish({{QStringLiteral("progress"), fraction}, {QStringLiteral("progress-visible"), true}});
}

void LauncherEntry::hideProgress()
{
    if (!m_shownFraction)
        return;
    m_shownFraction.reset();
    // Leaves the fraction out; the next showProgress() sends both properties again, even for the
    // same value.
    publish({{QStringLiteral("progress-visible"), false}});
}

void LauncherEntry::publish(const QVariantMap& properties)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    QDBusMessage update = QDBusMessage::createSignal(
        QLatin1String(DesktopIdentity::LauncherObjectPath),
        QStringLiteral("com.canonical.Unity.LauncherEntry"), QStringLiteral("Update"));
    update << QLatin1String(DesktopIdentity::LauncherApplicationUri) << properties;
    bus.send(update);
}
