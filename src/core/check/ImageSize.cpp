#include "check/ImageSize.h"

#include "support/RecordedLinkTarget.h"
#include "walk/WalkedFolder.h"

#include <algorithm>

// The layout, measured on images written by genisoimage 1.1.11: 16 system blocks; four
// descriptor blocks; four path tables (ISO 9660 and Joliet, each in two byte orders), each
// rounded up to an even number of blocks; the directories of both trees, whose records never
// cross a block; one block of Rock Ridge continuation for the root; the files' contents; and
// 150 blocks of padding.
//
// xorriso 1.5.4 (libisofs) lays it out otherwise, measured on its images of the same folders:
// 16 system blocks, three descriptor blocks, then each tree's directories followed by its two
// path tables of whole blocks; each ISO 9660 directory is followed by its Rock Ridge
// continuation area (the root's holds the ER record); one free block after the metadata, the
// files' contents starting at block 33 at the earliest; and 150 blocks of padding.
namespace {

constexpr qint64 SystemAreaBlocks = 16;
constexpr qint64 DescriptorBlocks = 4;
constexpr qint64 RootContinuationBlocks = 1;
constexpr qint64 PaddingBlocks = 150;
constexpr qint64 RootPathTableRecordBytes = 10;
constexpr qint64 RootDirectoryBlocks = 2; // the root's first block in each tree

constexpr qsizetype MaxIsoNameBytes = 31;
constexpr qsizetype RecordHeaderBytes = 33;
// Rock Ridge fields on every record but the root's "." one: RR (5), PX (36), TF (26), and NM
// with the name (5 + its bytes). Devices add PN (20), links SL (8 at the least).
constexpr qsizetype RockRidgeBytes = 5 + 36 + 26 + 5;
constexpr qsizetype DeviceNumberBytes = 20;
constexpr qsizetype ShortestLinkBytes = 8;
// Fields that pass 156 bytes go to a continuation area; what stays in the record is then at
// least this long (measured 214 to 250 bytes; the least possible is 184).
constexpr qsizetype LongRecordFloorBytes = 180;
constexpr qsizetype IsoDotRecordsBytes = 102 + 102;
constexpr qsizetype IsoRootDotRecordsBytes = 136 + 102;
constexpr qsizetype JolietDotRecordsBytes = 34 + 34;

namespace xorriso {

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

} // namespace xorriso

qint64 blocksFor(qint64 bytes)
{
    return (bytes + ImageBlockBytes - 1) / ImageBlockBytes;
}

bool isInImage(const WalkedEntry& entry)
{
    if (entry.kind == EntryKind::RegularFile)
        return entry.readable; // the builder leaves out a file it cannot read
    return entry.kind != EntryKind::Unknown;
}

// The ISO 9660 name's length, counted low. The builder keeps at most 31 characters, makes one
// character of each byte, adds a '.' to a file name with no extension and ";1" to every file
// name; only names with several dots may shrink (x.tar.gz becomes X.TGZ).
qsizetype isoNameBytes(const QByteArray& name, bool folder)
{
    qsizetype length = std::min(name.size(), MaxIsoNameBytes);
    if (name.count('.') >= 2)
        length = std::max<qsizetype>(1, length - 3);
    if (folder)
        return length;
    if (name.lastIndexOf('.') <= 0)
        length = std::min(length + 1, MaxIsoNameBytes);
    return length + 2;
}

qsizetype isoRecordBytes(const WalkedEntry& entry)
{
    const qsizetype nameBytes = isoNameBytes(entry.name, entry.kind == EntryKind::Folder);
    qsizetype bytes = RecordHeaderBytes + nameBytes + (nameBytes % 2 == 0 ? 1 : 0) +
                      RockRidgeBytes + entry.name.size();
    if (entry.kind == EntryKind::CharDevice || entry.kind == EntryKind::BlockDevice)
        bytes += DeviceNumberBytes;
    else if (entry.kind == EntryKind::Symlink)
        bytes += ShortestLinkBytes;
    bytes += bytes % 2;
    return std::min(bytes, LongRecordFloorBytes);
}

qsizetype jolietRecordBytes(qsizetype units)
{
    return RecordHeaderBytes + 2 * units + 1;
}

qint64 pathTableBlocks(qint64 bytes)
{
    const qint64 blocks = blocksFor(bytes);
    return blocks + blocks % 2;
}

bool isAscii(QByteArrayView name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return uchar(c) < 0x80; });
}

// xorriso keeps an entry it cannot read out of the image by name, a folder with all it holds.
bool isInXorrisoImage(const WalkedEntry& entry)
{
    return entry.kind != EntryKind::Unknown && entry.readable;
}

