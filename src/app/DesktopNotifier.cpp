#include "app/DesktopNotifier.h"

#include "app/DesktopIdentity.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QStringList>
#include <QVariantMap>

void DesktopNotifier::notifyBuildEnded(bool succeeded, const QString& imageFileName)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The file name goes in the summary, which is plain text on every server; the body may be
    // read as markup.
    const QString summary =
        (succeeded ? tr("%1 is ready") : tr("%1 was not built")).arg(imageFileName);
    const QString body = succeeded ? tr("The ISO image was built.")
                                   : tr("The image build failed: Tavrenix shows why.");
    const QVariantMap hints = {
        {QStringLiteral("desktop-entry"), QLatin1String(DesktopIdentity::DesktopFileName)}};
    constexpr uint NewNotification = 0;
    constexpr int ServerChosenTimeout = -1;

    QDBusMessage notify = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.Notifications"),
        QStringLiteral("/org/freedesktop/Notifications"),
        QStringLiteral("org.freedesktop.Notifications"), QStringLiteral("Notify"));
    notify << QLatin1String(DesktopIdentity::ApplicationName) << NewNotification
           << QLatin1String(DesktopIdentity::IconName) << summary << body << QStringList() << hints
           << ServerChosenTimeout;
    // The reply (the notification's id) is of no use: nothing waits for it.
    notify.setAutoStartService(true);
    bus.send(notify);
}
