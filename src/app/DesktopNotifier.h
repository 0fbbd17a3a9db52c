#pragma once

#include <QHash>
#include <QObject>
#include <QString>

// Tells the user, through the desktop's notification service on the session bus, that a build
// has ended; a built image's notification offers to show it in the file manager. Without a
// session bus or a notification service it does nothing.
class DesktopNotifier : public QObject
{
    Q_OBJECT

public:
    explicit DesktopNotifier(QObject* parent = nullptr);

    // The action a success's notification offers.
    static constexpr char OpenFolderAction[] = "open-folder";

    void notifyBuildEnded(bool succeeded, const QString& imagePath);

private slots:
    // D-Bus signals reach only slots named by their signature.
    void invokeAction(uint id, const QString& action);
    void forgetNotification(uint id, uint reason);

private:
    void listenToActions();

    bool m_listening = false;
    QHash<uint, QString> m_shownImages; // the image of each notification that offers it
};
