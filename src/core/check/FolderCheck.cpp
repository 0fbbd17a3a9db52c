#include "check/FolderCheck.h"

#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "builders/genisoimage/GenisoimageLimits.h"
#include "builders/xorriso/XorrisoLimits.h"
#include "check/ImageSize.h"
#include "check/JolietName.h"
#include "check/NameCharsetGuess.h"
#include "support/DisplayName.h"
#include "support/RecordedLinkTarget.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <array>
#include <ctime>
#include <mutex>
#include <sys/stat.h>
#include <utility>
#include <vector>

namespace {

// The builder moves folders this deep into a folder of its own named rr_moved at the top.
constexpr int RelocatedDepth = 8;
// A moved folder sits 2 levels below the top: its subfolders 6 levels further down move too.
constexpr int RelocationStep = RelocatedDepth - 2;
// ISO 9660 directory records hold a time's year as one byte past 1900.
constexpr int FirstStoredYear = 1900;
constexpr int LastStoredYear = FirstStoredYear + 255;
const QByteArray RelocationFolderName = QByteArrayLiteral("rr_moved");

// Byte order, with '/' first so that a folder's entries follow it together.
bool pathLess(const QByteArray& a, const QByteArray& b)
{
    const auto rank = [](char c) {
        return c == '/' ? 0 : int(uchar(c)) + 1;
    };
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                        [&](char x, char y) { return rank(x) < rank(y); });
}

const QByteArray& sortKey(const QByteArray& path)
{
    return path;
}
const QByteArray& sortKey(const CheckedEntry& entry)
{
    return entry.path;
}
const QByteArray& sortKey(const LargeFile& file)
{
    return file.path;
}
const QByteArray& sortKey(const UnstorableLink& link)
{
    return link.path;
}
const QByteArray& sortKey(const NameChange& change)
{
    return change.path;
}
QByteArray sortKey(const NameClash& clash)
{
    return clash.folder + '/' + clash.names.constFirst();
}
const QByteArray& sortKey(const LinkTargetChange& change)
{
    return change.path;
}
const QByteArray& sortKey(const YearChange& change)
{
    return change.path;
}
const QByteArray& sortKey(const LongPath& path)
{
    return path.path;
}
QByteArray sortKey(const CaseVariants& variants)
{
    return variants.folder + '/' + variants.names.constFirst();
}

// Keeps the first MaxListed items in path order, whatever order they arrive in, and counts all.
template <typename T> class KeptFindings
{
public:
    void add(T item)
    {
        ++m_count;
        const auto less = [](const T& a, const T& b) {
            return pathLess(sortKey(a), sortKey(b));
        };
        if (qsizetype(m_heap.size()) < FolderCheck::MaxListed) {
            m_heap.push_back(std::move(item));
            std::push_heap(m_heap.begin(), m_heap.end(), less);
        } else if (less(item, m_heap.front())) {
            std::pop_heap(m_heap.begin(), m_heap.end(), less);
            m_heap.back() = std::move(item);
            std::push_heap(m_heap.begin(), m_heap.end(), less);
        }
    }

    void addAll(std::vector<T>& items)
    {
        for (T& item : items)
            add(std::move(item));
    }

    CheckFindings<T> findings() const
    {
        std::vector<T> sorted = m_heap;
        std::sort(sorted.begin(), sorted.end(),
                  [](const T& a, const T& b) { return pathLess(sortKey(a), sortKey(b)); });
        return {QList<T>(sorted.begin(), sorted.end()), m_count};
    }

private:
    std::vector<T> m_heap; // a max-heap: the last kept item in path order on top
    qint64 m_count = 0;
};

