#include "ImageBuildJob.h"

#include "BuildError.h"
#include "BuildJobView.h"
#include "BuilderArguments.h"
#include "BuilderOutput.h"
#include "ConsoleRunner.h"
#include "EventLoopWait.h"
#include "FolderCheckText.h"
#include "ImageVerifier.h"
#include "JolietName.h"
#include "PrebuildCheck.h"
#include "StagedImageFile.h"
#include "StopRequest.h"
#include "VolumeLabel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <atomic>
#include <memory>
#include <optional>
#include <utility>

namespace {

constexpr int ProgressMaximum = 100;

struct BuildRequest
{
    QString folder;
    QString output;
    QString charsetItem;
    QString labelText; // as typed
    QByteArray label;  // as the builder gets it
    bool hideBuilderOutput = true;
};

// Puts the controls back to their ready state when the build ends, however it ends.
class ReadyStateRestorer
{
public:
    explicit ReadyStateRestorer(BuildJobView& view) : m_view(view) {}
    ~ReadyStateRestorer()
    {
        m_view.setProgressRange(0, ProgressMaximum);
        m_view.setProgressPosition(0);
        m_view.setProgressText({});
        m_view.setStartCaption({});
        m_view.setStartEnabled(true);
    }
    ReadyStateRestorer(const ReadyStateRestorer&) = delete;
    ReadyStateRestorer& operator=(const ReadyStateRestorer&) = delete;

private:
    BuildJobView& m_view;
};

// The request, or the message that refuses it.
struct CheckedRequest
{
    std::optional<BuildRequest> request;
    QString refusal;
};

// Nothing is changed before all checks pass.
CheckedRequest checkedRequest(const BuildJobView& view)
{
    BuildRequest request;
    request.folder = view.folderText();
    if (request.folder.isEmpty())
        return {std::nullopt, QStringLiteral("Please select a folder.")};
    request.output = view.outputText();
    if (request.output.isEmpty())
        return {std::nullopt, QStringLiteral("Please select the iso output.")};
    if (isInsideFolder(request.folder, outputDirectory(request.output)))
        return {std::nullopt, QStringLiteral("Select an output path out of the folder path")};
    request.charsetItem = view.charsetText();
    const EncodedVolumeLabel label =
        encodeVolumeLabel(view.labelText(), charsetName(request.charsetItem));
    if (!label)
        return {std::nullopt, label.problem};
    request.labelText = view.labelText();
    request.label = *label.bytes;
    request.hideBuilderOutput = view.hideBuilderOutput();
    return {request, {}};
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

BuildError stoppedBuild(const BuildRequest& request)
{
    return BuildError(
        QStringLiteral("The build was stopped; the image %1 was not written").arg(request.output));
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

QString countOf(qint64 count, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(QLocale(QLocale::English).toString(count),
                                       QLatin1String(count == 1 ? singular : plural));
}

SuccessReport successReport(const QByteArray& output, const QString& folder,
                            const QString& payloadDirectory, const CheckMessage& jolietChanges,
                            const ImageVerifier::Report& verified)
{
    SuccessReport report{QStringLiteral("All Done !"), {}};
    report.text += QStringLiteral("\nThe image was read back and verified: %1 and %2 compared "
                                  "with the folder.")
                       .arg(countOf(verified.filesCompared, "file", "files"),
                            countOf(verified.bytesCompared, "byte", "bytes"));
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
    if (!jolietChanges.isEmpty())
        report.text += QLatin1Char('\n') + jolietChanges.text;
    QStringList lines;
    for (const SkippedEntry& entry : std::as_const(skipped))
        lines.append(skippedEntryLine(entry));
    if (!jolietChanges.details.isEmpty())
        lines.append(jolietChanges.details);
    lines += builderMessages(output, payloadDirectory, folder);
    report.details = lines.join(QLatin1Char('\n'));
    return report;
}

// What the walk of the folder found, checked before anything is written; the window stays
// live meanwhile. Throws BuildError when the build was stopped during the walk.
FolderCheckReport checkedFolder(const BuildRequest& request, const StopRequest* stop)
{
    const PrebuildCheck check = EventLoopWait::offThread([&request, stop] {
        return checkFolderBeforeBuild(request.folder, request.charsetItem, request.labelText,
                                      outputDirectory(request.output),
                                      stop ? stop->flag() : nullptr);
    });
    if (check.stopped)
        throw stoppedBuild(request);
    return check.report;
}

// The entries the user agreed to build without: those the check found unreadable, and those
// the builder reported skipping.
QSet<QByteArray> leftOutEntries(const FolderCheckReport& check, const QByteArray& output,
                                const QString& folder)
{
    QSet<QByteArray> leftOut;
    for (const CheckedEntry& entry : check.unreadable.items)
        leftOut.insert(entry.path);
    for (const SkippedEntry& entry : skippedEntries(output, folder))
        leftOut.insert(QFile::encodeName(entry.path));
    return leftOut;
}

BuildError mismatchedImage(const ImageVerifier::Report& verified)
{
    constexpr qsizetype QuotedDifferences = 5;
    QStringList lines = {
        QStringLiteral("The image was not written: read back, it does not match the folder (%1):")
            .arg(countOf(verified.differenceCount, "difference", "differences"))};
    lines += verified.differences.first(std::min(QuotedDifferences, verified.differences.size()));
    if (verified.differenceCount > QuotedDifferences) {
        lines.append(QStringLiteral("… and %1 more, listed in the details")
                         .arg(verified.differenceCount - QuotedDifferences));
    }
    QStringList details = verified.differences;
    if (verified.differenceCount > verified.differences.size()) {
        details.append(QStringLiteral("… and %1 more")
                           .arg(verified.differenceCount - verified.differences.size()));
    }
    return BuildError(lines.join(QLatin1Char('\n')), details.join(QLatin1Char('\n')));
}

// Reads the staged image back and compares it with the folder byte for byte, off this thread,
// while the bar shows how far it is. Throws BuildError when the image differs or the build was
// stopped.
ImageVerifier::Report verifiedImage(const QString& imagePath, const QString& folder,
                                    const BuildRequest& request, QSet<QByteArray> leftOut,
                                    BuildJobView& view, const StopRequest* stop)
{
    ImageVerifier::Options options;
    // The names the builder gives in the Joliet tree; one converter, used by the worker only.
    const auto names = std::make_shared<JolietNameConverter>(charsetName(request.charsetItem));
    options.jolietNameOf = [names](QByteArrayView name) {
        return names->convert(name).name;
    };
    options.leftOut = std::move(leftOut);
    options.stop = stop ? stop->flag() : nullptr;
    std::atomic<int> percent{0};
    options.progress = [&percent](qint64 compared, qint64 total) {
        percent.store(total > 0 ? int(compared * ProgressMaximum / total) : ProgressMaximum);
    };

    view.setStartCaption(QStringLiteral("Vérification…"));
    view.setProgressRange(0, ProgressMaximum);
    view.setProgressPosition(0);
    view.setProgressText(QStringLiteral("0 %"));
    const auto showProgress = [&view, &percent] {
        view.setProgressPosition(percent.load());
        view.setProgressText(QStringLiteral("%1 %").arg(percent.load()));
    };
    const ImageVerifier::Report verified =
        EventLoopWait::offThread([&] { return verifyImage(imagePath, folder, options); },
                                 showProgress, std::chrono::milliseconds(50));
    view.setStartCaption({});
    if (verified.stopped || (stop && stop->isRequested()))
        throw stoppedBuild(request);
    if (!verified.ok)
        throw mismatchedImage(verified);
    return verified;
}

// Runs the builder for a checked request. Returns what to tell about a successful build;
// throws BuildError otherwise. The payload and any partial image are gone on return.
SuccessReport buildImage(const BuildRequest& request, BuildJobView& view,
                         const ImageBuildSettings& settings, const StopRequest* stop,
                         const FolderCheckReport& check)
{
    StagedImageFile image(request.output);
    const BuilderPayload payload(settings.builderResource);
    EventLoopWait::sleep(settings.payloadSettlePause, stop ? stop->flag() : nullptr);

    const QString folder = QFileInfo(request.folder).absoluteFilePath();
    ConsoleCommand command;
    command.program = payload.builderPath();
    command.arguments = builderArguments(request.charsetItem, request.label, image.path(), folder);
    // The builder looks for option files in its working directory: keep it in its own.
    command.workingDirectory = payload.directory();
    command.environment = payload.builderEnvironment();
    command.stop = stop;

    // The bar is busy until the builder's first percentage, which may take a while on a large
    // tree; then it shows the percentage and the builder's estimate of the finish.
    bool percentShown = false;
    const auto showProgress = [&view, &percentShown](QByteArrayView line) {
        const std::optional<int> percent = parsePercent(line);
        if (!percent)
            return;
        if (!percentShown) {
            view.setProgressRange(0, ProgressMaximum);
            percentShown = true;
        }
        view.setProgressPosition(*percent);
        view.setProgressText(buildProgressText(*percent, parseEstimatedFinish(line)));
    };
    const ConsoleRunResult result =
        runConsoleCommand(command, showProgress, request.hideBuilderOutput);
    // A Ctrl+C reaches the builder too, which may die of it before the request is seen.
    if (result.stopped || (stop && stop->isRequested()))
        throw stoppedBuild(request);
    if (!result.succeeded())
        throw builderFailure(result, payload.directory());
    const ImageVerifier::Report verified = verifiedImage(
        image.path(), folder, request, leftOutEntries(check, result.output, folder), view, stop);
    image.commit();
    return successReport(result.output, folder, payload.directory(), successNotes(check), verified);
}

} // namespace

QString buildProgressText(int percent, const std::optional<QDateTime>& estimatedFinish,
                          const QLocale& locale)
{
    const QString shown = QStringLiteral("%1 %").arg(percent);
    if (!estimatedFinish)
        return shown;
    // The seconds matter on a short build; the time zone is the user's own and goes unsaid.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return QStringLiteral("%1 — fin estimée à %2")
        .arg(shown, locale.toString(estimatedFinish->time(), timeFormat.trimmed()));
}

void runImageBuildJob(BuildJobView& view, const ImageBuildSettings& settings,
                      const StopRequest* stop)
{
    const auto [request, refusal] = checkedRequest(view);
    if (!request) {
        view.showMessage(refusal);
        return;
    }

    std::optional<BuildError> failure;
    CheckMessage checkRefusal;
    {
        view.setStartEnabled(false);
        const ReadyStateRestorer restorer(view);
        view.setProgressRange(0, 0);
        try {
            const FolderCheckReport check = checkedFolder(*request, stop);
            checkRefusal = refusalMessage(check);
            const CheckMessage question = unreadableQuestion(check);
            if (checkRefusal.isEmpty() &&
                (question.isEmpty() || view.askQuestion(question.text, question.details))) {
                const SuccessReport report = buildImage(*request, view, settings, stop, check);
                view.setProgressRange(0, ProgressMaximum);
                view.setProgressPosition(ProgressMaximum);
                view.setProgressText({});
                view.showMessage(report.text, report.details);
            }
        } catch (const BuildError& error) {
            failure = error;
        }
    }
    if (!checkRefusal.isEmpty())
        view.showError(checkRefusal.text, checkRefusal.details);
    if (failure)
        view.showError(withClosingPeriod(failure->text()), failure->details());
}
