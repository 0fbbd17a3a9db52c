/*
 * Turns a folder check's report into three English messages: a refusal, a question about
 * unreadable entries, and notes on what the Joliet tree changes. Each builder returns an empty
 * message when the report gives it nothing to say. Otherwise the findings become Section values
 * with a sentence, short items for the main text and full items for the details. mainText fits the
 * refusal and the question into a line limit, while jolietNotes joins its parts into one sentence;
 * detailsText writes the long lists for all three.
 */
#include "FolderCheckText.h"

#include "DisplayName.h"
#include "FolderCheck.h"
#include "ImageSize.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace {

constexpr qsizetype MaxItemLength = 70;
// A refusal can have many sections, so each shows few items; the question has a single section and
// can show more.
constexpr int MaxItemsPerKind = 3;
constexpr int MaxQuestionItems = 10;
const QString ItemIndent = QStringLiteral("    ");
const QString JolietTree = QStringLiteral("the Joliet tree (what Windows shows)");

// Fixed rather than the default locale, which follows the user's language: the sentences here are
// English, so 1234567 must read "1,234,567" in them.
QLocale englishLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString number(qint64 value)
{
    return englishLocale().toString(value);
}

// Two decimals in units of 1024: 1536 bytes give "1.50 KiB".
QString dataSize(qint64 bytes)
{
    return englishLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

// "1 file" or "3 files".
QString counted(qint64 count, const char* singular, const char* plural)
{
    // Only exactly 1 takes the singular; 0 takes the plural.
    return number(count) + QLatin1Char(' ') + QLatin1String(count == 1 ? singular : plural);
}

// Singular or plural wording for a count.
QString pick(qint64 count, const char* singular, const char* plural)
{
    return QLatin1String(count == 1 ? singular : plural);
}

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// "a", "a and b", "a, b and c".
QString listed(const QStringList& parts)
{
    // Also covers the empty list, for which last() below would not be allowed.
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.first(parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

// Matters for a sentence that opens with the volume name part; one that opens with a count starts
// with a digit and stays as it is.
QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

// The trailing slash marks folders; callers that leave out the kind get the bare path.
QString entryText(const QByteArray& path, EntryKind kind = EntryKind::RegularFile)
{
    const QString text = displayLocalName(path);
    return kind == EntryKind::Folder ? text + QLatin1Char('/') : text;
}

QString kindName(EntryKind kind)
{
    switch (kind) {
    case EntryKind::Symlink:
        return QStringLiteral("symbolic link");
    case EntryKind::Fifo:
        return QStringLiteral("FIFO");
    case EntryKind::Socket:
        return QStringLiteral("socket");
    case EntryKind::CharDevice:
        return QStringLiteral("character device");
    case EntryKind::BlockDevice:
        return QStringLiteral("block device");
    case EntryKind::Folder:
        return QStringLiteral("folder");
    case EntryKind::RegularFile:
        return QStringLiteral("file");
    case EntryKind::Unknown:
        // Unknown leaves the switch for the general word below, as would a value outside the enum.
        break;
    }
    return QStringLiteral("entry");
}

// One kind of finding: its sentence (with the remedy) and its occurrences.
struct Section
{
    explicit Section(QString text, QString title = {})
        : sentence(std::move(text)), detailsTitle(std::move(title))
    {}

    QString sentence;
    QStringList shortItems;  // for the main text
    QString detailsTitle;    // empty: nothing in the details
    QStringList detailItems; // every kept occurrence, in full
    QString detailsNote;     // a remedy under the details title
    qint64 count = 0;        // every occurrence, kept or not
};

// Reads like "a" and "A" → "A" in sub/. The length limit applies to each name by itself, and an
// empty folder path leaves out the ending.
QString clashText(const NameClash& clash, qsizetype maxNameLength)
{
    QStringList names;
    for (const QByteArray& name : clash.names)
        names.append(quoted(elidedMiddle(displayLocalName(name), maxNameLength)));
    QString text = listed(names) + QStringLiteral(" → ") +
                   quoted(elidedMiddle(displayJolietName(clash.jolietName), maxNameLength));
    if (!clash.folder.isEmpty())
        text += QStringLiteral(" in ") + entryText(clash.folder, EntryKind::Folder);
    return text;
}

// Describes each kept finding twice: briefly and cut to length for the main text, then in full for
// the details. The count is taken from the findings, not from the list, because fewer items may be
// kept than were counted. It overwrites the section's count, so a section takes one kind of
// finding.
template <typename T, typename Describe>
void addItems(Section& section, const CheckFindings<T>& findings, Describe describe)
{
    section.count = findings.count;
    for (const T& item : findings.items) {
        section.shortItems.append(elidedMiddle(describe(item, true), MaxItemLength));
        section.detailItems.append(describe(item, false));
    }
}

// Collects every reason that applies, not just the first, so the user can mend them all in one go.
// Sections made of a sentence alone keep a count of 0 and no details title, which keeps them out
// of the details and of the "more" wording.
QList<Section> refusalSections(const FolderCheckReport& report)
{
    QList<Section> sections;
    if (report.unknownCharset) {
        sections.append(Section(QStringLiteral("The image builder does not know the charset %1. "
                                               "Choose another charset.")
                                    .arg(report.charset)));
    }
    if (report.notEnoughSpace()) {
        sections.append(Section(
            QStringLiteral("The image needs at least %1 (%2 bytes), but only %3 (%4 bytes) are "
                           "free at the output folder. Free some space or choose another "
                           "output folder.")
                .arg(dataSize(report.estimatedBytes()), number(report.estimatedBytes()),
                     dataSize(report.freeBytes), number(report.freeBytes))));
    }
    if (report.tooManyBlocks()) {
        sections.append(
            Section(QStringLiteral("The image would need at least %1 blocks of %2 bytes, "
                                   "more than the %3 an image can count. Leave part of "
                                   "the folder out.")
                        .arg(number(report.estimatedBlocks), number(ImageBlockBytes),
                             number(MaxImageBlocks - 1))));
    }
    if (!report.largeFiles.isEmpty()) {
        // The wording follows the full count, not the number of kept items, so "it" and "them"
        // agree with the number shown.
        const qint64 n = report.largeFiles.count;
        Section section(
            QStringLiteral("%1 larger than an image allows (%2 bytes at most). Split or compress "
                           "%3, or move %3 out of the folder:")
                .arg(counted(n, "file is", "files are"), number(MaxImageFileBytes),
                     pick(n, "it", "them")),
            QStringLiteral("Files larger than an image allows"));
        // A file of 5368709120 bytes reads "5.00 GiB" in the main text and "5,368,709,120 bytes"
        // in the details.
        addItems(section, report.largeFiles, [](const LargeFile& file, bool brief) {
            return entryText(file.path) +
                   QStringLiteral(" (%1)").arg(
                       brief ? dataSize(file.size) : number(file.size) + QStringLiteral(" bytes"));
        });
        sections.append(section);
    }
    if (!report.invalidNames.isEmpty()) {
        const qint64 n = report.invalidNames.count;
        // Compared without case, so "utf-8" gets the same wording. With UTF-8 chosen, the remedy
        // also says which encoding the new names need.
        const bool utf8 = report.charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        const QString charset =
            utf8 ? QStringLiteral("UTF-8") : QStringLiteral("the charset ") + report.charset;
        QString sentence =
            QStringLiteral("%1 not valid in %2").arg(counted(n, "name is", "names are"), charset);
        const QString them = pick(n, "it", "them");
        const QString renameEnd = utf8 ? QStringLiteral(" in UTF-8:") : QStringLiteral(":");
        // With UTF-8 chosen, two such names and one likely charset X, this gives "2 names are not
        // valid in UTF-8; they look like X. Choose X as the charset, or rename them in UTF-8:".
        // Several likely charsets are joined with "or".
        if (!report.likelyCharsets.isEmpty()) {
            const QString likely = report.likelyCharsets.join(QStringLiteral(" or "));
            sentence += QStringLiteral("; %1 like %2. Choose %2 as the charset, or rename %3")
                            .arg(pick(n, "it looks", "they look"), likely, them) +
                        renameEnd;
        } else {
            sentence += QStringLiteral(". Choose the charset %1 written in, or rename %2")
                            .arg(pick(n, "it is", "they are"), them) +
                        renameEnd;
        }
        Section section(sentence, QStringLiteral("Names not valid in %1").arg(charset));
        addItems(section, report.invalidNames,
                 [](const QByteArray& path, bool) { return entryText(path); });
        sections.append(section);
    }
    if (!report.beyondBmpNames.isEmpty()) {
        const qint64 n = report.beyondBmpNames.count;
        Section section(
            QStringLiteral("%1 characters that %2 cannot store (emoji and others "
                           "beyond U+FFFF). Rename %3:")
                .arg(counted(n, "name holds", "names hold"), JolietTree, pick(n, "it", "them")),
            QStringLiteral("Names with characters beyond U+FFFF"));
        addItems(section, report.beyondBmpNames,
                 [](const QByteArray& path, bool) { return entryText(path); });
        sections.append(section);
    }
    if (!report.nameClashes.isEmpty()) {
        // Counts groups, not names: three names that become one are a single finding.
        const qint64 n = report.nameClashes.count;
        Section section(QStringLiteral("%1 would become one name in %2. Rename all but one of "
                                       "%3:")
                            .arg(counted(n, "group of names", "groups of names"), JolietTree,
                                 pick(n, "them", "each group")),
                        QStringLiteral("Names that become one in the Joliet tree"));
        addItems(section, report.nameClashes, [](const NameClash& clash, bool brief) {
            // In the brief form each name gets at most 24 characters before addItems limits the
            // whole line to 70, so one long name does not crowd out the others. The details allow
            // 280 for each name.
            return clashText(clash, brief ? 24 : MaxItemLength * 4);
        });
        sections.append(section);
    }
    if (report.rrMovedClash()) {
        const QString name = quoted(displayLocalName(report.rrMovedEntry));
        // The sentence already names both entries, so there is no item list and no details title.
        sections.append(Section(
            QStringLiteral("The folder holds %1 at its top and folders 8 or more levels deep "
                           "(such as %2); the image builder needs that name for moving deep "
                           "folders. Rename %1.")
                .arg(name, elidedMiddle(entryText(report.deepFolder, EntryKind::Folder),
                                        MaxItemLength))));
    }
    if (report.labelBeyondBmp) {
        // Both markers are filled by one arg call, so a "%2" typed in the label stays as text. Two
        // chained calls would replace it.
        sections.append(
            Section(QStringLiteral("The volume label %1 holds a character that %2 cannot "
                                   "store (an emoji or another beyond U+FFFF). Change the "
                                   "label.")
                        .arg(quoted(report.label), JolietTree)));
    }
    return sections;
}

// The main text: the opening line, each section's sentence and as many of its first items as
// the line budget allows (the same number for each), and the closing lines.
QString mainText(const QString& opening, const QList<Section>& sections, const QStringList& closing,
                 int maxItems)
{
    // Counts the opening, the closing lines, each sentence that is not empty and the items shown
    // at this many per section.
    const auto linesFor = [&](int perSection) {
        qsizetype lines = 1 + closing.size();
        for (const Section& section : sections)
            lines += (section.sentence.isEmpty() ? 0 : 1) +
                     std::min<qsizetype>(section.shortItems.size(), perSection);
        return lines;
    };
    int perSection = maxItems;
    // The extra 1 keeps room for the closing hint about the details. Four sections with a sentence
    // and three items each need 1 + 4 + 12 + 1 = 18 lines, or 14 with two items each. Only items
    // are given up; sentences and closing lines stay even when none are left.
    while (perSection > 0 && linesFor(perSection) + 1 > MaxCheckTextLines)
        --perSection;

    QStringList lines{opening};
    bool shortened = false;
    for (const Section& section : sections) {
        if (!section.sentence.isEmpty())
            lines.append(section.sentence);
        const qsizetype shown = std::min<qsizetype>(section.shortItems.size(), perSection);
        for (qsizetype i = 0; i < shown; ++i)
            lines.append(ItemIndent + section.shortItems.at(i));
        // The remainder goes onto the last item's line, so it takes no line from the budget: 7
        // findings with 3 shown end in "… and 4 more". With no item shown, the last line is not an
        // item, hence the second condition.
        if (section.count > shown && shown > 0) {
            lines.last() += QStringLiteral(" … and %1 more").arg(number(section.count - shown));
            shortened = true;
        }
        // A section whose items were all dropped also calls for the hint. Any section with a count
        // therefore needs a details title, or the hint would point to a list that is not there.
        shortened = shortened || (shown == 0 && section.count > 0);
    }
    lines.append(closing);
    if (shortened)
        lines.append(QStringLiteral("The details list every one."));
    return lines.join(QLatin1Char('\n'));
}

// One block for each titled section, with a blank line between blocks; without any titled section
// the result is empty.
QString detailsText(const QList<Section>& sections)
{
    QStringList blocks;
    for (const Section& section : sections) {
        if (section.detailsTitle.isEmpty())
            continue;
        QStringList lines{
            QStringLiteral("%1 (%2):").arg(section.detailsTitle, number(section.count))};
        if (!section.detailsNote.isEmpty())
            lines.append(section.detailsNote);
        lines.append(section.detailItems);
        // Here the comparison is with the kept items: 1000 findings with 200 kept give "(1,000)"
        // in the title and "… and 800 more, not listed" at the end.
        if (section.count > section.detailItems.size()) {
            lines.append(QStringLiteral("… and %1 more, not listed")
                             .arg(number(section.count - section.detailItems.size())));
        }
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

} // namespace

CheckMessage refusalMessage(const FolderCheckReport& report)
{
    if (!report.refused())
        return {};
    const QList<Section> sections = refusalSections(report);
    return {mainText(QStringLiteral("The image cannot be built:"), sections, {}, MaxItemsPerKind),
            detailsText(sections)};
}

CheckMessage unreadableQuestion(const FolderCheckReport& report)
{
    if (!report.asksAboutUnreadable())
        return {};
    const qint64 folders = report.unreadableFolders;
    // Whatever is not a folder counts as a file. 5 entries with 2 folders read "3 files and 2
    // folders cannot be read: the image would lack the files and hold the folders empty:".
    const qint64 files = report.unreadable.count - folders;
    QString sentence;
    if (folders == 0) {
        sentence = QStringLiteral("%1 be read and would be left out of the image:")
                       .arg(counted(files, "file cannot", "files cannot"));
    } else if (files == 0) {
        sentence = QStringLiteral("%1 be read and would be empty in the image:")
                       .arg(counted(folders, "folder cannot", "folders cannot"));
    } else {
        sentence = QStringLiteral("%1 and %2 cannot be read: the image would lack the %3 and "
                                  "hold the %4 empty:")
                       .arg(counted(files, "file", "files"), counted(folders, "folder", "folders"),
                            pick(files, "file", "files"), pick(folders, "folder", "folders"));
    }
    // The opening line is the section's sentence.
    Section section(QString(), QStringLiteral("Files and folders that cannot be read"));
    addItems(section, report.unreadable,
             [](const CheckedEntry& entry, bool) { return entryText(entry.path, entry.kind); });
    const QList<Section> sections{section};
    return {mainText(sentence, sections,
                     {QStringLiteral("Build the image without them? Choose No to change their "
                                     "permissions first.")},
                     MaxQuestionItems),
            detailsText(sections)};
}

// Each kind of change adds a part to the one sentence and its list to the details. There is no
// line budget here, since the main text never lists items.
CheckMessage jolietNotes(const FolderCheckReport& report)
{
    if (!report.hasNotes())
        return {};
    QStringList parts;
    QList<Section> sections;
    const qint64 names = report.nameChanges.count;
    if (names > 0) {
        parts.append(counted(names, "name differs", "names differ"));
        Section section(QString(), QStringLiteral("Names that differ in %1").arg(JolietTree));
        addItems(section, report.nameChanges, [](const NameChange& change, bool) {
            return entryText(change.path) + QStringLiteral(" → ") +
                   displayJolietName(change.jolietName);
        });
        // One such name among the kept items is enough to bring in the advice about the charset.
        const bool misread =
            std::any_of(report.nameChanges.items.begin(), report.nameChanges.items.end(),
                        [](const NameChange& change) { return change.readAsUtf8; });
        section.detailsNote =
            misread ? QStringLiteral("(Names written in UTF-8 keep their form with the charset "
                                     "UTF-8; others once renamed without * / : ; ? \\ and "
                                     "within 103 characters.)")
                    : QStringLiteral("(They keep their form once renamed without * / : ; ? \\ "
                                     "and within 103 characters.)");
        sections.append(section);
    }
    const qint64 specials = report.specialEntries.count;
    if (specials > 0) {
        parts.append(counted(specials, "link or special file is an empty file",
                             "links or special files are empty files"));
        Section section(
            QString(),
            QStringLiteral("Links and special files, empty files in %1").arg(JolietTree));
        // The kind goes in brackets after the path, as in "sub/a (symbolic link)".
        addItems(section, report.specialEntries, [](const CheckedEntry& entry, bool) {
            return entryText(entry.path) + QStringLiteral(" (%1)").arg(kindName(entry.kind));
        });
        sections.append(section);
    }
    QString details = detailsText(sections);
    // Comes after detailsText because the label is a single line, not a counted list; it is set
    // off by a blank line like the other blocks, unless it stands alone.
    if (report.labelChanged()) {
        const QString joliet = quoted(displayJolietName(report.jolietLabel));
        // A Joliet label that begins the original was only shortened, as "Holiday" from "Holiday
        // pictures"; otherwise characters differ and the text says how it reads.
        parts.append(report.label.startsWith(report.jolietLabel)
                         ? QStringLiteral("the volume name is cut to %1").arg(joliet)
                         : QStringLiteral("the volume name reads %1").arg(joliet));
        if (!details.isEmpty())
            details += QStringLiteral("\n\n");
        details += QStringLiteral("Volume name: %1 → %2").arg(quoted(report.label), joliet);
    }
    // The tree is named once, after all the parts: "2 names differ and the volume name is cut to
    // "Holiday" in the Joliet tree (what Windows shows)."
    const QString sentence =
        capitalized(listed(parts)) + QStringLiteral(" in ") + JolietTree + QLatin1Char('.');
    return {sentence, details};
}