// genisoimage 1.1.11 (with -r -l) writes a link's target as Rock Ridge SL component records
// (2 bytes each, plus the piece's own bytes; none for ".", ".." and an empty piece, the leading
// '/' included; one trailing '/' adds none). It fills the link's directory record first: 110
// bytes less the name's for the SL entry, its 5-byte head included, and none when under 20.
// There, in order, a record without bytes goes in while its 2 bytes fit, any other one while
// 6 bytes are left: whole when it fits, else cut to fill the room (a cut leaving "." or ".."
// writes that as a record without bytes). Everything after goes to one SL entry in the
// continuation area, pieces cut at 248 bytes, and no second entry is ever begun: past 255
// bytes that entry's 1-byte length wraps, so the image holds a broken entry, or the builder,
// walking its own entries back, meets a zero length and loops forever. Swept against the
// builder: tests/data/link-targets.
bool linkTargetFits(qsizetype nameBytes, QByteArrayView target)
{
    constexpr qsizetype EntryHead = 5;
    constexpr qsizetype RecordHead = 2;
    constexpr qsizetype MaxEntry = 255;
    constexpr qsizetype MaxPiece = 248;
    const auto bytesOf = [](QByteArrayView piece) {
        return piece == "." || piece == ".." ? 0 : piece.size();
    };
    const qsizetype room = nameBytes <= 90 ? 110 - nameBytes : 0;
    qsizetype used = EntryHead;
    bool inRecord = room > 0;
    qsizetype continued = EntryHead;
    for (qsizetype start = 0; start <= target.size();) {
        qsizetype end = target.indexOf('/', start);
        if (end < 0)
            end = target.size();
        const QByteArrayView piece = target.sliced(start, end - start);
        start = end + 1;
        if (start == target.size())
            ++start; // one trailing '/' adds nothing
        qsizetype bytes = bytesOf(piece);
        if (inRecord) {
            const qsizetype left = room - used;
            if (bytes == 0 ? left >= RecordHead : left >= 6 && RecordHead + bytes <= left) {
                used += RecordHead + bytes;
                continue;
            }
            inRecord = false;
            if (bytes > 0 && left >= 6)
                bytes = bytesOf(piece.sliced(left - RecordHead));
        }
        continued += std::max<qsizetype>(1, (bytes + MaxPiece - 1) / MaxPiece) * RecordHead + bytes;
        if (continued > MaxEntry)
            return false;
    }
    return true;
}

// xorriso stores each part of a link's target as a Rock Ridge component, whose length is one
// byte, and refuses a whole target of 1,024 bytes or more: either fails its build.
bool hasLongLinkPart(QByteArrayView target)
{
    constexpr qsizetype MaxPart = 255;
    constexpr qsizetype MaxTarget = 1023;
    if (target.size() > MaxTarget)
        return true;
    qsizetype start = 0;
    while (start <= target.size()) {
        qsizetype end = target.indexOf('/', start);
        if (end < 0)
            end = target.size();
        if (end - start > MaxPart)
            return true;
        start = end + 1;
    }
    return false;
}

struct LinkedFile
{
    quint64 device;
    quint64 inode;
    qint64 blocks;
};

// What one folder yields under one builder's rules.
struct BuilderFolderFindings
{
    std::vector<QByteArray> invalidNames;
    std::vector<QByteArray> beyondBmpNames;
    std::vector<NameClash> nameClashes;
    std::vector<NameChange> nameChanges;
    std::vector<CaseVariants> caseVariants;
    std::vector<YearChange> yearChanges;
    std::vector<LongPath> longPaths;
    std::vector<LinkTargetChange> linkTargetChanges;
};

// What one folder yields, gathered without a lock and merged at once.
struct FolderFindings
{
    std::vector<LargeFile> genisoimageLargeFiles;
    std::vector<LargeFile> xorrisoLargeFiles;
    std::vector<UnstorableLink> genisoimageUnstorableLinks;
    std::vector<UnstorableLink> xorrisoUnstorableLinks;
    std::vector<CheckedEntry> unreadable;
    std::vector<CheckedEntry> privateEntries;
    std::vector<CheckedEntry> specialEntries;
    std::vector<LinkedFile> linkedFiles;
    std::vector<QByteArray> movedFolders;
    std::vector<CheckedEntry> bootFiles;
    std::vector<BuilderFolderFindings> byBuilder; // in the order of State::builders
    QByteArray rrMovedEntry;
    QByteArray deepFolder;
    ImageSizeShare size;
};

bool isSpecial(EntryKind kind)
{
    return kind != EntryKind::RegularFile && kind != EntryKind::Folder &&
           kind != EntryKind::Unknown;
}

bool hasNonAscii(QByteArrayView name)
{
    return std::any_of(name.begin(), name.end(), [](char c) { return uchar(c) >= 0x80; });
}

QByteArray joinedPath(const QByteArray& folder, const QByteArray& name)
{
    return folder.isEmpty() ? name : folder + '/' + name;
}

