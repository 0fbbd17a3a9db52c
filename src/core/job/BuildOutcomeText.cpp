#include "BuildOutcomeText.h"

#include "BuildError.h"
#include "BuildOutcome.h"
#include "BuildRequest.h"
#include "DisplayName.h"
#include "FolderCheckText.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace {

constexpr qsizetype QuotedDifferences = 5;

QString tr(const char* text)
{
    return QCoreApplication::translate("BuildOutcomeText", text);
}

QLocale messageLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString countOf(qint64 count, const char* singular, const char* plural)
{
    return QStringLiteral("%1 %2").arg(messageLocale().toString(count),
                                       tr(count == 1 ? singular : plural));
}

QString joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

QString skippedEntryLine(const SkippedEntry& entry)
{
    QString line = displayLocalName(QFile::encodeName(entry.path));
    if (entry.isFolder)
        line += QLatin1Char('/');
    if (!entry.reason.isEmpty())
        line += QStringLiteral(": ") + entry.reason;
    if (entry.isFolder)
        line += tr(" (the folder is in the image, empty)");
    return line;
}

OutcomeMessage successMessage(const BuildOutcome& outcome)
{
    QStringList text = {tr("All Done !")};
    text.append(
        tr("The image was read back and verified: %1 and %2 compared with the folder.")
            .arg(countOf(outcome.filesCompared, QT_TRANSLATE_NOOP("BuildOutcomeText", "file"),
                         QT_TRANSLATE_NOOP("BuildOutcomeText", "files")),
                 countOf(outcome.bytesCompared, QT_TRANSLATE_NOOP("BuildOutcomeText", "byte"),
                         QT_TRANSLATE_NOOP("BuildOutcomeText", "bytes"))));
    const qsizetype folders = std::count_if(outcome.skipped.cbegin(), outcome.skipped.cend(),
                                            [](const SkippedEntry& e) { return e.isFolder; });
    const qsizetype files = outcome.skipped.size() - folders;
    if (files == 1)
        text.append(tr("1 file could not be read and is not in the image."));
    else if (files > 1)
        text.append(tr("%1 files could not be read and are not in the image.")
                        .arg(messageLocale().toString(files)));
    if (folders == 1)
        text.append(tr("1 folder could not be read and is in the image, empty."));
    else if (folders > 1)
        text.append(tr("%1 folders could not be read and are in the image, empty.")
                        .arg(messageLocale().toString(folders)));
    const CheckMessage notes = outcome.check ? successNotes(*outcome.check) : CheckMessage{};
    if (!notes.isEmpty())
        text.append(notes.text);

    QStringList details;
    for (const SkippedEntry& entry : outcome.skipped)
        details.append(skippedEntryLine(entry));
    if (!notes.details.isEmpty())
        details.append(notes.details);
    details += outcome.builderMessages;
    return {OutcomeMessage::Kind::Information, joined(text), joined(details)};
}

OutcomeMessage mismatchMessage(const ImageVerifier::Report& verified)
{
    QStringList lines = {
        tr("The image was not written: read back, it does not match the folder (%1):")
            .arg(countOf(verified.differenceCount,
                         QT_TRANSLATE_NOOP("BuildOutcomeText", "difference"),
                         QT_TRANSLATE_NOOP("BuildOutcomeText", "differences")))};
    lines += verified.differences.first(std::min(QuotedDifferences, verified.differences.size()));
    if (verified.differenceCount > QuotedDifferences) {
        lines.append(
            tr("… and %1 more, listed in the details")
                .arg(messageLocale().toString(verified.differenceCount - QuotedDifferences)));
    }
    QStringList details = verified.differences;
    if (verified.differenceCount > verified.differences.size()) {
        details.append(tr("… and %1 more")
                           .arg(messageLocale().toString(verified.differenceCount -
                                                         verified.differences.size())));
    }
    return {OutcomeMessage::Kind::Error, joined(lines), joined(details)};
}

QString builderCause(const BuildFailure& failure)
{
    QString cause = failure.kind == BuildFailure::Kind::BuilderCrashed
                        ? tr("The image builder crashed")
                        : tr("The image builder failed with exit code %1").arg(failure.exitCode);
    if (!failure.builderMessages.isEmpty())
        cause += QStringLiteral(":\n") + quotedMessages(failure.builderMessages);
    else if (failure.builderOutput.isEmpty())
        cause += tr(" (its messages went to the program's standard error)");
    return cause;
}

OutcomeMessage failureMessage(const BuildOutcome& outcome)
{
    const BuildFailure& failure = outcome.failure;
    const auto error = [](const QString& text, const QString& details = {}) {
        return OutcomeMessage{OutcomeMessage::Kind::Error, withClosingPeriod(text), details};
    };
    switch (failure.kind) {
    case BuildFailure::Kind::BuilderNotStarted:
        return error(tr("The image builder could not be started: %1").arg(failure.startError));
    case BuildFailure::Kind::BuilderCrashed:
    case BuildFailure::Kind::BuilderExitCode:
        return error(builderCause(failure), failure.builderOutput);
    case BuildFailure::Kind::ImageMismatch:
        return mismatchMessage(failure.verification);
    case BuildFailure::Kind::OutputFull:
        return error(tr("The image was not written: the folder %1 ran out of space. The image "
                        "needs %2 bytes; %3 bytes were written before the disk was full.")
                         .arg(outputDirectory(outcome.imagePath),
                              messageLocale().toString(failure.expectedBytes),
                              messageLocale().toString(failure.imageBytes)));
    case BuildFailure::Kind::Error:
        break;
    }
    return error(failure.text, failure.details);
}

} // namespace

OutcomeMessage outcomeMessage(const BuildOutcome& outcome)
{
    switch (outcome.result) {
    case BuildOutcome::Result::Succeeded:
        return successMessage(outcome);
    case BuildOutcome::Result::Refused: {
        const CheckMessage refusal = refusalMessage(*outcome.check);
        return {OutcomeMessage::Kind::Error, refusal.text, refusal.details};
    }
    case BuildOutcome::Result::Declined:
        return {};
    case BuildOutcome::Result::Stopped:
        return {OutcomeMessage::Kind::Error,
                tr("The build was stopped; the image %1 was not written.").arg(outcome.imagePath),
                {}};
    case BuildOutcome::Result::Failed:
        break;
    }
    return failureMessage(outcome);
}

QString buildProgressText(const BuildProgress& progress, const QLocale& locale)
{
    if (progress.busy)
        return {};
    const QString shown = QStringLiteral("%1 %").arg(progress.percent);
    if (!progress.estimatedFinish)
        return shown;
    // The seconds matter on a short build; the time zone is the user's own and goes unsaid.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return QCoreApplication::translate("BuildOutcomeText", "%1 — fin estimée à %2")
        .arg(shown, locale.toString(progress.estimatedFinish->time(), timeFormat.trimmed()));
}
