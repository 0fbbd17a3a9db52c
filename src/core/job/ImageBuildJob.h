#pragma once

#include "builder/BuilderCommandLine.h"
#include "builder/BuilderPayload.h"
#include "builder/ConsoleProcess.h"
#include "job/BuildOutcome.h"
#include "job/DigestRun.h"
#include "job/FinishEstimate.h"
#include "job/VerificationRun.h"
#include "request/BuildRequest.h"
#include "support/BackgroundTask.h"
#include "support/StopRequest.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoopLocker>
#include <QList>
#include <QObject>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>

class BuilderRun;
class JobRun;
class SizeCountRun;
class StagedImageFile;
struct PrebuildCheck;

class ImageBuilder;

struct ImageBuildSettings
{
    // Tests pass the resource name of a stand-in builder; empty: the chosen builder's own.
    QString builderResource;
    // Added to the builder's nice value: a long build leaves the desktop responsive.
    int builderNiceness = 10;
    // Computes the image's SHA-256 on a worker of its own, reading the image right behind the
    // builder (DigestRun); a successful outcome then carries it.
    bool imageSha256 = false;
};

// One image build as a job object: start() returns at once, emitting nothing, and the steps
// (the check of the folder, the question, the builder, the verification, replacing the target)
// follow each other from the event loop, their blocking work on worker threads. The builder's
// size count, the builder and the verification are runs of their own (JobRun), the builder and
// the verification side by side; each ends with its result, and the job weighs them together
// once the runs of a step have all ended. The job tells where it is through its signals and ends
// with finished(), once, however it ends, always from the event loop: never from inside start(),
// cancel() or answerQuestion(); cancel() stops whatever step runs. Until then it keeps the event
// loop from ending on its own (a closed last window, a command line's application), as a job
// does. Nothing it made is left behind when it ends or goes, and an earlier image is kept unless
// the build succeeded.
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
    void begin();
    void enterStep(BuildStep step);
    void checked(PrebuildCheck check);
    bool chooseBuilder();
    void prepareBuilder();
    ConsoleCommand builderCommand() const;
    static bool isSpaceTight(const FolderCheckReport& check);

    // The runs: each started through addRun(), each ending in runEnded(), which hands it to the
    // step that weighs its result.
    void addRun(JobRun* run);
    void runEnded(JobRun* run);
    void startSizeCount();
    void sizeCounted();
    void startBuilder();
    void builderEnded();
    void startVerification(VerificationRun::Mode mode);
    void verificationEnded();
    void digestEnded();
    void conclude();

    void builderFailed();
    void refuseForRoom(const RoomShortfall& shortfall);
    void mismatch(const ImageVerifier::Report& report);
    void succeed();
    void succeeded();
    void fail(BuildFailure failure);
    void failWith(std::exception_ptr error);
    // Ends the job from the event loop, for the paths where no worker or run is left to end it
    // later.
    void finishFromEventLoop(BuildOutcome::Result result);
    void finish(BuildOutcome::Result result);
    void abandonRuns();
    void emitProgress();

    BuildRequest m_request;
    ImageBuildSettings m_settings;
    StopRequest m_stop;
    BuildStep m_step = BuildStep::Checking;
    bool m_running = false;
    // The program does not end on its own while a build runs, windows closed or none.
    std::optional<QEventLoopLocker> m_keepAlive;
    BuildOutcome m_outcome;
    int m_builderPercent = -1;
    // The finish shown on the bar, from the builder's reports and when it started.
    FinishEstimate m_finishEstimate;
    QElapsedTimer m_builderClock;
    QDateTime m_builderStartedAt;
    int m_verifiedPercent = -1;

    const ImageBuilder* m_imageBuilder = nullptr; // chosen after the check
    std::unique_ptr<BuilderPayload> m_payload;
    std::unique_ptr<StagedImageFile> m_stagedImage;
    BackgroundTask m_worker; // the check, the payload and the staged image, then its commit

    // Every run started, children of the job until it ends; the latest of each kind.
    QList<JobRun*> m_runs;
    SizeCountRun* m_sizeCount = nullptr;
    BuilderRun* m_builderRun = nullptr;
    VerificationRun* m_verification = nullptr;
    DigestRun* m_digest = nullptr; // when the settings ask for the SHA-256
    // The builder and the verification are done: success waits for the digest, which reads the
    // image as fast as the machine hashes.
    bool m_awaitingDigest = false;
    // A difference found while the builder writes: the builder has this long to show that it
    // failed (then its failure is the news) before it is stopped.
    QTimer m_builderGrace;
};