// The files that make a disc boot, where an unpacked disc keeps them: the image is made of
// files only, so a folder holding them is built into an image that does not boot. Disc images
// write their names in capitals as often as not.
bool isBootFile(const QByteArray& folder, const QByteArray& name, EntryKind kind)
{
    static const std::array<QByteArrayView, 11> bootFiles = {
        "isolinux/isolinux.bin", // ISOLINUX (Debian, Ubuntu, Fedora…)
        "syslinux/isolinux.bin",
        "boot/isolinux/isolinux.bin",
        "boot/grub/i386-pc/eltorito.img", // GRUB on BIOS
        "boot/etfsboot.com",              // Windows on BIOS
        "efi/microsoft/boot/efisys.bin",  // Windows on UEFI
        "efi/boot/bootx64.efi",           // UEFI loaders, with the EFI image that holds them
        "efi/boot/bootia32.efi",
        "efi/boot/bootaa64.efi",
        "boot/grub/efi.img",
        "images/efiboot.img",
    };
    // What 7-Zip and other archivers leave of a disc's boot images.
    if (folder.isEmpty() && kind == EntryKind::Folder)
        return name.compare("[BOOT]", Qt::CaseInsensitive) == 0;
    if (kind != EntryKind::RegularFile)
        return false;
    const QByteArray path = joinedPath(folder, name);
    return std::any_of(bootFiles.cbegin(), bootFiles.cend(), [&path](QByteArrayView bootFile) {
        return QByteArrayView(path).compare(bootFile, Qt::CaseInsensitive) == 0;
    });
}

void keepFirstPath(QByteArray& kept, const QByteArray& path)
{
    if (kept.isEmpty() || pathLess(path, kept))
        kept = path;
}

// genisoimage writes the year of the local time, less 1900, into one byte: other years wrap
// (2200 reads 1944, 1850 reads 2106), the rest of the date stays. xorriso writes the time in
// UTC and holds it to the years it can write.
void checkYear(std::optional<qint64> modified, const QByteArray& path, EntryKind kind,
               BuilderKind builder, BuilderFolderFindings& found)
{
    if (!modified)
        return;
    const time_t seconds = time_t(*modified);
    struct tm broken;
    const bool inUtc = builder == BuilderKind::Xorriso;
    if (!(inUtc ? ::gmtime_r(&seconds, &broken) : ::localtime_r(&seconds, &broken)))
        return;
    const int year = broken.tm_year + 1900;
    if (year >= FirstStoredYear && year <= LastStoredYear)
        return;
    const int stored = inUtc ? std::clamp(year, FirstStoredYear, LastStoredYear)
                             : FirstStoredYear + ((year - FirstStoredYear) & 0xff);
    found.yearChanges.push_back({path, kind, year, stored});
}

// Every path the builder reads is the folder's own path, '/' and the path inside: both
// builders stop at one of 4,096 bytes or more, and genisoimage already at a folder of 4,093
// (it reads "folder/." too).
qsizetype longestPathFor(BuilderKind builder, EntryKind kind)
{
    constexpr qsizetype PathBytes = 4095;
    constexpr qsizetype GenisoimageFolderBytes = 4092;
    return builder == BuilderKind::Genisoimage && kind == EntryKind::Folder ? GenisoimageFolderBytes
                                                                            : PathBytes;
}

// The image makes every entry readable by everyone (files 0444, folders 0555), so an entry
// the builder stores that others may not read on disk becomes readable to them. A folder is
// named alone, not what lies below it; the checked folder itself is what the user chose and
// is not named. An empty folder exposes nothing; links have no permissions of their own, and
// FIFOs, sockets and devices are stored empty.
void checkPrivacy(const WalkedFolder& folder, FolderFindings& found)
{
    if (folder.closedToOthersAbove)
        return;
    if (folder.depth > 0 && S_ISDIR(folder.mode) && !othersMayOpenFolder(folder.mode)) {
        if (!folder.entries.isEmpty())
            found.privateEntries.push_back({folder.path, EntryKind::Folder});
        return;
    }
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind == EntryKind::RegularFile && entry.readable && S_ISREG(entry.mode) &&
            (entry.mode & S_IROTH) == 0)
            found.privateEntries.push_back({joinedPath(folder.path, entry.name), entry.kind});
    }
}

