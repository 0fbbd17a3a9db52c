/*
 * Gives the tests their helpers for files, environment, mounts and processes, and drives a build
 * job from request to end. BuildRun turns its fields into a request, starts the job, collects in
 * lists what its signals report, and waits in the event loop until the job has ended. It then
 * deletes the job and checks the run: a single end, no end from inside a call, no step or progress
 * from inside start(), no step twice. Helpers that fail to prepare files stop the test program
 * with qFatal, while those that read give back an empty value.
 */
#include "common/TestSupport.h"

#include "builders/EmbeddedBuilders.h"
#include "check/FolderCheckText.h"
#include "job/BuildOutcomeText.h"
#include "support/DeferredRemoval.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <sched.h>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr uid_t UnprivilegedId = 65534; // nobody / nogroup

} // namespace

namespace TestSupport {

// The old value and whether there was one are taken before the body changes the variable. A null
// value removes the variable; an empty but not null one sets it to empty.
ScopedEnvironment::ScopedEnvironment(const char* name, const QByteArray& value)
    : m_name(name), m_saved(qgetenv(name)), m_wasSet(qEnvironmentVariableIsSet(name))
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

ScopedEnvironment::~ScopedEnvironment()
{
    if (m_wasSet)
        qputenv(m_name.constData(), m_saved);
    else
        qunsetenv(m_name.constData());
}

TmpfsMount::TmpfsMount(const QString& directory, unsigned long flags, const QByteArray& data)
    : m_directory(QFile::encodeName(directory))
{
    m_mounted =
        ::mount("tavrenix-test", m_directory.constData(), "tmpfs", flags, data.constData()) == 0;
}

TmpfsMount::~TmpfsMount()
{
    // A mount still in use refuses umount(); MNT_DETACH takes it out of the tree at once and lets
    // the kernel finish when its last use ends.
    if (m_mounted && ::umount(m_directory.constData()) != 0)
        ::umount2(m_directory.constData(), MNT_DETACH);
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot create %s: %s", qPrintable(path), qPrintable(file.errorString()));
    if (file.write(contents) != contents.size())
        qFatal("cannot write %s", qPrintable(path));
}

// The file gets its length without its bytes being written, so a large size costs little space
// where the file system supports holes.
void writeSparseFile(const QString& path, qint64 size)
{
    writeFile(path, {});
    QFile file(path);
    if (!file.resize(size))
        qFatal("cannot resize %s", qPrintable(path));
}

// A missing or unreadable file looks the same as an empty one. The /proc readers below rely on
// this, as a process may go between being listed and being read.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

QByteArray isoinfo(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral(TAVRENIX_ISOINFO), arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) {
        qWarning("isoinfo %s failed: %s", qPrintable(arguments.join(QLatin1Char(' '))),
                 process.readAllStandardError().constData());
        return {};
    }
    return process.readAllStandardOutput();
}

QStringList entriesOf(const QString& directory)
{
    // What the program removes off its threads is gone once it has ended; so it must be here.
    DeferredRemoval::waitForAll();
    return QDir(directory).entryList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                     QDir::NoDotAndDotDot);
}

QList<qint64> childProcesses(qint64 parent)
{
    QList<qint64> children;
    const QByteArray parentId = QByteArray::number(parent);
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString directory = processes.next();
        const QByteArray stat = readFile(directory + QStringLiteral("/stat"));
        // "pid (name) state ppid ...": the name may hold blanks and parentheses.
        const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
        // For "7 (a) b) S 3 ..." the cut leaves "S 3 ...", so field 1 is the parent, 3. A folder
        // without a stat file yields a single empty field, which the size check passes over.
        if (fields.size() > 1 && fields.at(1) == parentId)
            children.append(QFileInfo(directory).fileName().toLongLong());
    }
    return children;
}

qint64 childRunningAProgram(qint64 parent)
{
    const QString parentProgram =
        QFileInfo(QStringLiteral("/proc/%1/exe").arg(parent)).symLinkTarget();
    for (const qint64 child : childProcesses(parent)) {
        const QString program =
            QFileInfo(QStringLiteral("/proc/%1/exe").arg(child)).symLinkTarget();
        // Between fork and exec a child still shows its parent's program, so it does not count
        // yet; a link that cannot be read gives an empty target.
        if (!program.isEmpty() && program != parentProgram)
            return child;
    }
    return 0;
}

bool processRuns(qint64 processId)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(processId));
    const qsizetype nameEnd = stat.lastIndexOf(')');
    // The state letter follows the name's closing parenthesis and a blank. With no stat to read, X
    // is used, so a process that is gone and a zombie not yet waited for both count as not
    // running.
    const char state = nameEnd > 0 && stat.size() > nameEnd + 2 ? stat.at(nameEnd + 2) : 'X';
    return state != 'Z' && state != 'X';
}

