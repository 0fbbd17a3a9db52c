#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own, made the session bus of this process and of what it starts
// (DBUS_SESSION_BUS_ADDRESS), with a connection of the test's own on it, named as the desktop
// side it plays ("listener", "desktop"). dbus-daemon listens on an abstract socket, which
// leaves no file behind; when destroyed, the connection is closed, the daemon stopped and the
// address put back.
class PrivateSessionBus
{
public:
    explicit PrivateSessionBus(QString connectionName);
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Whether this machine has the daemon: without it, the test skips.
    static bool isAvailable();

    // The problem, or an empty text once the bus is listening and the test's side connected.
    QString start();
    QString address() const { return m_address; }
    // The test's own connection, as the desktop would hold it.
    QDBusConnection connection() const;

private:
    QString startDaemon();

    QString m_connectionName;
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
    QByteArray m_savedAddress;
    bool m_addressSet = false;
};