void checkLinkTargets(const WalkedFolder& folder, BuilderKind builder, BuilderFolderFindings& found)
{
    const FinalLinkSlash rule = imageBuilder(builder).finalLinkSlash();
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind != EntryKind::Symlink)
            continue;
        const QByteArrayView recorded = recordedLinkTarget(entry.linkTarget, rule);
        if (recorded != entry.linkTarget)
            found.linkTargetChanges.push_back(
                {joinedPath(folder.path, entry.name), entry.linkTarget, recorded.toByteArray()});
    }
}

} // namespace

// The findings of one builder's rules, and the converters of names that apply them.
struct BuilderRules
{
    BuilderKind kind = DefaultBuilder;

    std::mutex poolMutex;
    std::vector<std::unique_ptr<JolietNameConverter>> converters; // guarded by poolMutex

    // Guarded by State::mutex.
    KeptFindings<QByteArray> invalidNames;
    KeptFindings<QByteArray> beyondBmpNames;
    KeptFindings<NameClash> nameClashes;
    KeptFindings<NameChange> nameChanges;
    KeptFindings<CaseVariants> caseVariants;
    KeptFindings<YearChange> yearChanges;
    KeptFindings<LongPath> longPaths;
    KeptFindings<LinkTargetChange> linkTargetChanges;

    void merge(BuilderFolderFindings& found)
    {
        invalidNames.addAll(found.invalidNames);
        beyondBmpNames.addAll(found.beyondBmpNames);
        nameClashes.addAll(found.nameClashes);
        nameChanges.addAll(found.nameChanges);
        caseVariants.addAll(found.caseVariants);
        yearChanges.addAll(found.yearChanges);
        longPaths.addAll(found.longPaths);
        linkTargetChanges.addAll(found.linkTargetChanges);
    }
};

struct FolderCheck::State
{
    Charset charset;
    bool charsetKnown = false;
    qsizetype folderPathBytes = 0;
    std::vector<std::unique_ptr<BuilderRules>> builders;

    mutable std::mutex mutex; // guards everything below, and the builders' findings
    KeptFindings<LargeFile> genisoimageLargeFiles;
    KeptFindings<LargeFile> xorrisoLargeFiles;
    KeptFindings<UnstorableLink> genisoimageUnstorableLinks;
    KeptFindings<UnstorableLink> xorrisoUnstorableLinks;
    KeptFindings<CheckedEntry> unreadable;
    qint64 unreadableFolders = 0;
    KeptFindings<CheckedEntry> privateEntries;
    qint64 privateFolders = 0;
    KeptFindings<CheckedEntry> specialEntries;
    KeptFindings<QByteArray> movedFolders;
    KeptFindings<CheckedEntry> bootFiles;
    QByteArray rrMovedEntry;
    QByteArray deepFolder;
    ImageSizeShare size;
    QSet<QPair<quint64, quint64>> linkedFiles; // counted once each

    // A converter for one folder's names: each thread borrows its own, they are slow to make.
    class Converter
    {
    public:
        Converter(const Charset& charset, BuilderRules& rules) : m_rules(rules)
        {
            {
                std::lock_guard lock(m_rules.poolMutex);
                if (!m_rules.converters.empty()) {
                    m_converter = std::move(m_rules.converters.back());
                    m_rules.converters.pop_back();
                }
            }
            if (!m_converter)
                m_converter = std::make_unique<JolietNameConverter>(charset, m_rules.kind);
        }
        ~Converter()
        {
            std::lock_guard lock(m_rules.poolMutex);
            m_rules.converters.push_back(std::move(m_converter));
        }
        Converter(const Converter&) = delete;
        Converter& operator=(const Converter&) = delete;

        JolietNameConverter* operator->() const { return m_converter.get(); }

    private:
        BuilderRules& m_rules;
        std::unique_ptr<JolietNameConverter> m_converter;
    };

    void checkNames(const WalkedFolder& folder, BuilderRules& rules, BuilderFolderFindings& found,
                    QList<qsizetype>* jolietUnits);
    void checkPaths(const WalkedFolder& folder, BuilderKind builder,
                    BuilderFolderFindings& found) const;
    void merge(FolderFindings& found);
};

