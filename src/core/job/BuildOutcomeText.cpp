/*
 * Puts the end of a build into the words of a message box, and its progress into the words over
 * the bar. outcomeMessage() branches on the result; a failure branches again in failureMessage()
 * on its kind, and a success collects what was compared, what was left out and what the check
 * noted. The main text holds the short account and the details hold the lists, cut to a bounded
 * length where they could grow long. No state is kept between calls, so everything shown comes
 * from the outcome passed in.
 */
#include "job/BuildOutcomeText.h"

#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/FolderCheckText.h"
#include "job/BuildOutcome.h"
#include "request/BuildRequest.h"
#include "support/BuildError.h"
#include "support/DisplayName.h"
#include "support/TextNumbers.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>

namespace {

// The context of these texts in the catalogues.
struct BuildOutcomeText
{
    Q_DECLARE_TR_FUNCTIONS(BuildOutcomeText)
};

// The main text of a mismatch quotes at most this many differences; the details repeat them along
// with the others that the report kept.
constexpr qsizetype QuotedDifferences = 5;

// The lines of a main text or of a plain list; sections of the details are joined with a blank
// line instead.
QString joined(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

// An unreadable folder "a/b" with the reason "Permission denied" gives "a/b/: Permission denied",
// followed by the note about the empty folder when this builder keeps such folders.
QString skippedEntryLine(const SkippedEntry& entry, const ImageBuilder& builder)
{
    // The path goes back to the bytes of its file name first, the form that displayLocalName() is
    // given.
    QString line = displayLocalName(QFile::encodeName(entry.path));
    if (entry.isFolder)
        line += QLatin1Char('/');
    // One arg() call fills both places in a single pass. With two calls in a row, a file name that
    // holds "%2" would be taken for the place of the reason.
    if (!entry.reason.isEmpty())
        line = BuildOutcomeText::tr("%1: %2", "an entry and why it could not be read")
                   .arg(line, entry.reason);
    if (entry.isFolder && builder.keepsUnreadableFoldersEmpty())
        line += BuildOutcomeText::tr(" (the folder is in the image, empty)");
    return line;
}

// Each kind under its own heading, a blank line between them: the entries left out, the
// check's notes, the count of ISO 9660 names the image holds cut short (read from the image:
// genisoimage reports the names it renumbers after a clash, not those it cuts, and xorriso
// reports neither), then the builder's own messages.
QString successDetails(const BuildOutcome& outcome, const CheckMessage& notes)
{
    // Only sections with something to say are added, so the join leaves no stray blank lines and a
    // build with nothing to note gets empty details.
    QStringList sections;
    if (!outcome.skipped.isEmpty()) {
        QStringList lines;
        for (const SkippedEntry& entry :
             outcome.skipped.first(std::min<qsizetype>(outcome.skipped.size(), MaxDetailItems)))
            lines.append(skippedEntryLine(entry, imageBuilder(outcome.builder)));
        // The heading's count is that of all skipped entries, while the lines stop at
        // MaxDetailItems.
        sections.append(detailsSection(BuildOutcomeText::tr("Files and folders that could not "
                                                            "be read"),
                                       outcome.skipped.size(), lines));
    }
    if (!notes.details.isEmpty())
        sections.append(notes.details);
    if (outcome.shortNames > 0) {
        sections.append(BuildOutcomeText::tr("%Ln entries got a shortened ISO 9660 name, which "
                                             "Rock Ridge and Joliet readers do not show.",
                                             nullptr, formCount(outcome.shortNames)));
    }
    if (!outcome.builderMessages.isEmpty()) {
        // Cut like the skipped entries: the full count goes along with the shortened list, and
        // min() is there because first() must not be asked for more than the list holds.
        sections.append(detailsSection(BuildOutcomeText::tr("Messages of the image builder"),
                                       outcome.builderMessages.size(),
                                       outcome.builderMessages.first(std::min<qsizetype>(
                                           outcome.builderMessages.size(), MaxDetailItems))));
    }
    return sections.join(QStringLiteral("\n\n"));
}

// outcome.builder must be the builder that wrote the image: whether an unreadable folder is
// missing or present but empty depends on it. outcome.check may be null; the large files then
// count as 0 and no notes are added.
OutcomeMessage successMessage(const BuildOutcome& outcome)
{
    // The byte count is printed by number(), and formCount() only picks its plural form: tr()
    // takes an int, which the bytes of a large image would overflow.
    QStringList text = {BuildOutcomeText::tr("All Done !")};
    //: %1 is the count of files, %2 the count of bytes
    text.append(
        BuildOutcomeText::tr("The image was read back and verified: %1 and %2 compared "
                             "with the folder.")
            .arg(BuildOutcomeText::tr("%Ln files", nullptr, formCount(outcome.filesCompared)),
                 BuildOutcomeText::tr("%1 bytes", nullptr, formCount(outcome.bytesCompared))
                     .arg(number(outcome.bytesCompared))));
    // Folders are counted apart from files because some builders keep an unreadable folder as an
    // empty one. With 5 entries skipped, 2 of them folders, files comes to 3.
    const qsizetype folders = std::count_if(outcome.skipped.cbegin(), outcome.skipped.cend(),
                                            [](const SkippedEntry& e) { return e.isFolder; });
    const qsizetype files = outcome.skipped.size() - folders;
    if (files > 0)
        text.append(BuildOutcomeText::tr("%Ln files could not be read and are not in the image.",
                                         nullptr, formCount(files)));
    const ImageBuilder& builder = imageBuilder(outcome.builder);
    if (folders > 0 && !builder.keepsUnreadableFoldersEmpty()) {
        text.append(BuildOutcomeText::tr("%Ln folders could not be read and are not in the image.",
                                         nullptr, formCount(folders)));
    } else if (folders > 0) {
        text.append(
            BuildOutcomeText::tr("%Ln folders could not be read and are in the image, empty.",
                                 nullptr, formCount(folders)));
    }
    text += builder.successSentences(outcome.builderReason,
                                     outcome.check ? outcome.check->largeFiles.count : 0);
    // Made once and used twice: the text goes into the box here, the details into
    // successDetails().
    const CheckMessage notes = outcome.check ? successNotes(*outcome.check) : CheckMessage{};
    if (!notes.isEmpty())
        text.append(notes.text);

    return {OutcomeMessage::Kind::Information, joined(text), successDetails(outcome, notes)};
}

// The report may count more differences than it keeps as text, so the two remainders differ. With
// 120 counted and 100 kept, the main text quotes 5 and tells of 115 more, while the details list
// 100 and tell of 20 more.
OutcomeMessage mismatchMessage(const ImageVerifier::Report& verified)
{
    QStringList lines = {
        BuildOutcomeText::tr(
            "The image was not written: read back, it does not match the folder (%1):")
            .arg(BuildOutcomeText::tr("%Ln differences", nullptr,
                                      formCount(verified.differenceCount)))};
    // min() keeps first() within the list when fewer differences were kept than may be quoted.
    lines += verified.differences.first(std::min(QuotedDifferences, verified.differences.size()));
    if (verified.differenceCount > QuotedDifferences) {
        lines.append(BuildOutcomeText::tr("… and %Ln more, listed in the details", nullptr,
                                          formCount(verified.differenceCount - QuotedDifferences)));
    }
    QStringList details = verified.differences;
    if (verified.differenceCount > verified.differences.size()) {
        details.append(BuildOutcomeText::tr(
            "… and %Ln more", nullptr,
            formCount(verified.differenceCount - verified.differences.size())));
    }
    return {OutcomeMessage::Kind::Error, joined(lines), joined(details)};
}

// The image as the verification found it, under its heading: for a builder that failed.
QString verificationDetails(const ImageVerifier::Report& verified)
{
    return detailsSection(BuildOutcomeText::tr("Read back, the image does not match the folder"),
                          verified.differenceCount,
                          verified.differences.first(
                              std::min<qsizetype>(verified.differences.size(), MaxDetailItems)));
}

// The builder's own output comes before the comparison, and either may be absent. Without any
// difference counted the second section is left out, so its heading never claims a mismatch that
// was not found.
QString builderFailureDetails(const BuildFailure& failure)
{
    QStringList sections;
    if (!failure.builderOutput.isEmpty())
        sections.append(failure.builderOutput);
    if (failure.verification.differenceCount > 0)
        sections.append(verificationDetails(failure.verification));
    return sections.join(QStringLiteral("\n\n"));
}

// The sentence is left without its closing period, which failureMessage() adds.
QString builderCause(const BuildFailure& failure)
{
    QString cause = failure.kind == BuildFailure::Kind::BuilderCrashed
                        ? BuildOutcomeText::tr("The image builder crashed")
                        : BuildOutcomeText::tr("The image builder failed with exit code %1")
                              .arg(failure.exitCode);
    // The builder is said to have been silent only if its output is empty too. Output from which
    // no message was picked is not quoted here but shown in the details.
    if (!failure.builderMessages.isEmpty())
        cause += QStringLiteral(":\n") + quotedMessages(failure.builderMessages);
    else if (failure.builderOutput.isEmpty())
        cause += BuildOutcomeText::tr(" without writing any message");
    // The advice is a sentence of its own on a new line, so the cause before it has to be closed
    // first.
    if (failure.damagedLongRecordFolder) {
        cause = withClosingPeriod(cause) + QStringLiteral("\n") +
                BuildOutcomeText::tr("This version of the image builder damages the image of a "
                                     "folder that holds many long names or links with long "
                                     "targets: shorten them, or spread them over several "
                                     "folders, and build again.");
    }
    return cause;
}

OutcomeMessage failureMessage(const BuildOutcome& outcome)
{
    const BuildFailure& failure = outcome.failure;
    // Closes the text with a period for the kinds that go through it. A mismatch does not, since
    // its text ends in a list of differences.
    const auto error = [](const QString& text, const QString& details = {}) {
        return OutcomeMessage{OutcomeMessage::Kind::Error, withClosingPeriod(text), details};
    };
    switch (failure.kind) {
    case BuildFailure::Kind::BuilderNotStarted:
        return error(BuildOutcomeText::tr("The image builder could not be started: %1")
                         .arg(failure.startError));
    case BuildFailure::Kind::BuilderCrashed:
    case BuildFailure::Kind::BuilderExitCode:
        return error(builderCause(failure), builderFailureDetails(failure));
    case BuildFailure::Kind::ImageMismatch:
        return mismatchMessage(failure.verification);
    case BuildFailure::Kind::OutputFull:
        return error(BuildOutcomeText::tr(
                         "The image was not written: the folder %1 ran out of space. The image "
                         "needs %2 bytes; %3 bytes were written before the disk was full.")
                         .arg(outputDirectory(outcome.imagePath), number(failure.expectedBytes),
                              number(failure.imageBytes)));
    case BuildFailure::Kind::Error:
        break;
    }
    return error(failure.text, failure.details);
}

} // namespace

// A refused outcome must have its check set, as it is read here without a test; ImageBuildJob
// stores the check before it can end as Refused.
OutcomeMessage outcomeMessage(const BuildOutcome& outcome)
{
    switch (outcome.result) {
    case BuildOutcome::Result::Succeeded:
        return successMessage(outcome);
    case BuildOutcome::Result::Refused: {
        const CheckMessage refusal = refusalMessage(*outcome.check);
        return {OutcomeMessage::Kind::Error, refusal.text, refusal.details};
    }
    // The empty message has the kind None, which tells the caller that there is no box to show.
    case BuildOutcome::Result::Declined:
        return {};
    case BuildOutcome::Result::Stopped:
        return {OutcomeMessage::Kind::Error,
                BuildOutcomeText::tr("The build was stopped; the image %1 was not written.")
                    .arg(outcome.imagePath),
                {}};
    case BuildOutcome::Result::Failed:
        break;
    }
    // Failed is handled after the switch, so that the function returns a message on every path.
    return failureMessage(outcome);
}

QString buildProgressText(const BuildProgress& progress, const QLocale& locale)
{
    if (progress.busy)
        return {};
    // The second percent sign has no digit after it and so is not a place for arg(): 37 gives "37
    // %".
    const QString shown = QStringLiteral("%1 %").arg(progress.percent);
    if (!progress.estimatedFinish)
        return shown;
    // Both texts go in with one arg() call, so the percent sign inside the first is not looked at
    // again.
    return BuildOutcomeText::tr("%1 — fin estimée à %2")
        .arg(shown, finishTimeText(*progress.estimatedFinish, locale));
}

QString finishTimeText(const QDateTime& finish, const QLocale& locale)
{
    // The seconds matter on a short build; the time zone is the user's own and goes unsaid.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    // In a locale format, "t" stands for the time zone. "HH:mm:ss t" becomes "HH:mm:ss " here, and
    // trimmed() below drops the space left over.
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(finish.time(), timeFormat.trimmed());
}
