#pragma once

#include "builder/BuilderCommandLine.h"
#include "builder/BuilderPayload.h"
#include "builder/ConsoleProcess.h"
#include "job/BuildOutcome.h"
#include "job/FinishEstimate.h"
#include "request/BuildRequest.h"
#include "support/BackgroundTask.h"
#include "support/StopRequest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QObject>

#include <atomic>
#include <memory>
#include <optional>

class BuilderReport;
class StagedImageFile;
struct PrebuildCheck;

class ImageBuilder;

struct ImageBuildSettings
{
    // Tests pass the resource name of a stand-in builder; empty: the chosen builder's own.
    QString builderResource;
    // Added to the builder's nice value: a long build leaves the desktop responsive.
    int builderNiceness = 10;
};

// One image build as a job object: start() returns at once and the steps (the check of the
// folder, the question, the builder, the verification, replacing the target) follow each other
// from the event loop, their blocking work on worker threads. The job tells where it is
// through its signals and ends with finished(), once, however it ends, always from the event
// loop: never from inside start(), cancel() or answerQuestion(); cancel() stops whatever step
// runs. Nothing it made is left behind when it ends or goes, and an earlier image is kept
// unless the build succeeded.
class ImageBuildJob : public QObject
{
    Q_OBJECT

public:
    explicit ImageBuildJob(BuildRequest request, ImageBuildSettings settings = {},
                           QObject* parent = nullptr);
    ~ImageBuildJob() override;

    const BuildRequest& request() const { return m_request; }
    bool isRunning() const { return m_running; }
    BuildStep step() const { return m_step; }

    void start();
    // Ends the build as stopped; finished() follows from the event loop.
    void cancel();
    // The user's answer to questionAsked(): Yes builds without the unreadable entries it names
    // and with the private ones; No ends the job as declined, finished() following from the
    // event loop.
    void answerQuestion(bool yes);

signals:
    void stepChanged(BuildStep step);
    void progressChanged(const BuildProgress& progress);
    // Entries cannot be read, or are private and would be readable by everyone in the image:
    // build anyway? The report's unreadable and private entries say which.
    void questionAsked(const FolderCheckReport& check);
    // The builder has been started with this command line; each line it writes follows
    // through builderOutput() as it arrives, before what the job makes of it. Whether anyone
    // shows them is the window's choice: the job reads and weighs them all the same.
    void builderStarted(const BuilderCommandLine& commandLine);
    void builderOutput(const QByteArray& line);
    void finished(const BuildOutcome& outcome);

private:
    void enterStep(BuildStep step);
    void checked(PrebuildCheck check);
    bool chooseBuilder();
    void prepareBuilder();
    ConsoleCommand builderCommand() const;
    static bool isSpaceTight(const FolderCheckReport& check);
    void startSizeProbe();
    void startBuilder();
    void builderLine(const QByteArray& line);
    void builderFinished(const ConsoleRunResult& result);
    enum class VerificationMode
    {
        FollowingTheBuilder,
        ReadBack,
    };
    void startVerification(VerificationMode mode);
    void verified();
    void conclude();
    bool hasUnforeseenSkips() const;
    bool builderStoppedBySignal(const ConsoleRunResult& result) const;
    void builderFailed(const ConsoleRunResult& result);
    void refuseForRoom(const RoomShortfall& shortfall);
    void mismatch(const ImageVerifier::Report& report);
    void reportVerificationProgress(int percent);
    void succeed();
    void fail(BuildFailure failure);
    void failWith(std::exception_ptr error);
    // Ends the job from the event loop, for the paths where no worker or process is left to
    // end it later.
    void finishFromEventLoop(BuildOutcome::Result result);
    void finish(BuildOutcome::Result result);
    void emitProgress();

    BuildRequest m_request;
    ImageBuildSettings m_settings;
    StopRequest m_stop;
    BuildStep m_step = BuildStep::Checking;
    bool m_running = false;
    BuildOutcome m_outcome;
    int m_builderPercent = -1;
    // The finish shown on the bar, from the builder's reports and when it started.
    FinishEstimate m_finishEstimate;
    QElapsedTimer m_builderClock;
    QDateTime m_builderStartedAt;
    int m_verifiedPercent = -1;
    std::optional<ConsoleRunResult> m_builderResult;
    std::optional<ImageVerifier::Report> m_verification;
    std::atomic<bool> m_imageComplete{false};
    std::atomic<bool> m_verificationStop{false};
    bool m_readBack = false;

    const ImageBuilder* m_imageBuilder = nullptr; // chosen after the check
    std::unique_ptr<BuilderPayload> m_payload;
    std::unique_ptr<StagedImageFile> m_stagedImage;
    std::unique_ptr<BuilderReport> m_builderReport;
    ConsoleProcess* m_builderProcess = nullptr;
    BackgroundTask m_worker;
};
