#include "job/ImageBuildJob.h"

#include "builder/BuilderReport.h"
#include "builder/ConsoleProcess.h"
#include "builder/StagedImageFile.h"
#include "builders/BuilderOutput.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/JolietName.h"
#include "check/PrebuildCheck.h"
#include "iso/IsoImageReader.h"
#include "job/BuilderChoice.h"
#include "support/BuildError.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <utility>

namespace {

constexpr int ProgressMaximum = 100;

// The entries the user agreed to build without: those the check found unreadable, and those
// the builder reported skipping.
QSet<QByteArray> leftOutEntries(const FolderCheckReport& check, const QList<SkippedEntry>& skipped)
{
    QSet<QByteArray> leftOut;
    for (const CheckedEntry& entry : check.unreadable.items)
        leftOut.insert(entry.path);
    for (const SkippedEntry& entry : skipped)
        leftOut.insert(QFile::encodeName(entry.path));
    return leftOut;
}

bool isAtOrBelow(QByteArrayView path, QByteArrayView folder)
{
    return path == folder || (path.startsWith(folder) && path.size() > folder.size() &&
                              path.at(folder.size()) == '/');
}

// One list of what is not in the image as it is on disk: the entries the check found
// unreadable, named as the builder reported them where it did, and those the builder met that
// the check did not foresee. An entry below one listed is counted with it.
QList<SkippedEntry> entriesLeftOut(const FolderCheckReport& check,
                                   const QList<SkippedEntry>& reported)
{
    QList<SkippedEntry> entries;
    QList<QByteArray> paths;
    for (const CheckedEntry& entry : check.unreadable.items) {
        const QString path = QFile::decodeName(entry.path);
        const auto same = std::find_if(reported.cbegin(), reported.cend(),
                                       [&path](const SkippedEntry& r) { return r.path == path; });
        entries.append({path, entry.kind == EntryKind::Folder,
                        same != reported.cend() ? same->reason : QString()});
        paths.append(entry.path);
    }
    for (const SkippedEntry& entry : reported) {
        const QByteArray path = QFile::encodeName(entry.path);
        const bool counted =
            std::any_of(paths.cbegin(), paths.cend(),
                        [&path](const QByteArray& p) { return isAtOrBelow(path, p); });
        if (!counted) {
            entries.append(entry);
            paths.append(path);
        }
    }
    std::sort(entries.begin(), entries.end(), [](const SkippedEntry& a, const SkippedEntry& b) {
        return a.path.localeAwareCompare(b.path) < 0;
    });
    return entries;
}

// The builder writes a name with a line break as it is, so its report of such an entry comes
// as several lines, which read as messages. The entry is listed already: those lines go, and
// the first one gives the reason.
void takeSplitReports(QList<SkippedEntry>& entries, QStringList& messages, const QString& folder,
                      const QString& builderPrefix)
{
    for (SkippedEntry& entry : entries) {
        const qsizetype lineBreak =
            entry.path.indexOf(QRegularExpression(QStringLiteral("[\\r\\n]")));
        if (lineBreak < 0)
            continue;
        const QString firstPart = folder + QLatin1Char('/') + entry.path.left(lineBreak);
        for (qsizetype i = 0; i < messages.size(); ++i) {
            const QString& message = messages.at(i);
            const qsizetype at = message.indexOf(firstPart);
            if (!message.startsWith(builderPrefix) || at < 0 || !message.endsWith(firstPart))
                continue;
            const qsizetype reasonEnd = message.lastIndexOf(QLatin1String(". "), at);
            if (entry.reason.isEmpty() && reasonEnd > builderPrefix.size())
                entry.reason =
                    message.sliced(builderPrefix.size(), reasonEnd - builderPrefix.size());
            // The rest of the name's lines, and the report's end after the last.
            const qsizetype parts =
                entry.path.count(QRegularExpression(QStringLiteral("\\r\\n|[\\r\\n]")));
            messages.remove(i, std::min(parts + 1, messages.size() - i));
            break;
        }
    }
}

// The entries the user agreed to build without, for a builder that must be told.
QList<QByteArray> unreadablePaths(const FolderCheckReport& check)
{
    QList<QByteArray> paths;
    for (const CheckedEntry& entry : check.unreadable.items)
        paths.append(entry.path);
    return paths;
}

qint64 fileSize(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() ? info.size() : -1;
}

// The size the image's primary volume descriptor records; 0 when it cannot be read.
qint64 recordedImageSize(const QString& path)
{
    IsoImageReader reader;
    return reader.open(path) ? reader.volume().recordedSize : 0;
}

// A lack of room at the output folder as the failure it is: the image needs expected bytes, of
// which written are in the staged file, and the output folder has no room for the rest.
std::optional<BuildFailure> outputFull(qint64 written, qint64 expected, const QString& image)
{
    const qint64 free = freeBytesAt(outputDirectory(image));
    if (written < 0 || expected <= written || free < 0 || free >= expected - written)
        return std::nullopt;
    BuildFailure failure;
    failure.kind = BuildFailure::Kind::OutputFull;
    failure.imageBytes = written;
    failure.expectedBytes = expected;
    failure.freeBytes = free;
    return failure;
}

} // namespace

