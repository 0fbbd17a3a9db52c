#include "FolderCheckText.h"

#include "DisplayName.h"
#include "FolderCheck.h"
#include "ImageSize.h"

#include <QCoreApplication>
#include <QLocale>
#include <QStringList>

#include <algorithm>
#include <climits>

namespace {

// Where a message box wraps a line, about: its text is some 500 pixels wide.
constexpr qsizetype CharsPerLine = 60;
constexpr int MaxItemsPerKind = 3;
constexpr int MaxQuestionItems = 10;
const QString ItemIndent = QStringLiteral("    ");
const QString JolietTree = QStringLiteral("the Joliet tree (what Windows shows)");

QLocale englishLocale()
{
    return QLocale(QLocale::English, QLocale::UnitedStates);
}

QString number(qint64 value)
{
    return englishLocale().toString(value);
}

QString dataSize(qint64 bytes)
{
    return englishLocale().formattedDataSize(bytes, 2, QLocale::DataSizeIecFormat);
}

// "4.66 GiB (5,000,000,000 bytes)", or "1,000 bytes" when that says it all.
QString sizeText(qint64 bytes)
{
    const QString exact = number(bytes) + QStringLiteral(" bytes");
    return bytes < 1024 ? exact : dataSize(bytes) + QStringLiteral(" (") + exact + QLatin1Char(')');
}

// "1 file" or "3 files".
QString counted(qint64 count, const char* singular, const char* plural)
{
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
    if (parts.size() <= 1)
        return parts.join(QString());
    return parts.first(parts.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") +
           parts.last();
}

QString capitalized(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString entryText(const QByteArray& path, EntryKind kind = EntryKind::RegularFile)
{
    const QString text = displayLocalName(path);
    return kind == EntryKind::Folder ? text + QLatin1Char('/') : text;
}

// One kind of finding: its sentence (with the remedy, without its closing ':' or '.') and its
// occurrences.
struct Section
{
    explicit Section(QString text, QString title = {})
        : sentence(std::move(text)), detailsTitle(std::move(title))
    {}

    QString sentence;
    QStringList briefItems;  // for the main text, cut to fit there
    QString detailsTitle;    // empty: nothing in the details
    QStringList detailItems; // every kept occurrence, in full
    QString detailsNote;     // a remedy under the details title
    qint64 count = 0;        // every occurrence, kept or not
};

QString clashText(const NameClash& clash, qsizetype maxNameLength)
{
    QStringList names;
    for (const QByteArray& name : clash.names)
        names.append(quoted(elidedMiddle(displayLocalName(name), maxNameLength)));
    QString text = listed(names);
    text += clash.jolietName.isEmpty()
                ? QStringLiteral(" (the same first 103 bytes)")
                : QStringLiteral(" → ") +
                      quoted(elidedMiddle(displayJolietName(clash.jolietName), maxNameLength));
    if (!clash.folder.isEmpty())
        text += QStringLiteral(" in ") + entryText(clash.folder, EntryKind::Folder);
    return text;
}

template <typename T, typename Describe>
void addItems(Section& section, const CheckFindings<T>& findings, Describe describe)
{
    section.count = findings.count;
    for (const T& item : findings.items) {
        section.briefItems.append(describe(item, true));
        section.detailItems.append(describe(item, false));
    }
}

QList<Section> refusalSections(const FolderCheckReport& report)
{
    QList<Section> sections;
    if (report.unknownCharset) {
        sections.append(Section(
            QStringLiteral("The image builder does not know the charset %1. Choose another one")
                .arg(report.charset)));
    }
    if (report.notEnoughSpace()) {
        sections.append(
            Section(QStringLiteral("The image needs at least %1 but only %2 are free at the output "
                                   "folder. Free some space or choose another folder")
                        .arg(sizeText(report.estimatedBytes()), sizeText(report.freeBytes))));
    }
    if (report.tooManyBlocks()) {
        sections.append(Section(QStringLiteral("The image would need at least %1 blocks of %2 "
                                               "bytes; an image counts at most %3. Leave part "
                                               "of the folder out")
                                    .arg(number(report.estimatedBlocks), number(ImageBlockBytes),
                                         number(MaxImageBlocks - 1))));
    }
    if (!report.largeFiles.isEmpty()) {
        const qint64 n = report.largeFiles.count;
        Section section(QStringLiteral("%1 too large for an image (over %2 bytes). Split %3 or "
                                       "move %3 out")
                            .arg(counted(n, "file is", "files are"), number(MaxImageFileBytes),
                                 pick(n, "it", "them")),
                        QStringLiteral("Files too large for an image"));
        addItems(section, report.largeFiles, [](const LargeFile& file, bool brief) {
            return entryText(file.path) +
                   QStringLiteral(" (%1)").arg(
                       brief ? dataSize(file.size) : number(file.size) + QStringLiteral(" bytes"));
        });
        sections.append(section);
    }
    if (!report.invalidNames.isEmpty()) {
        const qint64 n = report.invalidNames.count;
        const bool utf8 = report.charset.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) == 0;
        const QString charset = utf8 ? QStringLiteral("UTF-8") : report.charset;
        QString sentence =
            QStringLiteral("%1 not valid %2").arg(counted(n, "name is", "names are"), charset);
        if (!report.likelyCharsets.isEmpty()) {
            sentence +=
                QStringLiteral(" (%1 like %2): choose that charset or rename %3")
                    .arg(pick(n, "it looks", "they look"),
                         report.likelyCharsets.join(QStringLiteral(" or ")), pick(n, "it", "them"));
        } else {
            sentence += QStringLiteral(": choose the charset %1 written in or rename %2")
                            .arg(pick(n, "it is", "they are"), pick(n, "it", "them"));
        }
        Section section(sentence, QStringLiteral("Names not valid %1").arg(charset));
        addItems(section, report.invalidNames,
                 [](const QByteArray& path, bool) { return entryText(path); });
        sections.append(section);
    }
    if (!report.beyondBmpNames.isEmpty()) {
        const qint64 n = report.beyondBmpNames.count;
        Section section(
            QStringLiteral("%1 emoji or other characters that %2 cannot store. "
                           "Rename %3")
                .arg(counted(n, "name holds", "names hold"), JolietTree, pick(n, "it", "them")),
            QStringLiteral("Names with characters beyond U+FFFF"));
        addItems(section, report.beyondBmpNames,
                 [](const QByteArray& path, bool) { return entryText(path); });
        sections.append(section);
    }
    if (!report.nameClashes.isEmpty()) {
        const qint64 n = report.nameClashes.count;
        Section section(QStringLiteral("%1 share one name in %2. Rename all but one of %3")
                            .arg(counted(n, "group of names would", "groups of names would"),
                                 JolietTree, pick(n, "them", "each")),
                        QStringLiteral("Names that share one name in the Joliet tree"));
        addItems(section, report.nameClashes, [](const NameClash& clash, bool brief) {
            return clashText(clash, brief ? 20 : 1000);
        });
        sections.append(section);
    }
    if (!report.unstorableLinks.isEmpty()) {
        const qint64 n = report.unstorableLinks.count;
        Section section(QCoreApplication::translate("FolderCheckText",
                                                    "%n link(s) have targets the image cannot "
                                                    "hold: shorten the target or make it relative",
                                                    nullptr, int(std::min<qint64>(n, INT_MAX))),
                        QCoreApplication::translate("FolderCheckText",
                                                    "Links whose targets the image cannot hold"));
        addItems(section, report.unstorableLinks, [](const UnstorableLink& link, bool) {
            return QCoreApplication::translate("FolderCheckText", "%1 → %2-byte target")
                .arg(entryText(link.path), number(link.targetBytes));
        });
        sections.append(section);
    }
    if (report.rrMovedClash()) {
        sections.append(Section(
            QStringLiteral("The image builder needs the name %1, used at the top of the folder, "
                           "for folders 8 or more levels deep (such as %2). Rename %1")
                .arg(quoted(displayLocalName(report.rrMovedEntry)),
                     elidedMiddle(entryText(report.deepFolder, EntryKind::Folder), 40))));
    }
    if (report.labelBeyondBmp) {
        sections.append(Section(QStringLiteral("The volume label %1 holds an emoji or another "
                                               "character that %2 cannot store. Change it")
                                    .arg(quoted(report.label), JolietTree)));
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

QString composedText(const QString& opening, const QList<Section>& sections,
                     const QStringList& closing, int perSection)
{
    QStringList lines;
    if (!opening.isEmpty())
        lines.append(opening);
    bool shortened = false;
    for (const Section& section : sections) {
        const qsizetype shown = std::min<qsizetype>(section.briefItems.size(), perSection);
        lines.append(section.sentence + QLatin1Char(shown > 0 ? ':' : '.'));
        for (qsizetype i = 0; i < shown; ++i) {
            // Each item on one line: cut in the middle, the rest of the count after the last.
            const QString more =
                i + 1 == shown && section.count > shown
                    ? QStringLiteral(" … and %1 more").arg(number(section.count - shown))
                    : QString();
            const qsizetype room = CharsPerLine - ItemIndent.size() - more.size();
            lines.append(ItemIndent + elidedMiddle(section.briefItems.at(i), room) + more);
        }
        shortened = shortened || section.count > shown;
    }
    lines.append(closing);
    if (shortened)
        lines.append(QStringLiteral("The details list every one."));
    return lines.join(QLatin1Char('\n'));
}

// The main text: the opening line, each section's sentence and as many of its first items as
// fit (the same number for each), and the closing lines.
QString mainText(const QString& opening, const QList<Section>& sections, const QStringList& closing,
                 int maxItems)
{
    for (int perSection = maxItems;; --perSection) {
        const QString text = composedText(opening, sections, closing, perSection);
        if (perSection == 0 || shownLines(text) <= MaxCheckTextLines)
            return text;
    }
}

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
        if (section.count > section.detailItems.size()) {
            lines.append(QStringLiteral("… and %1 more, not listed")
                             .arg(number(section.count - section.detailItems.size())));
        }
        blocks.append(lines.join(QLatin1Char('\n')));
    }
    return blocks.join(QStringLiteral("\n\n"));
}

// A count for a %n plural.
int pluralCount(qint64 count)
{
    return int(std::min<qint64>(count, INT_MAX));
}

QString yearEntryText(const YearChange& change)
{
    const QString entry = change.path.isEmpty()
                              ? QCoreApplication::translate("FolderCheckText", "the folder itself")
                              : entryText(change.path, change.kind);
    return QCoreApplication::translate("FolderCheckText", "%1 (%2 → %3)")
        .arg(entry, QString::number(change.year), QString::number(change.storedYear));
}

// The notes on what the image holds otherwise than the folder, beyond the Joliet tree.
QList<Section> imageNoteSections(const FolderCheckReport& report)
{
    QList<Section> sections;
    if (!report.movedFolders.isEmpty()) {
        Section section(
            QCoreApplication::translate(
                "FolderCheckText",
                "The image has an extra empty folder rr_moved at the top, which Linux shows: "
                "ISO 9660 allows 8 levels, and the builder moved %n folder(s) from deeper down "
                "there (Rock Ridge puts them back in place).",
                nullptr, pluralCount(report.movedFolders.count)),
            QCoreApplication::translate("FolderCheckText", "Folders moved into rr_moved"));
        addItems(section, report.movedFolders,
                 [](const QByteArray& path, bool) { return entryText(path, EntryKind::Folder); });
        sections.append(section);
    }
    if (!report.linkTargetChanges.isEmpty()) {
        Section section(
            QCoreApplication::translate("FolderCheckText",
                                        "%n link target(s) lose their trailing / in the image: "
                                        "the builder drops it.",
                                        nullptr, pluralCount(report.linkTargetChanges.count)),
            QCoreApplication::translate("FolderCheckText",
                                        "Link targets without their trailing / in the image"));
        addItems(section, report.linkTargetChanges, [](const LinkTargetChange& change, bool) {
            return QCoreApplication::translate("FolderCheckText", "%1: %2 → %3")
                .arg(entryText(change.path), displayLocalName(change.target),
                     displayLocalName(change.storedTarget));
        });
        sections.append(section);
    }
    if (!report.yearChanges.isEmpty()) {
        const YearChange& first = report.yearChanges.items.constFirst();
        Section section(
            QCoreApplication::translate("FolderCheckText",
                                        "%n date(s) before 1900 or after 2155 read another year "
                                        "in the image, which holds the years 1900 to 2155 only "
                                        "(%1 reads %2).",
                                        nullptr, pluralCount(report.yearChanges.count))
                .arg(QString::number(first.year), QString::number(first.storedYear)),
            QCoreApplication::translate("FolderCheckText", "Dates that read another year"));
        addItems(section, report.yearChanges,
                 [](const YearChange& change, bool) { return yearEntryText(change); });
        sections.append(section);
    }
    if (!report.caseVariants.isEmpty()) {
        Section section(
            QCoreApplication::translate("FolderCheckText",
                                        "%n group(s) of names in one folder differ only in "
                                        "letter case, which Windows does not tell apart.",
                                        nullptr, pluralCount(report.caseVariants.count)),
            QCoreApplication::translate("FolderCheckText",
                                        "Names that differ only in letter case"));
        addItems(section, report.caseVariants, [](const CaseVariants& group, bool) {
            QStringList names;
            for (const QByteArray& name : group.names)
                names.append(displayLocalName(name));
            const QString joined = names.join(QStringLiteral(", "));
            return group.folder.isEmpty()
                       ? joined
                       : QCoreApplication::translate("FolderCheckText", "%1: %2")
                             .arg(entryText(group.folder, EntryKind::Folder), joined);
        });
        sections.append(section);
    }
    return sections;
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
    const qint64 files = report.unreadable.count - folders;
    QString sentence;
    if (folders == 0) {
        sentence = QStringLiteral("%1 be read and would be left out of the image")
                       .arg(counted(files, "file cannot", "files cannot"));
    } else if (files == 0) {
        sentence = QStringLiteral("%1 be read and would be empty in the image")
                       .arg(counted(folders, "folder cannot", "folders cannot"));
    } else {
        sentence = QStringLiteral("%1 and %2 cannot be read: the image would lack the %3 and "
                                  "hold the %4 empty")
                       .arg(counted(files, "file", "files"), counted(folders, "folder", "folders"),
                            pick(files, "file", "files"), pick(folders, "folder", "folders"));
    }
    Section section(sentence, QStringLiteral("Files and folders that cannot be read"));
    addItems(section, report.unreadable,
             [](const CheckedEntry& entry, bool) { return entryText(entry.path, entry.kind); });
    const QList<Section> sections{section};
    return {mainText({}, sections,
                     {QStringLiteral("Build the image without them? Choose No to change their "
                                     "permissions first.")},
                     MaxQuestionItems),
            detailsText(sections)};
}

CheckMessage jolietNotes(const FolderCheckReport& report)
{
    if (!report.hasJolietNotes())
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
        addItems(section, report.specialEntries, [](const CheckedEntry& entry, bool) {
            return entryText(entry.path) + QStringLiteral(" (%1)").arg(entryKindName(entry.kind));
        });
        sections.append(section);
    }
    QString details = detailsText(sections);
    if (report.labelChanged()) {
        const QString joliet = quoted(displayJolietName(report.jolietLabel));
        parts.append(report.label.startsWith(report.jolietLabel)
                         ? QStringLiteral("the volume name is cut to %1").arg(joliet)
                         : QStringLiteral("the volume name reads %1").arg(joliet));
        if (!details.isEmpty())
            details += QStringLiteral("\n\n");
        details += QStringLiteral("Volume name: %1 → %2").arg(quoted(report.label), joliet);
    }
    const QString sentence =
        capitalized(listed(parts)) + QStringLiteral(" in ") + JolietTree + QLatin1Char('.');
    return {sentence, details};
}

CheckMessage successNotes(const FolderCheckReport& report)
{
    const CheckMessage joliet = jolietNotes(report);
    QStringList sentences;
    QStringList details;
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
