#include "builders/xorriso/XorrisoOutput.h"

#include "builders/LineSplitter.h"

#include <initializer_list>

namespace {

bool startsWithAny(QByteArrayView line, std::initializer_list<QByteArrayView> prefixes)
{
    for (const QByteArrayView prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

// Its words on the links and special files it leaves out of the Joliet tree, which the box's
// note lists in full: 1.5.4 names each one ("libisofs: WARNING : Cannot add /PATH to Joliet
// tree. Symlinks can only be added to a Rock Ridge tree.", or "Special files can only …");
// from 1.5.6 on it names the first of each kind, says "More symbolic links were omitted from
// Joliet tree." (or "More special files …") and ends with "Number of symbolic links omitted
// from Joliet tree: N" (or "Number of special files …").
bool isJolietOmission(QByteArrayView line)
{
    constexpr QByteArrayView warning = "libisofs: WARNING : ";
    if (!line.startsWith(warning))
        return false;
    const QByteArrayView text = line.sliced(warning.size());
    if (text.startsWith("Cannot add "))
        return text.endsWith(" to Joliet tree. Symlinks can only be added to a Rock Ridge tree.") ||
               text.endsWith(" to Joliet tree. Special files can only be added to a Rock Ridge "
                             "tree.");
    for (const QByteArrayView kind :
         {QByteArrayView("symbolic links"), QByteArrayView("special files")}) {
        const QByteArray more = "More " + kind.toByteArray() + " were omitted from Joliet tree.";
        const QByteArray count = "Number of " + kind.toByteArray() + " omitted from Joliet tree: ";
        if (text == more || (text.startsWith(count) && allDigits(text.sliced(count.size()))))
            return true;
    }
    return false;
}

// "xorriso 1.5.4 : RockRidge filesystem manipulator, libburnia project.": "1.5.4"; empty for any
// other line.
QByteArray xorrisoVersionOf(QByteArrayView line)
{
    constexpr QByteArrayView intro = "xorriso ";
    constexpr QByteArrayView banner = " : RockRidge filesystem manipulator, libburnia project.";
    if (!line.startsWith(intro) || !line.endsWith(banner) ||
        line.size() <= intro.size() + banner.size())
        return {};
    return line.sliced(intro.size(), line.size() - intro.size() - banner.size()).toByteArray();
}

bool isXorrisoNoise(QByteArrayView line)
{
    constexpr QByteArrayView update = "xorriso : UPDATE :";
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
    if (isJolietOmission(line))
        return true;
    if (!xorrisoVersionOf(line).isEmpty())
        return true;
    return startsWithAny(line, {"Drive current:", "Media current:", "Media status :",
                                "Media summary:", "Added to ISO image:", "ISO image produced:",
                                "Written to medium :", "Writing to '"}) &&
           !line.contains("FAILURE") && !line.contains("SORRY");
}

// libisofs checks where its tree and image end against where it planned them to end, and says so
// when they differ: "libisofs: FATAL : Image is most likely damaged. Calculated/written tree end
// address mismatch.", exit 32.
bool saysImageDamaged(QByteArrayView line)
{
    return line.startsWith("libisofs: FATAL : Image is most likely damaged.");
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
        result.imageDamaged = saysImageDamaged(line);
    } else {
        result.builderVersion = xorrisoVersionOf(line);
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
        if (allDigits(trimmed) && trimmed.size() <= 18)
            blocks = trimmed.toLongLong();
    }
    return blocks && *blocks > 0 ? blocks : std::nullopt;
}
