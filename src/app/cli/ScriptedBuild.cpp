#include "app/cli/ScriptedBuild.h"

#include "app/LocaleCharset.h"
#include "app/StartFolder.h"
#include "app/cli/BuildReport.h"
#include "builder/BuilderPayload.h"
#include "check/FolderCheckText.h"
#include "request/VolumeLabel.h"
#include "support/DeferredRemoval.h"
#include "support/SystemError.h"
#include "support/TerminationSignals.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <unistd.h>

namespace {

QString stepName(BuildStep step)
{
    switch (step) {
    case BuildStep::Checking:
        return QStringLiteral("checking");
    case BuildStep::Asking:
        return QStringLiteral("asking");
    case BuildStep::Building:
        return QStringLiteral("building");
    case BuildStep::Verifying:
        return QStringLiteral("verifying");
    }
    return {};
}

int exitStatusOf(const BuildOutcome& outcome, int signalNumber)
{
    switch (outcome.result) {
    case BuildOutcome::Result::Succeeded:
        return ScriptedBuildExit::Built;
    case BuildOutcome::Result::Refused:
        return ScriptedBuildExit::Refused;
    case BuildOutcome::Result::Declined:
        return ScriptedBuildExit::Declined;
    case BuildOutcome::Result::Failed:
        return ScriptedBuildExit::Failed;
    case BuildOutcome::Result::Stopped:
        break;
    }
    return signalNumber ? ScriptedBuildExit::SignalBase + signalNumber : ScriptedBuildExit::Failed;
}

// The line sha256sum -c reads, the image named as in its own folder: run from there. A name
// with a backslash or a line break is escaped, and the line marked, as sha256sum does.
QByteArray digestLine(const QByteArray& hexDigest, const QString& imagePath)
{
    QByteArray name = QFile::encodeName(QFileInfo(imagePath).fileName());
    const bool escaped = name.contains('\\') || name.contains('\n') || name.contains('\r');
    if (escaped) {
        name.replace("\\", "\\\\");
        name.replace("\n", "\\n");
        name.replace("\r", "\\r");
    }
    return (escaped ? QByteArray("\\") : QByteArray()) + hexDigest + "  " + name + '\n';
}

// What the window never lets through, as it would say it: a folder that is not there, not a
// folder or not readable. A script gets the refusal before any build, not a builder's failure.
QString folderRefusal(const QString& path)
{
    if (QString refusal = folderPathRefusal(path); !refusal.isEmpty())
        return refusal;
    DIR* directory = ::opendir(QFile::encodeName(path).constData());
    if (!directory)
        return ScriptedBuild::tr("The folder \"%1\" cannot be read: %2.")
            .arg(path, systemErrorText(errno));
    ::closedir(directory);
    return {};
}

// The image's folder must be there and take new files, or the build would fail at its end.
QString outputFolderRefusal(const QString& imagePath)
{
    const QString folder = QFileInfo(imagePath).absolutePath();
    const QByteArray encoded = QFile::encodeName(folder);
    int error = 0;
    if (!QFileInfo(folder).isDir())
        error = QFileInfo::exists(folder) ? ENOTDIR : ENOENT;
    else if (::access(encoded.constData(), W_OK | X_OK) != 0)
        error = errno;
    if (!error)
        return {};
    return QCoreApplication::translate("StagedImageFile", "Cannot create the image file in %1: %2")
               .arg(folder, systemErrorText(error)) +
           QLatin1Char('.');
}

bool isTerminal(int fd)
{
    return ::isatty(fd) == 1;
}

} // namespace

ScriptedBuild::ScriptedBuild(ScriptedBuildOptions options, ImageBuildSettings settings,
                             QObject* parent)
    : QObject(parent), m_options(std::move(options)), m_settings(std::move(settings)),
      m_signals(new TerminationSignals(this)),
      // What copies killed outright left in the temporary directories, as the window sweeps.
      m_staleSweep(&removeStalePayloadDirectories)
{
    m_settings.imageSha256 = m_options.sha256;
    const bool progressShown = m_options.verbosity != ScriptedBuildOptions::Verbosity::Quiet;
    if (progressShown)
        m_progress = std::make_unique<ProgressLine>(stderr, isTerminal(STDERR_FILENO));
    connect(m_signals, &TerminationSignals::received, this, &ScriptedBuild::stopOnSignal);
}

ScriptedBuild::~ScriptedBuild()
{
    m_staleSweep.join();
}

int ScriptedBuild::exec()
{
    m_totalTime.start();
    QMetaObject::invokeMethod(this, &ScriptedBuild::start, Qt::QueuedConnection);
    QCoreApplication::exec();
    // A replaced image may still be freeing its blocks: the program waits for it, and a
    // signal meanwhile still counts.
    DeferredRemoval::waitForAll();
    m_signals->deliverPending();
    return m_status;
}

