/*
 * Turns genisoimage's printed text into values the program can act on. A line is tested against
 * one kind after another, progress first, and the first match decides; what nothing claims becomes
 * a message. A report of an unreadable entry also yields the entry's path relative to the folder,
 * cut out with the folder prefix. The functions here keep no state between calls.
 */
#include "builders/genisoimage/GenisoimageOutput.h"

#include "builders/LineSplitter.h"

#include <QFile>

#include <array>

namespace {

bool isClosingTotal(QByteArrayView line)
{
    static constexpr std::array<QByteArrayView, 5> prefixes = {
        "Total translation table size:",
        "Total rockridge attributes bytes:",
        "Total directory bytes:",
        "Path table size(bytes):",
        "Max brk space used",
    };
    for (const QByteArrayView prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    // This total has its number in front, so the fixed words are looked for inside the line.
    return line.contains(" extents written (");
}

// "Using SHORT_NAME for  /path (other name)": the short name has no blank, ISO 9660 names
// being made of capitals, digits, '_', '.' and ';'.
bool isShortNameReport(QByteArrayView line)
{
    constexpr QByteArrayView intro = "Using ";
    constexpr QByteArrayView middle = " for  ";
    if (!line.startsWith(intro) || !line.endsWith(')'))
        return false;
    const qsizetype blank = line.indexOf(' ', intro.size());
    // Requiring the blank past the intro rejects an empty short name and also a missing blank
    // (-1), which must not reach sliced().
    return blank > intro.size() && line.sliced(blank).startsWith(middle);
}

enum class SkipReport
{
    None,        // not about an unreadable entry of the folder
    PseudoEntry, // about "." or ".." of a folder it could list but not enter
    Entry,
};

// Reads one of the builder's reports of an entry it could not read, such as
// "genisoimage: Permission denied. File /folder/a is not readable - ignoring".
SkipReport parseSkipReport(const QByteArray& line, const QByteArray& folderPrefix,
                           SkippedEntry& entry)
{
    struct Form
    {
        QByteArrayView before;
        QByteArrayView after;
        bool isFolder;
    };
    static constexpr std::array<Form, 3> forms = {{
        {". File ", " is not readable - ignoring", false},
        {". Unable to open directory ", "", true},
        {". Non-existent or inaccessible: ", "", false},
    }};
    constexpr QByteArrayView builderPrefix = "genisoimage: ";

    if (!line.startsWith(builderPrefix))
        return SkipReport::None;
    for (const Form& form : forms) {
        // Joining the folder prefix to the form's words ties the match to paths under this folder;
        // a report about another path stays an ordinary message.
        const QByteArray marker = form.before.toByteArray() + folderPrefix;
        const qsizetype markerAt = line.indexOf(marker, builderPrefix.size());
        const qsizetype pathStart = markerAt + marker.size();
        // The size test matters when the ending overlaps the marker: without it the length passed
        // to sliced() below could be negative.
        if (markerAt < 0 || !line.endsWith(form.after) ||
            line.size() - pathStart < form.after.size())
            continue;
        QByteArray path = line.sliced(pathStart, line.size() - pathStart - form.after.size());
        // A folder given as "/" reaches the builder as "//"; the folder itself ends in "/".
        while (path.startsWith('/'))
            path.remove(0, 1);
        // Trailing slashes go before the last name is taken, or "sub/" would give an empty one.
        while (path.endsWith('/'))
            path.chop(1);
        const QByteArray lastName = path.sliced(path.lastIndexOf('/') + 1);
        if (lastName == "." || lastName == "..")
            return SkipReport::PseudoEntry;
        // Reached only for a real entry, so the other two results leave the caller's entry
        // untouched. An empty path is the folder itself, reported as ".".
        entry.path = path.isEmpty() ? QStringLiteral(".") : QFile::decodeName(path);
        entry.isFolder = form.isFolder;
        // The reason is what stands between the program's name and the marker: "Permission denied"
        // in the example above.
        entry.reason = QString::fromLocal8Bit(
            line.sliced(builderPrefix.size(), markerAt - builderPrefix.size()));
        return SkipReport::Entry;
    }
    return SkipReport::None;
}

// "genisoimage: No space left on device. cannot fwrite 32768*1": the system's reason, then what
// failed.
bool isGenisoimageWriteFailure(QByteArrayView line)
{
    return line.startsWith("genisoimage: ") && line.contains(". cannot fwrite ");
}

} // namespace

BuilderLine classifyGenisoimageLine(const QByteArray& line, const QByteArray& folderPrefix)
{
    BuilderLine result;
    if (const auto percent = percentAndRest(line)) {
        result.kind = BuilderLine::Kind::Progress;
        // Hundredths divided as integers round down: 4217 gives 42, and 9999 gives 99, so 100
        // appears only at 10000.
        result.percent = percent->first / 100;
        result.percentHundredths = percent->first;
        result.estimatedFinish = estimatedFinishOf(line, DayPadding::Space);
        return result;
    }
    if (line.trimmed().isEmpty() || isClosingTotal(line)) {
        result.kind = BuilderLine::Kind::Noise;
        return result;
    }
    if (isShortNameReport(line)) {
        result.kind = BuilderLine::Kind::ShortName;
        return result;
    }
    // With an empty prefix the marker would be the form's words alone and match any path, so such
    // lines fall through to messages.
    if (!folderPrefix.isEmpty()) {
        switch (parseSkipReport(line, folderPrefix, result.skipped)) {
        case SkipReport::Entry:
            result.kind = BuilderLine::Kind::Skipped;
            return result;
        case SkipReport::PseudoEntry:
            result.kind = BuilderLine::Kind::Noise;
            return result;
        case SkipReport::None:
            break;
        }
    }
    result.kind = BuilderLine::Kind::Message;
    // A failed write remains a message and is only flagged, so its text still reaches the caller.
    result.imageWriteFailed = isGenisoimageWriteFailure(line);
    return result;
}

std::optional<qint64> printedGenisoimageBlocks(const QByteArray& output)
{
    constexpr QByteArrayView intro = "Total extents scheduled to be written = ";
    for (const QByteArray& line : LineSplitter::split(output)) {
        if (!line.startsWith(intro))
            continue;
        bool ok = false;
        const qint64 blocks = line.sliced(intro.size()).trimmed().toLongLong(&ok);
        // A number that does not parse, or is zero or negative, does not end the search: a later
        // line may still give the size.
        if (ok && blocks > 0)
            return blocks;
    }
    return std::nullopt;
}

std::optional<int> parseGenisoimagePercent(QByteArrayView line)
{
    // Same division as in classifyGenisoimageLine, so both give the same whole percentage for a
    // line.
    if (const auto percent = percentAndRest(line))
        return percent->first / 100;
    return std::nullopt;
}

std::optional<QDateTime> parseGenisoimageEstimatedFinish(QByteArrayView line)
{
    return estimatedFinishOf(line, DayPadding::Space);
}
