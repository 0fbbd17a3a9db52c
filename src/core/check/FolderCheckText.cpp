/*
 * Turns the report of a folder check into the texts a person reads: a refusal, a question before
 * the build, or notes after it, each with a main text and details. Findings become Section values,
 * and addItems gives them a brief and a full line per kept item. For the refusal and the question,
 * mainText has composedText lay out the sections with fewer and fewer items until the text fits;
 * the notes join their sentences as they are. detailsText writes the longer lists for all three.
 * No state outlives a call, and much of the wording follows the builder the report is judged for.
 */
#include "check/FolderCheckText.h"

#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "builders/genisoimage/GenisoimageLimits.h"
#include "builders/xorriso/XorrisoLimits.h"
#include "check/FolderCheck.h"
#include "check/ImageSize.h"
#include "support/DisplayName.h"
#include "support/TextNumbers.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

// The context of these texts in the catalogues.
struct FolderCheckText
{
    // The macro gives the struct a static tr() that looks texts up under the name passed here.
    // With another name, the translations already in the catalogues would no longer be found.
    Q_DECLARE_TR_FUNCTIONS(FolderCheckText)
};

// Where a message box wraps a line, about: its text is some 500 pixels wide.
constexpr qsizetype CharsPerLine = 60;
// Where mainText starts for a refusal. It counts down from here, the same number for each section,
// so fewer items, or none, may show.
constexpr int MaxItemsPerKind = 3;
// The starting point for the question, which has two sections at most.
constexpr int MaxQuestionItems = 10;
// Its four characters come off the width composedText leaves to an item.
const QString ItemIndent = QStringLiteral("    ");

