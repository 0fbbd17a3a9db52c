/*
 * Runs a separate dbus-daemon for as long as the object lives. Starting it writes a configuration
 * into a temporary folder, launches the daemon and keeps the address it prints; an empty result
 * means success, other text is the error.
 */
#include "common/PrivateSessionBus.h"

#include "common/TestSupport.h"

PrivateSessionBus::~PrivateSessionBus()
{
    if (m_daemon.state() == QProcess::NotRunning)
        return;
    m_daemon.terminate();
    // The daemon gets ten seconds to end by itself before it is killed; the second wait collects
    // the killed process.
    if (!m_daemon.waitForFinished(10'000)) {
        m_daemon.kill();
        m_daemon.waitForFinished(10'000);
    }
}

QString PrivateSessionBus::start(const QString& daemonProgram)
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
    // --nofork keeps the daemon the direct child, so the destructor's terminate() reaches it.
    m_daemon.start(daemonProgram,
                   {"--config-file=" + config, "--nofork", "--nopidfile", "--print-address"});
    if (!m_daemon.waitForStarted(10'000))
        return m_daemon.errorString();
    // Output may arrive in pieces, so reading waits for a whole line; the ten seconds start anew
    // with each piece.
    while (!m_daemon.canReadLine()) {
        if (!m_daemon.waitForReadyRead(10'000))
            return "dbus-daemon printed no address: " + m_daemon.readAllStandardError();
    }
    m_address = QString::fromUtf8(m_daemon.readLine().trimmed());
    return {};
}
