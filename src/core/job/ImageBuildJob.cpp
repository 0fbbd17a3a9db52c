#include "job/ImageBuildJob.h"

#include "builder/BuilderReport.h"
#include "builder/ConsoleProcess.h"
#include "builder/StagedImageFile.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/JolietName.h"
#include "check/PrebuildCheck.h"
#include "job/BuilderChoice.h"
#include "job/BuilderRun.h"
#include "job/LeftOutEntries.h"
#include "job/OutputRoom.h"
#include "job/SizeCountRun.h"
#include "support/BuildError.h"

#include <algorithm>
#include <chrono>
#include <utility>

namespace {

// Long enough for a builder that checks its own image to say that it is damaged and exit, even
// on a loaded machine; short enough that a file changed during the build is told within
// seconds, not at the end of a long build.
constexpr auto BuilderGrace = std::chrono::seconds(3);

} // namespace

ImageBuildJob::ImageBuildJob(BuildRequest request, ImageBuildSettings settings, QObject* parent)
    : QObject(parent), m_request(std::move(request)), m_settings(std::move(settings))
{
    m_outcome.imagePath = m_request.image;
    m_builderGrace.setSingleShot(true);
    m_builderGrace.setInterval(BuilderGrace);
    connect(&m_builderGrace, &QTimer::timeout, this, [this] {
        if (m_builderRun)
            m_builderRun->stop();
    });
}

ImageBuildJob::~ImageBuildJob()
{
    // The workers end at their flags; the builder is killed with its run. The payload and any
    // staged image go with their members.
    m_stop.request();
    abandonRuns();
    m_worker.wait();
}

void ImageBuildJob::start()
{
    Q_ASSERT(!m_running);
    m_running = true;
    m_keepAlive.emplace();
    // Whoever started the job hears of its first step from the event loop, as of every other.
    QMetaObject::invokeMethod(this, &ImageBuildJob::begin, Qt::QueuedConnection);
}

