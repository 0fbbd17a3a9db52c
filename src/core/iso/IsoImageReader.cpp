/*
 * Opens an ISO 9660 image and lists its folders, from the primary tree with or without Rock Ridge
 * or from the Joliet tree. Opening comes first: it finds the roots and the block size that later
 * calls rely on. A listing counts a folder's records to size its storage, then goes through them
 * sector by sector and turns them into entries, joining the records of a file in several extents;
 * a walk repeats this down a whole tree. Image bytes come through one bounded read, which can wait
 * for a writer. Folder pieces and continuation sectors sit in two reused buffers, so views into
 * them last only until the next load.
 */
#include "iso/IsoImageReader.h"

#include "iso/BothEndian.h"
#include "iso/DirectoryRecord.h"
#include "iso/ReadFailure.h"
#include "iso/RockRidgeFields.h"
#include "support/SystemError.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr qint64 SectorSize = 2048;
// The first 16 sectors are left to the system: descriptors start at byte 32768.
constexpr qint64 FirstDescriptor = 16 * SectorSize;
// With this limit the search covers sectors 16 to 79, then ends even without a terminator.
constexpr int MaxDescriptors = 64;
// Bounds on what the image may ask for, far above anything the builder writes.
constexpr quint32 MaxDirectorySize = 512u << 20;
constexpr qint64 MaxDirectoryChunk = 256 * 1024;
// Together with the limit below, one record can make the reader follow at most 64 areas of 64 KiB,
// 4 MiB in all.
constexpr qint64 MaxContinuationLength = 64 * 1024;
constexpr int MaxContinuations = 64;
// 256 MiB, far below the 4 GiB that the entries' 32-bit offsets into the name buffer can reach.
constexpr qsizetype MaxListingNameBytes = 256 << 20;
// xorriso cuts a file into parts of 4 GiB less one block: this many make files of 256 TiB.
constexpr quint32 MaxExtents = 1u << 16;

// Comparing string views orders chars as unsigned bytes, so names above 0x7F sort after ASCII
// whatever the sign of char.
std::string_view stringView(QByteArrayView view)
{
    return {view.data(), size_t(view.size())};
}

// Kinds in a Rock Ridge mode, which uses the POSIX values whatever the host.
EntryKind kindOfMode(quint32 mode)
{
    // The mask drops the permission bits: 0100644 leaves 0100000, a regular file. A type that
    // matches no case, such as 0, becomes Unknown rather than an error.
    switch (mode & 0170000) {
    case 0040000:
        return EntryKind::Folder;
    case 0100000:
        return EntryKind::RegularFile;
    case 0120000:
        return EntryKind::Symlink;
    case 0010000:
        return EntryKind::Fifo;
    case 0140000:
        return EntryKind::Socket;
    case 0020000:
        return EntryKind::CharDevice;
    case 0060000:
        return EntryKind::BlockDevice;
    }
    return EntryKind::Unknown;
}

// The characters of a name in UTF-8, a byte that starts none counted as one.
qsizetype characterCount(QByteArrayView name)
{
    // UTF-8 continuation bytes have the form 10xxxxxx and are left out: "café" is five bytes, of
    // which 0xA9 is skipped, so it counts four.
    return std::count_if(name.cbegin(), name.cend(),
                         [](char byte) { return (quint8(byte) & 0xC0) != 0x80; });
}

// The name a record without Rock Ridge gives: its identifier without version and final dot.
QByteArrayView plainName(QByteArrayView identifier)
{
    // The version goes first, since it hides the dot: "README.;1" becomes "README." and then
    // "README". The size test keeps a name that is just "." from becoming empty.
    if (const qsizetype semicolon = identifier.indexOf(';'); semicolon >= 0)
        identifier = identifier.first(semicolon);
    if (identifier.size() > 1 && identifier.endsWith('.'))
        identifier.chop(1);
    return identifier;
}

// The length is compared with what is left after offset, so that offset + length is never formed
// and cannot overflow. With 4096 bytes, offset 4000 and length 100 fail, as 96 are left; offset
// 4096 with length 0 passes.
bool insideFile(qint64 offset, qint64 length, qint64 fileSize)
{
    return offset >= 0 && length >= 0 && offset <= fileSize && length <= fileSize - offset;
}

// A name as the user reads it in a reason: Joliet names are recorded in UCS-2.
QString shownName(QByteArrayView name, IsoImageReader::Tree tree)
{
    return tree == IsoImageReader::Tree::Joliet ? IsoImageReader::jolietName(name)
                                                : QString::fromUtf8(name);
}

QString inFolder(IsoImageReader::Directory directory, const QString& error)
{
    return IsoImageReader::tr("in the folder at block %1: %2").arg(directory.block).arg(error);
}

} // namespace

// One folder's listing while its records are read.
struct IsoImageReader::ListingState
{
    ListingState(Listing& listing, Tree tree, bool rockRidge, bool resolved)
        : listing(listing), tree(tree), rockRidge(rockRidge), resolved(resolved)
    {}

    // A reference: the listing being filled must outlive this state.
    Listing& listing;
    Tree tree;
    // True only for the primary tree of an image that announced Rock Ridge; the Joliet tree is
    // read without those fields.
    bool rockRidge;
    // True when moved folders are to appear at their real place, false when the records are wanted
    // as they stand.
    bool resolved;
    // Reused for one record after another, so its contents belong to the record read last and must
    // be reset before the next.
    RockRidgeFields fields;
    // An index rather than a pointer, so that it stays valid if the entries are reallocated; -1
    // when no file is open.
    qsizetype openMultiExtent = -1; // the entry whose extents continue in the next record
    // A copy, because the record's own identifier is a view into the folder buffer, which the next
    // piece may overwrite before the next part is read.
    QByteArray multiExtentIdentifier;
};