namespace {

// Groups of names that differ only in letter case, in their Joliet form (names told apart
// there only). valid: the indexes of the names kept in the Joliet tree.
void findCaseVariants(const WalkedFolder& folder, const QStringList& jolietNames,
                      const QList<qsizetype>& valid, BuilderFolderFindings& found)
{
    QHash<QString, qsizetype> byFoldedName;
    bool variants = false;
    for (const qsizetype i : valid) {
        const QString folded = jolietNames.at(i).toCaseFolded();
        const auto first = byFoldedName.constFind(folded);
        if (first == byFoldedName.constEnd())
            byFoldedName.insert(folded, i);
        else if (jolietNames.at(*first) != jolietNames.at(i))
            variants = true;
    }
    if (!variants)
        return;
    QHash<QString, QList<qsizetype>> groups;
    for (const qsizetype i : valid)
        groups[jolietNames.at(i).toCaseFolded()].append(i);
    for (const QList<qsizetype>& indexes : std::as_const(groups)) {
        const bool differ = std::any_of(indexes.begin(), indexes.end(), [&](qsizetype i) {
            return jolietNames.at(i) != jolietNames.at(indexes.first());
        });
        if (!differ)
            continue; // one Joliet name: a clash, refused
        CaseVariants group{folder.path, {}};
        for (const qsizetype i : indexes)
            group.names.append(folder.entries.at(i).name);
        std::sort(group.names.begin(), group.names.end(), pathLess);
        found.caseVariants.push_back(std::move(group));
    }
}

} // namespace

void FolderCheck::State::checkNames(const WalkedFolder& folder, BuilderRules& rules,
                                    BuilderFolderFindings& found, QList<qsizetype>* jolietUnits)
{
    Converter converter(charset, rules);
    const bool byFirstBytesToo = rules.kind == BuilderKind::Genisoimage;
    // xorriso leaves links, FIFOs, sockets and devices out of the Joliet tree.
    const bool jolietHoldsSpecials = rules.kind == BuilderKind::Genisoimage;
    const qsizetype count = folder.entries.size();
    QStringList jolietNames(count);
    // Names the builder cannot tell apart: the same Joliet name, or (genisoimage's sort
    // compares local names by their first bytes only) the same first MaxJolietNameUnits bytes.
    // xorriso numbers such names silently instead; since its numbering is not known to the
    // byte, the check refuses them for both.
    std::vector<qsizetype> group(size_t(count), -1);
    const auto root = [&](qsizetype i) {
        while (group[size_t(i)] != i)
            i = group[size_t(i)] = group[size_t(group[size_t(i)])];
        return i;
    };
    QHash<QString, qsizetype> byJolietName;
    QHash<QByteArray, qsizetype> byFirstBytes;
    QList<qsizetype> valid;
    bool clashes = false;
    for (qsizetype i = 0; i < count; ++i) {
        const WalkedEntry& entry = folder.entries.at(i);
        if (entry.kind == EntryKind::RegularFile && !entry.readable)
            continue; // left out of the image: its name does not matter
        if (!jolietHoldsSpecials && isSpecial(entry.kind))
            continue; // not in the Joliet tree
        const JolietName joliet = converter->convert(entry.name, entry.kind == EntryKind::Folder);
        if (jolietUnits)
            (*jolietUnits)[i] = joliet.name.size();
        jolietNames[i] = joliet.name;
        if (!joliet.valid) {
            found.invalidNames.push_back(joinedPath(folder.path, entry.name));
            continue; // refused on its own; a Joliet name that ends early would add noise
        }
        if (joliet.beyondBmp) {
            found.beyondBmpNames.push_back(joinedPath(folder.path, entry.name));
            continue;
        }
        const bool misread = !charset.isUtf8() && hasNonAscii(entry.name) &&
                             isValidUtf8(entry.name) &&
                             joliet.name != QString::fromUtf8(entry.name);
        if (misread || joliet.changed())
            found.nameChanges.push_back(
                {joinedPath(folder.path, entry.name), joliet.name, misread});

        group[size_t(i)] = i;
        valid.append(i);
        const qsizetype sameName = byJolietName.value(joliet.name, -1);
        if (sameName >= 0) {
            group[size_t(root(i))] = root(sameName);
            clashes = true;
        } else {
            byJolietName.insert(joliet.name, i);
        }
        if (byFirstBytesToo && entry.name.size() >= MaxJolietNameUnits) {
            const QByteArray firstBytes = entry.name.first(MaxJolietNameUnits);
            const qsizetype sameStart = byFirstBytes.value(firstBytes, -1);
            if (sameStart >= 0) {
                group[size_t(root(i))] = root(sameStart);
                clashes = true;
            } else {
                byFirstBytes.insert(firstBytes, i);
            }
        }
    }
    findCaseVariants(folder, jolietNames, valid, found);
    if (!clashes)
        return;
    QHash<qsizetype, QList<qsizetype>> members;
    for (qsizetype i = 0; i < count; ++i) {
        if (group[size_t(i)] >= 0)
            members[root(i)].append(i);
    }
    for (const QList<qsizetype>& indexes : std::as_const(members)) {
        if (indexes.size() < 2)
            continue;
        NameClash clash{folder.path, {}, jolietNames.at(indexes.first())};
        for (const qsizetype i : indexes) {
            clash.names.append(folder.entries.at(i).name);
            if (jolietNames.at(i) != clash.jolietName)
                clash.jolietName.clear(); // told apart in the tree, not by the builder's sort
        }
        std::sort(clash.names.begin(), clash.names.end(), pathLess);
        found.nameClashes.push_back(std::move(clash));
    }
}