// Only files and folders are in xorriso's Joliet tree.
bool isInXorrisoJolietTree(const WalkedEntry& entry)
{
    return entry.kind == EntryKind::RegularFile || entry.kind == EntryKind::Folder;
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
    qsizetype bytes = xorriso::LinkFieldHeaderBytes;
    if (recorded.startsWith('/'))
        bytes += xorriso::LinkComponentHeaderBytes;
    qsizetype start = 0;
    while (start < recorded.size()) {
        qsizetype end = recorded.indexOf('/', start);
        if (end < 0)
            end = recorded.size();
        const QByteArrayView part = recorded.sliced(start, end - start);
        if (!part.isEmpty())
            bytes +=
                xorriso::LinkComponentHeaderBytes + (part == "." || part == ".." ? 0 : part.size());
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
                         xorriso::RockRidgeBytes + entry.name.size();
    if (entry.kind == EntryKind::CharDevice || entry.kind == EntryKind::BlockDevice)
        withName += DeviceNumberBytes;
    qsizetype whole = withName;
    if (entry.kind == EntryKind::Symlink)
        whole += xorrisoLinkFieldBytes(entry.linkTarget);
    if (whole + whole % 2 <= xorriso::LongestRecordBytes)
        return {whole + whole % 2, 0};
    qsizetype record = withName + xorriso::ContinuationFieldBytes;
    record = std::min(record + record % 2, xorriso::LongestRecordBytes);
    return {record, whole - (record - xorriso::ContinuationFieldBytes)};
}

qint64 xorrisoExtents(const WalkedEntry& entry)
{
    if (entry.kind != EntryKind::RegularFile || entry.size < (qint64(1) << 32))
        return 1;
    return (entry.size + xorriso::ExtentBytes - 1) / xorriso::ExtentBytes;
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

void addGenisoimageShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                         ImageLayoutShare& share)
{
    qint64 isoBytes = folder.depth == 0 ? IsoRootDotRecordsBytes : IsoDotRecordsBytes;
    qint64 jolietBytes = JolietDotRecordsBytes;
    for (qsizetype i = 0; i < folder.entries.size(); ++i) {
        const WalkedEntry& entry = folder.entries.at(i);
        if (!isInImage(entry))
            continue;
        const qsizetype units = i < jolietUnits.size() ? jolietUnits.at(i) : 0;
        isoBytes += isoRecordBytes(entry);
        jolietBytes += jolietRecordBytes(units);
        if (entry.kind == EntryKind::Folder) {
            // Its first block in each tree; the rest comes with its own listing, if any.
            share.directoryBlocks += 2;
            const qsizetype nameBytes = isoNameBytes(entry.name, true);
            share.isoPathTableBytes += 8 + nameBytes + nameBytes % 2;
            share.jolietPathTableBytes += 8 + 2 * units;
        }
    }
    // Records are packed whole into blocks: the sum of their sizes is the least they take.
    share.directoryBlocks += std::max<qint64>(0, blocksFor(isoBytes) - 1);
    share.directoryBlocks += std::max<qint64>(0, blocksFor(jolietBytes) - 1);
}

void addXorrisoShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                     ImageLayoutShare& share)
{
    const bool root = folder.depth == 0;
    qint64 isoBytes = root ? xorriso::IsoRootDotRecordsBytes : xorriso::IsoDotRecordsBytes;
    qint64 jolietBytes = JolietDotRecordsBytes;
    ContinuationArea continuation;
    if (root)
        continuation.add(xorriso::RootContinuationBytes);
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

qint64 genisoimageLayoutBlocks(const ImageSizeShare& total)
{
    const ImageLayoutShare& layout = total.genisoimage;
    return SystemAreaBlocks + DescriptorBlocks +
           2 * pathTableBlocks(RootPathTableRecordBytes + layout.isoPathTableBytes) +
           2 * pathTableBlocks(RootPathTableRecordBytes + layout.jolietPathTableBytes) +
           RootDirectoryBlocks + layout.directoryBlocks + RootContinuationBlocks +
           total.dataBlocks + PaddingBlocks;
}

qint64 xorrisoLayoutBlocks(const ImageSizeShare& total)
{
    const ImageLayoutShare& layout = total.xorriso;
    const qint64 metadataEnd =
        SystemAreaBlocks + xorriso::DescriptorBlocks +
        2 * blocksFor(RootPathTableRecordBytes + layout.isoPathTableBytes) +
        2 * blocksFor(RootPathTableRecordBytes + layout.jolietPathTableBytes) +
        RootDirectoryBlocks + layout.directoryBlocks;
    return std::max(metadataEnd + xorriso::FreeBlocksAfterMetadata, xorriso::FirstDataBlock) +
           total.dataBlocks + PaddingBlocks;
}

} // namespace

ImageLayoutShare& ImageLayoutShare::operator+=(const ImageLayoutShare& other)
{
    directoryBlocks += other.directoryBlocks;
    isoPathTableBytes += other.isoPathTableBytes;
    jolietPathTableBytes += other.jolietPathTableBytes;
    return *this;
}

ImageSizeShare& ImageSizeShare::operator+=(const ImageSizeShare& other)
{
    dataBlocks += other.dataBlocks;
    genisoimage += other.genisoimage;
    xorriso += other.xorriso;
    return *this;
}

qint64 fileBlocks(qint64 size)
{
    return size <= 0 ? 0 : blocksFor(size);
}

ImageSizeShare imageSizeShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits)
{
    ImageSizeShare share;
    for (const WalkedEntry& entry : folder.entries) {
        if (entry.kind == EntryKind::RegularFile && entry.readable && entry.links <= 1)
            share.dataBlocks += fileBlocks(entry.size);
    }
    addGenisoimageShare(folder, jolietUnits, share.genisoimage);
    addXorrisoShare(folder, jolietUnits, share.xorriso);
    return share;
}

qint64 ImageSizeEstimate::blocksFor(BuilderKind builder) const
{
    switch (builder) {
    case BuilderKind::Genisoimage:
        return genisoimageBlocks;
    case BuilderKind::Xorriso:
        return xorrisoBlocks;
    }
    return genisoimageBlocks;
}

ImageSizeEstimate imageBlocks(const ImageSizeShare& total)
{
    return {genisoimageLayoutBlocks(total), xorrisoLayoutBlocks(total)};
}
