#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What the image builders' merged output means. genisoimage writes progress lines such as
// " 42.17% done, estimate finish Mon Dec 14 14:32:05 2026", warnings and errors (the names in
// them as bytes in the locale's encoding), and closing totals after a successful build.

// The whole-number percentage of a progress line, or nothing when the line is not one.
std::optional<int> parsePercent(QByteArrayView line);

// The local time one of genisoimage's progress lines expects the build to finish at: the line
// must end in the date exactly as C's ctime writes it (English names, fixed field widths, a
// valid date and time), else nothing.
std::optional<QDateTime> parseEstimatedFinish(QByteArrayView line);

// The text with the private payload directory cut out of every path that runs through it,
// so "/tmp/tavrenix-Ab12Cd/mkisofs" reads "mkisofs".
QString withoutPayloadDirectory(QString text, const QString& payloadDirectory);

// An entry of the walked folder that the builder could not read and left out of the image.
struct SkippedEntry
{
    QString path;          // relative to the folder; "." for the folder itself
    bool isFolder = false; // a folder it could not open: in the image, but empty
    QString reason;        // the system's words, such as "Permission denied"

    friend bool operator==(const SkippedEntry&, const SkippedEntry&) = default;
};

// A builder that would not write: by its own count the image needs more blocks than the output
// folder has free.
struct RoomShortfall
{
    qint64 imageBlocks = 0;
    qint64 freeBlocks = 0;

    friend bool operator==(const RoomShortfall&, const RoomShortfall&) = default;
};

// What one line of the builder's output is.
struct BuilderLine
{
    enum class Kind
    {
        Progress, // a percentage, perhaps with the estimated finish
        Noise,    // blank, a closing total, or about "." or ".." of an unreadable folder
        Skipped,  // an entry of the folder that it could not read and left out
        // The ISO 9660 name it gave an entry whose name clashed with another's once cut:
        // "Using GOOGLE_CLOUD_CLI_APP_ENG000.TXT;1 for  /path (other name)". Rock Ridge and
        // Joliet readers never show that name.
        ShortName,
        Message, // a warning or an error
    };
    Kind kind = Kind::Noise;
    int percent = 0;
    int percentHundredths = 0; // the same to the two decimals it was written with
    std::optional<QDateTime> estimatedFinish;
    SkippedEntry skipped;
    // A message that a write to the image failed; with no room left at the output folder, the
    // disk is full. The system's reason in it is in the user's language.
    bool imageWriteFailed = false;
    // A message that it refused to write for lack of room, before writing anything.
    std::optional<RoomShortfall> roomShortfall;
};

// The folder as it shows at the start of the paths in the builder's messages; empty for none.
QByteArray builderFolderPrefix(const QString& folder);
// A line of genisoimage's output.
BuilderLine classifyBuilderLine(const QByteArray& line, const QByteArray& folderPrefix);

// A line of xorriso's output: its progress reads "xorriso : UPDATE :  42.17% done, estimate
// finish ..." (the date as ctime writes it, but for a day below 10 padded with a zero); its
// messages start with "xorriso : " or "libisofs: " and a severity. Its
// banner, the state of its output "drive", its counts of files added, its notes, its warning
// on a lowercase label and its closing lines are noise, and so are its warnings that a link stays
// out of the Joliet tree, which the success box tells once for all links. It reports no skipped
// entry: it fails on what it cannot read. It compares the image with the room it found at the
// output folder when it started, and refuses before writing when the image is larger; room that
// goes later fails a write.
BuilderLine classifyXorrisoLine(const QByteArray& line);

// Whether xorriso's output says that it caught SIGINT, SIGTERM or SIGHUP ("UNIX-SIGNAL:  SIGINT
// errno= 2"), after which it shuts down and exits with 1.
bool xorrisoCaughtStopSignal(const QByteArray& output);

// The image's size in blocks as xorriso's -print-size run reports it: a line of digits alone.
std::optional<qint64> printedXorrisoBlocks(const QByteArray& output);

// The image's size in blocks as genisoimage's -print-size run reports it.
std::optional<qint64> printedImageBlocks(const QByteArray& output);

// The output without its progress lines, closing totals and blank lines: what is left are
// the builder's warnings and errors, without the payload directory. Given the folder the
// builder walked, the messages about the entries skippedEntries() reports are left out too.
QStringList builderMessages(const QByteArray& output, const QString& payloadDirectory = {},
                            const QString& folder = {});

// The messages for an error box: all of them when few, else the first four, "…" and the last
// four, one a line.
QString quotedMessages(const QStringList& messages);

// The entries of the folder (the absolute path the builder was given) that the builder
// reported as unreadable, in the order it met them. The builder goes on without them and
// still succeeds.
QList<SkippedEntry> skippedEntries(const QByteArray& output, const QString& folder);
