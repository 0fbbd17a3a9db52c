#include "check/ImageSize.h"

#include "walk/WalkedFolder.h"

#include <algorithm>

// The layout, measured on images written by genisoimage 1.1.11: 16 system blocks; four
// descriptor blocks; four path tables (ISO 9660 and Joliet, each in two byte orders), each
// rounded up to an even number of blocks; the directories of both trees, whose records never
// cross a block; one block of Rock Ridge continuation for the root; the files' contents; and
// 150 blocks of padding.
namespace {

constexpr qint64 SystemAreaBlocks = 16;
constexpr qint64 DescriptorBlocks = 4;
constexpr qint64 RootContinuationBlocks = 1;
constexpr qint64 PaddingBlocks = 150;
constexpr qint64 RootPathTableRecordBytes = 10;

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

} // namespace

ImageSizeShare& ImageSizeShare::operator+=(const ImageSizeShare& other)
{
    dataBlocks += other.dataBlocks;
    directoryBlocks += other.directoryBlocks;
    isoPathTableBytes += other.isoPathTableBytes;
    jolietPathTableBytes += other.jolietPathTableBytes;
    return *this;
}

qint64 fileBlocks(qint64 size)
{
    return size <= 0 ? 0 : blocksFor(size);
}

ImageSizeShare imageSizeShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits)
{
    ImageSizeShare share;
    qint64 isoBytes = folder.depth == 0 ? IsoRootDotRecordsBytes : IsoDotRecordsBytes;
    qint64 jolietBytes = JolietDotRecordsBytes;
    for (qsizetype i = 0; i < folder.entries.size(); ++i) {
        const WalkedEntry& entry = folder.entries.at(i);
        if (!isInImage(entry))
            continue;
        const qsizetype units = i < jolietUnits.size() ? jolietUnits.at(i) : 0;
        isoBytes += isoRecordBytes(entry);
        jolietBytes += jolietRecordBytes(units);
        if (entry.kind == EntryKind::RegularFile && entry.links <= 1)
            share.dataBlocks += fileBlocks(entry.size);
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
    return share;
}

qint64 imageBlocks(const ImageSizeShare& total)
{
    constexpr qint64 RootDirectoryBlocks = 2; // the root's first block in each tree
    return SystemAreaBlocks + DescriptorBlocks +
           2 * pathTableBlocks(RootPathTableRecordBytes + total.isoPathTableBytes) +
           2 * pathTableBlocks(RootPathTableRecordBytes + total.jolietPathTableBytes) +
           RootDirectoryBlocks + total.directoryBlocks + RootContinuationBlocks + total.dataBlocks +
           PaddingBlocks;
}
