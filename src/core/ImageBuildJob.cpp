#include "ImageBuildJob.h"

#include "BuildError.h"
#include "BuildJobView.h"
#include "BuilderArguments.h"
#include "BuilderOutput.h"
#include "ConsoleRunner.h"
#include "StagedImageFile.h"
#include "VolumeLabel.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <optional>
#include <thread>

namespace {

constexpr int ProgressMaximum = 100;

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
    if (isInsideFolder(request.folder, outputDirectory(request.output))) {
        refusal = QStringLiteral("Select an output path out of the folder path");
        return std::nullopt;
    }
    request.charsetItem = view.charsetText();
    const EncodedVolumeLabel label =
        encodeVolumeLabel(view.labelText(), charsetName(request.charsetItem));
    if (!label) {
        refusal = label.problem;
        return std::nullopt;
    }
    request.label = *label.bytes;
    request.hideOutput = view.hideBuilderOutput();
    return request;
}

BuildError builderFailure(const ConsoleRunResult& result, const QString& payloadDirectory)
{
    if (!result.started) {
        return BuildError(QStringLiteral("The image builder could not be started: %1")
                              .arg(withoutPayloadDirectory(result.startError, payloadDirectory)));
    }
    QString cause =
        result.exitStatus == QProcess::CrashExit
            ? QStringLiteral("The image builder crashed")
            : QStringLiteral("The image builder failed with exit code %1").arg(result.exitCode);
    const QStringList messages = builderMessages(result.output, payloadDirectory);
    if (!messages.isEmpty())
        cause += QStringLiteral(":\n") + quotedMessages(messages);
    else if (result.output.isEmpty())
        cause += QStringLiteral(" (its messages went to the program's standard error)");
    return BuildError(
        cause, withoutPayloadDirectory(QString::fromLocal8Bit(result.output), payloadDirectory));
}

// What the box of a successful build says: what the builder left out, then its warnings.
struct SuccessReport
{
    QString text;
    QString details;
};

QString skippedEntryLine(const SkippedEntry& entry)
{
    if (!entry.isFolder)
        return QStringLiteral("%1: %2").arg(entry.path, entry.reason);
    return QStringLiteral("%1/: %2 (the folder is in the image, empty)")
        .arg(entry.path, entry.reason);
}

SuccessReport successReport(const QByteArray& output, const QString& folder,
                            const QString& payloadDirectory)
{
    SuccessReport report{QStringLiteral("All Done !"), {}};
    QList<SkippedEntry> skipped = skippedEntries(output, folder);
    std::sort(skipped.begin(), skipped.end(), [](const SkippedEntry& a, const SkippedEntry& b) {
        return a.path.localeAwareCompare(b.path) < 0;
    });
    if (skipped.size() == 1) {
        report.text += QStringLiteral("\n1 entry could not be read and is not in the image.");
    } else if (skipped.size() > 1) {
        report.text += QStringLiteral("\n%1 entries could not be read and are not in the image.")
                           .arg(skipped.size());
    }
    QStringList lines;
    for (const SkippedEntry& entry : std::as_const(skipped))
        lines.append(skippedEntryLine(entry));
    lines += builderMessages(output, payloadDirectory, folder);
    report.details = lines.join(QLatin1Char('\n'));
    return report;
}

// Runs the builder for a checked request. Returns what to tell about a successful build;
// throws BuildError otherwise. The payload and any partial image are gone on return.
SuccessReport buildImage(const BuildRequest& request, BuildJobView& view,
                         const ImageBuildSettings& settings)
{
    StagedImageFile image(request.output);
    const BuilderPayload payload(settings.builderName);
    std::this_thread::sleep_for(settings.payloadSettlePause);

    const QString folder = QFileInfo(request.folder).absoluteFilePath();
    ConsoleCommand command;
    command.program = payload.builderPath();
    command.arguments = builderArguments(request.charsetItem, request.label, image.path(), folder);
    // The builder looks for option files in its working directory: keep it in its own.
    command.workingDirectory = payload.directory();
    command.environment = payload.builderEnvironment();

    const auto moveBar = [&view](QByteArrayView line) {
        if (const std::optional<int> percent = parsePercent(line))
            view.setProgressPosition(*percent);
    };
    const ConsoleRunResult result = runConsoleCommand(command, moveBar, request.hideOutput);
    if (!result.succeeded())
        throw builderFailure(result, payload.directory());
    image.commit();
    return successReport(result.output, folder, payload.directory());
}

} // namespace

void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings)
{
    QString refusal;
    const std::optional<BuildRequest> request = checkedRequest(view, refusal);
    if (!request) {
        view.showMessage(refusal);
        return;
    }

    std::optional<BuildError> failure;
    {
        view.setStartEnabled(false);
        const ReadyStateRestorer restorer(view);
        view.setProgressRange(0, ProgressMaximum);
        view.setProgressPosition(0);
        try {
            const SuccessReport report = buildImage(*request, view, settings);
            view.setProgressPosition(ProgressMaximum);
            view.showMessage(report.text, report.details);
        } catch (const BuildError& error) {
            failure = error;
        }
    }
    if (failure)
        view.showError(withClosingPeriod(failure->text()), failure->details());
}