ImageBuildJob::ImageBuildJob(BuildRequest request, ImageBuildSettings settings, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_settings(std::move(settings))
{
    m_outcome.imagePath = m_request.image;
}

ImageBuildJob::~ImageBuildJob()
{
    // Workers end at the flag; the builder is killed with its process object. The payload
    // and any staged image go with their members.
    m_stop.request();
    m_verificationStop.store(true);
    delete m_builderProcess;
    m_worker.wait();
}

void ImageBuildJob::start()
{
    Q_ASSERT(!m_running);
    m_running = true;
    enterStep(BuildStep::Checking);
    emitProgress();
    // Judged by the rules of every builder the job may choose.
    const QList<BuilderKind> builders =
        m_request.builder ? QList<BuilderKind>{*m_request.builder} : embeddedBuilders();
    m_worker.start(
        this,
        [request = m_request, builders, stop = m_stop.flag()] {
            return checkFolderBeforeBuild(request, builders, stop);
        },
        [this](std::optional<PrebuildCheck>&& check, std::exception_ptr error) {
            if (error)
                failWith(error);
            else
                checked(std::move(*check));
        });
}

void ImageBuildJob::cancel()
{
    if (!m_running)
        return;
    m_stop.request();
    m_verificationStop.store(true);
    if (m_builderProcess)
        m_builderProcess->kill();
    // Nothing runs while the question waits, so nothing else would end the job. The caller
    // may be a handler of this job's own signals: the end still comes from the event loop.
    if (m_step == BuildStep::Asking)
        finishFromEventLoop(BuildOutcome::Result::Stopped);
}

void ImageBuildJob::answerQuestion(bool yes)
{
    // Once stopped, or answered No, a late answer changes nothing.
    if (!m_running || m_step != BuildStep::Asking || m_stop.isRequested())
        return;
    if (yes) {
        prepareBuilder();
    } else {
        m_stop.request();
        finishFromEventLoop(BuildOutcome::Result::Declined);
    }
}

void ImageBuildJob::enterStep(BuildStep step)
{
    m_step = step;
    emit stepChanged(step);
}

void ImageBuildJob::checked(PrebuildCheck check)
{
    if (check.stopped || m_stop.isRequested()) {
        finish(BuildOutcome::Result::Stopped);
        return;
    }
    auto report = std::make_shared<FolderCheckReport>(std::move(check.report));
    m_outcome.check = report;
    if (!chooseBuilder())
        return;
    report->judgeFor(m_outcome.builder);
    if (m_outcome.check->refused()) {
        finish(BuildOutcome::Result::Refused);
        return;
    }
    if (m_outcome.check->asksQuestion()) {
        enterStep(BuildStep::Asking);
        emit questionAsked(*m_outcome.check);
        return;
    }
    prepareBuilder();
}

// The builder for this folder, or false when the one forced is not embedded (the job ended).
bool ImageBuildJob::chooseBuilder()
{
    const BuilderChoice choice = ::chooseBuilder(*m_outcome.check, m_request, embeddedBuilders());
    if (!choice.error.isEmpty()) {
        BuildFailure failure;
        failure.text = choice.error;
        fail(std::move(failure));
        return false;
    }
    m_imageBuilder = &imageBuilder(choice.kind);
    m_outcome.builder = choice.kind;
    m_outcome.builderReason = choice.reason;
    return true;
}

// Writes the builder out and makes the staged image's private directory, off this thread.
void ImageBuildJob::prepareBuilder()
{
    enterStep(BuildStep::Building);
    struct Prepared
    {
        std::unique_ptr<BuilderPayload> payload;
        std::unique_ptr<StagedImageFile> stagedImage;
    };
    m_worker.start(
        this,
        [resource = m_settings.builderResource.isEmpty() ? m_imageBuilder->resourceName()
                                                         : m_settings.builderResource,
         program = m_imageBuilder->programName(), image = m_request.image] {
            auto prepared = std::make_shared<Prepared>();
            prepared->stagedImage = std::make_unique<StagedImageFile>(image);
            prepared->payload = std::make_unique<BuilderPayload>(resource, program);
            return prepared;
        },
        [this](std::optional<std::shared_ptr<Prepared>>&& prepared, std::exception_ptr error) {
            if (error) {
                failWith(error);
                return;
            }
            m_stagedImage = std::move((*prepared)->stagedImage);
            m_payload = std::move((*prepared)->payload);
            if (m_stop.isRequested())
                finish(BuildOutcome::Result::Stopped);
            else if (isSpaceTight(*m_outcome.check))
                startSizeProbe();
            else
                startBuilder();
        });
}

ConsoleCommand ImageBuildJob::builderCommand() const
{
    ConsoleCommand command;
    command.program = m_payload->builderPath();
    command.arguments = m_imageBuilder->arguments(m_request, m_stagedImage->path(),
                                                  unreadablePaths(*m_outcome.check));
    // The builder looks for option files in its working directory: keep it in its own.
    command.workingDirectory = m_payload->directory();
    command.environment = m_payload->builderEnvironment();
    // Never inherited: the request's, checked when it was made, so that what chose the builder
    // is what the builder sees (xorriso fails on a malformed one after writing the whole
    // image); genisoimage gets none.
    command.environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    if (!m_request.sourceDateEpoch.isEmpty() && m_imageBuilder->kind() == BuilderKind::Xorriso)
        command.environment.insert(QStringLiteral("SOURCE_DATE_EPOCH"),
                                   QString::fromLocal8Bit(m_request.sourceDateEpoch));
    command.niceness = m_settings.builderNiceness;
    // Read whether or not the user wants to see it: the progress, the builder's messages and
    // the verification depend on it, and the window shows it from builderOutput().
    command.hideOutput = true;
    return command;
}

// The estimate is a lower bound, a little below what the builder writes: with little more
// room than that, only the builder's own count tells whether the image fits.
bool ImageBuildJob::isSpaceTight(const FolderCheckReport& check)
{
    const qint64 margin = check.estimatedBytes() / 50 + (qint64(1) << 20);
    return check.freeBytes >= 0 && check.estimatedBytes() + margin > check.freeBytes;
}

void ImageBuildJob::startSizeProbe()
{
    ConsoleCommand command = builderCommand();
    command.arguments =
        m_imageBuilder->sizeCountArguments(m_request, unreadablePaths(*m_outcome.check));
    m_builderProcess = new ConsoleProcess(this);
    connect(m_builderProcess, &ConsoleProcess::finished, this,
            [this](const ConsoleRunResult& result) {
                m_builderProcess->deleteLater();
                m_builderProcess = nullptr;
                if (result.stopped || m_stop.isRequested()) {
                    finish(BuildOutcome::Result::Stopped);
                    return;
                }
                const std::optional<qint64> blocks = m_imageBuilder->printedBlocks(result.output);
                if (result.succeeded() && blocks) {
                    auto check = std::make_shared<FolderCheckReport>(*m_outcome.check);
                    check->estimatedBlocks = *blocks;
                    check->freeBytes = freeBytesAt(outputDirectory(m_request.image));
                    m_outcome.check = check;
                    if (check->refused()) {
                        finish(BuildOutcome::Result::Refused);
                        return;
                    }
                }
                // Without a count the build itself finds out, and a lack of room is told as such.
                startBuilder();
            });
    m_builderProcess->start(command);
}

void ImageBuildJob::startBuilder()
{
    const ConsoleCommand command = builderCommand();
    m_builderReport =
        std::make_unique<BuilderReport>(*m_imageBuilder, m_request.folder, m_payload->directory());
    m_builderProcess = new ConsoleProcess(this);
    connect(m_builderProcess, &ConsoleProcess::lineRead, this, &ImageBuildJob::builderLine);
    connect(m_builderProcess, &ConsoleProcess::finished, this, &ImageBuildJob::builderFinished);
    m_builderProcess->start(command);
    m_finishEstimate = {};
    m_builderClock.start();
    m_builderStartedAt = QDateTime::currentDateTime();
    // The builder writes its image in order, never going back: the verification follows it
    // as it grows, and is done soon after the builder.
    startVerification(VerificationMode::FollowingTheBuilder);
    emit builderStarted({command.program, command.arguments, m_payload->directory()});
}

void ImageBuildJob::builderLine(const QByteArray& line)
{
    emit builderOutput(line);
    // A receiver may have stopped the build.
    if (!m_running || !m_builderReport->addLine(line))
        return;
    m_builderPercent = m_builderReport->percent();
    m_finishEstimate.addProgress(m_builderClock.elapsed(), m_builderReport->percentHundredths());
    emitProgress();
}

void ImageBuildJob::builderFinished(const ConsoleRunResult& result)
{
    m_builderProcess->deleteLater();
    m_builderProcess = nullptr;
    m_builderResult = result;
    if (result.succeeded()) {
        m_imageComplete.store(true);
        if (!m_verification)
            enterStep(BuildStep::Verifying);
    } else {
        // What the verification would say of a broken image matters no more.
        m_verificationStop.store(true);
    }
    if (m_verification)
        conclude();
}

void ImageBuildJob::startVerification(VerificationMode mode)
{
    m_verification.reset();
    m_verifiedPercent = 0;
    ImageVerifier::Options options;
    // The names the builder gives in the Joliet tree; one converter, used by the worker only.
    const auto names = std::make_shared<JolietNameConverter>(m_request.charset, m_outcome.builder);
    options.jolietNameOf = [names](QByteArrayView name, bool isFolder) {
        return names->convert(name, isFolder).name;
    };
    options.jolietHoldsSpecialFiles = m_imageBuilder->jolietHoldsSpecialFiles();
    options.leftOut = leftOutEntries(*m_outcome.check, m_builderReport->skipped());
    options.stop = &m_verificationStop;
    if (mode == VerificationMode::FollowingTheBuilder)
        options.imageComplete = &m_imageComplete;
    options.readAhead = mode == VerificationMode::FollowingTheBuilder;
    options.progress = [this](qint64 compared, qint64 total) {
        const int percent = total > 0 ? int(compared * ProgressMaximum / total) : ProgressMaximum;
        QMetaObject::invokeMethod(
            this, [this, percent] { reportVerificationProgress(percent); }, Qt::QueuedConnection);
    };
    m_worker.start(
        this,
        [image = m_stagedImage->path(), folder = m_request.folder, options] {
            return verifyImage(image, folder, options);
        },
        [this](std::optional<ImageVerifier::Report>&& report, std::exception_ptr error) {
            if (error) {
                failWith(error);
                return;
            }
            m_verification = std::move(*report);
            verified();
        });
}

void ImageBuildJob::reportVerificationProgress(int percent)
{
    if (!m_running)
        return;
    m_verifiedPercent = percent;
    emitProgress();
}

void ImageBuildJob::verified()
{
    if (!m_builderResult) {
        // A difference found while the builder still writes ends the build at once.
        if (!m_verification->ok && !m_verification->stopped && m_builderProcess)
            m_builderProcess->kill();
        return;
    }
    conclude();
}

// Both the builder and the verification have ended: what the build comes to.
void ImageBuildJob::conclude()
{
    if (m_stop.isRequested()) {
        finish(BuildOutcome::Result::Stopped);
        return;
    }
    if (builderStoppedBySignal(*m_builderResult)) {
        finish(BuildOutcome::Result::Stopped);
        return;
    }
    const ImageVerifier::Report& report = *m_verification;
    const bool differs = !report.ok && !report.stopped;
    // The builder was ended because of a difference: the difference is the news.
    if (!m_builderResult->succeeded() && !(differs && m_builderResult->stopped)) {
        builderFailed(*m_builderResult);
        return;
    }
    if (report.ok) {
        m_outcome.filesCompared = report.filesCompared;
        m_outcome.bytesCompared = report.bytesCompared;
        m_outcome.shortNames = report.shortenedIsoNames;
        succeed();
        return;
    }
    // Entries the builder left out that the check did not foresee were not known when the
    // verification started: read the image back once more without them.
    if (!m_readBack && hasUnforeseenSkips()) {
        m_readBack = true;
        // The comparison may have ended before the builder, the step still Building.
        if (m_step != BuildStep::Verifying)
            enterStep(BuildStep::Verifying);
        startVerification(VerificationMode::ReadBack);
        return;
    }
    mismatch(report);
}

bool ImageBuildJob::hasUnforeseenSkips() const
{
    QSet<QByteArray> foreseen;
    for (const CheckedEntry& entry : m_outcome.check->unreadable.items)
        foreseen.insert(entry.path);
    return std::any_of(m_builderReport->skipped().cbegin(), m_builderReport->skipped().cend(),
                       [&foreseen](const SkippedEntry& entry) {
                           return !foreseen.contains(QFile::encodeName(entry.path));
                       });
}

// A builder that a signal asked to stop was stopped, not failed, whether it died of the signal
// (genisoimage) or caught it and shut down (xorriso): Ctrl+C in a terminal reaches the whole
// process group, and the builder may end before this program has heard of it.
bool ImageBuildJob::builderStoppedBySignal(const ConsoleRunResult& result) const
{
    if (!result.started || result.succeeded())
        return false;
    if (result.exitStatus == QProcess::CrashExit)
        return result.exitCode == SIGINT || result.exitCode == SIGTERM || result.exitCode == SIGHUP;
    return m_imageBuilder->caughtStopSignal(result.output);
}

void ImageBuildJob::builderFailed(const ConsoleRunResult& result)
{
    if (result.started && m_builderReport->roomShortfall()) {
        refuseForRoom(*m_builderReport->roomShortfall());
        return;
    }
    if (result.started && m_builderReport->imageWriteFailed()) {
        // The image's size as it records it, once written that far; else the estimate, low.
        const QString staged = m_stagedImage->path();
        const qint64 recorded = recordedImageSize(staged);
        if (std::optional<BuildFailure> full = outputFull(
                std::max<qint64>(fileSize(staged), 0),
                recorded > 0 ? recorded : m_outcome.check->estimatedBytes(), m_request.image)) {
            fail(std::move(*full));
            return;
        }
    }
    BuildFailure failure;
    const QString payloadDirectory = m_payload->directory();
    if (!result.started) {
        failure.kind = BuildFailure::Kind::BuilderNotStarted;
        failure.startError = withoutPayloadDirectory(result.startError, payloadDirectory);
    } else {
        failure.kind = result.exitStatus == QProcess::CrashExit
                           ? BuildFailure::Kind::BuilderCrashed
                           : BuildFailure::Kind::BuilderExitCode;
        failure.exitCode = result.exitCode;
        failure.builderMessages = m_builderReport->messages();
        failure.builderOutput =
            withoutPayloadDirectory(QString::fromLocal8Bit(result.output), payloadDirectory);
    }
    fail(std::move(failure));
}

// The builder refused to write: by its own count the image is larger than the room it found at
// the output folder. That is the check's refusal, with the builder's figures.
void ImageBuildJob::refuseForRoom(const RoomShortfall& shortfall)
{
    auto check = std::make_shared<FolderCheckReport>(*m_outcome.check);
    check->estimatedBlocks = shortfall.imageBlocks;
    check->freeBytes = shortfall.freeBlocks * ImageBlockBytes;
    m_outcome.check = check;
    finish(BuildOutcome::Result::Refused);
}

void ImageBuildJob::mismatch(const ImageVerifier::Report& report)
{
    const QString staged = m_stagedImage->path();
    // The builder does not always notice a full file system: it may end well with a short
    // image. That is no difference between image and folder but a lack of room.
    BuildFailure failure;
    if (std::optional<BuildFailure> full =
            outputFull(fileSize(staged), recordedImageSize(staged), m_request.image))
        failure = std::move(*full);
    else
        failure.kind = BuildFailure::Kind::ImageMismatch;
    failure.verification = report;
    fail(std::move(failure));
}

void ImageBuildJob::succeed()
{
    try {
        m_stagedImage->commit();
    } catch (...) {
        failWith(std::current_exception());
        return;
    }
    m_outcome.skipped = entriesLeftOut(*m_outcome.check, m_builderReport->skipped());
    m_outcome.builderMessages = m_builderReport->messages();
    takeSplitReports(m_outcome.skipped, m_outcome.builderMessages, m_request.folder,
                     QString::fromLatin1(m_imageBuilder->messagePrefix()));
    finish(BuildOutcome::Result::Succeeded);
}

void ImageBuildJob::fail(BuildFailure failure)
{
    m_outcome.failure = std::move(failure);
    finish(BuildOutcome::Result::Failed);
}

void ImageBuildJob::failWith(std::exception_ptr error)
{
    if (m_stop.isRequested()) {
        finish(BuildOutcome::Result::Stopped);
        return;
    }
    BuildFailure failure;
    try {
        std::rethrow_exception(error);
    } catch (const BuildError& buildError) {
        failure.text = buildError.text();
        failure.details = buildError.details();
    } catch (const std::exception& other) {
        failure.text = QString::fromLocal8Bit(other.what());
    }
    fail(std::move(failure));
}

void ImageBuildJob::finishFromEventLoop(BuildOutcome::Result result)
{
    QMetaObject::invokeMethod(
        this, [this, result] { finish(result); }, Qt::QueuedConnection);
}

void ImageBuildJob::finish(BuildOutcome::Result result)
{
    if (!m_running)
        return;
    m_running = false;
    m_outcome.result = result;
    if (m_builderProcess) {
        m_builderProcess->disconnect(this);
        delete m_builderProcess; // kills a builder still running
        m_builderProcess = nullptr;
    }
    // Whatever the outcome, nothing of the build stays: the payload and an uncommitted image.
    m_verificationStop.store(true);
    m_worker.wait();
    m_stagedImage.reset();
    m_payload.reset();
    emit finished(m_outcome);
}

// The builder's progress while it writes (the verification follows right behind it), then the
// verification's own for what is left.
void ImageBuildJob::emitProgress()
{
    BuildProgress progress;
    if (m_step == BuildStep::Verifying) {
        progress.busy = false;
        progress.percent = std::max(m_verifiedPercent, 0);
    } else if (m_step == BuildStep::Building && m_builderPercent >= 0) {
        progress.busy = false;
        progress.percent = m_builderPercent;
        // The builder's own estimate only until the pace is known: xorriso gives it on some
        // lines only.
        if (const auto finishMs = m_finishEstimate.finishMs())
            progress.estimatedFinish = m_builderStartedAt.addMSecs(*finishMs);
        else
            progress.estimatedFinish = m_builderReport->estimatedFinish();
    }
    emit progressChanged(progress);
}