BuildInputs ScriptedBuild::inputs() const
{
    BuildInputs inputs;
    inputs.folder = m_options.folder;
    inputs.image = m_options.image;
    inputs.charsetItem = m_options.charsetItem.value_or(localeCharsetItem());
    // The window's own default, in the same language as the window shows it.
    inputs.label = m_options.label.value_or(QCoreApplication::translate("MainWindow", "Image ISO"));
    inputs.hideBuilderOutput = true;
    inputs.builder = m_options.builder;
    return inputs;
}

QString ScriptedBuild::labelRefusal() const
{
    const QString label = inputs().label;
    if (label.size() <= MaxVolumeLabelCharacters)
        return {};
    return tr("The volume label \"%1\" has %2 characters; a label has at most %3. Shorten the "
              "label.")
        .arg(label)
        .arg(label.size())
        .arg(MaxVolumeLabelCharacters);
}

void ScriptedBuild::start()
{
    if (m_signalNumber) {
        conclude(ScriptedBuildExit::SignalBase + m_signalNumber, std::nullopt, {});
        return;
    }
    const auto refuse = [this](const QString& refusal) {
        conclude(ScriptedBuildExit::Refused, std::nullopt,
                 {OutcomeMessage::Kind::Error, refusal, {}}, refusal);
    };
    if (const QString refusal = folderRefusal(m_options.folder); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    if (const QString refusal = labelRefusal(); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    RequestOrRefusal made = makeBuildRequest(inputs());
    if (!made.request) {
        refuse(made.refusal);
        return;
    }
    m_request = *made.request;
    if (const QString refusal = outputFolderRefusal(m_request->image); !refusal.isEmpty()) {
        refuse(refusal);
        return;
    }
    m_job = std::make_unique<ImageBuildJob>(std::move(*made.request), m_settings);
    connect(m_job.get(), &ImageBuildJob::stepChanged, this, &ScriptedBuild::enterStep);
    connect(m_job.get(), &ImageBuildJob::progressChanged, this,
            [this](const BuildProgress& progress) {
                if (m_progress)
                    m_progress->show(progress);
            });
    connect(m_job.get(), &ImageBuildJob::questionAsked, this, &ScriptedBuild::ask);
    connect(m_job.get(), &ImageBuildJob::finished, this, &ScriptedBuild::end);
    if (m_options.verbosity == ScriptedBuildOptions::Verbosity::Verbose) {
        connect(m_job.get(), &ImageBuildJob::builderStarted, this,
                [this](const BuilderCommandLine& commandLine) {
                    // As the window's console shows it: pasted into a shell, the two lines run
                    // the builder as long as its private directory lasts.
                    tell(QStringLiteral("TAVRENIX_PAYLOAD=") +
                         shellWord(QFile::encodeName(commandLine.payloadDirectory)));
                    tell(commandLine.shellText(QStringLiteral("\"$TAVRENIX_PAYLOAD\"")));
                });
    }
    m_job->start();
}

void ScriptedBuild::enterStep(BuildStep step)
{
    closeStep();
    m_step = step;
    m_stepTime.start();
    if (m_progress)
        m_progress->setStep(step);
}

void ScriptedBuild::closeStep()
{
    if (m_step)
        m_steps.append({stepName(*m_step), m_stepTime.elapsed()});
    m_step.reset();
}

void ScriptedBuild::ask(const FolderCheckReport& check)
{
    // Answered by --yes, the question is news for the log, not for --quiet.
    const CheckMessage question = buildQuestion(check);
    tell(question.text, !m_options.answerYes);
    if (m_options.verbosity == ScriptedBuildOptions::Verbosity::Verbose &&
        !question.details.isEmpty())
        tell(question.details);
    if (m_options.answerYes) {
        tell(tr("Building anyway (--yes)."), false);
        answer(true);
        return;
    }
    if (!isTerminal(STDIN_FILENO) || !isTerminal(STDERR_FILENO)) {
        answer(false);
        return;
    }
    //: The question on a terminal; the letter in brackets is the answer Yes (see "y")
    std::fputs(tr("Build anyway? [y/N] ").toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
    // The answer is read once the terminal has a line: the event loop never waits on it.
    m_answerNotifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, this);
    connect(m_answerNotifier, &QSocketNotifier::activated, this, &ScriptedBuild::readAnswer);
}

void ScriptedBuild::readAnswer()
{
    char line[256];
    const ssize_t got = ::read(STDIN_FILENO, line, sizeof line);
    if (got < 0 && errno == EINTR)
        return;
    m_answerNotifier->setEnabled(false);
    m_answerNotifier->deleteLater();
    m_answerNotifier = nullptr;
    const QString text = got > 0 ? QString::fromLocal8Bit(line, got).trimmed() : QString();
    //: The first letter of the answer Yes on a terminal, as in "[y/N]"
    const QString yes = tr("y");
    answer(!text.isEmpty() && (text.startsWith(yes, Qt::CaseInsensitive) ||
                               text.startsWith(QLatin1Char('y'), Qt::CaseInsensitive)));
}

void ScriptedBuild::answer(bool yes)
{
    if (m_job && m_job->isRunning())
        m_job->answerQuestion(yes);
}

void ScriptedBuild::stopOnSignal(int signalNumber)
{
    if (!m_signalNumber)
        m_signalNumber = signalNumber;
    if (m_job && m_job->isRunning()) {
        m_job->cancel(); // finished() follows, once all is cleaned up
        return;
    }
    // Between the job's end and the program's: the signal still sets the status.
    m_status = std::max(m_status, int(ScriptedBuildExit::SignalBase) + signalNumber);
}

void ScriptedBuild::end(const BuildOutcome& outcome)
{
    closeStep();
    // The job goes once its signal has returned.
    m_job.release()->deleteLater();
    OutcomeMessage message = outcomeMessage(outcome);
    if (outcome.result == BuildOutcome::Result::Declined) {
        message.kind = OutcomeMessage::Kind::Error;
        message.text = tr("Nothing was built: the question was answered No. Run again with --yes "
                          "to build anyway.");
    }
    conclude(exitStatusOf(outcome, m_signalNumber), outcome, message);
}

void ScriptedBuild::conclude(int status, const std::optional<BuildOutcome>& outcome,
                             OutcomeMessage message, const QString& requestRefusal)
{
    if (m_progress)
        m_progress->clear();
    // A failed image's blocks go back to its folder before the report goes there: on a full
    // disk, the report needs them. Nothing else is left for the program to do meanwhile.
    DeferredRemoval::waitForAll();
    QString error;
    if (outcome && outcome->succeeded() && m_options.sha256 && !writeDigestFile(*outcome, &error)) {
        status = ScriptedBuildExit::Failed;
        message = {OutcomeMessage::Kind::Error, error, {}};
    }
    tellMessage(message);
    // What the question listed goes into the report too; --verbose has told it already, with
    // the question.
    if (outcome && outcome->result == BuildOutcome::Result::Declined && outcome->check)
        message.details = buildQuestion(*outcome->check).details;

    BuildReport report;
    report.folder = m_options.folder;
    report.image = m_options.image;
    report.label = inputs().label;
    report.request = m_request;
    report.requestRefusal = requestRefusal;
    report.outcome = outcome;
    report.message = message;
    report.exitStatus = status;
    report.signalNumber = status >= ScriptedBuildExit::SignalBase ? m_signalNumber : 0;
    if (outcome && status == ScriptedBuildExit::Built)
        report.sha256 = QString::fromLatin1(outcome->sha256);
    report.stepMilliseconds = m_steps;
    report.totalMilliseconds = m_totalTime.elapsed();
    if (!m_options.reportPath.isEmpty() && !writeReport(report.toJson(), &error)) {
        tell(error);
        status = std::max(status, int(ScriptedBuildExit::Failed));
    }
    m_status = std::max(m_status, status);
    QCoreApplication::exit(m_status);
}

bool ScriptedBuild::writeDigestFile(const BuildOutcome& outcome, QString* error) const
{
    const QString path = outcome.imagePath + QStringLiteral(".sha256");
    // Written whole in a file beside it, then renamed: never half a line.
    QSaveFile file(path);
    if (outcome.sha256.isEmpty() || !file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) ||
        file.write(digestLine(outcome.sha256, outcome.imagePath)) < 0 || !file.commit()) {
        *error = tr("The image %1 is built and verified, but its SHA-256 could not be written to "
                    "%2: %3")
                     .arg(outcome.imagePath, path, file.errorString());
        return false;
    }
    return true;
}

bool ScriptedBuild::writeReport(const QByteArray& json, QString* error) const
{
    if (m_options.reportPath == QStringLiteral("-")) {
        std::fwrite(json.constData(), 1, size_t(json.size()), stdout);
        std::fflush(stdout);
        return true;
    }
    // Unbuffered: a buffered write that fails as the file is closed goes unnoticed by commit(),
    // which would then put an empty file in place.
    QSaveFile file(m_options.reportPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(json) < 0 ||
        !file.commit()) {
        *error = tr("The report could not be written to %1: %2")
                     .arg(m_options.reportPath, file.errorString());
        return false;
    }
    return true;
}

void ScriptedBuild::tell(const QString& text, bool quietToo)
{
    if (!quietToo && m_options.verbosity == ScriptedBuildOptions::Verbosity::Quiet)
        return;
    if (m_progress)
        m_progress->clear();
    QString line = text;
    if (!line.endsWith(QLatin1Char('\n')))
        line += QLatin1Char('\n');
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

void ScriptedBuild::tellMessage(const OutcomeMessage& message)
{
    if (message.kind == OutcomeMessage::Kind::None)
        return;
    // A success says nothing under --quiet; an error always does.
    tell(message.text, message.kind == OutcomeMessage::Kind::Error);
    if (m_options.verbosity == ScriptedBuildOptions::Verbosity::Verbose &&
        !message.details.isEmpty())
        tell(message.details);
}
