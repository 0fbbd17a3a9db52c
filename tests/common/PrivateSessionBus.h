#pragma once

#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// A session bus of the test's own: dbus-daemon listening on an abstract socket, which leaves
// no file behind. Stopped when destroyed.
class PrivateSessionBus
{
public:
    ~PrivateSessionBus();
    PrivateSessionBus() = default;
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // The problem, or an empty text once the bus is listening.
    QString start(const QString& daemonProgram);
    QString address() const { return m_address; }

private:
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};