namespace {

void checkDates(const WalkedFolder& folder, BuilderKind builder, BuilderFolderFindings& found)
{
    checkYear(folder.modified, folder.path, EntryKind::Folder, builder, found);
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind != EntryKind::RegularFile || entry.readable)
            checkYear(entry.modified, joinedPath(folder.path, entry.name), entry.kind, builder,
                      found);
    }
}

} // namespace

void FolderCheck::State::checkPaths(const WalkedFolder& folder, BuilderKind builder,
                                    BuilderFolderFindings& found) const
{
    // The checked folder itself, then each entry: '/' and its path inside.
    const qsizetype folderBytes =
        folder.path.isEmpty() ? folderPathBytes : folderPathBytes + 1 + folder.path.size();
    if (folder.depth == 0 && folderBytes > longestPathFor(builder, EntryKind::Folder))
        found.longPaths.push_back({folder.path, EntryKind::Folder, folderBytes});
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind == EntryKind::RegularFile && !entry.readable)
            continue; // left out of the image
        const qsizetype bytes = folderBytes + 1 + entry.name.size();
        if (bytes > longestPathFor(builder, entry.kind))
            found.longPaths.push_back({joinedPath(folder.path, entry.name), entry.kind, bytes});
    }
}

void FolderCheck::State::merge(FolderFindings& found)
{
    std::lock_guard lock(mutex);
    genisoimageLargeFiles.addAll(found.genisoimageLargeFiles);
    xorrisoLargeFiles.addAll(found.xorrisoLargeFiles);
    for (size_t b = 0; b < builders.size(); ++b)
        builders[b]->merge(found.byBuilder[b]);
    genisoimageUnstorableLinks.addAll(found.genisoimageUnstorableLinks);
    xorrisoUnstorableLinks.addAll(found.xorrisoUnstorableLinks);
    for (const CheckedEntry& entry : found.unreadable)
        unreadableFolders += entry.kind == EntryKind::Folder ? 1 : 0;
    unreadable.addAll(found.unreadable);
    for (const CheckedEntry& entry : found.privateEntries)
        privateFolders += entry.kind == EntryKind::Folder ? 1 : 0;
    privateEntries.addAll(found.privateEntries);
    specialEntries.addAll(found.specialEntries);
    movedFolders.addAll(found.movedFolders);
    bootFiles.addAll(found.bootFiles);
    if (!found.rrMovedEntry.isEmpty())
        rrMovedEntry = found.rrMovedEntry;
    if (!found.deepFolder.isEmpty())
        keepFirstPath(deepFolder, found.deepFolder);
    size += found.size;
    for (const LinkedFile& file : found.linkedFiles) {
        const qsizetype before = linkedFiles.size();
        linkedFiles.insert({file.device, file.inode});
        if (linkedFiles.size() != before)
            size.dataBlocks += file.blocks;
    }
}

bool FolderCheckReport::tooManyBlocks() const
{
    return estimatedBlocks >= MaxImageBlocks;
}

qint64 FolderCheckReport::estimatedBytes() const
{
    return estimatedBlocks * ImageBlockBytes;
}

bool FolderCheckReport::notEnoughSpace() const
{
    return freeBytes >= 0 && estimatedBytes() > freeBytes;
}

