#include "builders/xorriso/XorrisoLayout.h"

#include "builders/xorriso/XorrisoLimits.h"
#include "support/RecordedLinkTarget.h"

#include <algorithm>

// xorriso 1.5.4 (libisofs) lays the image out so, measured on its images of test folders:
// 16 system blocks, three descriptor blocks, then each tree's directories followed by its two
// path tables of whole blocks; each ISO 9660 directory is followed by its Rock Ridge
// continuation area (the root's holds the ER record); one free block after the metadata, the
// files' contents starting at block 33 at the earliest; and 150 blocks of padding.
namespace {

constexpr qint64 DescriptorBlocks = 3;
// The files' contents start after one free block, and at this block at the earliest.
constexpr qint64 FirstDataBlock = 33;
constexpr qint64 FreeBlocksAfterMetadata = 1;
// No RR field: PX (36), TF (26) and NM with the name (5 + its bytes).
constexpr qsizetype RockRidgeBytes = 36 + 26 + 5;
// A record holds at most this much; what does not fit goes to the continuation area, named by
// a CE field. Links move their whole SL field there, long names the rest of theirs.
constexpr qsizetype LongestRecordBytes = 254;
constexpr qsizetype ContinuationFieldBytes = 28;
constexpr qsizetype LinkFieldHeaderBytes = 5;
constexpr qsizetype LinkComponentHeaderBytes = 2;
// "." with SP, PX, TF and CE, ".." with PX and TF; below the root PX and TF on both.
constexpr qsizetype IsoDotRecordsBytes = 96 + 96;
constexpr qsizetype IsoRootDotRecordsBytes = 132 + 96;
// The ER record in the root's continuation area.
constexpr qsizetype RootContinuationBytes = 237;
// A file of 4 GiB or more is stored in extents of this size, each with its records.
constexpr qint64 ExtentBytes = 4'294'965'248;

// xorriso keeps an entry it cannot read out of the image by name, a folder with all it holds.
bool isInXorrisoImage(const WalkedEntry& entry)
{
    return entry.kind != EntryKind::Unknown && entry.readable;
}

bool isInXorrisoJolietTree(const WalkedEntry& entry)
{
    return XorrisoJolietHoldsSpecialFiles || entry.kind == EntryKind::RegularFile ||
           entry.kind == EntryKind::Folder;
}

// The ISO 9660 name's length as xorriso writes it, counted low. It makes one character of each
// character (a name that is not ASCII has at least as many as its Joliet name has units),
// keeps at most 31 of them, writes the dots but the last as '_', adds a '.' to a file name
// with no extension (or ending in '.') and ";1" to every file name.
qsizetype xorrisoIsoNameBytes(const QByteArray& name, qsizetype jolietUnits, bool folder)
{
    const qsizetype characters = isAscii(name) ? name.size() : std::min(name.size(), jolietUnits);
    if (folder)
        return std::min(characters, MaxIsoNameBytes);
    const qsizetype lastDot = name.lastIndexOf('.');
    if (lastDot < 0 || lastDot == name.size() - 1)
        return std::min(characters, MaxIsoNameBytes - 1) + 1 + 2;
    return std::min(characters, MaxIsoNameBytes) + 2;
}

// A link's SL field, counted low: a component for each part of the target as it is recorded
// (the root, "." and ".." without their names), one field header however many fields it takes.
// Empty parts are not counted, a final one neither, so this holds whether the version keeps a
// final '/' or not.
qsizetype xorrisoLinkFieldBytes(QByteArrayView target)
{
    const QByteArrayView recorded = recordedLinkTarget(target, FinalLinkSlash::Dropped);
    qsizetype bytes = LinkFieldHeaderBytes;
    if (recorded.startsWith('/'))
        bytes += LinkComponentHeaderBytes;
    qsizetype start = 0;
    while (start < recorded.size()) {
        qsizetype end = recorded.indexOf('/', start);
        if (end < 0)
            end = recorded.size();
        const QByteArrayView part = recorded.sliced(start, end - start);
        if (!part.isEmpty())
            bytes += LinkComponentHeaderBytes + (part == "." || part == ".." ? 0 : part.size());
        start = end + 1;
    }
    return bytes;
}

struct XorrisoRecord
{
    qsizetype recordBytes = 0;
    qsizetype continuationBytes = 0; // what went to the continuation area
};

XorrisoRecord xorrisoIsoRecord(const WalkedEntry& entry, qsizetype jolietUnits)
{
    const qsizetype nameBytes =
        xorrisoIsoNameBytes(entry.name, jolietUnits, entry.kind == EntryKind::Folder);
    qsizetype withName = RecordHeaderBytes + nameBytes + (nameBytes % 2 == 0 ? 1 : 0) +
                         RockRidgeBytes + entry.name.size();
    if (entry.kind == EntryKind::CharDevice || entry.kind == EntryKind::BlockDevice)
        withName += DeviceNumberBytes;
    qsizetype whole = withName;
    if (entry.kind == EntryKind::Symlink)
        whole += xorrisoLinkFieldBytes(entry.linkTarget);
    if (whole + whole % 2 <= LongestRecordBytes)
        return {whole + whole % 2, 0};
    qsizetype record = withName + ContinuationFieldBytes;
    record = std::min(record + record % 2, LongestRecordBytes);
    return {record, whole - (record - ContinuationFieldBytes)};
}

qint64 xorrisoExtents(const WalkedEntry& entry)
{
    if (entry.kind != EntryKind::RegularFile || entry.size < (qint64(1) << 32))
        return 1;
    return (entry.size + ExtentBytes - 1) / ExtentBytes;
}

// Blocks for the parts of a continuation area, none of which crosses a block: at least their
// bytes, and at least one block for each two parts of over a third of a block (one for each
// part of over half a block).
class ContinuationArea
{
public:
    void add(qsizetype bytes)
    {
        if (bytes <= 0)
            return;
        m_bytes += bytes;
        if (bytes > ImageBlockBytes / 2)
            ++m_overHalf;
        if (bytes > ImageBlockBytes / 3)
            ++m_overThird;
    }
    qint64 blocks() const
    {
        return std::max({blocksFor(m_bytes), m_overHalf, (m_overThird + 1) / 2});
    }

private:
    qint64 m_bytes = 0;
    qint64 m_overHalf = 0;
    qint64 m_overThird = 0;
};

} // namespace

void addXorrisoLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                           ImageLayoutShare& share)
{
    const bool root = folder.depth == 0;
    qint64 isoBytes = root ? IsoRootDotRecordsBytes : IsoDotRecordsBytes;
    qint64 jolietBytes = JolietDotRecordsBytes;
    ContinuationArea continuation;
    if (root)
        continuation.add(RootContinuationBytes);
    for (qsizetype i = 0; i < folder.entries.size(); ++i) {
        const WalkedEntry& entry = folder.entries.at(i);
        if (!isInXorrisoImage(entry))
            continue;
        const qsizetype units = i < jolietUnits.size() ? jolietUnits.at(i) : 0;
        const XorrisoRecord record = xorrisoIsoRecord(entry, units);
        const qint64 extents = xorrisoExtents(entry);
        isoBytes += extents * record.recordBytes;
        continuation.add(record.continuationBytes);
        if (isInXorrisoJolietTree(entry))
            jolietBytes += extents * jolietRecordBytes(units);
        if (entry.kind == EntryKind::Folder) {
            share.directoryBlocks += 2;
            const qsizetype nameBytes = xorrisoIsoNameBytes(entry.name, units, true);
            share.isoPathTableBytes += 8 + nameBytes + nameBytes % 2;
            share.jolietPathTableBytes += 8 + 2 * units;
        }
    }
    share.directoryBlocks += std::max<qint64>(0, blocksFor(isoBytes) - 1);
    share.directoryBlocks += std::max<qint64>(0, blocksFor(jolietBytes) - 1);
    share.directoryBlocks += continuation.blocks();
}

qint64 xorrisoImageBlocks(const ImageLayoutShare& layout, qint64 dataBlocks)
{
    const qint64 metadataEnd =
        SystemAreaBlocks + DescriptorBlocks +
        2 * blocksFor(RootPathTableRecordBytes + layout.isoPathTableBytes) +
        2 * blocksFor(RootPathTableRecordBytes + layout.jolietPathTableBytes) +
        RootDirectoryBlocks + layout.directoryBlocks;
    return std::max(metadataEnd + FreeBlocksAfterMetadata, FirstDataBlock) + dataBlocks +
           PaddingBlocks;
}