void ImageBuildJob::begin()
{
    if (!m_running)
        return;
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
    m_builderGrace.stop();
    for (JobRun* run : std::as_const(m_runs))
        run->stop();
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
                startSizeCount();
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
    // image); a builder that does not take it gets none.
    command.environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    if (!m_request.sourceDateEpoch.isEmpty() && m_imageBuilder->takesSourceDateEpoch())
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

void ImageBuildJob::addRun(JobRun* run)
{
    run->setParent(this);
    m_runs.append(run);
    connect(run, &JobRun::ended, this, &ImageBuildJob::runEnded);
    run->start();
}

void ImageBuildJob::runEnded(JobRun* run)
{
    if (!m_running)
        return;
    if (run == m_sizeCount)
        sizeCounted();
    else if (run == m_builderRun)
        builderEnded();
    else if (run == m_verification)
        verificationEnded();
    else if (run == m_digest)
        digestEnded();
}

void ImageBuildJob::startSizeCount()
{
    ConsoleCommand command = builderCommand();
    command.arguments =
        m_imageBuilder->sizeCountArguments(m_request, unreadablePaths(*m_outcome.check));
    m_sizeCount = new SizeCountRun(*m_imageBuilder, std::move(command));
    addRun(m_sizeCount);
}

void ImageBuildJob::sizeCounted()
{
    if (m_sizeCount->stopped() || m_stop.isRequested()) {
        finish(BuildOutcome::Result::Stopped);
        return;
    }
    if (const std::optional<qint64>& blocks = m_sizeCount->blocks()) {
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
}

void ImageBuildJob::startBuilder()
{
    const ConsoleCommand command = builderCommand();
    m_builderRun =
        new BuilderRun(*m_imageBuilder, command, m_request.folder, m_payload->directory());
    connect(m_builderRun, &BuilderRun::lineRead, this, &ImageBuildJob::builderOutput);
    connect(m_builderRun, &BuilderRun::progressed, this, [this] {
        m_builderPercent = m_builderRun->report().percent();
        m_finishEstimate.addProgress(m_builderClock.elapsed(),
                                     m_builderRun->report().percentHundredths());
        emitProgress();
    });
    addRun(m_builderRun);
    m_finishEstimate = {};
    m_builderClock.start();
    m_builderStartedAt = QDateTime::currentDateTime();
    // The builder writes its image in order, never going back: the verification follows it
    // as it grows, and is done soon after the builder.
    startVerification(VerificationRun::Mode::FollowingTheBuilder);
    if (m_settings.imageSha256) {
        m_digest = new DigestRun(m_stagedImage->path());
        addRun(m_digest);
    }
    emit builderStarted({command.program, command.arguments, m_payload->directory()});
}

void ImageBuildJob::builderEnded()
{
    m_builderGrace.stop();
    if (m_builderRun->succeeded()) {
        m_verification->imageComplete();
        if (m_digest)
            m_digest->imageComplete();
        if (!m_verification->hasEnded())
            enterStep(BuildStep::Verifying);
    } else {
        // What the verification would go on to say of a broken image matters no more; what it
        // found already goes into the details.
        m_verification->stop();
        if (m_digest)
            m_digest->stop();
    }
    if (m_verification->hasEnded())
        conclude();
}

void ImageBuildJob::startVerification(VerificationRun::Mode mode)
{
    m_verifiedPercent = 0;
    ImageVerifier::Options options;
    // The names the builder gives in the Joliet tree; one converter, used by the worker only.
    const auto names = std::make_shared<JolietNameConverter>(m_request.charset, m_outcome.builder);
    options.jolietNameOf = [names](QByteArrayView name, bool isFolder) {
        return names->convert(name, isFolder).name;
    };
    options.jolietHoldsSpecialFiles = m_imageBuilder->jolietHoldsSpecialFiles();
    options.finalLinkSlash = m_imageBuilder->finalLinkSlash();
    options.leftOut = leftOutPaths(*m_outcome.check, m_builderRun->report().skipped());
    m_verification =
        new VerificationRun(mode, m_stagedImage->path(), m_request.folder, std::move(options));
    connect(m_verification, &VerificationRun::progressed, this, [this](int percent) {
        m_verifiedPercent = percent;
        emitProgress();
    });
    addRun(m_verification);
}

void ImageBuildJob::verificationEnded()
{
    if (std::exception_ptr error = m_verification->error()) {
        failWith(error);
        return;
    }
    if (m_builderRun->hasEnded()) {
        conclude();
        return;
    }
    // A difference found while the builder still writes ends the build soon: at once when the
    // builder goes on writing, but a builder that fails meanwhile is the news, its damaged
    // image the difference.
    if (m_verification->foundDifferences())
        m_builderGrace.start();
}

// The builder and the verification have both ended: what the build comes to.
void ImageBuildJob::conclude()
{
    if (m_stop.isRequested() || m_builderRun->endedBySignal()) {
        finish(BuildOutcome::Result::Stopped);
        return;
    }
    if (m_builderRun->failed()) {
        builderFailed();
        return;
    }
    const ImageVerifier::Report& report = *m_verification->report();
    if (report.ok) {
        m_outcome.filesCompared = report.filesCompared;
        m_outcome.bytesCompared = report.bytesCompared;
        m_outcome.shortNames = report.shortenedIsoNames;
        succeed();
        return;
    }
    // Entries the builder left out that the check did not foresee were not known when the
    // verification started: read the image back once more without them.
    if (m_verification->mode() == VerificationRun::Mode::FollowingTheBuilder &&
        hasUnforeseenSkips(*m_outcome.check, m_builderRun->report().skipped())) {
        // The comparison may have ended before the builder, the step still Building.
        if (m_step != BuildStep::Verifying)
            enterStep(BuildStep::Verifying);
        startVerification(VerificationRun::Mode::ReadBack);
        return;
    }
    mismatch(report);
}

void ImageBuildJob::builderFailed()
{
    const ConsoleRunResult& result = m_builderRun->result();
    const BuilderReport& builderReport = m_builderRun->report();
    if (result.started && builderReport.roomShortfall()) {
        refuseForRoom(*builderReport.roomShortfall());
        return;
    }
    if (result.started && builderReport.imageWriteFailed()) {
        if (std::optional<BuildFailure> full = outputFullFailure(
                m_stagedImage->path(), m_request.image, m_outcome.check->estimatedBytes())) {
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
        failure.builderMessages = builderReport.messages();
        failure.builderOutput =
            withoutPayloadDirectory(QString::fromLocal8Bit(result.output), payloadDirectory);
        failure.damagedLongRecordFolder = builderReport.damagedLongRecordFolder();
        if (m_verification->foundDifferences())
            failure.verification = *m_verification->report();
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
    BuildFailure failure;
    if (std::optional<BuildFailure> full =
            outputFullFailure(m_stagedImage->path(), m_request.image))
        failure = std::move(*full);
    else
        failure.kind = BuildFailure::Kind::ImageMismatch;
    failure.verification = report;
    fail(std::move(failure));
}

void ImageBuildJob::digestEnded()
{
    // Stopped while success waited for it: the image is not committed.
    if (m_stop.isRequested()) {
        if (m_awaitingDigest)
            finish(BuildOutcome::Result::Stopped);
        return;
    }
    if (std::exception_ptr error = m_digest->error()) {
        failWith(error);
        return;
    }
    if (m_awaitingDigest)
        succeed();
}

void ImageBuildJob::succeed()
{
    if (m_digest && !m_digest->hasEnded()) {
        m_awaitingDigest = true;
        return;
    }
    if (m_digest)
        m_outcome.sha256 = m_digest->digest();
    // The image takes its place once its data is on the disk, which may take a while: off
    // this thread. Once in place it is the outcome, whatever was asked meanwhile.
    m_worker.start(
        this, [image = m_stagedImage.get(), stop = m_stop.flag()] { return image->commit(stop); },
        [this](std::optional<bool>&& committed, std::exception_ptr error) {
            if (error)
                failWith(error);
            else if (!*committed)
                finish(BuildOutcome::Result::Stopped);
            else
                succeeded();
        });
}

void ImageBuildJob::succeeded()
{
    const BuilderReport& report = m_builderRun->report();
    BuilderReport::LeftOut leftOut =
        report.apartFromMessages(entriesLeftOut(*m_outcome.check, report.skipped()));
    m_outcome.skipped = std::move(leftOut.entries);
    m_outcome.builderMessages = std::move(leftOut.messages);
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
    // Whatever the outcome, nothing of the build stays: a builder still running, the payload
    // and an uncommitted image.
    abandonRuns();
    m_worker.wait();
    m_stagedImage.reset();
    m_payload.reset();
    emit finished(m_outcome);
    m_keepAlive.reset();
}

// Each run ends on the spot; the objects go from the event loop, since the one whose end led
// here is still emitting it.
void ImageBuildJob::abandonRuns()
{
    m_builderGrace.stop();
    for (JobRun* run : std::as_const(m_runs)) {
        run->disconnect(this);
        run->abandon();
        run->deleteLater();
    }
    m_runs.clear();
    m_sizeCount = nullptr;
    m_builderRun = nullptr;
    m_verification = nullptr;
    m_digest = nullptr;
}

// The builder's progress while it writes (the verification follows right behind it), then the
// verification's own for what is left.
void ImageBuildJob::emitProgress()
{
    BuildProgress progress;
    if (m_step == BuildStep::Verifying) {
        progress.busy = false;
        progress.percent = std::max(m_verifiedPercent, 0);
    } else if (m_step == BuildStep::Building && m_builderPercent >= 0 && m_builderRun) {
        progress.busy = false;
        progress.percent = m_builderPercent;
        // The builder's own estimate only until the pace is known: xorriso gives it on some
        // lines only.
        if (const auto finishMs = m_finishEstimate.finishMs())
            progress.estimatedFinish = m_builderStartedAt.addMSecs(*finishMs);
        else
            progress.estimatedFinish = m_builderRun->report().estimatedFinish();
    }
    emit progressChanged(progress);
}
