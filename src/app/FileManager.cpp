#include "app/FileManager.h"

#include "app/MessageBox.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusError>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

namespace {

// Whether the error says that nobody on the bus shows files, rather than that one may have
// done so without answering in time: then the folder is opened instead, never twice.
bool nobodyShowsFiles(const QDBusError& error)
{
    return error.type() != QDBusError::NoReply && error.type() != QDBusError::Timeout &&
           error.type() != QDBusError::TimedOut;
}

// Without a desktop (no xdg-open, no desktop session) nothing opens the folder: the user is
// told where the image is instead.
void openFolder(const QUrl& folder, QWidget* parent)
{
    if (!QDesktopServices::openUrl(folder))
        MessageBox::information(
            parent,
            QCoreApplication::translate("FileManager", "No file manager could open the folder %1.")
                .arg(folder.toLocalFile()));
}

} // namespace

void showInFileManager(const QString& filePath, QWidget* parent)
{
    const QFileInfo file(filePath);
    const QUrl folder = QUrl::fromLocalFile(file.absolutePath());
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        openFolder(folder, parent);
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
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, watcher,
        [folder, parent = QPointer<QWidget>(parent)](QDBusPendingCallWatcher* answered) {
            answered->deleteLater();
            if (answered->isError() && nobodyShowsFiles(answered->error()))
                openFolder(folder, parent);
        });
}
