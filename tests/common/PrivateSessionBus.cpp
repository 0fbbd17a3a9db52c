/*
 * Runs a dbus-daemon for a test and points the session bus variable of this process at it. start()
 * launches the daemon, reads the address it prints, sets the variable and then connects under the
 * given name; a failed step ends it with a text. The destructor undoes this in reverse, closing
 * the connection before the variable is restored and the daemon stopped.
 */
#include "common/PrivateSessionBus.h"

#include "common/TestSupport.h"

#include <QDBusError>

#include <utility>

PrivateSessionBus::PrivateSessionBus(QString connectionName)
    : m_connectionName(std::move(connectionName))
{}

PrivateSessionBus::~PrivateSessionBus()
{
    QDBusConnection::disconnectFromBus(m_connectionName);
    if (m_addressSet) {
        // A null value means the variable was not set before, so it is removed; one that was set
        // but empty is put back as empty.
        if (m_savedAddress.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", m_savedAddress);
    }
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    if (!m_daemon.waitForFinished(10'000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(10'000);
    }
}

bool PrivateSessionBus::isAvailable()
{
    return !QStringLiteral(TAVRENIX_DBUS_DAEMON).isEmpty();
}

QString PrivateSessionBus::start()
{
    if (const QString problem = startDaemon(); !problem.isEmpty())
        return problem;
    // Read by the program's first use of the session bus, which is still to come.
    m_savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // Set just before the variable changes: if startDaemon() fails, the destructor leaves the
    // environment alone.
    m_addressSet = true;
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toUtf8());
    const QDBusConnection bus = QDBusConnection::connectToBus(m_address, m_connectionName);
    if (!bus.isConnected())
        return "cannot connect to the private bus: " + bus.lastError().message();
    return {};
}

QDBusConnection PrivateSessionBus::connection() const
{
    return QDBusConnection(m_connectionName);
}

QString PrivateSessionBus::startDaemon()
{
    if (!m_folder.isValid())
        return "no temporary folder";
    const QString config = m_folder.filePath("session.conf");
    // No service directories: nothing is started on the bus's behalf.
    const QString configText = "<busconfig>\n"
                               "  <type>session</type>\n"
                               "  <listen>unix:tmpdir=" +
                               m_folder.path() +
                               "</listen>\n"
                               "  <auth>EXTERNAL</auth>\n"
                               "  <policy context=\"default\">\n"
                               "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                               "    <allow eavesdrop=\"true\"/>\n"
                               "    <allow own=\"*\"/>\n"
                               "  </policy>\n"
                               "</busconfig>\n";
    TestSupport::writeFile(config, configText.toUtf8());
    // With --nofork the daemon stays the process that QProcess started, so terminate() and kill()
    // reach it.
    m_daemon.start(QStringLiteral(TAVRENIX_DBUS_DAEMON),
                   {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address"});
    if (!m_daemon.waitForStarted(10'000))
        return m_daemon.errorString();
    // The address may arrive in pieces, so this waits for a whole line; the ten seconds start anew
    // with each piece.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10'000))
            return "dbus-daemon printed no address: " + m_daemon.readAllStandardError();
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    return {};
}
