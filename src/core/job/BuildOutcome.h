#pragma once

#include "builders/BuilderOutput.h"
#include "check/FolderCheck.h"
#include "iso/ImageVerifier.h"
#include "job/BuilderChoice.h"

#include <QDateTime>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Where a build is: the steps follow each other in this order, each entered at most once. A
// build may pass some by: Asking comes only when entries cannot be read, and Verifying only
// when the comparison outlasts the builder.
enum class BuildStep
{
    // The folder is walked before anything is written.
    Checking,
    // The job waits for the user's answer to the question about unreadable entries.
    Asking,
    // The builder writes the image, after counting its size when room looks tight; the
    // comparison with the folder follows the image as it grows.
    Building,
    // The builder is done: the comparison finishes, or once more reads the image back without
    // the entries that the builder left out and the check did not foresee.
    Verifying,
};

// The bar's state during a build: busy while no figure is known, else a percentage, with the
// finish expected from the builder's pace once known (see FinishEstimate).
struct BuildProgress
{
    bool busy = true;
    int percent = 0;
    std::optional<QDateTime> estimatedFinish;
};

// How a build failed, with what the user needs to know about it.
struct BuildFailure
{
    enum class Kind
    {
        BuilderNotStarted, // startError
        // builderMessages, builderOutput, damagedLongRecordFolder, verification
        BuilderCrashed,
        // exitCode and the same
        BuilderExitCode,
        ImageMismatch, // verification
        OutputFull,    // imageBytes written, freeBytes left at the output folder
        Error,         // text and details, from the step that failed
    };
    Kind kind = Kind::Error;
    QString startError;
    int exitCode = 0;
    QStringList builderMessages;
    QString builderOutput; // without the payload directory
    // The builder said that it damaged the image, being a version known to do so with a folder
    // of many long names or link targets: the user can change that.
    bool damagedLongRecordFolder = false;
    // What the comparison with the folder found; of a failed builder, what it had found when
    // the builder ended (differenceCount 0: nothing).
    ImageVerifier::Report verification;
    qint64 imageBytes = 0;
    qint64 expectedBytes = 0;
    qint64 freeBytes = -1;
    QString text;
    QString details;
};

// The end of a build, from which the window composes what it tells.
struct BuildOutcome
{
    enum class Result
    {
        Succeeded, // the image is written and verified
        Refused,   // the check refused the folder; nothing was written
        Declined,  // the user answered No to the question; nothing was written
        Failed,    // see failure; nothing was written and an earlier image is kept
        Stopped,   // cancelled; nothing was written and an earlier image is kept
    };
    Result result = Result::Failed;
    QString imagePath;
    // The builder chosen after the check, and why.
    BuilderKind builder = DefaultBuilder;
    BuilderChoice::Reason builderReason = BuilderChoice::Reason::Default;
    // What the walk found: the refusal, or the notes of a successful build. Null when the
    // build ended before the walk did.
    std::shared_ptr<const FolderCheckReport> check;
    BuildFailure failure;
    // Of a successful build.
    qint64 filesCompared = 0;
    qint64 bytesCompared = 0;
    QList<SkippedEntry> skipped; // sorted for display
    QStringList builderMessages; // its warnings, without the skipped entries
    qint64 shortNames = 0;       // entries whose ISO 9660 name the image holds cut short
    QByteArray sha256;           // the image's, lower-case hex, when the settings asked for it

    bool succeeded() const { return result == Result::Succeeded; }
};

Q_DECLARE_METATYPE(BuildProgress)
Q_DECLARE_METATYPE(BuildOutcome)