// Sizes are written as the language of the texts writes them: the default locale.
QString dataSize(qint64 bytes)
{
    // A QLocale made on each call follows a default locale set later. IEC units step by 1,024, so
    // 5,000,000,000 bytes / 1,073,741,824 gives 4.66 GiB.
    return QLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

// The count is passed twice: as the int with which tr() picks the plural form, and through
// number() for the digits shown, which thus come from the 64-bit value and not from that int.
QString bytesText(qint64 bytes)
{
    return FolderCheckText::tr("%1 bytes", nullptr, formCount(bytes)).arg(number(bytes));
}

// "4.66 GiB (5,000,000,000 bytes)", or "1,000 bytes" when that says it all.
QString sizeText(qint64 bytes)
{
    const QString exact = bytesText(bytes);
    // Below 1,024 there is no larger unit to round to, and both forms would say the same. From
    // 1,024 on the rounded size comes first, as in "1.00 KiB (1,024 bytes)".
    return bytes < 1024 ? exact : dataSize(bytes) + QStringLiteral(" (") + exact + QLatin1Char(')');
}

// The quotation marks belong to the translated text, so a language can use its own. The second
// argument is part of the key in the catalogue as well as a hint to translators: changing it loses
// the translation.
QString quoted(const QString& text)
{
    return FolderCheckText::tr("\"%1\"", "a quoted name").arg(text);
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& parts)
{
    // A single part needs no joining word and an empty list gives an empty string. Past this point
    // first() and last() have at least two parts to work on.
    if (parts.size() <= 1)
        return parts.join(QString());
    // With a, b and c the text starts as "a", the loop stops before the last part and makes "a,
    // b", and the final pattern gives "a, b and c". Both arguments go into one arg() call because
    // a part may be a file name: if it holds "%2" itself, a chained second call would fill that in
    // too.
    QString text = parts.first();
    for (qsizetype i = 1; i + 1 < parts.size(); ++i)
        text = FolderCheckText::tr("%1, %2", "the items of a list but the last")
                   .arg(text, parts.at(i));
    return FolderCheckText::tr("%1 and %2", "a list's last item").arg(text, parts.last());
}

// "a", "a or b".
QString alternatives(const QStringList& parts)
{
    // value(0) gives an empty string for an empty list, where first() would be out of range. Three
    // parts read "a or b or c".
    QString text = parts.value(0);
    for (qsizetype i = 1; i < parts.size(); ++i)
        text = FolderCheckText::tr("%1 or %2").arg(text, parts.at(i));
    return text;
}

// Works on its own copy and changes just the first UTF-16 unit, so a text that starts with a digit
// ("3 names differ") comes back as it was. The test keeps at(0) away from an empty string.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// A folder is the one kind that gets a mark, a trailing '/'. The default kind serves callers that
// have just a path or show the kind in another way; to get the mark for a folder, its kind must be
// passed.
QString entryText(const QByteArray& path, EntryKind kind = EntryKind::RegularFile)
{
    const QString text = displayLocalName(path);
    return kind == EntryKind::Folder ? text + QLatin1Char('/') : text;
}

// One kind of finding: its sentence (with the remedy, without its closing ':' or '.') and its
// occurrences.
struct Section
{
    // A section with a sentence and no title shows in the main text alone, as detailsText passes
    // over untitled ones. The reverse also occurs: jolietNotes and detailsSection leave the
    // sentence empty and use the details alone.
    explicit Section(QString text, QString title = {})
        : sentence(std::move(text)), detailsTitle(std::move(title))
    {}

    // composedText adds the closing ':' or '.', depending on whether items follow. Sentences for
    // the success notes do not pass through it and so end with their own full stop.
    QString sentence;
    QStringList briefItems;  // for the main text, cut to fit there
    QString detailsTitle;    // empty: nothing in the details
    QStringList detailItems; // every kept occurrence, in full
    QString detailsNote;     // a remedy under the details title
    // Can be larger than the item lists, which hold just what the check kept. The "and more" lines
    // are worked out from this number, not from the lists.
    qint64 count = 0;        // every occurrence, kept or not
    // detailsText subtracts these from the rest, so that they are not announced as "not listed".
    // It stays 0 for every section but the one detailsSection makes.
    qint64 summarized = 0;   // of count, those the note tells of, not listed
};

// One line for a whole group of names. maxNameLength applies to each name by itself, so that a
// long one does not push the others out of sight. Names "a*b" and "a?b" that both become "a_b" in
// the folder photos read: "a*b" and "a?b" → "a_b" in photos/.
QString clashText(const NameClash& clash, qsizetype maxNameLength)
{
    QStringList names;
    for (const QByteArray& name : clash.names)
        names.append(quoted(elidedMiddle(displayLocalName(name), maxNameLength)));
    // An empty jolietName means that the names match in their first 103 bytes and no further, so
    // there is no common name to put after the arrow and the reason is given instead.
    QString text =
        clash.jolietName.isEmpty()
            ? FolderCheckText::tr("%1 (the same first 103 bytes)").arg(listed(names))
            : listed(names) + QStringLiteral(" → ") +
                  quoted(elidedMiddle(displayJolietName(clash.jolietName), maxNameLength));
    // An empty folder path is the top of the checked folder, which needs no "in".
    if (!clash.folder.isEmpty()) {
        text = FolderCheckText::tr("%1 in %2", "names in a folder")
                   .arg(text, entryText(clash.folder, EntryKind::Folder));
    }
    return text;
}

// Describes each kept item twice, with describe(item, true) for the main text and describe(item,
// false) for the details; many callers ignore the flag. The count comes from the findings, since
// items may hold fewer than were met. Call it once per section: a second call would append to the
// lists but replace the count.
template <typename T, typename Describe>
void addItems(Section& section, const CheckFindings<T>& findings, Describe describe)
{
    section.count = findings.count;
    for (const T& item : findings.items) {
        section.briefItems.append(describe(item, true));
        section.detailItems.append(describe(item, false));
    }
}

// Builds the sections in the order the message shows them. Each cause that makes refusedFor() true
// needs its section here, or the message would be its opening line alone. The lists named after
// one builder are also tested against report.builder, because a report that has not been through
// judgeFor() can hold those of both. The findings under judged() belong to one builder already and
// need no such test.
QList<Section> refusalSections(const FolderCheckReport& report)
{
    QList<Section> sections;
    // No details title here or in the other sections without items: the sentence says it all, and
    // detailsText leaves them out.
    if (report.unknownCharset) {
        sections.append(Section(FolderCheckText::tr("The image builder does not know the charset "
                                                    "%1. Choose another one")
                                    .arg(report.charset.name())));
    }
    // The estimate does not go above what the builder writes, hence "at least". The plural form
    // follows the free bytes, the subject of "are free".
    if (report.notEnoughSpace()) {
        sections.append(Section(
            FolderCheckText::tr("The image needs at least %1 but only %2 are free at the output "
                                "folder. Free some space or choose another folder",
                                nullptr, formCount(report.freeBytes))
                .arg(sizeText(report.estimatedBytes()), sizeText(report.freeBytes))));
    }
    // The text gives MaxImageBlocks - 1 as the highest count, so MaxImageBlocks itself is already
    // one too many.
    if (report.tooManyBlocks()) {
        sections.append(Section(FolderCheckText::tr("The image would need at least %1 blocks of %2 "
                                                    "bytes; an image counts at most %3. Leave part "
                                                    "of the folder out")
                                    .arg(number(report.estimatedBlocks), number(ImageBlockBytes),
                                         number(MaxImageBlocks - 1))));
    }
    if (!report.genisoimageLargeFiles.isEmpty() && report.builder == BuilderKind::Genisoimage) {
        // The two sentences stay separate, whole literals, so that each can be translated as a
        // unit. tr() fills in %Ln at once and leaves %1, which the arg() call below sets for
        // whichever sentence was chosen.
        const qint64 n = report.genisoimageLargeFiles.count;
        // A copy without xorriso never speaks of it.
        const QString sentence =
            isBuilderEmbedded(BuilderKind::Xorriso)
                ? FolderCheckText::tr("%Ln files are too large for the image builder "
                                      "genisoimage (over %1 bytes), and xorriso, which can store "
                                      "them, is not used for this build. Split them or move "
                                      "them out",
                                      nullptr, formCount(n))
                : FolderCheckText::tr("%Ln files are too large for the image builder "
                                      "genisoimage (over %1 bytes), the only one in this copy of "
                                      "Tavrenix. Split them or move them out",
                                      nullptr, formCount(n));
        Section section(sentence.arg(number(MaxGenisoimageFileBytes)),
                        FolderCheckText::tr("Files too large for an image"));
        // The main text gets the rounded size, which is short enough for one line, and the details
        // the exact bytes, where a file just over the limit can be told from one at it.
        addItems(section, report.genisoimageLargeFiles, [](const LargeFile& file, bool brief) {
            return entryText(file.path) +
                   QStringLiteral(" (%1)").arg(brief ? dataSize(file.size) : bytesText(file.size));
        });
        sections.append(section);
    }
    if (!report.xorrisoLargeFiles.isEmpty() && report.builder == BuilderKind::Xorriso) {
        Section section(FolderCheckText::tr("%Ln files are too large for the image builder "
                                            "xorriso (over %1 bytes). Split them or move them out",
                                            nullptr, formCount(report.xorrisoLargeFiles.count))
                            .arg(number(MaxXorrisoFileBytes)),
                        FolderCheckText::tr("Files too large for an image"));
        addItems(section, report.xorrisoLargeFiles, [](const LargeFile& file, bool brief) {
            return entryText(file.path) +
                   QStringLiteral(" (%1)").arg(brief ? dataSize(file.size) : bytesText(file.size));
        });
        sections.append(section);
    }
    // With likely charsets found, the sentence names them and advises that choice. For UTF-8 with
    // ISO-8859-1 and ISO-8859-15 as candidates it reads "... not valid UTF-8 (they look like
    // ISO-8859-1 or ISO-8859-15)". Without any, the choice is left to the reader.
    if (!report.judged().invalidNames.isEmpty()) {
        const int n = formCount(report.judged().invalidNames.count);
        // UTF-8 gets one fixed spelling, whatever name the charset object carries; the section
        // title uses it too.
        const QString charset =
            report.charset.isUtf8() ? QStringLiteral("UTF-8") : report.charset.name();
        const QString sentence =
            report.judged().likelyCharsets.isEmpty()
                ? FolderCheckText::tr("%Ln names are not valid %1: choose the charset they are "
                                      "written in or rename them",
                                      nullptr, n)
                      .arg(charset)
                : FolderCheckText::tr("%Ln names are not valid %1 (they look like %2): choose that "
                                      "charset or rename them",
                                      nullptr, n)
                      .arg(charset, alternatives(report.judged().likelyCharsets));
        Section section(sentence, FolderCheckText::tr("Names not valid %1").arg(charset));
        addItems(section, report.judged().invalidNames,
                 [](const QByteArray& path, bool) { return entryText(path); });
        sections.append(section);
    }
    if (!report.judged().beyondBmpNames.isEmpty()) {
        Section section(FolderCheckText::tr("%Ln names hold emoji or other characters that the "
                                            "Joliet tree (what Windows shows) cannot store. "
                                            "Rename them",
                                            nullptr,
                                            formCount(report.judged().beyondBmpNames.count)),
                        FolderCheckText::tr("Names with characters beyond U+FFFF"));
        addItems(section, report.judged().beyondBmpNames,
                 [](const QByteArray& path, bool) { return entryText(path); });
        sections.append(section);
    }
    if (!report.judged().nameClashes.isEmpty()) {
        Section section(FolderCheckText::tr("%Ln groups of names would share one name in the "
                                            "Joliet tree (what Windows shows). Rename all but one "
                                            "of each",
                                            nullptr, formCount(report.judged().nameClashes.count)),
                        FolderCheckText::tr("Names that share one name in the Joliet tree"));
        // For the main text each name is cut to 20 characters. Two of them and their Joliet name,
        // with quotes, " and " and the arrow, still make 22 + 5 + 22 + 3 + 22 = 74 characters, so
        // composedText may cut the line again. A limit of 1000 leaves names whole in the details,
        // as a Linux file name has 255 bytes at most.
        addItems(section, report.judged().nameClashes, [](const NameClash& clash, bool brief) {
            return clashText(clash, brief ? 20 : 1000);
        });
        sections.append(section);
    }
    if (!report.genisoimageUnstorableLinks.isEmpty() &&
        report.builder == BuilderKind::Genisoimage) {
        const qint64 n = report.genisoimageUnstorableLinks.count;
        Section section(FolderCheckText::tr("%Ln link(s) have targets the image cannot "
                                            "hold: shorten the target or make it relative",
                                            nullptr, formCount(n)),
                        FolderCheckText::tr("Links whose targets the image cannot hold"));
        // The line gives the length of the target in bytes and not the target, which may be far
        // too long for a line and whose length is what has to change.
        addItems(section, report.genisoimageUnstorableLinks, [](const UnstorableLink& link, bool) {
            return FolderCheckText::tr("%1 → %2-byte target")
                .arg(entryText(link.path), number(link.targetBytes));
        });
        sections.append(section);
    }
    if (!report.xorrisoUnstorableLinks.isEmpty() && report.builder == BuilderKind::Xorriso) {
        const qint64 n = report.xorrisoUnstorableLinks.count;
        Section section(FolderCheckText::tr("%Ln link(s) have a target of 1,024 bytes or more, "
                                            "or with a part (a name between two '/') longer than "
                                            "255 bytes, which the image builder xorriso cannot "
                                            "write: shorten the target",
                                            nullptr, formCount(n)),
                        FolderCheckText::tr("Links whose targets xorriso cannot write"));
        addItems(section, report.xorrisoUnstorableLinks, [](const UnstorableLink& link, bool) {
            return FolderCheckText::tr("%1 → %2-byte target")
                .arg(entryText(link.path), number(link.targetBytes));
        });
        sections.append(section);
    }
    // These findings were made with the rules of the judged builder, so the branch below chooses
    // just the wording: the limits named differ, and genisoimage has a lower one for folders.
    if (!report.judged().longPaths.isEmpty()) {
        const qint64 n = report.judged().longPaths.count;
        const QString sentence =
            report.builder == BuilderKind::Genisoimage
                ? FolderCheckText::tr("%Ln entries have a path on disk too long for the image "
                                      "builder genisoimage (4,096 bytes or more for a file, "
                                      "4,093 for a folder, the folder's own path included): "
                                      "shorten their names or move the folder up",
                                      nullptr, formCount(n))
                : FolderCheckText::tr("%Ln entries have a path on disk too long for the image "
                                      "builder xorriso (4,096 bytes or more, the folder's own "
                                      "path included): shorten their names or move the folder "
                                      "up",
                                      nullptr, formCount(n));
        Section section(sentence, FolderCheckText::tr("Paths too long for the image builder"));
        addItems(section, report.judged().longPaths, [](const LongPath& path, bool) {
            // An empty path stands for the checked folder itself, which has no name relative to
            // itself and would otherwise show as a blank.
            const QString entry = path.path.isEmpty() ? FolderCheckText::tr("the folder itself")
                                                      : entryText(path.path, path.kind);
            return FolderCheckText::tr("%1 (%2)").arg(entry, bytesText(path.bytes));
        });
        sections.append(section);
    }
    // rrMovedClash() needs both an entry of that name at the top and a folder deep enough to be
    // moved; either alone does no harm. %1 appears twice in the sentence, and arg() fills both.
    // The deep folder is cut to 40 characters because its path stands inside the sentence, where
    // composedText does not shorten it.
    if (report.rrMovedClash() && report.builder == BuilderKind::Genisoimage) {
        sections.append(Section(
            FolderCheckText::tr("The image builder needs the name %1, used at the top of the "
                                "folder, for folders 8 or more levels deep (such as %2). Rename %1")
                .arg(quoted(displayLocalName(report.rrMovedEntry)),
                     elidedMiddle(entryText(report.deepFolder, EntryKind::Folder), 40))));
    }
    if (report.judged().labelBeyondBmp) {
        sections.append(Section(FolderCheckText::tr("The volume label %1 holds an emoji or another "
                                                    "character that the Joliet tree (what Windows "
                                                    "shows) cannot store. Change it")
                                    .arg(quoted(report.label))));
    }
    return sections;
}

// The lines a message box shows for a text: a long line wraps.
qsizetype shownLines(const QString& text)
{
    qsizetype lines = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        lines += std::max<qsizetype>(1, (line.size() + CharsPerLine - 1) / CharsPerLine);
    return lines;
}

// listsAll: the details list every kept item, not only the first MaxDetailItems.
QString composedText(const QString& opening, const QList<Section>& sections,
                     const QStringList& closing, int perSection, bool listsAll)
{
    QStringList lines;
    if (!opening.isEmpty())
        lines.append(opening);
    bool shortened = false;
    bool cutInDetails = false;
    for (const Section& section : sections) {
        // A section without items, or a perSection of 0, gives 0 here; the sentence then closes
        // with '.' instead of announcing a list with ':'.
        const qsizetype shown = std::min<qsizetype>(section.briefItems.size(), perSection);
        lines.append(
            shown > 0
                ? FolderCheckText::tr("%1:", "a finding, its items below").arg(section.sentence)
                : section.sentence + QLatin1Char('.'));
        // What is left over is told on the last item's own line and costs no extra one. With a
        // count of 5 and perSection 3, the third item ends in "… and 2 more".
        for (qsizetype i = 0; i < shown; ++i) {
            // Each item on one line: cut in the middle, the rest of the count after the last.
            const QString more =
                i + 1 == shown && section.count > shown
                    ? QLatin1Char(' ') + FolderCheckText::tr("… and %Ln more", nullptr,
                                                             formCount(section.count - shown))
                    : QString();
            // The width for the item is what remains after the indent and the suffix: " … and 7
            // more" has 13 characters, which leaves 60 - 4 - 13 = 43. Cutting the finished line
            // instead could take away the count.
            const qsizetype room = CharsPerLine - ItemIndent.size() - more.size();
            lines.append(ItemIndent + elidedMiddle(section.briefItems.at(i), room) + more);
        }
        // Compares with the full count, not with the kept items, so it also holds when perSection
        // is 0 and the section has shrunk to its sentence. Sections without items have a count of
        // 0 and do not set it.
        shortened = shortened || section.count > shown;
        cutInDetails = cutInDetails || (!listsAll && section.count > MaxDetailItems);
    }
    // The pointer to the details comes last and appears just when something was left out above. If
    // one section goes beyond MaxDetailItems, the wording with the limit is used for the whole
    // text.
    lines.append(closing);
    if (shortened && !cutInDetails)
        lines.append(FolderCheckText::tr("The details list every one."));
    else if (shortened)
        lines.append(FolderCheckText::tr("The details list the first %Ln of each kind.", nullptr,
                                         formCount(MaxDetailItems)));
    return lines.join(QLatin1Char('\n'));
}

// The main text: the opening line, each section's sentence and as many of its first items as
// fit (the same number for each), and the closing lines.
QString mainText(const QString& opening, const QList<Section>& sections, const QStringList& closing,
                 int maxItems, bool listsAll)
{
    // The text is made anew at each step, because the number of items also changes the suffixes,
    // the cuts and the last line. At 0 it is returned even if it is still too long, since the
    // sentences themselves are not dropped. maxItems must not be negative, as a count below 0
    // would miss that stop.
    for (int perSection = maxItems;; --perSection) {
        const QString text = composedText(opening, sections, closing, perSection, listsAll);
        if (perSection == 0 || shownLines(text) <= MaxCheckTextLines)
            return text;
    }
}

// Each section's title with its count, its note, then its items: at most maxItems of them.
QString detailsText(const QList<Section>& sections, qsizetype maxItems = MaxDetailItems)
{
    QStringList blocks;
    for (const Section& section : sections) {
        // Untitled sections have no items to list; a block for them would be an empty heading.
        if (section.detailsTitle.isEmpty())
            continue;
        QStringList lines{FolderCheckText::tr("%1 (%2):", "a list's title and count")
                              .arg(section.detailsTitle, number(section.count))};
        if (!section.detailsNote.isEmpty())
            lines.append(section.detailsNote);
        // first() must not be asked for more items than there are, which the minimum ensures.
        const qsizetype shown = std::min(section.detailItems.size(), maxItems);
        lines.append(section.detailItems.first(shown));
        // Counts both the items cut here and those the check counted without keeping. With 12,000
        // occurrences, 10,000 of them kept and maxItems at 10,000, the line says that 2,000 more
        // are not listed.
        const qint64 unlisted = section.count - section.summarized - shown;
        if (unlisted > 0) {
            lines.append(
                FolderCheckText::tr("… and %Ln more, not listed", nullptr, formCount(unlisted)));
        }
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// Years go through QString::number because number() would group their digits, as in "1,900". With
// xorriso an entry in letters/ dated 1850 reads "letters/ (1850 → 1900)".
QString yearEntryText(const YearChange& change)
{
    const QString entry = change.path.isEmpty() ? FolderCheckText::tr("the folder itself")
                                                : entryText(change.path, change.kind);
    return FolderCheckText::tr("%1 (%2 → %3)")
        .arg(entry, QString::number(change.year), QString::number(change.storedYear));
}

// The notes on what the image holds otherwise than the folder, beyond the Joliet tree.
QList<Section> imageNoteSections(const FolderCheckReport& report)
{
    QList<Section> sections;
    if (!report.movedFolders.isEmpty()) {
        Section section(
            FolderCheckText::tr(
                "The image has an extra empty folder rr_moved at the top, which Linux shows: "
                "ISO 9660 allows 8 levels, and the builder moved %Ln folder(s) from deeper down "
                "there (Rock Ridge puts them back in place).",
                nullptr, formCount(report.movedFolders.count)),
            FolderCheckText::tr("Folders moved into rr_moved"));
        addItems(section, report.movedFolders,
                 [](const QByteArray& path, bool) { return entryText(path, EntryKind::Folder); });
        sections.append(section);
    }
    // Up to three files are named within the sentence. The "…" depends on the full count: five
    // boot files read "a, b, c, …", three read "a, b, c" and nothing more. The details carry the
    // list.
    if (!report.bootFiles.isEmpty()) {
        QStringList named;
        for (const CheckedEntry& entry :
             report.bootFiles.items.first(std::min<qsizetype>(report.bootFiles.items.size(), 3)))
            named.append(entryText(entry.path, entry.kind));
        if (report.bootFiles.count > named.size())
            named.append(QStringLiteral("…"));
        Section section(FolderCheckText::tr("The folder holds a bootable disc's boot files (%1), "
                                            "but the image does not start a computer: it holds "
                                            "them as plain files.")
                            .arg(named.join(QStringLiteral(", "))),
                        FolderCheckText::tr("Boot files of a bootable disc"));
        addItems(section, report.bootFiles,
                 [](const CheckedEntry& entry, bool) { return entryText(entry.path, entry.kind); });
        sections.append(section);
    }
    if (!report.judged().linkTargetChanges.isEmpty()) {
        Section section(
            FolderCheckText::tr("%Ln link target(s) lose their trailing / in the image: "
                                "the builder drops it.",
                                nullptr, formCount(report.judged().linkTargetChanges.count)),
            FolderCheckText::tr("Link targets without their trailing / in the image"));
        addItems(section, report.judged().linkTargetChanges,
                 [](const LinkTargetChange& change, bool) {
                     return FolderCheckText::tr("%1: %2 → %3")
                         .arg(entryText(change.path), displayLocalName(change.target),
                              displayLocalName(change.storedTarget));
                 });
        sections.append(section);
    }
    // A count above 0 means that at least one item was kept, as the limit on kept items is far
    // from 0, so constFirst() has an element to return.
    if (!report.judged().yearChanges.isEmpty()) {
        const YearChange& first = report.judged().yearChanges.items.constFirst();
        const int n = formCount(report.judged().yearChanges.count);
        // The order of the tests matters: a builder that keeps the dates in Rock Ridge is
        // recognised first, whatever its kind, and the others are then told apart by how they
        // store a date. The arg() call belongs to the last sentence alone, the one that cites the
        // first finding as an example.
        const QString sentence =
            imageBuilder(report.builder).rockRidgeKeepsEveryDate()
                ? FolderCheckText::tr("%Ln date(s) before 1900 or after 2155 are kept in the "
                                      "Rock Ridge tree (what Linux shows) but stored in the "
                                      "Joliet tree (what Windows shows) as the nearest date it "
                                      "holds: 1 January 1900, 00:00:00, or 31 December 2155, "
                                      "23:59:59 (UTC).",
                                      nullptr, n)
            : report.builder == BuilderKind::Xorriso
                ? FolderCheckText::tr("%Ln date(s) before 1900 or after 2155 are stored as the "
                                      "nearest date the image holds: 1 January 1900, 00:00:00, or "
                                      "31 December 2155, 23:59:59 (UTC).",
                                      nullptr, n)
                : FolderCheckText::tr("%Ln date(s) before 1900 or after 2155 read another year "
                                      "in the image, which holds the years 1900 to 2155 only "
                                      "(%1 reads %2).",
                                      nullptr, n)
                      .arg(QString::number(first.year), QString::number(first.storedYear));
        Section section(sentence, FolderCheckText::tr("Dates that read another year"));
        addItems(section, report.judged().yearChanges,
                 [](const YearChange& change, bool) { return yearEntryText(change); });
        sections.append(section);
    }
    if (!report.judged().caseVariants.isEmpty()) {
        Section section(FolderCheckText::tr("%Ln group(s) of names in one folder differ only in "
                                            "letter case, which Windows does not tell apart.",
                                            nullptr, formCount(report.judged().caseVariants.count)),
                        FolderCheckText::tr("Names that differ only in letter case"));
        // The names are joined with plain commas, after their folder when it is not the top one:
        // "photos/: A.jpg, a.jpg".
        addItems(section, report.judged().caseVariants, [](const CaseVariants& group, bool) {
            QStringList names;
            for (const QByteArray& name : group.names)
                names.append(displayLocalName(name));
            const QString joined = names.join(QStringLiteral(", "));
            return group.folder.isEmpty() ? joined
                                          : FolderCheckText::tr("%1: %2").arg(
                                                entryText(group.folder, EntryKind::Folder), joined);
        });
        sections.append(section);
    }
    return sections;
}

// xorriso fails on a folder it cannot open: it is left out whole, not kept empty.
QString unreadableSentence(qint64 files, qint64 folders, BuilderKind builder)
{
    if (builder == BuilderKind::Xorriso && folders > 0) {
        if (files == 0) {
            return FolderCheckText::tr(
                "%Ln folders cannot be read and would be left out of the image", nullptr,
                formCount(folders));
        }
        //: %1 is for the files, %2 for the folders
        return FolderCheckText::tr("%1 and %2 cannot be read and would be left out of the image")
            .arg(FolderCheckText::tr("%Ln files", nullptr, formCount(files)),
                 FolderCheckText::tr("%Ln folders", nullptr, formCount(folders)));
    }
    if (folders == 0) {
        return FolderCheckText::tr("%Ln files cannot be read and would be left out of the image",
                                   nullptr, formCount(files));
    }
    if (files == 0) {
        return FolderCheckText::tr("%Ln folders cannot be read and would be empty in the image",
                                   nullptr, formCount(folders));
    }
    //: %1 and %3 are for the files, %2 and %4 for the folders
    return FolderCheckText::tr("%1 and %2 cannot be read: %3 and %4")
        .arg(FolderCheckText::tr("%Ln files", nullptr, formCount(files)),
             FolderCheckText::tr("%Ln folders", nullptr, formCount(folders)),
             FolderCheckText::tr("the image would lack the files", nullptr, formCount(files)),
             FolderCheckText::tr("hold the folders empty", nullptr, formCount(folders)));
}

// Shared by the question and the success notes, so that the same list carries the same title
// before and after the build.
QString privateTitle()
{
    return FolderCheckText::tr("Private files and folders, readable by everyone in the image");
}

// Speaks of what will happen and has no closing mark, because composedText adds it. A folder's
// sentence also covers what it holds: those entries become readable although they are not listed
// one by one.
QString privateQuestionSentence(qint64 files, qint64 folders)
{
    if (folders == 0) {
        return FolderCheckText::tr("%Ln files are private (others may not read them): in the "
                                   "image everyone will be able to read them",
                                   nullptr, formCount(files));
    }
    if (files == 0) {
        return FolderCheckText::tr("%Ln folders are private (others may not open them): in the "
                                   "image everyone will be able to read what they hold",
                                   nullptr, formCount(folders));
    }
    //: %1 is the count of files, %2 the count of folders
    return FolderCheckText::tr("%1 and %2 are private (others may not read or open them): in the "
                               "image everyone will be able to read them and what the folders "
                               "hold")
        .arg(FolderCheckText::tr("%Ln files", nullptr, formCount(files)),
             FolderCheckText::tr("%Ln folders", nullptr, formCount(folders)));
}

// The counterpart for after the build: it states what the image now is and ends with its own full
// stop, as successNotes uses the sentence unchanged.
QString privateNoteSentence(qint64 files, qint64 folders)
{
    if (folders == 0) {
        return FolderCheckText::tr("%Ln private files (others may not read them on disk) are "
                                   "readable by everyone in the image.",
                                   nullptr, formCount(files));
    }
    if (files == 0) {
        return FolderCheckText::tr("%Ln private folders (others may not open them on disk) are "
                                   "readable by everyone in the image, with what they hold.",
                                   nullptr, formCount(folders));
    }
    //: %1 is the count of files, %2 the count of folders
    return FolderCheckText::tr("%1 and %2 that others may not read on disk are readable by "
                               "everyone in the image, with what the folders hold.")
        .arg(FolderCheckText::tr("%Ln private files", nullptr, formCount(files)),
             FolderCheckText::tr("%Ln private folders", nullptr, formCount(folders)));
}

} // namespace

// Gives an empty message when the judged builder can build the folder, so a caller can ask for it
// without testing refused() first.
CheckMessage refusalMessage(const FolderCheckReport& report)
{
    if (!report.refused())
        return {};
    // The details limit is MaxListed, the number the check keeps per kind, so no kept item is cut.
    // The true passed for listsAll goes with that.
    const QList<Section> sections = refusalSections(report);
    // The details are the list of what to mend: every kept item.
    return {mainText(FolderCheckText::tr("The image cannot be built:"), sections, {},
                     MaxItemsPerKind, true),
            detailsText(sections, FolderCheck::MaxListed)};
}

// Gives an empty message when there is nothing to ask. Otherwise one or two sections are shown,
// and the closing question is worded for exactly those.
CheckMessage buildQuestion(const FolderCheckReport& report)
{
    if (!report.asksQuestion())
        return {};
    const auto describe = [](const CheckedEntry& entry, bool) {
        return entryText(entry.path, entry.kind);
    };
    QList<Section> sections;
    if (report.asksAboutUnreadable()) {
        // The number of files is the total less the folders, both counted over all occurrences: 12
        // entries with 2 folders are 10 files. Counting the kept items would fall short once the
        // limit is reached.
        const qint64 folders = report.unreadableFolders;
        Section section(
            unreadableSentence(report.unreadable.count - folders, folders, report.builder),
            FolderCheckText::tr("Files and folders that cannot be read"));
        addItems(section, report.unreadable, describe);
        sections.append(section);
    }
    if (report.asksAboutPrivate()) {
        const qint64 folders = report.privateFolders;
        Section section(privateQuestionSentence(report.privateEntries.count - folders, folders),
                        privateTitle());
        addItems(section, report.privateEntries, describe);
        sections.append(section);
    }
    // The guard at the top leaves three cases: unreadable entries alone, private ones alone, or
    // both. Yes and No must answer everything asked above, so with both kinds the question names
    // both consequences.
    QString closing;
    if (!report.asksAboutPrivate()) {
        closing = FolderCheckText::tr("Build the image without them? Choose No to change their "
                                      "permissions first.");
    } else if (!report.asksAboutUnreadable()) {
        closing = FolderCheckText::tr("Build the image with them readable by everyone? Choose No "
                                      "to move them out of the folder or change their "
                                      "permissions first.");
    } else {
        closing = FolderCheckText::tr("Build the image without the entries that cannot be read, "
                                      "and with the private ones readable by everyone? Choose No "
                                      "to change their permissions first.");
    }
    // listsAll is false and detailsText keeps its default limit, so the last line of the main text
    // names the same MaxDetailItems at which the list stops.
    return {mainText({}, sections, {closing}, MaxQuestionItems, false), detailsText(sections)};
}

// Gathers up to three phrases (names, special files, volume name) and puts them into one sentence.
// hasJolietNotes() has to be true just when one of them applies: with no phrase, listed() would be
// empty and the sentence would have no subject.
CheckMessage jolietNotes(const FolderCheckReport& report)
{
    if (!report.hasJolietNotes())
        return {};
    QStringList parts;
    QList<Section> sections;
    const qint64 names = report.judged().nameChanges.count;
    if (names > 0) {
        parts.append(FolderCheckText::tr("%Ln names differ", nullptr, formCount(names)));
        // The sentence stays empty because the phrase went into parts; this section serves the
        // details alone.
        Section section(QString(), FolderCheckText::tr("Names that differ in the Joliet tree "
                                                       "(what Windows shows)"));
        addItems(section, report.judged().nameChanges, [](const NameChange& change, bool) {
            return entryText(change.path) + QStringLiteral(" → ") +
                   displayJolietName(change.jolietName);
        });
        // One kept name that was written in UTF-8 but read in another charset is enough for the
        // wording that recommends UTF-8, as renaming would not help such a name. The other two
        // wordings differ in the emoji, which xorriso replaces and genisoimage refuses.
        const bool misread = std::any_of(
            report.judged().nameChanges.items.begin(), report.judged().nameChanges.items.end(),
            [](const NameChange& change) { return change.readAsUtf8; });
        section.detailsNote =
            misread ? FolderCheckText::tr("(Names written in UTF-8 keep their form with the "
                                          "charset UTF-8; others once renamed without * / : ; ? "
                                          "\\ and within 103 characters.)")
            : report.builder == BuilderKind::Xorriso
                ? FolderCheckText::tr("(They keep their form once renamed without * / : ; "
                                      "? \\ or emoji and within 103 characters.)")
                : FolderCheckText::tr("(They keep their form once renamed without * / : "
                                      "; ? \\ and within 103 characters.)");
        sections.append(section);
    }
    const qint64 specials = report.specialEntries.count;
    if (specials > 0) {
        // Decides both the phrase and the details title, which have to agree: xorriso leaves these
        // entries out of the Joliet tree, genisoimage puts empty files there.
        const bool absent = report.builder == BuilderKind::Xorriso;
        parts.append(absent ? FolderCheckText::tr("%Ln links or special files are missing", nullptr,
                                                  formCount(specials))
                            : FolderCheckText::tr("%Ln links or special files are empty files",
                                                  nullptr, formCount(specials)));
        Section section(QString(),
                        absent ? FolderCheckText::tr("Links and special files, not in the Joliet "
                                                     "tree (what Windows shows)")
                               : FolderCheckText::tr("Links and special files, empty files in "
                                                     "the Joliet tree (what Windows shows)"));
        // The kind is written out in parentheses, so entryText gets the path alone.
        addItems(section, report.specialEntries, [](const CheckedEntry& entry, bool) {
            return entryText(entry.path) + QStringLiteral(" (%1)").arg(entryKindName(entry.kind));
        });
        sections.append(section);
    }
    // The volume name has no list of its own, so its line is added by hand to the finished
    // details, after a blank line if there are any.
    QString details = detailsText(sections);
    if (report.labelChanged()) {
        const QString joliet = quoted(displayJolietName(report.judged().jolietLabel));
        // If the Joliet label is the start of the typed one, it was merely cut: "abcd" for
        // "abcdef". Any other difference means that characters changed, and the phrase says how it
        // reads. labelChanged() has ruled out an empty Joliet label, which would count as the
        // start of any text.
        parts.append(report.label.startsWith(report.judged().jolietLabel)
                         ? FolderCheckText::tr("the volume name is cut to %1").arg(joliet)
                         : FolderCheckText::tr("the volume name reads %1").arg(joliet));
        if (!details.isEmpty())
            details += QStringLiteral("\n\n");
        details += FolderCheckText::tr("Volume name: %1 → %2").arg(quoted(report.label), joliet);
    }
    // The capital is set on the finished sentence, because it may begin with "the volume name"
    // when no names or special files come before it.
    return {
        capitalized(
            FolderCheckText::tr("%1 in the Joliet tree (what Windows shows).").arg(listed(parts))),
        details};
}

// Puts together, in this order, the private entries, the Joliet sentence and the other
// differences, one sentence to a line. Their details follow in the same order. When nothing
// applies, both texts are empty.
CheckMessage successNotes(const FolderCheckReport& report)
{
    const CheckMessage joliet = jolietNotes(report);
    QStringList sentences;
    QStringList details;
    if (report.asksAboutPrivate()) {
        const qint64 folders = report.privateFolders;
        Section section(privateNoteSentence(report.privateEntries.count - folders, folders),
                        privateTitle());
        addItems(section, report.privateEntries,
                 [](const CheckedEntry& entry, bool) { return entryText(entry.path, entry.kind); });
        sentences.append(section.sentence);
        details.append(detailsText({section}));
    }
    // Without this test an empty message would leave a blank line in the text and an empty block
    // in the details.
    if (!joliet.isEmpty()) {
        sentences.append(joliet.text);
        details.append(joliet.details);
    }
    const QList<Section> sections = imageNoteSections(report);
    for (const Section& section : sections)
        sentences.append(section.sentence);
    if (!sections.isEmpty())
        details.append(detailsText(sections));
    return {sentences.join(QLatin1Char('\n')), details.join(QStringLiteral("\n\n"))};
}

// Lets other code write a list in the same form as the ones here. count is the total and may
// exceed the items passed; summarized is the part of it that the note covers. With a count of 50,
// 40 summarized and 8 items listed, the last line says "… and 2 more, not listed". At most
// MaxDetailItems are listed, and an empty title gives an empty text.
QString detailsSection(const QString& title, qint64 count, const QStringList& items,
                       const QString& note, qint64 summarized)
{
    Section section({}, title);
    section.count = count;
    section.detailItems = items;
    section.detailsNote = note;
    section.summarized = summarized;
    return detailsText({section});
}
