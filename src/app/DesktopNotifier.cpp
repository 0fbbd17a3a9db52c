#include "app/DesktopNotifier.h"

#include "app/DesktopIdentity.h"
#include "app/FileManager.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

namespace {

const QString NotificationsService = QStringLiteral("org.freedesktop.Notifications");
const QString NotificationsPath = QStringLiteral("/org/freedesktop/Notifications");
const QString NotificationsInterface = QStringLiteral("org.freedesktop.Notifications");

} // namespace

DesktopNotifier::DesktopNotifier(QObject* parent) : QObject(parent)
{}

void DesktopNotifier::notifyBuildEnded(bool succeeded, const QString& imagePath)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // The file name goes in the summary, which is plain text on every server; the body may be
    // read as markup.
    const QString imageFileName = QFileInfo(imagePath).fileName();
    const QString summary =
        (succeeded ? tr("%1 is ready") : tr("%1 was not built")).arg(imageFileName);
    const QString body = succeeded ? tr("The ISO image was built.")
                                   : tr("The image build failed: Tavrenix shows why.");
    // Pairs of an action's key and its caption.
    const QStringList actions =
        succeeded ? QStringList{QLatin1String(OpenFolderAction), tr("Open folder")} : QStringList();
    const QVariantMap hints = {
        {QStringLiteral("desktop-entry"), QLatin1String(DesktopIdentity::DesktopFileName)}};
    constexpr uint NewNotification = 0;
    constexpr int ServerChosenTimeout = -1;

    QDBusMessage notify = QDBusMessage::createMethodCall(
        NotificationsService, NotificationsPath, NotificationsInterface, QStringLiteral("Notify"));
    notify << QLatin1String(DesktopIdentity::ApplicationName) << NewNotification
           << QLatin1String(DesktopIdentity::IconName) << summary << body << actions << hints
           << ServerChosenTimeout;
    notify.setAutoStartService(true);
    if (!succeeded) {
        // The reply (the notification's id) is of no use: nothing waits for it.
        bus.send(notify);
        return;
    }
    // The id the server gives tells which notification an action comes from.
    listenToActions();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, imagePath](QDBusPendingCallWatcher* answered) {
                answered->deleteLater();
                const QDBusPendingReply<uint> id = *answered;
                if (id.isValid())
                    m_shownImages.insert(id.value(), imagePath);
            });
}

void DesktopNotifier::listenToActions()
{
    if (m_listening)
        return;
    // From any sender: the server's unique name is not known without asking the bus, which
    // would wait; the notification's id tells its actions apart.
    QDBusConnection bus = QDBusConnection::sessionBus();
    m_listening =
        bus.connect(QString(), NotificationsPath, NotificationsInterface,
                    QStringLiteral("ActionInvoked"), this, SLOT(invokeAction(uint, QString))) &&
        bus.connect(QString(), NotificationsPath, NotificationsInterface,
                    QStringLiteral("NotificationClosed"), this,
                    SLOT(forgetNotification(uint, uint)));
}

void DesktopNotifier::invokeAction(uint id, const QString& action)
{
    const auto shown = m_shownImages.constFind(id);
    if (shown == m_shownImages.cend() || action != QLatin1String(OpenFolderAction))
        return;
    showInFileManager(*shown);
}

void DesktopNotifier::forgetNotification(uint id, uint /*reason*/)
{
    m_shownImages.remove(id);
}
