#pragma once

#include "job/ImageBuildJob.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <utility>

// Runs a build job on set inputs to its end and records what the job said: its steps, its
// progress, the question, and its outcome with the text composed for it. What the window
// makes of these (its bar, its button, its boxes) is the window tests' business.
class BuildRun
{
public:
    struct Message
    {
        QString text;
        QString details;
    };

    QString folder;
    QString output;
    QString charset = QStringLiteral("UTF-8");
    QString label = QStringLiteral("Image ISO");
    bool hide = true;
    std::optional<BuilderKind> builder = {}; // as --builder forces it

    QList<BuildStep> steps;
    QList<BuildProgress> progress;
    QList<int> percents;       // of the progress with a figure
    QStringList progressTexts; // of the progress with a figure
    // The builder's lines as the job read them, for tests that weigh them as the job does.
    QList<QByteArray> builderLines;
    QList<Message> questions;
    // The answer to the question; a test may rather act on the job from onQuestion.
    bool answerYes = false;
    std::function<void(ImageBuildJob& job)> onQuestion;
    // Called on each figure of the progress, so a test can act while the builder runs.
    std::function<void(int percent)> onProgress;
    std::function<void(BuildStep step)> onStep;
    std::optional<BuildOutcome> outcome;
    // The outcome's text, by the kind of box it calls for.
    QList<Message> messages;
    QList<Message> errors;
    // The running job, for tests that cancel it.
    ImageBuildJob* job = nullptr;

    // Makes the request as the window does, runs its job and waits for its end. Checks the
    // job's contract on the way: each step entered at most once, finished() exactly once and
    // from the event loop, never from inside a call to the job, and nothing at all emitted from
    // inside start().
    void run(const ImageBuildSettings& settings = {}, bool cancelAtOnce = false);
    // run() in two halves, for a test that runs two builds at once.
    void start(const ImageBuildSettings& settings = {}, bool cancelAtOnce = false);
    void waitForEnd();

private:
    void connectJob();
    void call(const std::function<void()>& what);
    void record(const BuildOutcome& ended);

    std::unique_ptr<ImageBuildJob> m_job;
    int m_endings = 0;
    bool m_insideACall = false;
    bool m_endedInsideACall = false;
    bool m_insideStart = false;
    bool m_signalledInsideStart = false;
};

namespace TestSupport {

// The resource name of the paced stand-in builder (tests/data/EXEFILE/PACED, embedded by a test
// with tavrenix_add_paced_builder), for ImageBuildSettings::builderResource: the real builder,
// which then tells its progress many times over on a folder of 25 MB.
inline const QString PacedBuilder = QStringLiteral("paced");

// The values cut where one is below the one before: a build's progress climbs once while the
// builder writes and once more while the image is read back.
template <typename T> QList<QList<T>> ascendingRuns(const QList<T>& values)
{
    QList<QList<T>> runs;
    for (qsizetype i = 0; i < values.size(); ++i) {
        if (i == 0 || values.at(i) < values.at(i - 1))
            runs.append(QList<T>());
        runs.last().append(values.at(i));
    }
    return runs;
}

// Sets an environment variable, or unsets it for a null value, until the object goes.
class ScopedEnvironment
{
public:
    ScopedEnvironment(const char* name, const QByteArray& value);
    ~ScopedEnvironment();
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    QByteArray m_name;
    QByteArray m_saved;
    bool m_wasSet;
};

// A tmpfs mounted on an existing directory (flags as for mount(2), e.g. MS_NOEXEC, and data
// such as "size=64k") until the object goes. Mounting needs root; isMounted() tells.
class TmpfsMount
{
public:
    TmpfsMount(const QString& directory, unsigned long flags, const QByteArray& data);
    ~TmpfsMount();
    TmpfsMount(const TmpfsMount&) = delete;
    TmpfsMount& operator=(const TmpfsMount&) = delete;

    bool isMounted() const { return m_mounted; }

private:
    QByteArray m_directory;
    bool m_mounted = false;
};

// Creates the file with the given contents, making missing parent folders.
void writeFile(const QString& path, const QByteArray& contents);
// A file of the given length that takes no disk space.
void writeSparseFile(const QString& path, qint64 size);
QByteArray readFile(const QString& path);

// What isoinfo prints for the arguments, as bytes; empty (with a warning) when it fails.
QByteArray isoinfo(const QStringList& arguments);

// The entries of a directory, hidden ones included, once the removals handed to the removal
// thread (DeferredRemoval) are done.
QStringList entriesOf(const QString& directory);

// The processes whose parent is the given one, as found in /proc.
QList<qint64> childProcesses(qint64 parent);
// Whether the process exists and is not a zombie.
bool processRuns(qint64 processId);
// A child of the process that runs a program of its own (not one forked and still on its way
// to it, which runs the parent's); 0 when there is none.
qint64 childRunningAProgram(qint64 parent);

bool runningAsRoot();

// The process's threads, besides the main one, that run under the process's own name: the
// workers it starts with std::thread, such as the folder scans' and the build jobs'. Qt names
// its own threads. A worker that has left this list has posted all it ever will.
QList<qint64> workerThreads();

// The policy and nice value that runAtBackgroundPriority() gives a thread whose nice value is
// `nice`: the idle policy, or where the system refuses it, the lowest weight.
std::pair<int, int> backgroundPriority(int nice);
// Whether runTestFunctionUnprivileged can switch users here.
bool canRunUnprivileged();

// Runs one test function of the running test executable again as the unprivileged user
// "nobody", with TMPDIR and HOME set to a fresh directory that the user owns. Root passes
// every permission check, so this is how tests see "permission denied" under CI.
// Returns the exit code (0: the test function passed); output holds what it printed.
int runTestFunctionUnprivileged(const QString& testFunction, QByteArray* output = nullptr);

// The running test function, with its data row ("function:row") when it has rows, so that
// an unprivileged run repeats just that row.
QString currentTestCall();

} // namespace TestSupport

// For a test function that needs permission checks: as root, runs the same function again as
// "nobody" and ends here with its verdict; as any other user, goes on with the function.
#define RUN_UNPRIVILEGED_WHEN_ROOT()                                                               \
    do {                                                                                           \
        if (TestSupport::runningAsRoot()) {                                                        \
            if (!TestSupport::canRunUnprivileged())                                                \
                QSKIP("root passes every permission check, and setpriv is not available");         \
            QByteArray unprivilegedOutput;                                                         \
            QVERIFY2(TestSupport::runTestFunctionUnprivileged(TestSupport::currentTestCall(),      \
                                                              &unprivilegedOutput) == 0,           \
                     unprivilegedOutput.constData());                                              \
            return;                                                                                \
        }                                                                                          \
    } while (false)