const BuilderFindings& FolderCheckReport::findingsFor(BuilderKind kind) const
{
    static const BuilderFindings none;
    const auto found = byBuilder.find(kind);
    return found == byBuilder.end() ? none : found->second;
}

bool FolderCheckReport::refusedFor(BuilderKind kind) const
{
    const auto found = byBuilder.find(kind);
    if (found == byBuilder.end())
        return true;
    const BuilderFindings& rules = found->second;
    const bool byEveryBuilder = unknownCharset || rules.refusesNames() ||
                                !rules.longPaths.isEmpty() || tooManyBlocks() || notEnoughSpace();
    switch (kind) {
    case BuilderKind::Genisoimage:
        return byEveryBuilder || !genisoimageLargeFiles.isEmpty() ||
               !genisoimageUnstorableLinks.isEmpty() || rrMovedClash();
    case BuilderKind::Xorriso:
        return byEveryBuilder || !xorrisoUnstorableLinks.isEmpty() || !xorrisoLargeFiles.isEmpty();
    }
    return true;
}

void FolderCheckReport::judgeFor(BuilderKind kind)
{
    builder = kind;
    std::erase_if(byBuilder, [kind](const auto& entry) { return entry.first != kind; });
    estimatedBlocks = estimates.blocksFor(kind);
    switch (kind) {
    case BuilderKind::Genisoimage:
        xorrisoUnstorableLinks = {};
        xorrisoLargeFiles = {}; // among the large files
        break;
    case BuilderKind::Xorriso:
        // The large files stay: the success box tells how they are stored.
        genisoimageUnstorableLinks = {};
        movedFolders = {};
        rrMovedEntry.clear();
        deepFolder.clear();
        break;
    }
}

bool FolderCheckReport::hasJolietNotes() const
{
    return !judged().nameChanges.isEmpty() || !specialEntries.isEmpty() || labelChanged();
}

FolderCheck::FolderCheck(const Charset& charset, const QList<BuilderKind>& builders,
                         const QByteArray& folderPath)
    : m_state(std::make_unique<State>())
{
    Q_ASSERT(!builders.isEmpty());
    m_state->charset = charset;
    m_state->folderPathBytes = folderPath.size();
    m_state->charsetKnown = true;
    for (const BuilderKind kind : builders) {
        auto rules = std::make_unique<BuilderRules>();
        rules->kind = kind;
        auto converter = std::make_unique<JolietNameConverter>(charset, kind);
        m_state->charsetKnown = m_state->charsetKnown && converter->isKnown();
        rules->converters.push_back(std::move(converter));
        m_state->builders.push_back(std::move(rules));
    }
}

FolderCheck::~FolderCheck() = default;

