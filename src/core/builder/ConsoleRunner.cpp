#include "ConsoleRunner.h"

#include "LineSplitter.h"
#include "StopRequest.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>

#include <csignal>
#include <deque>
#include <sys/prctl.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Zero-terminated argv and envp, prepared before the fork so that the child only calls
// execve (async-signal-safe).
class ExecVectors
{
public:
    explicit ExecVectors(const ConsoleCommand& command)
        : m_program(QFile::encodeName(command.program))
    {
        m_argumentStore.append(m_program);
        m_argumentStore.append(command.arguments);
        for (const QString& entry : command.environment.toStringList())
            m_environmentStore.append(QFile::encodeName(entry));
        m_argv = pointersTo(m_argumentStore);
        m_envp = pointersTo(m_environmentStore);
    }

    void exec() const { ::execve(m_program.constData(), m_argv.data(), m_envp.data()); }

private:
    static std::vector<char*> pointersTo(QList<QByteArray>& store)
    {
        std::vector<char*> pointers;
        pointers.reserve(store.size() + 1);
        for (QByteArray& item : store)
            pointers.push_back(item.data());
        pointers.push_back(nullptr);
        return pointers;
    }

    QByteArray m_program;
    QList<QByteArray> m_argumentStore;
    QList<QByteArray> m_environmentStore;
    std::vector<char*> m_argv;
    std::vector<char*> m_envp;
};

class OutputReader
{
public:
    OutputReader(const ConsoleLineHandler& lineHandler, QByteArray& output)
        : m_lineHandler(lineHandler), m_output(output)
    {}

    void consume(const QByteArray& chunk)
    {
        m_output.append(chunk);
        const QList<QByteArray> lines = m_splitter.append(chunk);
        m_queue.insert(m_queue.end(), lines.cbegin(), lines.cend());
        deliver();
    }

    void flush()
    {
        if (QByteArray last = m_splitter.takePending(); !last.isEmpty())
            m_queue.push_back(std::move(last));
        deliver();
    }

private:
    // A handler may run a nested event loop that reads more output; those lines wait in the
    // queue, so every line arrives once and in order.
    void deliver()
    {
        if (m_delivering || !m_lineHandler)
            return;
        m_delivering = true;
        while (!m_queue.empty()) {
            const QByteArray line = std::move(m_queue.front());
            m_queue.pop_front();
            m_lineHandler(line);
        }
        m_delivering = false;
    }

    const ConsoleLineHandler& m_lineHandler;
    QByteArray& m_output;
    LineSplitter m_splitter;
    std::deque<QByteArray> m_queue;
    bool m_delivering = false;
};

} // namespace

ConsoleRunResult runConsoleCommand(const ConsoleCommand& command,
                                   const ConsoleLineHandler& lineHandler, bool hideOutput)
{
    ConsoleRunResult result;
    if (command.stop && command.stop->isRequested()) {
        result.stopped = true;
        return result;
    }
    OutputReader reader(lineHandler, result.output);
    const ExecVectors execVectors(command);

    QProcess process;
    process.setProgram(command.program);
    process.setWorkingDirectory(command.workingDirectory);
    process.setProcessEnvironment(command.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(hideOutput ? QProcess::MergedChannels
                                             : QProcess::ForwardedChannels);
    // QProcess can only pass arguments as UTF-8; exec with our own byte vectors instead.
    // Should that exec fail, QProcess's own attempt fails the same way and reports it.
    // The kernel kills the child when we die; a parent that died before the request was made
    // shows as a new parent.
    const pid_t parentId = ::getpid();
    process.setChildProcessModifier([&execVectors, parentId] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parentId)
            ::_exit(127);
        execVectors.exec();
    });

    QEventLoop loop;
    bool failedToStart = false;
    if (command.stop) {
        QObject::connect(command.stop, &StopRequest::requested, &loop, [&] {
            result.stopped = process.state() != QProcess::NotRunning;
            process.kill();
        });
    }
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &loop,
                     [&] { reader.consume(process.readAllStandardOutput()); });
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QObject::connect(&process, &QProcess::errorOccurred, &loop, [&](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart) {
            failedToStart = true;
            loop.quit();
        }
    });

    process.start();
    if (process.state() != QProcess::NotRunning)
        loop.exec();
    // A quitting application ends every event loop and refuses to start new ones; the child
    // still runs to its end, so no half-written image and no orphaned process is left behind.
    while (process.state() != QProcess::NotRunning)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);

    if (failedToStart) {
        result.startError = process.errorString();
        return result;
    }
    reader.consume(process.readAllStandardOutput());
    reader.flush();
    result.started = true;
    result.exitStatus = process.exitStatus();
    result.exitCode = process.exitCode();
    return result;
}
