#include "app/FileManager.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

namespace {

// Whether the error says that nobody on the bus shows files, rather than that one may have
// done so without answering in time: then the folder is opened instead, never twice.
bool nobodyShowsFiles(const QDBusError& error)
{
    return error.type() != QDBusError::NoReply && error.type() != QDBusError::Timeout &&
           error.type() != QDBusError::TimedOut;
}

} // namespace

void showInFileManager(const QString& filePath)
{
    const QFileInfo file(filePath);
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        QDesktopServices::openUrl(folder);
        return;
    }
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    // The URIs to show, and no start-up notification id.
    showItems
        << QStringList{QUrl::fromLocalFile(file.absoluteFilePath()).toString(QUrl::FullyEncoded)}
        << QString();
    // A file manager the bus can start is started for it.
    showItems.setAutoStartService(true);
    auto* watcher =
        new QDBusPendingCallWatcher(bus.asyncCall(showItems), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [folder](QDBusPendingCallWatcher* answered) {
                         answered->deleteLater();
                         if (answered->isError() && nobodyShowsFiles(answered->error()))
                             QDesktopServices::openUrl(folder);
                     });
}
