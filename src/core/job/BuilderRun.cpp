/*
 * Runs the builder as a console process and works out how it ended. Lines go to the listeners
 * first and then into the report, and the final result is stored before the end is announced. A
 * requested stop is remembered in m_stopRequested, which silences the report and keeps the end
 * from counting as a failure.
 */
#include "job/BuilderRun.h"

#include "builders/ImageBuilder.h"

#include <csignal>
#include <utility>

BuilderRun::BuilderRun(const ImageBuilder& builder, ConsoleCommand command, const QString& folder,
                       const QString& payloadDirectory, QObject* parent)
    : JobRun(parent), m_imageBuilder(builder), m_command(std::move(command)),
      m_report(builder, folder, payloadDirectory)
{}

BuilderRun::~BuilderRun() = default;

void BuilderRun::start()
{
    m_process = std::make_unique<ConsoleProcess>();
    connect(m_process.get(), &ConsoleProcess::lineRead, this, &BuilderRun::readLine);
    connect(m_process.get(), &ConsoleProcess::finished, this, &BuilderRun::processFinished);
    m_process->start(m_command);
}

void BuilderRun::stop()
{
    // Set even without a process, and before the kill, so that lines still arriving no longer
    // reach the report.
    m_stopRequested = true;
    if (m_process)
        m_process->kill();
}

void BuilderRun::abandon()
{
    m_stopRequested = true;
    m_process.reset(); // kills a builder still running
}

bool BuilderRun::failed() const
{
    return hasEnded() && !succeeded() && !stopped() && !endedBySignal();
}

bool BuilderRun::endedBySignal() const
{
    if (!hasEnded() || stopped() || !m_result.started || m_result.succeeded())
        return false;
    // After a crash the exit code is compared as a signal number: SIGTERM counts as a stop,
    // SIGSEGV as a failure.
    if (m_result.exitStatus == QProcess::CrashExit)
        return m_result.exitCode == SIGINT || m_result.exitCode == SIGTERM ||
               m_result.exitCode == SIGHUP;
    // A builder that caught the signal exits normally, so only its output can tell.
    return m_imageBuilder.caughtStopSignal(m_result.output);
}

void BuilderRun::readLine(const QByteArray& line)
{
    emit lineRead(line);
    // A receiver may have stopped the build: what follows matters no more.
    if (m_stopRequested || !m_report.addLine(line))
        return;
    emit progressed();
}

void BuilderRun::processFinished(const ConsoleRunResult& result)
{
    // It goes once its signal has returned; whoever hears of the end may abandon this run.
    m_process.release()->deleteLater();
    // Stored before end(), whose listeners ask for the result.
    m_result = result;
    end();
}
