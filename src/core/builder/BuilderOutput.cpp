#include "builder/BuilderOutput.h"

#include "builder/LineSplitter.h"

#include <QFile>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

namespace {

constexpr qsizetype QuotedHeadLines = 4;
constexpr qsizetype QuotedTailLines = 4;

bool isDigit(char c)
{
    return c >= '0' && c <= '9';
}

int digitsValue(QByteArrayView digits)
{
    // Neither digits nor overflow are checked here: parseCtimeDate() passes at most four
    // characters, and only after allDigits() has accepted them.
    int value = 0;
    for (const char c : digits)
        value = value * 10 + (c - '0');
    return value;
}

bool allDigits(QByteArrayView text)
{
    for (const char c : text) {
        if (!isDigit(c))
            return false;
    }
    // Empty text is not a number, which keeps blank lines from counting as a block count.
    return !text.isEmpty();
}

// The percentage of a progress line, in hundredths, and where the text after "% done" starts.
std::optional<std::pair<int, qsizetype>> percentAndRest(QByteArrayView line)
{
    constexpr QByteArrayView percentSuffix = "% done";
    constexpr int maxWholeDigits = 3;

    qsizetype at = 0;
    while (at < line.size() && line[at] == ' ')
        ++at;

    int whole = 0;
    const qsizetype wholeStart = at;
    while (at < line.size() && isDigit(line[at]) && at - wholeStart < maxWholeDigits)
        whole = whole * 10 + (line[at++] - '0');
    if (at == wholeStart)
        return std::nullopt;

    if (line.size() - at < 3 || line[at] != '.' || !isDigit(line[at + 1]) || !isDigit(line[at + 2]))
        return std::nullopt;
    if (!line.sliced(at + 3).startsWith(percentSuffix))
        return std::nullopt;
    if (whole > 100)
        return std::nullopt;
    const int hundredths = whole * 100 + (line[at + 1] - '0') * 10 + (line[at + 2] - '0');
    return std::pair{std::min(hundredths, 10000), at + 3 + percentSuffix.size()};
}

// Index of the three-letter name in the list, or -1.
template <std::size_t N>
int nameIndex(const std::array<QByteArrayView, N>& names, QByteArrayView name)
{
    for (std::size_t i = 0; i < N; ++i) {
        if (names[i] == name)
            return int(i);
    }
    return -1;
}

// How a builder writes the day of the month below 10: genisoimage as C's asctime does
// ("Jan  2"), xorriso with a zero ("Jan 02").
enum class DayPadding
{
    Space,
    Zero,
};

// A date as "Www Mmm dd hh:mm:ss yyyy" (C's asctime, its newline already cut off): the day
// of the month is padded to two places, the time zero-padded, the year in full.
std::optional<QDateTime> parseCtimeDate(QByteArrayView text, DayPadding padding)
{
    static constexpr std::array<QByteArrayView, 7> weekdays = {"Mon", "Tue", "Wed", "Thu",
                                                               "Fri", "Sat", "Sun"};
    static constexpr std::array<QByteArrayView, 12> months = {
        "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    constexpr qsizetype dateLength = 24;

    if (text.size() != dateLength || text[3] != ' ' || text[7] != ' ' || text[10] != ' ' ||
        text[13] != ':' || text[16] != ':' || text[19] != ' ')
        return std::nullopt;
    const int weekday = nameIndex(weekdays, text.first(3));
    const int month = nameIndex(months, text.sliced(4, 3));
    const bool dayPadded = text[8] == (padding == DayPadding::Space ? ' ' : '0');
    const QByteArrayView dayDigits = text.sliced(dayPadded ? 9 : 8, dayPadded ? 1 : 2);
    const QByteArrayView hour = text.sliced(11, 2);
    const QByteArrayView minute = text.sliced(14, 2);
    const QByteArrayView second = text.sliced(17, 2);
    const QByteArrayView year = text.sliced(20, 4);
    if (weekday < 0 || month < 0 || !allDigits(dayDigits) || dayDigits[0] == '0' ||
        !allDigits(hour) || !allDigits(minute) || !allDigits(second) || !allDigits(year) ||
        year[0] == '0')
        return std::nullopt;

    const QDate date(digitsValue(year), month + 1, digitsValue(dayDigits));
    const QTime time(digitsValue(hour), digitsValue(minute), digitsValue(second));
    if (!date.isValid() || !time.isValid() || date.dayOfWeek() != weekday + 1)
        return std::nullopt;
    // A local time skipped by a daylight saving change is not a valid moment.
    const QDateTime moment(date, time, Qt::LocalTime);
    if (!moment.isValid() || moment.time() != time)
        return std::nullopt;
    return moment;
}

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
    // Looked for anywhere in the line, since other text may stand before these words.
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
    // The name ends at the first blank, which must lie beyond the intro so that the name is not
    // empty; a missing blank gives -1 and fails the same test. The middle with its two blanks must
    // follow at once.
    const qsizetype blank = line.indexOf(' ', intro.size());
    return blank > intro.size() && line.sliced(blank).startsWith(middle);
}

// Three outcomes, so that a report about "." or ".." can be dropped as noise while a line that is
// no report at all goes on to be a message.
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
    // The words around the path: the folder prefix and path follow "before" directly, and "after"
    // must close the line. An empty "after" lets the path run to the end.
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
        // The folder is part of the marker, so a report about a path elsewhere does not match.
        // With the prefix "/data/", the line "genisoimage: Permission denied. File /data/a is not
        // readable - ignoring" gives the path "a" and the reason "Permission denied".
        const QByteArray marker = form.before.toByteArray() + folderPrefix;
        const qsizetype markerAt = line.indexOf(marker, builderPrefix.size());
        const qsizetype pathStart = markerAt + marker.size();
        // When the marker is not found, pathStart means nothing, so markerAt is tested before
        // pathStart is used. The size test keeps the path's length below from going negative.
        if (markerAt < 0 || !line.endsWith(form.after) ||
            line.size() - pathStart < form.after.size())
            continue;
        QByteArray path = line.sliced(pathStart, line.size() - pathStart - form.after.size());
        // A folder given as "/" reaches the builder as "//"; the folder itself ends in "/".
        while (path.startsWith('/'))
            path.remove(0, 1);
        while (path.endsWith('/'))
            path.chop(1);
        // Without a slash lastIndexOf() gives -1, so the slice starts at 0 and the whole path is
        // the last name. "sub/." and a plain ".." both end here as pseudo entries.
        const QByteArray lastName = path.sliced(path.lastIndexOf('/') + 1);
        if (lastName == "." || lastName == "..")
            return SkipReport::PseudoEntry;
        // An empty path is the walked folder itself. Its "." is filled in only after the pseudo
        // entry test, which would otherwise drop the report as noise. The entry is written to in
        // this branch alone.
        entry.path = path.isEmpty() ? QStringLiteral(".") : QFile::decodeName(path);
        entry.isFolder = form.isFolder;
        entry.reason = QString::fromLocal8Bit(
            line.sliced(builderPrefix.size(), markerAt - builderPrefix.size()));
        return SkipReport::Entry;
    }
    return SkipReport::None;
}

