/*
 * Turns the record of one build into the indented JSON that the report's reader gets.
 * BuildReport::toJson gathers the top-level fields and hands the report, or its outcome, to one
 * helper per section; each helper returns a finished JSON value, so the sections do not depend on
 * one another. Top-level keys are written whatever happened, with null where there is nothing to
 * tell. Labels and size are read from the image on disk while the report is being made, so the
 * image must still be at the outcome's path when toJson runs.
 */
#include "app/cli/BuildReport.h"

#include "app/cli/ImageVolumeLabels.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/FolderCheck.h"
#include "iso/IsoImageReader.h"
#include "request/BuilderKind.h"
#include "support/DisplayName.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

// Divides the image's size into the block count: 1050624 bytes are reported as 513 blocks.
constexpr qint64 BlockBytes = 2048;

// These strings are part of the versioned form, so an enumerator can be renamed freely but its
// string cannot. The switch has no default label, which lets the compiler warn when a new reason
// is not handled; a value outside the enumeration would give an empty name.
QString builderReasonName(BuilderChoice::Reason reason)
{
    switch (reason) {
    case BuilderChoice::Reason::Default:
        return QStringLiteral("default");
    case BuilderChoice::Reason::Forced:
        return QStringLiteral("forced");
    case BuilderChoice::Reason::OnlyEmbedded:
        return QStringLiteral("only-embedded");
    case BuilderChoice::Reason::LargeFiles:
        return QStringLiteral("large-files");
    case BuilderChoice::Reason::DefaultLimits:
        return QStringLiteral("genisoimage-limits");
    case BuilderChoice::Reason::DefaultNames:
        return QStringLiteral("genisoimage-names");
    case BuilderChoice::Reason::Reproducible:
        return QStringLiteral("reproducible");
    }
    return {};
}

// The name also tells the reader which extra fields to expect, since failureOf adds some for three
// of these kinds. A new kind needs its name here and, if it carries data, its fields there.
QString failureKindName(BuildFailure::Kind kind)
{
    switch (kind) {
    case BuildFailure::Kind::BuilderNotStarted:
        return QStringLiteral("builder-not-started");
    case BuildFailure::Kind::BuilderCrashed:
        return QStringLiteral("builder-crashed");
    case BuildFailure::Kind::BuilderExitCode:
        return QStringLiteral("builder-exit-code");
    case BuildFailure::Kind::ImageMismatch:
        return QStringLiteral("verification");
    case BuildFailure::Kind::OutputFull:
        return QStringLiteral("disk-full");
    case BuildFailure::Kind::Error:
        return QStringLiteral("error");
    }
    return {};
}

// Unknown leaves the switch and shares the last return with values outside the enumeration, so an
// entry's kind is never an empty string, unlike the names above.
QString reportedKind(EntryKind kind)
{
    switch (kind) {
    case EntryKind::RegularFile:
        return QStringLiteral("file");
    case EntryKind::Folder:
        return QStringLiteral("folder");
    case EntryKind::Symlink:
        return QStringLiteral("link");
    case EntryKind::Fifo:
        return QStringLiteral("fifo");
    case EntryKind::Socket:
        return QStringLiteral("socket");
    case EntryKind::CharDevice:
        return QStringLiteral("character-device");
    case EntryKind::BlockDevice:
        return QStringLiteral("block-device");
    case EntryKind::Unknown:
        break;
    }
    return QStringLiteral("unknown");
}

// Makes an empty text a JSON null, so a reader has one test for "nothing to say" and never meets
// an empty string in these fields.
QJsonValue textOrNull(const QString& text)
{
    return text.isEmpty() ? QJsonValue() : QJsonValue(text);
}

QJsonArray texts(const QStringList& lines)
{
    return QJsonArray::fromStringList(lines);
}

// A kind of change: how many the check met, and the first of them in path order.
template <typename T, typename Describe>
QJsonObject findings(const CheckFindings<T>& found, Describe describe)
{
    // The describer may return an object or a plain value: append takes a QJsonValue, and both
    // convert to it.
    QJsonArray items;
    for (const T& item : found.items)
        items.append(describe(item));
    return {{QStringLiteral("count"), found.count}, {QStringLiteral("items"), items}};
}

// The describer for findings that need no more than a path and a kind: the special files and the
// entries made readable.
QJsonObject entry(const CheckedEntry& checked)
{
    return {{QStringLiteral("path"), displayLocalName(checked.path)},
            {QStringLiteral("kind"), reportedKind(checked.kind)}};
}