void FolderCheck::addFolder(const WalkedFolder& folder)
{
    FolderFindings found;
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind == EntryKind::RegularFile) {
            // The builder skips a file it cannot read before it looks at the size.
            if (!entry.readable)
                found.unreadable.push_back({joinedPath(folder.path, entry.name), entry.kind});
            else if (entry.size > MaxGenisoimageFileBytes)
                found.genisoimageLargeFiles.push_back(
                    {joinedPath(folder.path, entry.name), entry.size});
            if (entry.readable && entry.size > MaxXorrisoFileBytes)
                found.xorrisoLargeFiles.push_back(
                    {joinedPath(folder.path, entry.name), entry.size});
            if (entry.readable && entry.links > 1)
                found.linkedFiles.push_back({entry.device, entry.inode, fileBlocks(entry.size)});
        } else if (entry.kind == EntryKind::Folder) {
            if (!entry.readable)
                found.unreadable.push_back({joinedPath(folder.path, entry.name), entry.kind});
            const int depth = folder.depth + 1;
            if (depth >= RelocatedDepth)
                keepFirstPath(found.deepFolder, joinedPath(folder.path, entry.name));
            if (depth >= RelocatedDepth && (depth - RelocatedDepth) % RelocationStep == 0)
                found.movedFolders.push_back(joinedPath(folder.path, entry.name));
        } else if (isSpecial(entry.kind)) {
            found.specialEntries.push_back({joinedPath(folder.path, entry.name), entry.kind});
            if (entry.kind == EntryKind::Symlink &&
                !linkTargetFits(entry.name.size(), entry.linkTarget))
                found.genisoimageUnstorableLinks.push_back(
                    {joinedPath(folder.path, entry.name), entry.linkTarget.size()});
            if (entry.kind == EntryKind::Symlink && hasLongLinkPart(entry.linkTarget))
                found.xorrisoUnstorableLinks.push_back(
                    {joinedPath(folder.path, entry.name), entry.linkTarget.size()});
        }
        if (isBootFile(folder.path, entry.name, entry.kind))
            found.bootFiles.push_back({joinedPath(folder.path, entry.name), entry.kind});
        if (folder.depth == 0 && entry.name == RelocationFolderName &&
            !(entry.kind == EntryKind::RegularFile && !entry.readable))
            found.rrMovedEntry = entry.name;
    }
    checkPrivacy(folder, found);
    // The size estimate counts genisoimage's Joliet names, which are never longer than
    // xorriso's by more than a unit: the first builder's names serve for it.
    QList<qsizetype> jolietUnits(folder.entries.size(), 0);
    found.byBuilder.resize(m_state->builders.size());
    for (size_t b = 0; b < m_state->builders.size(); ++b) {
        BuilderRules& rules = *m_state->builders[b];
        BuilderFolderFindings& byBuilder = found.byBuilder[b];
        if (m_state->charsetKnown)
            m_state->checkNames(folder, rules, byBuilder, b == 0 ? &jolietUnits : nullptr);
        checkDates(folder, rules.kind, byBuilder);
        checkLinkTargets(folder, rules.kind, byBuilder);
        m_state->checkPaths(folder, rules.kind, byBuilder);
    }
    found.size = imageSizeShare(folder, jolietUnits);
    m_state->merge(found);
}

FolderCheckReport FolderCheck::report(const QString& label, const QByteArray& encodedLabel,
                                      qint64 freeBytes) const
{
    const State& state = *m_state;
    FolderCheckReport report;
    {
        std::lock_guard lock(state.mutex);
        report.genisoimageLargeFiles = state.genisoimageLargeFiles.findings();
        report.xorrisoLargeFiles = state.xorrisoLargeFiles.findings();
        for (const std::unique_ptr<BuilderRules>& rules : state.builders) {
            BuilderFindings& found = report.byBuilder[rules->kind];
            found.invalidNames = rules->invalidNames.findings();
            found.beyondBmpNames = rules->beyondBmpNames.findings();
            found.nameClashes = rules->nameClashes.findings();
            found.nameChanges = rules->nameChanges.findings();
            found.caseVariants = rules->caseVariants.findings();
            found.yearChanges = rules->yearChanges.findings();
            found.longPaths = rules->longPaths.findings();
            found.linkTargetChanges = rules->linkTargetChanges.findings();
        }
        report.genisoimageUnstorableLinks = state.genisoimageUnstorableLinks.findings();
        report.xorrisoUnstorableLinks = state.xorrisoUnstorableLinks.findings();
        report.unreadable = state.unreadable.findings();
        report.unreadableFolders = state.unreadableFolders;
        report.privateEntries = state.privateEntries.findings();
        report.privateFolders = state.privateFolders;
        report.specialEntries = state.specialEntries.findings();
        report.movedFolders = state.movedFolders.findings();
        report.bootFiles = state.bootFiles.findings();
        report.rrMovedEntry = state.rrMovedEntry;
        report.deepFolder = state.deepFolder;
        report.estimates = imageBlocks(state.size);
        report.estimatedBlocks = report.estimates.blocksFor(report.builder);
    }
    report.charset = state.charset;
    report.unknownCharset = !state.charsetKnown;
    report.freeBytes = freeBytes;

    report.label = label;
    for (auto& [kind, found] : report.byBuilder) {
        QList<QByteArray> invalidNames;
        for (const QByteArray& path : std::as_const(found.invalidNames.items))
            invalidNames.append(path.mid(path.lastIndexOf('/') + 1));
        found.likelyCharsets = likelyNameCharsets(invalidNames, state.charset);
        if (!state.charsetKnown)
            continue;
        const JolietName joliet = jolietVolumeLabel(encodedLabel, state.charset, kind);
        if (!joliet.valid || joliet.beyondBmp)
            found.labelBeyondBmp = true;
        else
            found.jolietLabel = joliet.name;
    }
    return report;
}