std::pair<int, int> backgroundPriority(int nice)
{
    // Asked on a thread of its own, which ends with the policy it tried.
    bool idleAllowed = false;
    std::thread([&idleAllowed] {
        const sched_param parameters{};
        // For pid 0 Linux changes the calling thread, so the test's own thread keeps its policy.
        idleAllowed = ::sched_setscheduler(0, SCHED_IDLE, &parameters) == 0;
    }).join();
    // Where the idle policy is refused, the pair is the normal policy at 19, the weakest nice
    // value, whatever was passed in.
    return idleAllowed ? std::pair{SCHED_IDLE, nice} : std::pair{SCHED_OTHER, 19};
}

QList<qint64> workerThreads()
{
    const qint64 main = QCoreApplication::applicationPid();
    const QByteArray name = readFile(QStringLiteral("/proc/self/comm"));
    QList<qint64> workers;
    QDirIterator threads(QStringLiteral("/proc/self/task"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (threads.hasNext()) {
        const QString directory = threads.next();
        const qint64 id = QFileInfo(directory).fileName().toLongLong();
        // A new thread inherits its creator's name, so threads that were given another name drop
        // out here; the main thread is known by its id, which equals the process id.
        if (id != main && readFile(directory + QStringLiteral("/comm")) == name)
            workers.append(id);
    }
    return workers;
}

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

bool canRunUnprivileged()
{
    return QFileInfo(QStringLiteral(TAVRENIX_SETPRIV)).isExecutable();
}

QString currentTestCall()
{
    // The form is function:row, which a Qt Test program accepts as an argument, so the result can
    // be handed to runTestFunctionUnprivileged().
    QString call = QString::fromLatin1(QTest::currentTestFunction());
    if (const char* row = QTest::currentDataTag())
        call += QLatin1Char(':') + QString::fromLocal8Bit(row);
    return call;
}

int runTestFunctionUnprivileged(const QString& testFunction, QByteArray* output)
{
    // The checkout, like the caller's TMPDIR, may sit in a folder that the user cannot enter:
    // run a copy from the system's shared temporary folder.
    const QString sharedTemp = QStringLiteral("/tmp");
    QTemporaryDir executableDirectory(sharedTemp + QStringLiteral("/tavrenix-test-XXXXXX"));
    QTemporaryDir workDirectory(sharedTemp + QStringLiteral("/tavrenix-work-XXXXXX"));
    if (!executableDirectory.isValid() || !workDirectory.isValid())
        qFatal("cannot create the directories for an unprivileged run");
    const QString executable =
        executableDirectory.filePath(QFileInfo(QCoreApplication::applicationFilePath()).fileName());
    if (!QFile::copy(QCoreApplication::applicationFilePath(), executable))
        qFatal("cannot copy the test executable");
    const auto readAndRun = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                            QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther | QFile::ExeOther;
    // QTemporaryDir makes its folders for their owner alone; without these rights the other user
    // could neither enter the folder nor run the copy.
    QFile::setPermissions(executableDirectory.path(), readAndRun);
    QFile::setPermissions(executable, readAndRun);
    const QByteArray work = QFile::encodeName(workDirectory.path());
    // Giving a folder away needs privileges, so a caller without them ends here.
    if (::chown(work.constData(), UnprivilegedId, UnprivilegedId) != 0)
        qFatal("cannot hand %s to the unprivileged user", work.constData());

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TMPDIR"), workDirectory.path());
    environment.insert(QStringLiteral("HOME"), workDirectory.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setWorkingDirectory(workDirectory.path());
    process.setProcessChannelMode(QProcess::MergedChannels);
    const QString id = QString::number(UnprivilegedId);
    process.start(QStringLiteral(TAVRENIX_SETPRIV),
                  {QStringLiteral("--reuid=") + id, QStringLiteral("--regid=") + id,
                   QStringLiteral("--clear-groups"), executable, testFunction});
    if (!process.waitForFinished(300'000))
        qFatal("the unprivileged run of %s did not finish", qPrintable(testFunction));
    if (output)
        *output = process.readAll();
    // A crash has no exit code of its own, so -1 marks it; 0 means that no failure was counted.
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

} // namespace TestSupport

namespace {

// A copy with one builder never speaks of the other, unless the user named it (--builder).
void expectOnlyEmbeddedBuildersNamed(const QString& text, std::optional<BuilderKind> forced)
{
    for (const BuilderKind kind : allBuilderKinds()) {
        if (isBuilderEmbedded(kind) || forced == kind)
            continue;
        const QString name = builderKindName(kind);
        // Called directly, qVerify() records the failure and the loop goes on; the QVERIFY macro
        // would return from here.
        QTest::qVerify(!text.contains(name), "!text.contains(name)",
                       qPrintable(name + QStringLiteral(" named in: ") + text), __FILE__, __LINE__);
    }
}

} // namespace

void BuildRun::record(const BuildOutcome& ended)
{
    outcome = ended;
    const OutcomeMessage message = outcomeMessage(ended);
    expectOnlyEmbeddedBuildersNamed(message.text + message.details, builder);
    if (message.kind == OutcomeMessage::Kind::Information)
        messages.append({message.text, message.details});
    else if (message.kind == OutcomeMessage::Kind::Error)
        errors.append({message.text, message.details});
}

void BuildRun::run(const ImageBuildSettings& settings, bool cancelAtOnce)
{
    start(settings, cancelAtOnce);
    // A refused request makes no job: the refusal is already in messages and there is no end to
    // wait for.
    if (m_job)
        waitForEnd();
}

void BuildRun::start(const ImageBuildSettings& settings, bool cancelAtOnce)
{
    const RequestOrRefusal made = makeBuildRequest({folder, output, charset, label, hide, builder});
    if (!made.request) {
        messages.append({made.refusal, {}});
        return;
    }
    m_job = std::make_unique<ImageBuildJob>(*made.request, settings);
    job = m_job.get();
    // Connected before start(), so that a signal sent from inside it is seen and can be reported
    // as a failure.
    connectJob();
    call([this, cancelAtOnce] {
        m_insideStart = true;
        m_job->start();
        m_insideStart = false;
        if (cancelAtOnce)
            m_job->cancel();
    });
}

// Calls to the job, from here or from the test's handlers, never end it on the spot.
void BuildRun::call(const std::function<void()>& what)
{
    // Handlers run through call() too, so calls nest, and the outermost one alone clears the flag.
    // An inner one clearing it would hide an end that comes later in the outer call.
    const bool outer = !std::exchange(m_insideACall, true);
    what();
    if (outer)
        m_insideACall = false;
}

void BuildRun::connectJob()
{
    ImageBuildJob* const running = m_job.get();
    QObject::connect(running, &ImageBuildJob::stepChanged, [this](BuildStep step) {
        m_signalledInsideStart = m_signalledInsideStart || m_insideStart;
        steps.append(step);
        if (onStep)
            call([this, step] { onStep(step); });
    });
    QObject::connect(running, &ImageBuildJob::progressChanged, [this](const BuildProgress& shown) {
        m_signalledInsideStart = m_signalledInsideStart || m_insideStart;
        progress.append(shown);
        // A busy report is kept in progress but adds no percent or text and does not reach
        // onProgress.
        if (shown.busy)
            return;
        percents.append(shown.percent);
        progressTexts.append(buildProgressText(shown));
        if (onProgress)
            call([this, percent = shown.percent] { onProgress(percent); });
    });
    QObject::connect(running, &ImageBuildJob::builderOutput,
                     [this](const QByteArray& line) { builderLines.append(line); });
    QObject::connect(running, &ImageBuildJob::questionAsked,
                     [this, running](const FolderCheckReport& check) {
                         const CheckMessage question = buildQuestion(check);
                         questions.append({question.text, question.details});
                         expectOnlyEmbeddedBuildersNamed(question.text + question.details, builder);
                         // Without a handler the question is answered yes on the spot; a handler
                         // gets the job and is left to answer it.
                         call([this, running] {
                             if (onQuestion)
                                 onQuestion(*running);
                             else
                                 running->answerQuestion(answerYes);
                         });
                     });
    QObject::connect(running, &ImageBuildJob::finished, [this](const BuildOutcome& ended) {
        ++m_endings;
        m_endedInsideACall = m_endedInsideACall || m_insideACall;
        record(ended);
    });
}

void BuildRun::waitForEnd()
{
    if (!QTest::qWaitFor([this] { return m_endings > 0; }, 600'000))
        qFatal("the build job did not end");
    // Whatever was posted before the end has run: a second end would have come by now.
    QCoreApplication::sendPostedEvents();
    // Cleared before the job is deleted, so that it does not point at a deleted object.
    job = nullptr;
    m_job.reset();
    // As the program before it ends: what the job handed to the removal thread is gone.
    DeferredRemoval::waitForAll();
    QTest::qVerify(m_endings == 1, "endings == 1", "the job ended more than once", __FILE__,
                   __LINE__);
    QTest::qVerify(!m_endedInsideACall, "!endedInsideACall",
                   "the job ended inside a call to it, not from the event loop", __FILE__,
                   __LINE__);
    QTest::qVerify(!m_signalledInsideStart, "!signalledInsideStart",
                   "the job emitted its first step or progress from inside start()", __FILE__,
                   __LINE__);
    // Sorted on a copy, as steps keeps the order of arrival. Equal steps become neighbours: A, B,
    // A turns into A, A, B, where adjacent_find stops at the first pair.
    QList<BuildStep> sorted = steps;
    std::sort(sorted.begin(), sorted.end());
    QTest::qVerify(std::adjacent_find(sorted.cbegin(), sorted.cend()) == sorted.cend(),
                   "each step once", "a step was entered twice", __FILE__, __LINE__);
}
