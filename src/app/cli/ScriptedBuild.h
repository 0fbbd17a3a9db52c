#pragma once

#include "app/cli/ProgressLine.h"
#include "app/cli/ScriptedBuildOptions.h"
#include "job/BuildOutcomeText.h"
#include "job/ImageBuildJob.h"

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPair>

#include <memory>
#include <optional>
#include <thread>

class QSocketNotifier;
class TerminationSignals;

// The exit statuses of a build without the window, which scripts act on.
struct ScriptedBuildExit
{
    enum Status
    {
        Built = 0,      // the image is written and verified
        Failed = 1,     // the builder, the disk or the verification failed
        UsageError = 2, // the command line is wrong
        Refused = 3,    // the request or the check refused the folder: nothing was written
        Declined = 4,   // a question was answered No: nothing was written
        SignalBase = 128,
    };
};

// A build without the window (--build): the same request, job and texts as the window's, run
// under a core application, its progress and outcome told on standard error, its report
// written where --report says. No display, no session bus: nothing here touches either.
// Questions are answered by --yes, else on a terminal by the user (read when stdin is readable,
// never waiting on it), else No. SIGTERM, SIGHUP and SIGINT stop the build, which cleans up, and
// the run ends with 128 + the signal.
class ScriptedBuild : public QObject
{
    Q_OBJECT

public:
    ScriptedBuild(ScriptedBuildOptions options, ImageBuildSettings settings = {},
                  QObject* parent = nullptr);
    ~ScriptedBuild() override;

    // Runs the build in the application's event loop and returns the exit status, once the
    // removals under way are done (DeferredRemoval).
    int exec();

private:
    BuildInputs inputs() const;
    // The window's field stops the label at its length; the request only counts its bytes.
    QString labelRefusal() const;
    void start();
    void enterStep(BuildStep step);
    void closeStep();
    void ask(const FolderCheckReport& check);
    void readAnswer();
    void answer(bool yes);
    void stopOnSignal(int signalNumber);
    void end(const BuildOutcome& outcome);
    void conclude(int status, const std::optional<BuildOutcome>& outcome, OutcomeMessage message,
                  const QString& requestRefusal = {});
    bool writeDigestFile(const BuildOutcome& outcome, QString* error) const;
    bool writeReport(const QByteArray& json, QString* error) const;
    void tell(const QString& text, bool quietToo = true);
    void tellMessage(const OutcomeMessage& message);

    ScriptedBuildOptions m_options;
    ImageBuildSettings m_settings;
    std::optional<BuildRequest> m_request;
    std::unique_ptr<ImageBuildJob> m_job;
    TerminationSignals* m_signals = nullptr;
    QSocketNotifier* m_answerNotifier = nullptr;
    std::unique_ptr<ProgressLine> m_progress;
    QElapsedTimer m_totalTime;
    QElapsedTimer m_stepTime;
    std::optional<BuildStep> m_step;
    QList<QPair<QString, qint64>> m_steps;
    int m_signalNumber = 0;
    int m_status = ScriptedBuildExit::Built; // raised as the run goes
    std::thread m_staleSweep;
};
