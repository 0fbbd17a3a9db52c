#include "builder/ConsoleProcess.h"

#include "builders/LineSplitter.h"

#include <QFile>
#include <QPointer>

#include <csignal>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

namespace {

// Zero-terminated argv and envp, prepared before the fork so that the child only calls
// async-signal-safe functions.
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

} // namespace

struct ConsoleProcess::Run
{
    explicit Run(const ConsoleCommand& command) : execVectors(command) {}

    QProcess process;
    ExecVectors execVectors;
    LineSplitter splitter;
    ConsoleRunResult result;
    bool hideOutput = true;
};

ConsoleProcess::ConsoleProcess(QObject* parent) : QObject(parent)
{}

ConsoleProcess::~ConsoleProcess()
{
    if (!isRunning())
        return;
    // Nobody waits for the outcome any more; the program must not go on writing.
    QObject::disconnect(&m_run->process, nullptr, this, nullptr);
    m_run->process.kill();
    m_run->process.waitForFinished(-1);
}

void ConsoleProcess::start(const ConsoleCommand& command)
{
    Q_ASSERT(!isRunning());
    m_run = std::make_unique<Run>(command);
    m_run->hideOutput = command.hideOutput;
    QProcess& process = m_run->process;
    process.setProgram(command.program);
    process.setWorkingDirectory(command.workingDirectory);
    process.setProcessEnvironment(command.environment);
    process.setStandardInputFile(QProcess::nullDevice());
    process.setProcessChannelMode(command.hideOutput ? QProcess::MergedChannels
                                                     : QProcess::ForwardedChannels);
    // QProcess can only pass arguments as UTF-8; exec with our own byte vectors instead.
    // Should that exec fail, QProcess's own attempt fails the same way and reports it.
    // The kernel kills the child when we die; a parent that died before the request was made
    // shows as a new parent.
    const pid_t parentId = ::getpid();
    const int niceness = command.niceness;
    const ExecVectors& execVectors = m_run->execVectors;
    process.setChildProcessModifier([&execVectors, parentId, niceness] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parentId)
            ::_exit(127);
        if (niceness != 0)
            ::setpriority(PRIO_PROCESS, 0, ::getpriority(PRIO_PROCESS, 0) + niceness);
        execVectors.exec();
    });

    connect(&process, &QProcess::readyReadStandardOutput, this, &ConsoleProcess::readOutput);
    connect(&process, &QProcess::finished, this, [this] { finish(true); });
    connect(&process, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finish(false);
    });
    process.start();
}

void ConsoleProcess::kill()
{
    if (!isRunning())
        return;
    m_run->result.stopped = true;
    m_run->process.kill();
}

bool ConsoleProcess::isRunning() const
{
    return m_run && m_run->process.state() != QProcess::NotRunning;
}

qint64 ConsoleProcess::processId() const
{
    return m_run ? m_run->process.processId() : 0;
}

void ConsoleProcess::readOutput()
{
    const QByteArray chunk = m_run->process.readAllStandardOutput();
    if (!m_run->hideOutput)
        return;
    m_run->result.output.append(chunk);
    queueLines(m_run->splitter.append(chunk));
}

// Lines go out from the event loop, never from inside QProcess's own handling: a receiver may
// then do anything, even end this object, without pulling the process from under its feet.
void ConsoleProcess::queueLines(const QList<QByteArray>& lines)
{
    if (lines.isEmpty())
        return;
    m_pendingLines.append(lines);
    QMetaObject::invokeMethod(this, &ConsoleProcess::deliverLines, Qt::QueuedConnection);
}

void ConsoleProcess::deliverLines()
{
    const QPointer<ConsoleProcess> self(this);
    while (self && !m_pendingLines.isEmpty())
        emit lineRead(m_pendingLines.takeFirst());
}

void ConsoleProcess::finish(bool started)
{
    ConsoleRunResult& result = m_run->result;
    if (!started) {
        result.startError = m_run->process.errorString();
    } else {
        readOutput();
        if (QByteArray last = m_run->splitter.takePending(); !last.isEmpty())
            queueLines({last});
        result.started = true;
        result.exitStatus = m_run->process.exitStatus();
        result.exitCode = m_run->process.exitCode();
    }
    // After the lines queued before it; its handlers may even delete this object.
    const ConsoleRunResult finished = std::move(result);
    QMetaObject::invokeMethod(
        this, [this, finished] { emit this->finished(finished); }, Qt::QueuedConnection);
}