QByteArray folderPrefixOf(const QString& folder)
{
    // "/data" and "/data//" both give "/data/", and "/" gives "/": the slashes are cut off first
    // and exactly one is put back.
    QByteArray prefix = QFile::encodeName(folder);
    while (prefix.endsWith('/'))
        prefix.chop(1);
    return prefix + '/';
}

bool startsWithAny(QByteArrayView line, std::initializer_list<QByteArrayView> prefixes)
{
    for (const QByteArrayView prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

bool isXorrisoNoise(QByteArrayView line)
{
    constexpr QByteArrayView update = "xorriso : UPDATE :";
    constexpr QByteArrayView jolietLink = "libisofs: WARNING : Cannot add ";
    constexpr QByteArrayView jolietLinkEnd =
        " to Joliet tree. Symlinks can only be added to a Rock Ridge tree.";
    // Its notes say what it assumed (the local charset, which the request sets anyway); its
    // warning on a label that is not ISO 9660's d-characters comes with every lowercase label,
    // which it keeps as given, as genisoimage does.
    constexpr QByteArrayView note = "xorriso : NOTE : ";
    constexpr QByteArrayView label =
        "xorriso : WARNING : -volid text does not comply to ISO 9660 / ECMA 119 rules";
    // Nor its warning on a label with a blank, a slash or a letter past ASCII (the default
    // "Image ISO" among them), which genisoimage writes the same without a word.
    constexpr QByteArrayView mountPointLabel =
        "xorriso : WARNING : -volid text problematic as automatic mount point name";
    if (line.trimmed().isEmpty() || line.startsWith(update) || line.startsWith(note) ||
        line == label || line == mountPointLabel)
        return true;
    if (line.startsWith(jolietLink) && line.endsWith(jolietLinkEnd))
        return true;
    // "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project."
    if (line.startsWith("xorriso ") && line.endsWith(" : RockRidge filesystem manipulator, "
                                                     "libburnia project."))
        return true;
    return startsWithAny(line, {"Drive current:", "Media current:", "Media status :",
                                "Media summary:", "Added to ISO image:", "ISO image produced:",
                                "Written to medium :", "Writing to '"}) &&
           !line.contains("FAILURE") && !line.contains("SORRY");
}

std::optional<QDateTime> estimatedFinishOf(QByteArrayView line, DayPadding padding)
{
    constexpr QByteArrayView finishIntro = ", estimate finish ";
    const auto percent = percentAndRest(line);
    if (!percent)
        return std::nullopt;
    const QByteArrayView rest = line.sliced(percent->second);
    if (!rest.startsWith(finishIntro))
        return std::nullopt;
    return parseCtimeDate(rest.sliced(finishIntro.size()), padding);
}

// "genisoimage: No space left on device. cannot fwrite 32768*1": the system's reason, then what
// failed.
bool isGenisoimageWriteFailure(QByteArrayView line)
{
    return line.startsWith("genisoimage: ") && line.contains(". cannot fwrite ");
}

// libburn's report of a write that failed, the system's reason at its end: "libburn : SORRY :
// Cannot write desired amount of 32768 bytes. write(2) returned -1. : No space left on device".
constexpr QByteArrayView xorrisoWriteFailure = "libburn : SORRY : Cannot write desired amount of ";

// A count in blocks as xorriso writes it, "30904s".
std::optional<qint64> xorrisoBlocks(QByteArrayView text)
{
    if (!text.endsWith('s') || text.size() > 19 || !allDigits(text.chopped(1)))
        return std::nullopt;
    return text.chopped(1).toLongLong();
}

// "xorriso : FAILURE : Image size 30904s exceeds free space on media 10240s"
std::optional<RoomShortfall> xorrisoRoomShortfall(QByteArrayView line)
{
    constexpr QByteArrayView intro = "xorriso : FAILURE : Image size ";
    constexpr QByteArrayView middle = " exceeds free space on media ";
    if (!line.startsWith(intro))
        return std::nullopt;
    const QByteArrayView rest = line.sliced(intro.size());
    const qsizetype at = rest.indexOf(middle);
    if (at < 0)
        return std::nullopt;
    const std::optional<qint64> image = xorrisoBlocks(rest.first(at));
    const std::optional<qint64> room = xorrisoBlocks(rest.sliced(at + middle.size()));
    if (!image || !room)
        return std::nullopt;
    return RoomShortfall{*image, *room};
}

} // namespace

BuilderLine classifyXorrisoLine(const QByteArray& line)
{
    constexpr QByteArrayView update = "xorriso : UPDATE :";
    BuilderLine result;
    if (line.startsWith(update)) {
        const QByteArrayView rest = QByteArrayView(line).sliced(update.size());
        if (const auto percent = percentAndRest(rest)) {
            result.kind = BuilderLine::Kind::Progress;
            result.percent = percent->first / 100;
            result.percentHundredths = percent->first;
            result.estimatedFinish = estimatedFinishOf(rest, DayPadding::Zero);
            return result;
        }
    }
    result.kind = isXorrisoNoise(line) ? BuilderLine::Kind::Noise : BuilderLine::Kind::Message;
    if (result.kind == BuilderLine::Kind::Message) {
        result.imageWriteFailed = line.startsWith(xorrisoWriteFailure);
        result.roomShortfall = xorrisoRoomShortfall(line);
    }
    return result;
}

bool xorrisoCaughtStopSignal(const QByteArray& output)
{
    constexpr QByteArrayView intro = "UNIX-SIGNAL:  ";
    for (const QByteArray& line : LineSplitter::split(output)) {
        if (!line.startsWith(intro))
            continue;
        const QByteArrayView rest = QByteArrayView(line).sliced(intro.size());
        const qsizetype blank = rest.indexOf(' ');
        const QByteArrayView name = blank < 0 ? rest : rest.first(blank);
        if (name == "SIGINT" || name == "SIGTERM" || name == "SIGHUP")
            return true;
    }
    return false;
}

std::optional<qint64> printedXorrisoBlocks(const QByteArray& output)
{
    std::optional<qint64> blocks;
    for (const QByteArray& line : LineSplitter::split(output)) {
        const QByteArray trimmed = line.trimmed();
        // Eighteen digits always fit a qint64, whose largest value has nineteen, so the conversion
        // cannot overflow. A later line of digits replaces an earlier one: the last in the output
        // counts.
        if (allDigits(trimmed) && trimmed.size() <= 18)
            blocks = trimmed.toLongLong();
    }
    // The sign is tested after the loop, so a last line of "0" gives nothing even when a larger
    // number came before it.
    return blocks && *blocks > 0 ? blocks : std::nullopt;
}

std::optional<int> parsePercent(QByteArrayView line)
{
    if (const auto percent = percentAndRest(line))
        return percent->first / 100;
    return std::nullopt;
}

std::optional<QDateTime> parseEstimatedFinish(QByteArrayView line)
{
    return estimatedFinishOf(line, DayPadding::Space);
}

QString withoutPayloadDirectory(QString text, const QString& payloadDirectory)
{
    // With an empty directory the text to remove would be a bare "/", and every slash would vanish
    // from the message.
    if (payloadDirectory.isEmpty())
        return text;
    return text.remove(payloadDirectory + QLatin1Char('/'));
}

BuilderLine classifyBuilderLine(const QByteArray& line, const QByteArray& folderPrefix)
{
    BuilderLine result;
    if (const auto percent = percentAndRest(line)) {
        result.kind = BuilderLine::Kind::Progress;
        result.percent = percent->first / 100;
        result.percentHundredths = percent->first;
        result.estimatedFinish = parseEstimatedFinish(line);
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
    result.imageWriteFailed = isGenisoimageWriteFailure(line);
    return result;
}

std::optional<qint64> printedImageBlocks(const QByteArray& output)
{
    constexpr QByteArrayView intro = "Total extents scheduled to be written = ";
    for (const QByteArray& line : LineSplitter::split(output)) {
        if (!line.startsWith(intro))
            continue;
        bool ok = false;
        const qint64 blocks = line.sliced(intro.size()).trimmed().toLongLong(&ok);
        // A line whose number is malformed or not positive is passed over and the search goes on;
        // the first good one wins, unlike in printedXorrisoBlocks().
        if (ok && blocks > 0)
            return blocks;
    }
    return std::nullopt;
}

QByteArray builderFolderPrefix(const QString& folder)
{
    // An empty folder must not reach folderPrefixOf(), which would turn it into "/", the start of
    // every absolute path.
    return folder.isEmpty() ? QByteArray() : folderPrefixOf(folder);
}

QStringList builderMessages(const QByteArray& output, const QString& payloadDirectory,
                            const QString& folder)
{
    const QByteArray folderPrefix = builderFolderPrefix(folder);
    QStringList messages;
    for (const QByteArray& line : LineSplitter::split(output)) {
        // The raw bytes are classified, because the folder prefix is in the encoding of file
        // names; only lines that are kept get decoded and lose the payload directory.
        if (classifyBuilderLine(line, folderPrefix).kind == BuilderLine::Kind::Message)
            messages.append(
                withoutPayloadDirectory(QString::fromLocal8Bit(line), payloadDirectory));
    }
    return messages;
}

QString quotedMessages(const QStringList& messages)
{
    // Eight messages are shown whole. Of nine, the first four and the last four remain, so the "…"
    // stands for at least one message.
    if (messages.size() <= QuotedHeadLines + QuotedTailLines)
        return messages.join(QLatin1Char('\n'));
    return (messages.first(QuotedHeadLines) + QStringList{QStringLiteral("…")} +
            messages.last(QuotedTailLines))
        .join(QLatin1Char('\n'));
}

QList<SkippedEntry> skippedEntries(const QByteArray& output, const QString& folder)
{
    const QByteArray folderPrefix = builderFolderPrefix(folder);
    QList<SkippedEntry> entries;
    for (const QByteArray& line : LineSplitter::split(output)) {
        // Not const, so that the skipped entry can be moved into the list.
        BuilderLine classified = classifyBuilderLine(line, folderPrefix);
        if (classified.kind == BuilderLine::Kind::Skipped)
            entries.append(std::move(classified.skipped));
    }
    return entries;
}
