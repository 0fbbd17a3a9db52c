/*
 * Copies the view's inputs into one request, refuses it with a message if a check fails, and
 * otherwise runs the builder on it and reports back through the same view. Past the checks, a
 * failure travels as a thrown BuildError up to runImageBuildJob, which shows it once the controls
 * are ready again. The image is built in a staging place and moved to its target as the last step
 * that can fail. Waiting is done in an event loop, so the view can change while a build is under
 * way.
 */
#include "ImageBuildJob.h"

#include "BuildError.h"
#include "BuildJobView.h"
#include "BuilderArguments.h"
#include "ConsoleRunner.h"
#include "ProgressParser.h"
#include "StagedImageFile.h"
#include "StopRequest.h"
#include "VolumeLabel.h"

#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QTimer>

#include <optional>
#include <utility>

namespace {

constexpr int ProgressMaximum = 100;
// Up to eight messages are quoted whole. With nine, the first four and the last four stay and an
// ellipsis stands for the fifth.
constexpr qsizetype QuotedHeadLines = 4;
constexpr qsizetype QuotedTailLines = 4;

// Holds copies, not references into the view: what the user edits during the build cannot change
// the build.
struct BuildRequest
{
    QString folder;
    QString output;
    QString charsetItem;
    QByteArray label;
    bool hideOutput = true;
};

// Puts the controls back to their ready state when the build ends, however it ends.
class ReadyStateRestorer
{
public:
    explicit ReadyStateRestorer(BuildJobView& view) : m_view(view) {}
    ~ReadyStateRestorer()
    {
        m_view.setProgressPosition(0);
        m_view.setStartEnabled(true);
    }
    ReadyStateRestorer(const ReadyStateRestorer&) = delete;
    ReadyStateRestorer& operator=(const ReadyStateRestorer&) = delete;

private:
    BuildJobView& m_view;
};

bool isClosingTotal(const QByteArray& line)
{
    // These are matched at the start of the line. The extents line is searched for its phrase
    // instead, because other text comes before it.
    static const QByteArrayList prefixes = {
        "Total translation table size:",
        "Total rockridge attributes bytes:",
        "Total directory bytes:",
        "Path table size(bytes):",
        "Max brk space used",
    };
    for (const QByteArray& prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return line.contains(" extents written (");
}

// The request, or the message that refuses it. Nothing is changed before all checks pass.
std::optional<BuildRequest> checkedRequest(const BuildJobView& view, QString& refusal)
{
    BuildRequest request;
    request.folder = view.folderText();
    if (request.folder.isEmpty()) {
        refusal = QStringLiteral("Please select a folder.");
        return std::nullopt;
    }
    request.output = view.outputText();
    if (request.output.isEmpty()) {
        refusal = QStringLiteral("Please select the iso output.");
        return std::nullopt;
    }
    // The staging directory is made beside the output, so an output inside the folder would put
    // the growing image among the files being packed.
    if (isInsideFolder(request.folder, outputDirectory(request.output))) {
        refusal = QStringLiteral("Select an output path out of the folder path");
        return std::nullopt;
    }
    request.charsetItem = view.charsetText();
    const EncodedVolumeLabel label =
        encodeVolumeLabel(view.labelText(), charsetName(request.charsetItem));
    // Encoding the label here lets a bad one be refused before any file is made, and makes the
    // dereference of its bytes below valid.
    if (!label) {
        refusal = label.problem;
        return std::nullopt;
    }
    request.label = *label.bytes;
    request.hideOutput = view.hideBuilderOutput();
    return request;
}

QString quotedMessages(const QStringList& messages)
{
    if (messages.size() <= QuotedHeadLines + QuotedTailLines)
        return messages.join(QLatin1Char('\n'));
    return (messages.first(QuotedHeadLines) + QStringList{QStringLiteral("…")} +
            messages.last(QuotedTailLines))
        .join(QLatin1Char('\n'));
}

BuildError builderFailure(const ConsoleRunResult& result, const QString& payloadDirectory)
{
    // A builder that never ran has no exit status or output worth quoting, so this case comes
    // first and reports only the start error.
    if (!result.started) {
        return BuildError(
            QStringLiteral("The image builder could not be started: %1")
                .arg(QString(result.startError).remove(payloadDirectory + QLatin1Char('/'))));
    }
    QString cause =
        result.exitStatus == QProcess::CrashExit
            ? QStringLiteral("The image builder crashed")
            : QStringLiteral("The image builder failed with exit code %1").arg(result.exitCode);
    // Three outcomes: messages are quoted, wholly empty output is explained, and output holding
    // nothing but progress lines and totals leaves the cause as it is.
    const QStringList messages = builderMessages(result.output, payloadDirectory);
    if (!messages.isEmpty())
        cause += QStringLiteral(":\n") + quotedMessages(messages);
    else if (result.output.isEmpty())
        cause += QStringLiteral(" (its messages went to the program's standard error)");
    // The details keep the progress lines and totals that the short cause leaves out; only the
    // payload path is cut.
    QString fullOutput = QString::fromLocal8Bit(result.output);
    fullOutput.remove(payloadDirectory + QLatin1Char('/'));
    return BuildError(cause, fullOutput);
}

BuildError stoppedBuild(const BuildRequest& request)
{
    return BuildError(
        QStringLiteral("The build was stopped; the image %1 was not written").arg(request.output));
}

// Waits in an event loop, so that the window stays live and a stop request ends the wait.
void pause(std::chrono::milliseconds duration, const StopRequest* stop)
{
    if (duration.count() <= 0)
        return;
    QEventLoop loop;
    // The loop is also the timer's context object, so when a stop ends the wait early, the unfired
    // timer is dropped with the loop.
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    if (stop)
        QObject::connect(stop, &StopRequest::requested, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the builder for a checked request. Returns the builder's warnings of a successful
// build; throws BuildError otherwise. The payload and any partial image are gone on return.
QStringList buildImage(const BuildRequest& request, BuildJobView& view,
                       const ImageBuildSettings& settings, const StopRequest* stop)
{
    // Staging comes first, so a target directory that cannot be written fails before the builder
    // is unpacked. Both objects are locals and must live until the run is over; leaving by a throw
    // destroys them too.
    StagedImageFile image(request.output);
    const BuilderPayload payload(settings.builderName);
    // A stop only cuts the pause short. The request itself is acted on by the run, which gets it
    // through the command, and by the check after it.
    pause(settings.payloadSettlePause, stop);

    ConsoleCommand command;
    command.program = payload.builderPath();
    // The folder is made absolute because the builder runs in another working directory, where a
    // relative path would point elsewhere.
    command.arguments = builderArguments(request.charsetItem, request.label, image.path(),
                                         QFileInfo(request.folder).absoluteFilePath());
    // The builder looks for option files in its working directory: keep it in its own.
    command.workingDirectory = payload.directory();
    command.environment = payload.builderEnvironment();
    command.stop = stop;

    const ConsoleRunResult result = runConsoleCommand(command, view, request.hideOutput);
    // A Ctrl+C reaches the builder too, which may die of it before the request is seen.
    if (result.stopped || (stop && stop->isRequested()))
        throw stoppedBuild(request);
    // Tested after the stop, so that a builder killed on request is reported as stopped and not as
    // crashed.
    if (!result.succeeded())
        throw builderFailure(result, payload.directory());
    image.commit();
    return builderMessages(result.output, payload.directory());
}

} // namespace

QStringList builderMessages(const QByteArray& output, const QString& payloadDirectory)
{
    QStringList messages;
    LineSplitter splitter;
    QList<QByteArray> lines = splitter.append(output);
    // The last line may lack a line break and would otherwise be lost. The empty lines that CR LF
    // pairs produce are dropped in the loop.
    lines.append(splitter.takePending());
    for (const QByteArray& line : std::as_const(lines)) {
        // The percentage is tested for presence, not value, so a line at 0.00% is dropped as well.
        if (line.trimmed().isEmpty() || parsePercent(line) || isClosingTotal(line))
            continue;
        QString message = QString::fromLocal8Bit(line);
        // With an empty directory the text to remove would be a lone '/', which would strip every
        // slash from the message.
        if (!payloadDirectory.isEmpty())
            message.remove(payloadDirectory + QLatin1Char('/'));
        messages.append(message);
    }
    return messages;
}

void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings,
                      const StopRequest* stop)
{
    QString refusal;
    const std::optional<BuildRequest> request = checkedRequest(view, refusal);
    if (!request) {
        view.showMessage(refusal);
        return;
    }

    // Carried out of the block below so that the error is shown after the restorer has run. The
    // success message is shown inside it, with the bar still full and the start button still off.
    std::optional<BuildError> failure;
    {
        // Must come before the build enters an event loop, or a second click could start another
        // build inside this one.
        view.setStartEnabled(false);
        const ReadyStateRestorer restorer(view);
        view.setProgressRange(0, ProgressMaximum);
        view.setProgressPosition(0);
        // Only BuildError is turned into a message. Another exception passes to the caller, with
        // the controls still restored on the way.
        try {
            const QStringList warnings = buildImage(*request, view, settings, stop);
            view.setProgressPosition(ProgressMaximum);
            view.showMessage(QStringLiteral("All Done !"), warnings.join(QLatin1Char('\n')));
        } catch (const BuildError& error) {
            failure = error;
        }
    }
    if (failure)
        view.showError(withClosingPeriod(failure->text()), failure->details());
}