// What the builder left out; for a declined build, what the question said it would leave out:
// the unreadable entries the check found, whose reason only the builder would have told.
QJsonObject leftOutOf(const BuildOutcome& outcome)
{
    // A declined build without a check has no findings to show and falls through to the skipped
    // list below.
    if (outcome.result == BuildOutcome::Result::Declined && outcome.check) {
        return findings(outcome.check->unreadable, [](const CheckedEntry& checked) {
            return QJsonObject{{QStringLiteral("path"), displayLocalName(checked.path)},
                               {QStringLiteral("folder"), checked.kind == EntryKind::Folder},
                               {QStringLiteral("reason"), QJsonValue()}};
        });
    }
    // Here the path is already text and goes in unchanged, while the check's paths are bytes that
    // displayLocalName must convert first.
    QJsonArray leftOut;
    for (const SkippedEntry& skipped : outcome.skipped)
        leftOut.append(QJsonObject{{QStringLiteral("path"), skipped.path},
                                   {QStringLiteral("folder"), skipped.isFolder},
                                   {QStringLiteral("reason"), textOrNull(skipped.reason)}});
    // The whole list is written, so the count equals the number of items; with findings it may be
    // larger.
    return {{QStringLiteral("count"), leftOut.size()}, {QStringLiteral("items"), leftOut}};
}

QJsonObject changesOf(const BuildOutcome& outcome)
{
    QJsonObject changes;
    changes[QStringLiteral("leftOut")] = leftOutOf(outcome);
    // Every kind is there, also when the build ended before the check did: none met.
    static const FolderCheckReport unchecked;
    static const BuilderFindings noFindings;
    const FolderCheckReport& check = outcome.check ? *outcome.check : unchecked;
    // judged() is asked only of a check that exists; otherwise the empty findings take its place
    // and the code below needs no further tests.
    const BuilderFindings& judged = outcome.check ? check.judged() : noFindings;
    changes[QStringLiteral("jolietNames")] = findings(judged.nameChanges, [](const NameChange& c) {
        return QJsonObject{{QStringLiteral("path"), displayLocalName(c.path)},
                           {QStringLiteral("joliet"), displayJolietName(c.jolietName)}};
    });
    // Some builders write them as empty files in the Joliet tree, others leave them out of it.
    QJsonObject special = findings(check.specialEntries, entry);
    // Added to the count and items that findings made. It is asked even for an outcome that never
    // reached a builder, so a default BuildOutcome must hold a builder that imageBuilder accepts.
    special[QStringLiteral("inJoliet")] = imageBuilder(outcome.builder).jolietHoldsSpecialFiles()
                                              ? QStringLiteral("empty-files")
                                              : QStringLiteral("absent");
    changes[QStringLiteral("specialFiles")] = special;
    changes[QStringLiteral("datesHeld")] = findings(judged.yearChanges, [](const YearChange& c) {
        return QJsonObject{{QStringLiteral("path"), displayLocalName(c.path)},
                           {QStringLiteral("kind"), reportedKind(c.kind)},
                           {QStringLiteral("year"), c.year},
                           {QStringLiteral("storedYear"), c.storedYear}};
    });
    changes[QStringLiteral("madeReadable")] = findings(check.privateEntries, entry);
    changes[QStringLiteral("linkTargets")] =
        findings(judged.linkTargetChanges, [](const LinkTargetChange& c) {
            return QJsonObject{{QStringLiteral("path"), displayLocalName(c.path)},
                               {QStringLiteral("target"), displayLocalName(c.target)},
                               {QStringLiteral("storedTarget"), displayLocalName(c.storedTarget)}};
        });
    // The items here are plain strings, not objects: a moved folder is told by its path alone.
    changes[QStringLiteral("movedFolders")] =
        findings(check.movedFolders,
                 [](const QByteArray& path) { return QJsonValue(displayLocalName(path)); });
    return changes;
}

// Null unless the build failed. The object always has its kind; the other fields appear only with
// the kind they belong to, so a reader must look at the kind first.
QJsonValue failureOf(const BuildOutcome& outcome)
{
    if (outcome.result != BuildOutcome::Result::Failed)
        return {};
    const BuildFailure& failure = outcome.failure;
    QJsonObject object{{QStringLiteral("kind"), failureKindName(failure.kind)}};
    if (failure.kind == BuildFailure::Kind::BuilderExitCode)
        object[QStringLiteral("builderExitCode")] = failure.exitCode;
    if (failure.kind == BuildFailure::Kind::OutputFull) {
        object[QStringLiteral("writtenBytes")] = failure.imageBytes;
        object[QStringLiteral("freeBytes")] = failure.freeBytes;
    }
    if (failure.kind == BuildFailure::Kind::ImageMismatch)
        object[QStringLiteral("differences")] = texts(failure.verification.differences);
    return object;
}

QJsonObject labelsOf(const BuildReport& report)
{
    QJsonObject labels{{QStringLiteral("requested"), report.label}};
    // Only a successful build with a known path has its image opened; after any other ending, a
    // file at that path may be something else.
    const bool written =
        report.outcome && report.outcome->succeeded() && !report.outcome->imagePath.isEmpty();
    const std::optional<ImageVolumeLabels> read =
        written ? readImageVolumeLabels(report.outcome->imagePath) : std::nullopt;
    labels[QStringLiteral("iso9660")] = read ? QJsonValue(read->iso9660) : QJsonValue();
    // Null both for an image without Joliet and for one that could not be read; in the second case
    // iso9660 is null as well.
    labels[QStringLiteral("joliet")] =
        read && read->joliet ? QJsonValue(*read->joliet) : QJsonValue();
    return labels;
}