QByteArrayView IsoImageReader::Listing::name(const Entry& entry) const
{
    return QByteArrayView(m_names).sliced(entry.nameOffset, entry.nameLength);
}

QByteArrayView IsoImageReader::Listing::linkTarget(const Entry& entry) const
{
    // The extra fields have two meanings: for a symlink they are the offset and length of its
    // target in the name buffer, for other kinds the start and length of a run of extents. The
    // kind must be checked before they are used.
    if (entry.kind != EntryKind::Symlink)
        return {};
    return QByteArrayView(m_names).sliced(entry.extra, entry.extraCount);
}

qint64 IsoImageReader::Listing::dataSize(const Entry& entry) const
{
    // Summed in 64 bits, as a file in several extents can exceed the 32-bit size of one. A 10 GiB
    // file may come as two parts of 4294965248 bytes and one of 2147487744.
    qint64 total = 0;
    for (qsizetype i = 0, count = extentCount(entry); i < count; ++i)
        total += extent(entry, i).size;
    return total;
}

qsizetype IsoImageReader::Listing::extentCount(const Entry& entry) const
{
    // A count of 0 means that the single extent is in the entry itself, so the answer is at least
    // 1, for folders and symlinks too.
    return entry.kind != EntryKind::Symlink && entry.extraCount > 0 ? entry.extraCount : 1;
}

IsoImageReader::Extent IsoImageReader::Listing::extent(const Entry& entry, qsizetype index) const
{
    // index must lie from 0 to extentCount - 1; it is not checked here. For an entry without a run
    // it is ignored and the entry's own block and size are returned.
    if (entry.kind != EntryKind::Symlink && entry.extraCount > 0)
        return m_extents[size_t(entry.extra + index)];
    return {entry.block, entry.size};
}

void IsoImageReader::Listing::sortByName()
{
    // Orders by raw bytes, not by locale, which is the order the binary search in find expects.
    // Only the entries move; their offsets into the shared name buffer stay valid. Equal names end
    // up in no particular order.
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        return stringView(name(a)) < stringView(name(b));
    });
}

const IsoImageReader::Entry* IsoImageReader::Listing::find(QByteArrayView wanted) const
{
    // Valid only after sortByName: entries otherwise stand in recorded order and the search could
    // miss a name that is there. Among equal names the first is returned.
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), stringView(wanted),
        [this](const Entry& entry, std::string_view key) { return stringView(name(entry)) < key; });
    // lower_bound gives the first name not less than the wanted one, which may be a different
    // name, so equality is tested apart.
    if (found == entries.end() || stringView(name(*found)) != stringView(wanted))
        return nullptr;
    // The pointer refers into entries and is lost once that vector is changed or sorted.
    return &*found;
}

// Returns true only on the first visit to a block within range. Block 130, for example, is bit 2
// of word 2.
bool IsoImageReader::Visits::mark(quint32 block)
{
    const size_t word = block / 64;
    const quint64 bit = quint64(1) << (block % 64);
    // A block past the end of the map is refused in the same way as one seen before, so the write
    // below stays inside the vector.
    if (word >= m_bits.size() || (m_bits[word] & bit))
        return false;
    m_bits[word] |= bit;
    return true;
}

IsoImageReader::~IsoImageReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool IsoImageReader::open(const QString& path)
{
    // The reader can be opened again: the former descriptor is closed and the cached state reset,
    // since buffers kept under the old offsets would otherwise answer for the new image.
    if (m_fd >= 0)
        ::close(m_fd);
    m_volume = {};
    // Bytes to skip before each record's Rock Ridge fields; it stays 0 unless the new image's root
    // says otherwise.
    m_suspSkip = 0;
    m_directoryBufferOffset = -1;
    m_error.clear();
    m_continuationCacheOffset = -1;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_error = IsoImageReader::tr("cannot open the image: %1").arg(systemErrorText(errno));
        return false;
    }
    struct stat status
    {};
    // The type is checked on the open descriptor, not on the path, so it holds for the very file
    // that is read. The size taken below also makes sense only for a regular file.
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        m_error = IsoImageReader::tr("the image is not a regular file");
        return false;
    }
    // How far the file is known to be written. For a growing image this is just the starting
    // point, and read raises it as the writer goes on.
    m_written = status.st_size;
    // A growing image's size is unknown until its descriptors tell it.
    m_volume.fileSize = m_waitForData ? std::numeric_limits<qint64>::max() : qint64(status.st_size);
    // The file size must be set before this call, because read checks each descriptor's range
    // against it.
    return readVolumeDescriptors();
}

