#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

// What the image builders' merged output means, as far as the builders share it: what a line
// can be, and the pieces of their progress lines (" 42.17% done, estimate finish Mon Dec 14
// 14:32:05 2026"). Each builder's own lines are read in its folder.

// Whether the text is one or more ASCII digits.
bool allDigits(QByteArrayView text);

// The percentage of a progress line (" 42.17% done") in hundredths, 4217, and where the text
// after "% done" starts, or nothing when the line is not one.
std::optional<std::pair<int, qsizetype>> percentAndRest(QByteArrayView line);

// How a builder writes the day of the month below 10: genisoimage as C's asctime does
// ("Jan  2"), xorriso with a zero ("Jan 02").
enum class DayPadding
{
    Space,
    Zero,
};

// The local time a progress line expects the build to finish at: the line must end in
// ", estimate finish " and the date as C's ctime writes it (English names, fixed field widths,
// the day padded as given, a valid date and time), else nothing.
std::optional<QDateTime> estimatedFinishOf(QByteArrayView line, DayPadding padding);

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
    // A message that the image it wrote is damaged, by its own checks.
    bool imageDamaged = false;
    // Its version, from the banner line that names it ("1.5.4"); empty on other lines.
    QByteArray builderVersion;
};

// The folder as it shows at the start of the paths in the builder's messages; empty for none.
QByteArray builderFolderPrefix(const QString& folder);
// The messages for an error box: all of them when few, else the first four, "…" and the last
// four, one a line.
QString quotedMessages(const QStringList& messages);