QJsonObject imageOf(const BuildReport& report)
{
    // Once a request exists, its own path is reported; before that, only the path as given is
    // known.
    QJsonObject image{
        {QStringLiteral("path"), report.request ? report.request->image : report.image}};
    const bool written = report.outcome && report.outcome->succeeded();
    // The -1 is never reported, because both fields below test written again before they use the
    // size.
    const qint64 bytes = written ? QFileInfo(report.outcome->imagePath).size() : -1;
    image[QStringLiteral("bytes")] = written ? QJsonValue(bytes) : QJsonValue();
    // Whole blocks only: a size of 5000 bytes would give 2, the remaining 904 bytes being dropped.
    image[QStringLiteral("blocks")] = written ? QJsonValue(bytes / BlockBytes) : QJsonValue();
    image[QStringLiteral("sha256")] = textOrNull(report.sha256);
    return image;
}

QJsonObject builderOf(const BuildOutcome* outcome)
{
    // The builder is known once the check has ended.
    if (!outcome || !outcome->check)
        return {{QStringLiteral("name"), QJsonValue()},
                {QStringLiteral("reason"), QJsonValue()},
                {QStringLiteral("messages"), QJsonArray()},
                {QStringLiteral("shortenedNames"), 0}};
    // The outcome's messages come first, then those kept with the failure, whatever the result
    // was.
    QStringList messages = outcome->builderMessages;
    messages += outcome->failure.builderMessages;
    return {{QStringLiteral("name"), builderKindName(outcome->builder)},
            {QStringLiteral("reason"), builderReasonName(outcome->builderReason)},
            {QStringLiteral("messages"), texts(messages)},
            {QStringLiteral("shortenedNames"), outcome->shortNames}};
}

} // namespace

QString outcomeResultName(BuildOutcome::Result result)
{
    switch (result) {
    case BuildOutcome::Result::Succeeded:
        return QStringLiteral("succeeded");
    case BuildOutcome::Result::Refused:
        return QStringLiteral("refused");
    case BuildOutcome::Result::Declined:
        return QStringLiteral("declined");
    case BuildOutcome::Result::Failed:
        return QStringLiteral("failed");
    case BuildOutcome::Result::Stopped:
        return QStringLiteral("stopped");
    }
    return {};
}

QByteArray BuildReport::toJson() const
{
    // Null means that the request was refused, so there is no outcome; the fields below each have
    // a value for that case.
    const BuildOutcome* ended = outcome ? &*outcome : nullptr;
    QJsonObject steps;
    // A JSON object has one value per key, so a step name that came twice would keep its last
    // time. QJsonObject also sorts its keys, so the order of the steps is not kept.
    for (const auto& [name, milliseconds] : stepMilliseconds)
        steps[name] = milliseconds;
    // Set after the loop, so it wins over a step of the same name. It is the report's own figure,
    // not a sum of the steps.
    steps[QStringLiteral("total")] = totalMilliseconds;

    // Without an outcome, the result is "refused", failure is null and changesOf gets a default
    // outcome, which keeps its lists present. Folder and charset come from the request when there
    // is one; the charset has no as-given text to fall back on.
    QJsonObject object{
        {QStringLiteral("version"), Version},
        {QStringLiteral("result"), ended ? outcomeResultName(ended->result)
                                         : outcomeResultName(BuildOutcome::Result::Refused)},
        {QStringLiteral("exitStatus"), exitStatus},
        {QStringLiteral("signal"), signalNumber ? QJsonValue(signalNumber) : QJsonValue()},
        {QStringLiteral("message"), textOrNull(message.text)},
        {QStringLiteral("details"), textOrNull(message.details)},
        {QStringLiteral("folder"), request ? request->folder : folder},
        {QStringLiteral("charset"), request ? QJsonValue(request->charset.name()) : QJsonValue()},
        {QStringLiteral("image"), imageOf(*this)},
        {QStringLiteral("labels"), labelsOf(*this)},
        {QStringLiteral("builder"), builderOf(ended)},
        {QStringLiteral("verified"),
         QJsonObject{{QStringLiteral("files"), ended ? ended->filesCompared : 0},
                     {QStringLiteral("bytes"), ended ? ended->bytesCompared : 0}}},
        {QStringLiteral("changes"), changesOf(ended ? *ended : BuildOutcome())},
        {QStringLiteral("failure"), ended ? failureOf(*ended) : QJsonValue()},
        {QStringLiteral("steps"), steps},
    };
    return QJsonDocument(object).toJson(QJsonDocument::Indented);
}