bool IsoImageReader::readVolumeDescriptors()
{
    char descriptor[SectorSize] = {};
    const QByteArrayView d(descriptor, SectorSize);
    bool primaryFound = false;
    for (int i = 0; i < MaxDescriptors; ++i) {
        const qint64 offset = FirstDescriptor + i * SectorSize;
        QString error;
        // Before the primary descriptor is found, a failed read means that this is no ISO image;
        // afterwards it only ends the search, and the trees found so far are used. The signature
        // test below follows the same rule.
        if (!read(offset, descriptor, SectorSize, &error)) {
            if (primaryFound)
                break;
            m_error = IsoImageReader::tr("not an ISO 9660 image: it ends before its volume "
                                         "descriptors");
            return false;
        }
        if (std::memcmp(descriptor + 1, "CD001", 5) != 0) {
            if (primaryFound)
                break;
            m_error = IsoImageReader::tr("not an ISO 9660 image: no volume descriptor at sector %1")
                          .arg(16 + i);
            return false;
        }
        const quint8 type = quint8(d[0]);
        // Type 255 is the terminator of the descriptor set.
        if (type == 255)
            break;
        if (type != 1 && type != 2)
            continue; // boot records and partitions hold no folder tree

        quint32 spaceSize = 0;
        quint16 blockSize = 0;
        // Both fields are recorded in both byte orders. The block size must be one of three known
        // values, as later divisions and offsets depend on it.
        if (!BothEndian::read32(d.sliced(80), &spaceSize) ||
            !BothEndian::read16(d.sliced(128), &blockSize) ||
            (blockSize != 512 && blockSize != 1024 && blockSize != 2048)) {
            if (type == 2)
                continue; // a damaged Joliet descriptor reads as a missing one
            m_error = IsoImageReader::tr("the primary volume descriptor's sizes are damaged");
            return false;
        }
        DirectoryRecord root;
        QString rootError;
        // The root folder's record is embedded in the descriptor at byte 156. Its error is kept
        // aside, because it is fatal for the primary tree but only makes a Joliet descriptor be
        // passed over.
        root.parse(d.sliced(156, DirectoryRecord::MinLength), &rootError);
        // Only the first primary descriptor counts; later ones with valid sizes change nothing.
        if (type == 1 && !primaryFound) {
            if (!rootError.isEmpty()) {
                m_error =
                    IsoImageReader::tr("the root folder's record is damaged: %1").arg(rootError);
                return false;
            }
            primaryFound = true;
            m_volume.blockSize = blockSize;
            // Widened before multiplying, as the product can exceed 32 bits: 3,000,000 blocks of
            // 2048 bytes make 6,144,000,000 bytes.
            m_volume.recordedSize = qint64(spaceSize) * blockSize;
            m_volume.primaryRoot = {root.block, root.size};
        } else if (type == 2 && !m_volume.hasJoliet && rootError.isEmpty() &&
                   descriptor[88] == '%' && descriptor[89] == '/' &&
                   (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E')) {
            // A type 2 descriptor is taken as Joliet only with one of the escape sequences %/@,
            // %/C or %/E, which stand for the three UCS-2 levels. Other supplementary descriptors
            // are ignored.
            m_volume.hasJoliet = true;
            m_volume.jolietRoot = {root.block, root.size};
        }
    }
    if (!primaryFound) {
        m_error = IsoImageReader::tr("not an ISO 9660 image: no primary volume descriptor");
        return false;
    }
    // Replaces the unlimited size used while the descriptors were read. From here on, range checks
    // hold a growing image to the size that it declares for itself.
    if (m_waitForData)
        m_volume.fileSize = m_volume.recordedSize;

    // Comes after the size is settled, since the lookup limits its read by it.
    findRockRidge();
    return true;
}

void IsoImageReader::findRockRidge()
{
    // Rock Ridge announces itself with an "SP" entry in the root folder's first record.
    char first[256];
    // A record's length is stored in one byte, so 256 bytes hold any first record. The read is
    // also cut to the root folder's size and to the end of the image, as a longer request would be
    // refused.
    const qint64 rootOffset = offsetOf(m_volume.primaryRoot.block);
    const qint64 available =
        std::min<qint64>({qint64(sizeof first), m_volume.primaryRoot.size,
                          std::max<qint64>(0, m_volume.fileSize - rootOffset)});
    // Failures are dropped on purpose: an image without a readable SP entry is listed by its plain
    // names.
    QString ignored;
    DirectoryRecord dot;
    if (available >= DirectoryRecord::MinLength && read(rootOffset, first, available, &ignored) &&
        dot.parse(QByteArrayView(first, available), &ignored) && dot.isDotOrDotDot())
        m_volume.hasRockRidge = RockRidgeFields::findSharingProtocol(dot.systemUse, &m_suspSkip);
}

IsoImageReader::Directory IsoImageReader::root(Tree tree) const
{
    return tree == Tree::Joliet ? m_volume.jolietRoot : m_volume.primaryRoot;
}

IsoImageReader::Visits IsoImageReader::newVisits() const
{
    // One bit per block of the file, whatever size the image claims.
    return Visits(m_volume.blockSize > 0 ? m_volume.fileSize / m_volume.blockSize + 1 : 0);
}

// Fills all of length or fails with a reason; after a failure the start of data may already be
// overwritten.
bool IsoImageReader::read(qint64 offset, char* data, qint64 length, QString* error) const
{
    if (offset < 0 || length < 0 || offset > m_volume.fileSize ||
        length > m_volume.fileSize - offset) {
        *error = IsoImageReader::tr("bytes %1 to %2 lie outside the image of %3 bytes")
                     .arg(offset)
                     .arg(offset + length)
                     .arg(m_volume.fileSize);
        return false;
    }
    // The callback is asked only when the wanted end lies beyond what is known to be written, so
    // reads far behind the writer cost no wait.
    if (m_waitForData && offset + length > m_written) {
        // The known size never goes back, even if the callback reports less than before.
        m_written = std::max(m_written, m_waitForData(offset + length));
        // Still too short after waiting means that the bytes will not be had now, so the read
        // fails instead of asking again.
        if (offset + length > m_written) {
            *error = IsoImageReader::tr("the image ends early");
            return false;
        }
    }
    // The file may shrink while it is read: a short read is an error, never a loop.
    while (length > 0) {
        const ssize_t got = ::pread(m_fd, data, size_t(length), offset);
        // A signal that interrupts the call is no failure: the same range is asked for again.
        if (got < 0 && errno == EINTR)
            continue;
        // Zero is the end of the file, reached although the size said that there was more.
        if (got <= 0) {
            *error =
                got < 0
                    ? IsoImageReader::tr("cannot read the image: %1").arg(systemErrorText(errno))
                    : IsoImageReader::tr("the image ends early");
            return false;
        }
        data += got;
        offset += got;
        length -= got;
    }
    return true;
}

bool IsoImageReader::continuationArea(qint64 offset, qint64 length, QByteArrayView* area,
                                      QString* error)
{
    // The builder packs many areas into one block: keep the sectors last read.
    const qint64 cached = m_continuationCacheOffset;
    // The whole area must lie within the cached sectors; one that runs past them causes a new
    // load. The view handed out lasts until the next load.
    if (cached >= 0 && offset >= cached && offset + length <= cached + m_continuationCache.size()) {
        *area = QByteArrayView(m_continuationCache).sliced(offset - cached, length);
        return true;
    }
    // Widened to whole sectors: 100 bytes at offset 5000 load bytes 4096 to 6144. The end is also
    // cut to the image's size.
    const qint64 start = offset - offset % SectorSize;
    const qint64 end =
        std::min(m_volume.fileSize, (offset + length + SectorSize - 1) / SectorSize * SectorSize);
    // Marked empty before the buffer is resized, so that a failed read does not leave half-filled
    // bytes that pass for a valid sector.
    m_continuationCacheOffset = -1;
    if (offset < 0 || end < offset + length) {
        *error = IsoImageReader::tr("it lies outside the image");
        return false;
    }
    m_continuationCache.resize(end - start);
    if (!read(start, m_continuationCache.data(), end - start, error))
        return false;
    m_continuationCacheOffset = start;
    *area = QByteArrayView(m_continuationCache).sliced(offset - start, length);
    return true;
}

qint64 IsoImageReader::pieceEnd(Directory directory, qint64 pieceStart) const
{
    // Large folders are read in pieces that end on sector boundaries, which no record crosses,
    // so that memory does not grow with the size of their records.
    const qint64 start = offsetOf(directory.block);
    // Aligned by position in the image, not in the folder, as blocks can be smaller than a sector.
    // A folder starting at byte 9728 gets a first piece of 260608 bytes, which ends at 270336, or
    // 132 sectors.
    return std::min<qint64>(
        directory.size, (start + pieceStart + MaxDirectoryChunk) / SectorSize * SectorSize - start);
}

QByteArrayView IsoImageReader::directoryPiece(qint64 offset, qint64 length, QString* error)
{
    // The same offset and length are served from memory. The view returned is lost as soon as
    // another piece is loaded.
    if (m_directoryBufferOffset != offset || m_directoryBuffer.size() != length) {
        m_directoryBufferOffset = -1;
        m_directoryBuffer.resize(length);
        if (!read(offset, m_directoryBuffer.data(), length, error))
            return {};
        m_directoryBufferOffset = offset;
    }
    return QByteArrayView(m_directoryBuffer);
}

// Calls visit for the records in order and returns an empty string, or the reason with the
// folder's block. A record may point into the folder buffer, so visit must not load another folder
// through directoryPiece.
template <typename Visit> QString IsoImageReader::forEachRecord(Directory directory, Visit visit)
{
    const qint64 start = offsetOf(directory.block);
    QString error;
    for (qint64 pieceStart = 0; pieceStart < directory.size;) {
        const qint64 base = start + pieceStart;
        const qint64 end = pieceEnd(directory, pieceStart);
        const QByteArrayView data = directoryPiece(base, end - pieceStart, &error);
        if (!error.isEmpty())
            return inFolder(directory, error);
        pieceStart = end;
        for (qsizetype pos = 0; pos < data.size();) {
            // The end of the current sector, counted from the start of the piece. With base 40960
            // and pos 2100 the record lies in sector 21, which ends at 45056, so this gives 4096.
            const qint64 sectorEnd = std::min<qint64>(
                data.size(), (base + pos) / SectorSize * SectorSize + SectorSize - base);
            // A zero length byte means that no further record fits in this sector; the next one
            // starts on the following sector.
            if (data[pos] == '\0') {
                pos = sectorEnd; // the rest of the sector is unused
                continue;
            }
            DirectoryRecord record;
            if (!record.parse(data.sliced(pos, sectorEnd - pos), &error))
                return IsoImageReader::tr("in the folder at block %1, at byte %2: %3")
                    .arg(directory.block)
                    .arg(base - start + pos)
                    .arg(error);
            // The length byte is not zero here, so each round moves forward.
            pos += quint8(data[pos]);
            // A false from visit ends the whole listing as an error, not as an early success.
            if (!visit(record, &error))
                return inFolder(directory, error);
        }
    }
    return {};
}

// Gives sizes to reserve, not a result to rely on: "." and ".." are counted too, and on damage the
// count so far is returned, leaving the error to the pass that follows.
qsizetype IsoImageReader::countRecords(Directory directory, qsizetype* identifierBytes)
{
    // Only the lengths are read: the listing checks the rest, and reports what is wrong. A
    // folder in one piece is read once: the listing reuses the piece.
    const qint64 start = offsetOf(directory.block);
    qsizetype records = 0;
    QString error;
    for (qint64 pieceStart = 0; pieceStart < directory.size;) {
        const qint64 base = start + pieceStart;
        const qint64 end = pieceEnd(directory, pieceStart);
        const QByteArrayView data = directoryPiece(base, end - pieceStart, &error);
        if (!error.isEmpty())
            return records;
        pieceStart = end;
        for (qsizetype pos = 0; pos < data.size();) {
            const qsizetype length = quint8(data[pos]);
            if (length == 0) {
                // May point past the end of the piece when that is cut short by the folder's size;
                // the loop then simply ends.
                pos = (base + pos) / SectorSize * SectorSize + SectorSize - base;
                continue;
            }
            // Checked before byte 32, the identifier's length, is read, so that this byte lies
            // inside the piece.
            if (length < DirectoryRecord::MinLength || pos + length > data.size())
                return records;
            ++records;
            *identifierBytes += quint8(data[pos + 32]);
            pos += length;
        }
    }
    return records;
}

bool IsoImageReader::readSystemUse(QByteArrayView area, RockRidgeFields& fields, QString* error)
{
    // Fields from all areas gather in the same object, as a long name or link target can be spread
    // over several. The loop ends at the first area that leads to no other.
    for (int continuations = 0;; ++continuations) {
        if (!fields.parseArea(area, error))
            return false;
        RockRidgeFields::Continuation next;
        if (!fields.takeContinuation(&next))
            return true;
        // Continuations that lead back to themselves would never end.
        if (continuations >= MaxContinuations)
            return failWith(error,
                            IsoImageReader::tr("a record's system use continues more than %1 "
                                               "times")
                                .arg(MaxContinuations));
        if (next.length > MaxContinuationLength)
            return failWith(error, IsoImageReader::tr("a continuation area is longer than %1 bytes")
                                       .arg(MaxContinuationLength));
        QString reason;
        if (!continuationArea(offsetOf(next.block) + next.offset, next.length, &area, &reason))
            return failWith(error, IsoImageReader::tr("a continuation area: %1").arg(reason));
    }
}

bool IsoImageReader::relocatedDirectory(quint32 block, Directory* directory, QString* error)
{
    // The moved folder's own "." record tells the size of its records.
    char first[256];
    // Read into a local buffer and not through directoryPiece, because this runs while a folder's
    // records are still being visited in that buffer.
    const qint64 offset = offsetOf(block);
    const qint64 available =
        std::min<qint64>(qint64(sizeof first), std::max<qint64>(0, m_volume.fileSize - offset));
    QString ignored;
    DirectoryRecord dot;
    // The block must start with a "." record, whose identifier is a zero byte, and that record
    // must name the same block. This keeps a wrong link from having arbitrary data read as a
    // folder.
    if (available < DirectoryRecord::MinLength || !read(offset, first, available, &ignored) ||
        !dot.parse(QByteArrayView(first, available), &ignored) || !dot.isDotOrDotDot() ||
        dot.identifier[0] != '\0' || dot.block != block || !dot.isDirectory())
        return failWith(error, IsoImageReader::tr("the link to a moved folder leads to block %1, "
                                                  "which holds no folder")
                                   .arg(block));
    *directory = {block, dot.size};
    return true;
}

bool IsoImageReader::isRelocationFolder(const Listing& rootListing, const Entry& entry)
{
    // The name alone is not enough: a user's own folder may be called rr_moved. It is hidden only
    // if it has entries and all of them are marked as relocated.
    if (entry.kind != EntryKind::Folder || rootListing.name(entry) != "rr_moved")
        return false;
    // Listed as recorded, since the resolved layout leaves relocated entries out and the folder
    // would look empty. This also keeps the call from coming back here. No visits are passed, so
    // the check does not count as a visit.
    const Listing moved = list(rootListing.directory(entry), Tree::Primary, Layout::AsRecorded);
    return moved.ok() && !moved.entries.empty() &&
           std::all_of(moved.entries.begin(), moved.entries.end(),
                       [](const Entry& e) { return e.flags & Entry::Relocated; });
}

IsoImageReader::Listing IsoImageReader::list(Directory directory, Tree tree, Layout layout,
                                             Visits* visits)
{
    Listing listing;
    QString error = checkFolder(directory, visits);
    if (error.isEmpty())
        error = readListing(directory, tree, layout, listing);
    // A failed listing carries no entries, so a caller cannot take part of a folder for all of it.
    // An empty folder differs from a failed one by its error alone.
    if (!error.isEmpty()) {
        listing.entries.clear();
        listing.error = error;
    }
    return listing;
}

QString IsoImageReader::checkFolder(Directory directory, Visits* visits) const
{
    if (m_volume.blockSize == 0)
        return IsoImageReader::tr("the image is not open");
    // Comes before the records are read, so that a false size cannot make the reader go through
    // gigabytes of them.
    if (directory.size > MaxDirectorySize)
        return IsoImageReader::tr("the folder at block %1 claims %2 bytes of records")
            .arg(directory.block)
            .arg(directory.size);
    if (!insideFile(offsetOf(directory.block), directory.size, m_volume.fileSize))
        return IsoImageReader::tr("the folder at block %1 lies outside the image")
            .arg(directory.block);
    // Every folder has one place in a tree: a second visit means the links go round.
    if (visits && !visits->mark(directory.block))
        return IsoImageReader::tr(
                   "the folder at block %1 is reached twice: the folders form a loop")
            .arg(directory.block);
    // The block is marked last, after the range check, so a refusal by the map at this point means
    // a repeated visit.
    return {};
}

QString IsoImageReader::readListing(Directory directory, Tree tree, Layout layout, Listing& listing)
{
    // Rock Ridge fields are looked for only in the primary tree.
    ListingState state(listing, tree, tree == Tree::Primary && m_volume.hasRockRidge,
                       layout == Layout::Resolved);
    // Sized once from a count of the records, the listing holds no slack of growth.
    qsizetype identifierBytes = 0;
    listing.entries.reserve(size_t(countRecords(directory, &identifierBytes)));
    listing.m_names.reserve(identifierBytes);

    const QString error =
        forEachRecord(directory, [&](const DirectoryRecord& record, QString* reason) {
            // "." and ".." are passed over without reaching addRecord, so they never become
            // entries.
            return record.isDotOrDotDot() || addRecord(state, record, reason);
        });
    if (!error.isEmpty())
        return error;
    // The last part of a file is the one without the continuation flag. If the records run out
    // first, the file's size would be too small, so the whole listing fails.
    if (state.openMultiExtent >= 0)
        return inFolder(
            directory,
            IsoImageReader::tr("the file \"%1\" in several extents is cut short: the "
                               "folder ends before its last part")
                .arg(
                    shownName(listing.name(listing.entries[size_t(state.openMultiExtent)]), tree)));
    // Needs the complete listing, since a file's parts are known only once they have all been
    // collected.
    if (const QString outside = checkExtents(listing, tree); !outside.isEmpty())
        return inFolder(directory, outside);

    // Done after all records are read, because looking into the candidate folder reuses the buffer
    // that held them. Only the root is searched.
    if (state.rockRidge && state.resolved && directory == m_volume.primaryRoot) {
        // The builder's folder of moved folders is not part of the tree.
        std::erase_if(listing.entries,
                      [&](const Entry& entry) { return isRelocationFolder(listing, entry); });
    }
    return {};
}

bool IsoImageReader::addRecord(ListingState& state, const DirectoryRecord& record, QString* error)
{
    // The parts of a file in several extents follow each other under the same name.
    if (state.openMultiExtent >= 0)
        return addExtent(state, record, error);
    if (record.isMultiExtent() && record.isDirectory())
        return failWith(error,
                        IsoImageReader::tr("a folder is marked as continuing in another extent"));

    Entry entry;
    entry.block = record.block;
    entry.size = record.size;
    // The flag in the record gives the first guess; a Rock Ridge mode may refine it to a link or a
    // device.
    entry.kind = record.isDirectory() ? EntryKind::Folder : EntryKind::RegularFile;
    if (record.isDirectory())
        entry.flags |= Entry::DirectoryRecord;
    // Rock Ridge gives the real name, mode and link target; without it the plain identifier is
    // all there is.
    QByteArrayView name = record.identifier;
    if (state.rockRidge) {
        if (!readRockRidge(state, record, entry, error))
            return false;
        if (state.resolved && (entry.flags & Entry::Relocated))
            return true; // listed at its real place, through its link
        // The fields' name is a view that the next record replaces, so storeEntry copies it at
        // once.
        name = state.fields.hasName() ? QByteArrayView(state.fields.name())
                                      : plainName(record.identifier);
        // Counts names that the plain tree could not hold in full. "ABCDEFGH.TXT;1" has 12
        // characters without its version, fewer than the 14 of "abcdefghij.txt". Characters are
        // compared, not bytes, so that accents do not count as shortening.
        if (state.fields.hasName() && plainName(record.identifier).size() < characterCount(name))
            ++state.listing.shortenedNames;
    } else if (state.tree == Tree::Primary) {
        name = plainName(record.identifier);
    } else if (name.size() % 2 != 0) {
        // UCS-2 takes two bytes a character, so half a character means a damaged record. Joliet
        // names are otherwise kept as recorded, version included.
        return failWith(error, IsoImageReader::tr("a Joliet name has an odd length"));
    }
    // Names become parts of paths, where an empty name, "." or ".." would lead to another place
    // than the entry.
    if (name.isEmpty() || name == "." || name == "..")
        return failWith(error, IsoImageReader::tr("a record has no usable name"));

    // File data must lie inside the image, wherever a reader would look for it.
    if (!record.isDirectory() && entry.kind != EntryKind::Folder && record.size > 0 &&
        !insideFile(offsetOf(record.block), record.size, m_volume.fileSize))
        return failWith(error, IsoImageReader::tr("the data of \"%1\" lies outside the image")
                                   .arg(QString::fromUtf8(name)));
    return storeEntry(state, entry, name, record, error);
}

bool IsoImageReader::addExtent(ListingState& state, const DirectoryRecord& record, QString* error)
{
    // The reference stays valid: this method adds to the extents, not to the entries.
    Entry& entry = state.listing.entries[size_t(state.openMultiExtent)];
    const QString name = shownName(state.listing.name(entry), state.tree);
    if (record.isDirectory())
        return failWith(error, IsoImageReader::tr("the file \"%1\" in several extents goes on "
                                                  "in a folder's record")
                                   .arg(name));
    // Compared as recorded, version included, with the identifier copied from the first part.
    if (record.identifier != state.multiExtentIdentifier)
        return failWith(error, IsoImageReader::tr("the file \"%1\" in several extents goes on "
                                                  "under another name")
                                   .arg(name));
    // The builder repeats the Rock Ridge fields on every part: a name there must be the same.
    if (state.rockRidge) {
        RockRidgeFields& fields = state.fields;
        if (!readRecordFields(record, fields, error))
            return false;
        if ((fields.hasName() && QByteArrayView(fields.name()) != state.listing.name(entry)) ||
            (fields.hasMode() && kindOfMode(fields.mode()) != entry.kind))
            return failWith(error, IsoImageReader::tr("the parts of the file \"%1\" in several "
                                                      "extents disagree on its name or kind")
                                       .arg(name));
    }
    if (entry.extraCount >= MaxExtents)
        return failWith(error,
                        IsoImageReader::tr("the file \"%1\" is split into more than %2 extents")
                            .arg(name)
                            .arg(MaxExtents));
    // A file's parts are added without another file's in between, since records come here until
    // the last part. Its run is therefore contiguous, and a start and a count describe it.
    state.listing.m_extents.push_back({record.block, record.size});
    ++entry.extraCount;
    // The part without the flag closes the file. For a file in three parts the first two carry it,
    // and the count ends at 3.
    if (!record.isMultiExtent())
        state.openMultiExtent = -1;
    return true;
}

// A record's Rock Ridge fields, past the bytes the image's SP entry says to skip.
bool IsoImageReader::readRecordFields(const DirectoryRecord& record, RockRidgeFields& fields,
                                      QString* error)
{
    // Without this, a record that has no name or mode of its own would inherit those of the record
    // before.
    fields.reset();
    const QByteArrayView systemUse = m_suspSkip < record.systemUse.size()
                                         ? record.systemUse.sliced(m_suspSkip)
                                         : QByteArrayView();
    return readSystemUse(systemUse, fields, error);
}

bool IsoImageReader::readRockRidge(ListingState& state, const DirectoryRecord& record, Entry& entry,
                                   QString* error)
{
    RockRidgeFields& fields = state.fields;
    if (!readRecordFields(record, fields, error))
        return false;
    if (fields.isRelocated()) {
        entry.flags |= Entry::Relocated;
        // Returns before the mode and the flags are compared, as nothing of this entry will be
        // kept.
        if (state.resolved)
            return true; // the caller leaves it out
    }
    // Overrides the kind taken from the record's flag, which can tell only folders from the rest.
    if (fields.hasMode())
        entry.kind = kindOfMode(fields.mode());
    // A folder moved away for depth is recorded here as a file linking to it.
    if (fields.hasChildLink() && state.resolved) {
        // The placeholder's own block and size say nothing of the folder, so both are replaced by
        // those of the moved one. The flag set below is what makes walk go down into it.
        Directory moved;
        if (!relocatedDirectory(fields.childBlock(), &moved, error))
            return false;
        entry.kind = EntryKind::Folder;
        entry.flags |= Entry::DirectoryRecord;
        entry.block = moved.block;
        // Checked only in the resolved layout: as recorded, the placeholder of a moved folder may
        // rightly have a folder's mode on a file's record.
        entry.size = moved.size;
    } else if (state.resolved && (entry.kind == EntryKind::Folder) != record.isDirectory()) {
        return failWith(error,
                        IsoImageReader::tr("a record's mode and flags disagree on whether it "
                                           "is a folder"));
    }
    return true;
}

bool IsoImageReader::storeEntry(ListingState& state, Entry& entry, QByteArrayView name,
                                const DirectoryRecord& record, QString* error)
{
    Listing& listing = state.listing;
    // The target comes from the fields of the current record, so the entry must be stored before
    // the next one is read.
    const QByteArrayView target = entry.kind == EntryKind::Symlink
                                      ? QByteArrayView(state.fields.linkTarget())
                                      : QByteArrayView();
    // Only a file's data is cut into parts: no builder marks a link or a device so.
    if (record.isMultiExtent() && entry.kind != EntryKind::RegularFile)
        return failWith(error, IsoImageReader::tr("\"%1\" is marked as continuing in another "
                                                  "extent, but only a file's data can")
                                   .arg(shownName(name, state.tree)));
    // Names and targets share one buffer, which the offsets of 32 bits must reach.
    if (listing.m_names.size() + name.size() + target.size() > MaxListingNameBytes)
        return failWith(
            error,
            IsoImageReader::tr("the names take more than %1 bytes").arg(MaxListingNameBytes));
    // The offset is taken before appending, so that it marks where the name starts. The size check
    // above comes first, so a refused entry leaves the listing unchanged.
    entry.nameOffset = quint32(listing.m_names.size());
    entry.nameLength = quint16(name.size());
    listing.m_names.append(name);
    if (entry.kind == EntryKind::Symlink) {
        // Follows the name directly: "link" at offset 100 puts its target at offset 104.
        entry.extra = quint32(listing.m_names.size());
        entry.extraCount = quint32(target.size());
        listing.m_names.append(target);
    } else if (record.isMultiExtent()) {
        // The first extent goes into the run as well, so that extent(entry, 0) and the later parts
        // are found in the same way. A file in one piece keeps extraCount at 0 and takes no room
        // here.
        entry.extra = quint32(listing.m_extents.size());
        entry.extraCount = 1;
        listing.m_extents.push_back({entry.block, entry.size});
        // The index that the entry will have after the push below.
        state.openMultiExtent = qsizetype(listing.entries.size());
        state.multiExtentIdentifier = record.identifier.toByteArray();
    }
    listing.entries.push_back(entry);
    return true;
}

QString IsoImageReader::checkExtents(const Listing& listing, Tree tree) const
{
    // The parts of a file were not checked as they came. Each lies inside the image and none
    // overlaps another of the same file: their sizes then add up to no more than the image,
    // whose size fits in 64 bits. Files may share data (hard links do), a file's parts not.
    if (listing.m_extents.empty())
        return {}; // no file in several extents: the usual folder costs no second pass
    std::vector<Extent> parts;
    for (const Entry& entry : listing.entries) {
        // Entries with one extent were already checked when their record was added.
        const qsizetype count = listing.extentCount(entry);
        if (count < 2)
            continue;
        parts.clear();
        for (qsizetype i = 0; i < count; ++i) {
            const Extent extent = listing.extent(entry, i);
            // An empty part has no bytes to lie outside the image or to overlap, so its block
            // number does not matter.
            if (extent.size == 0)
                continue;
            if (!insideFile(offsetOf(extent.block), extent.size, m_volume.fileSize))
                return IsoImageReader::tr("extent %1 of \"%2\" lies outside the image")
                    .arg(i + 1)
                    .arg(shownName(listing.name(entry), tree));
            parts.push_back(extent);
        }
        // Once the parts are sorted by block, comparing neighbours is enough to find any overlap.
        // The copy is sorted, not the listing, whose extents must stay in file order.
        std::sort(parts.begin(), parts.end(),
                  [](const Extent& a, const Extent& b) { return a.block < b.block; });
        for (size_t i = 1; i < parts.size(); ++i) {
            // With blocks of 2048 bytes, 4096 bytes at block 100 end at byte 208896, past the
            // start of block 101 at 206848, so a second part there overlaps.
            if (offsetOf(parts[i - 1].block) + parts[i - 1].size > offsetOf(parts[i].block))
                return IsoImageReader::tr("the extents of \"%1\" overlap")
                    .arg(shownName(listing.name(entry), tree));
        }
    }
    return {};
}

QString IsoImageReader::walk(
    Tree tree, Layout layout,
    const std::function<bool(const QByteArray& path, const Listing& listing)>& visit)
{
    // An empty result means that the walk ended without an error, which includes a visit that
    // asked to stop.
    if (tree == Tree::Joliet && !m_volume.hasJoliet)
        return IsoImageReader::tr("the image has no Joliet tree");
    struct Pending
    {
        QByteArray path;
        Directory directory;
    };
    // Shared by the whole walk, so that a folder reached again from any other place is noticed.
    Visits visits = newVisits();
    std::vector<Pending> stack{{QByteArray(), root(tree)}};
    while (!stack.empty()) {
        // Moved out before the pop, since the pushes below may reuse or reallocate the stack's
        // storage while the path is still needed.
        const Pending folder = std::move(stack.back());
        stack.pop_back();
        const Listing listing = list(folder.directory, tree, layout, &visits);
        if (!listing.ok())
            return QStringLiteral("/%1: %2").arg(QString::fromUtf8(folder.path), listing.error);
        // visit gets the folder before its subfolders, and must copy what it wants to keep: the
        // listing is gone after this round.
        if (!visit(folder.path, listing))
            return {};
        // Pushed in reverse because the last one pushed is taken first: subfolders A, B, C are
        // visited in that order, each with all that lies below it before the next.
        for (auto entry = listing.entries.rbegin(); entry != listing.entries.rend(); ++entry) {
            // Goes by the record's flag, not by the kind: in the recorded layout a moved folder's
            // placeholder may have a folder's mode without leading to its records.
            if (!(entry->flags & Entry::DirectoryRecord))
                continue;
            // Joliet names are turned into UTF-8 to join the path; primary names keep their raw
            // bytes, whatever their encoding.
            const QByteArray name = tree == Tree::Joliet ? jolietName(listing.name(*entry)).toUtf8()
                                                         : listing.name(*entry).toByteArray();
            stack.push_back({folder.path.isEmpty() ? name : folder.path + '/' + name,
                             listing.directory(*entry)});
        }
    }
    return {};
}

QString IsoImageReader::jolietName(QByteArrayView recorded)
{
    // Two bytes make one UTF-16 unit, high byte first: 0x20 0xAC gives U+20AC. An odd last byte
    // would be dropped.
    QString name(recorded.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(char16_t(quint8(recorded[2 * i]) << 8 | quint8(recorded[2 * i + 1])));
    return name;
}

QByteArray IsoImageReader::jolietBytes(const QString& name)
{
    // The inverse of jolietName, for comparing with names as recorded. A character beyond U+FFFF
    // stays a surrogate pair and takes four bytes.
    QByteArray recorded(name.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        recorded[2 * i] = char(unit >> 8);
        recorded[2 * i + 1] = char(unit & 0xFF);
    }
    return recorded;
}
