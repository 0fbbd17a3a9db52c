#include "builders/genisoimage/GenisoimageLayout.h"

#include <algorithm>

// genisoimage's layout, measured on images written by genisoimage 1.1.11: 16 system blocks; four
// descriptor blocks; four path tables (ISO 9660 and Joliet, each in two byte orders), each
// rounded up to an even number of blocks; the directories of both trees, whose records never
// cross a block; one block of Rock Ridge continuation for the root; the files' contents; and
// 150 blocks of padding.
namespace {

constexpr qint64 DescriptorBlocks = 4;
constexpr qint64 RootContinuationBlocks = 1;
// Rock Ridge fields on every record but the root's "." one: RR (5), PX (36), TF (26), and NM
// with the name (5 + its bytes). Devices add PN, links SL (8 at the least).
constexpr qsizetype RockRidgeBytes = 5 + 36 + 26 + 5;
constexpr qsizetype ShortestLinkBytes = 8;
// Fields that pass 156 bytes go to a continuation area; what stays in the record is then at
// least this long (measured 214 to 250 bytes; the least possible is 184).
constexpr qsizetype LongRecordFloorBytes = 180;
constexpr qsizetype IsoDotRecordsBytes = 102 + 102;
constexpr qsizetype IsoRootDotRecordsBytes = 136 + 102;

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

qint64 pathTableBlocks(qint64 bytes)
{
    const qint64 blocks = blocksFor(bytes);
    return blocks + blocks % 2;
}

} // namespace

void addGenisoimageLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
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

qint64 genisoimageImageBlocks(const ImageLayoutShare& layout, qint64 dataBlocks)
{
    return SystemAreaBlocks + DescriptorBlocks +
           2 * pathTableBlocks(RootPathTableRecordBytes + layout.isoPathTableBytes) +
           2 * pathTableBlocks(RootPathTableRecordBytes + layout.jolietPathTableBytes) +
           RootDirectoryBlocks + layout.directoryBlocks + RootContinuationBlocks + dataBlocks +
           PaddingBlocks;
}
