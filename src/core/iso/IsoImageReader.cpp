#include "IsoImageReader.h"

#include "SystemError.h"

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
constexpr qint64 FirstDescriptor = 16 * SectorSize;
constexpr int MaxDescriptors = 64;
constexpr int MinRecordLength = 34;
// Bounds on what the image may ask for, far above anything the builder writes.
constexpr quint32 MaxDirectorySize = 512u << 20;
constexpr qint64 MaxDirectoryChunk = 256 * 1024;
constexpr qint64 MaxContinuationLength = 64 * 1024;
constexpr int MaxContinuations = 64;
constexpr int MaxNameLength = 4096;
constexpr int MaxLinkLength = 16384;
constexpr qsizetype MaxListingNameBytes = 256 << 20;

enum RecordFlag : quint8
{
    DirectoryFlag = 0x02,
    MultiExtentFlag = 0x80
};
enum NameFlag : quint8
{
    NameContinues = 0x01,
    NameCurrent = 0x02,
    NameParent = 0x04
};
enum ComponentFlag : quint8
{
    ComponentContinues = 0x01,
    ComponentCurrent = 0x02,
    ComponentParent = 0x04,
    ComponentRoot = 0x08,
    ComponentVolumeRoot = 0x10,
};

quint16 le16(const uchar* p)
{
    return quint16(p[0] | p[1] << 8);
}

quint32 le32(const uchar* p)
{
    return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24;
}

quint32 be32(const uchar* p)
{
    return quint32(p[3]) | quint32(p[2]) << 8 | quint32(p[1]) << 16 | quint32(p[0]) << 24;
}

// Numbers recorded in both byte orders: a flipped byte shows as halves that disagree.
bool bothEndian32(const uchar* p, quint32* value)
{
    *value = le32(p);
    return *value == be32(p + 4);
}

bool bothEndian16(const uchar* p, quint16* value)
{
    *value = le16(p);
    return *value == quint16(p[3] | p[2] << 8);
}

const uchar* bytes(QByteArrayView view)
{
    return reinterpret_cast<const uchar*>(view.data());
}

std::string_view stringView(QByteArrayView view)
{
    return {view.data(), size_t(view.size())};
}

// Kinds in a Rock Ridge mode, which uses the POSIX values whatever the host.
EntryKind kindOfMode(quint32 mode)
{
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

struct Record
{
    quint32 block = 0; // after any extended attribute blocks
    quint32 size = 0;
    quint8 flags = 0;
    QByteArrayView identifier;
    QByteArrayView systemUse;

    bool isDotOrDotDot() const
    {
        return identifier.size() == 1 && (identifier[0] == '\0' || identifier[0] == '\1');
    }
};

// Parses the record at the start of data, which holds what is left of its sector.
QString parseRecord(QByteArrayView data, Record* record)
{
    const uchar* p = bytes(data);
    const int length = p[0];
    if (length < MinRecordLength)
        return QStringLiteral("a record is shorter than its fixed part");
    if (length > data.size())
        return QStringLiteral("a record runs past the end of its sector");
    quint32 block = 0;
    if (!bothEndian32(p + 2, &block) || !bothEndian32(p + 10, &record->size))
        return QStringLiteral("a record's location or size disagrees with itself");
    if (block > 0xFFFFFFFFu - p[1])
        return QStringLiteral("a record's location is out of range");
    record->block = block + p[1];
    record->flags = p[25];
    const int identifierLength = p[32];
    if (identifierLength == 0 || 33 + identifierLength > length)
        return QStringLiteral("a record's name runs past the record");
    record->identifier = data.sliced(33, identifierLength);
    const int systemUseStart = 33 + identifierLength + (identifierLength % 2 == 0 ? 1 : 0);
    record->systemUse = systemUseStart < length
                            ? data.sliced(systemUseStart, length - systemUseStart)
                            : QByteArrayView();
    return {};
}

// The name a record without Rock Ridge gives: its identifier without version and final dot.
QByteArrayView plainName(QByteArrayView identifier)
{
    if (const qsizetype semicolon = identifier.indexOf(';'); semicolon >= 0)
        identifier = identifier.first(semicolon);
    if (identifier.size() > 1 && identifier.endsWith('.'))
        identifier.chop(1);
    return identifier;
}

} // namespace

// What the system use fields of one record say, kept across records to reuse its buffers.
struct IsoImageReader::RockRidgeFields
{
    QByteArray name;
    bool hasName = false;
    bool nameContinues = false;
    QByteArray target;
    bool hasTarget = false;
    bool componentContinues = false;
    quint32 mode = 0;
    bool hasMode = false;
    bool hasChildLink = false;
    quint32 childBlock = 0;
    bool relocated = false;

    void reset()
    {
        name.resize(0);
        target.resize(0);
        hasName = nameContinues = hasTarget = componentContinues = false;
        hasMode = hasChildLink = relocated = false;
        mode = childBlock = 0;
    }
};

QByteArrayView IsoImageReader::Listing::name(const Entry& entry) const
{
    return QByteArrayView(m_names).sliced(entry.nameOffset, entry.nameLength);
}

QByteArrayView IsoImageReader::Listing::linkTarget(const Entry& entry) const
{
    if (entry.kind != EntryKind::Symlink)
        return {};
    return QByteArrayView(m_names).sliced(entry.extra, entry.extraCount);
}

qint64 IsoImageReader::Listing::dataSize(const Entry& entry) const
{
    qint64 total = 0;
    for (qsizetype i = 0, count = extentCount(entry); i < count; ++i)
        total += extent(entry, i).size;
    return total;
}

qsizetype IsoImageReader::Listing::extentCount(const Entry& entry) const
{
    return entry.kind != EntryKind::Symlink && entry.extraCount > 0 ? entry.extraCount : 1;
}

IsoImageReader::Extent IsoImageReader::Listing::extent(const Entry& entry, qsizetype index) const
{
    if (entry.kind != EntryKind::Symlink && entry.extraCount > 0)
        return m_extents[size_t(entry.extra + index)];
    return {entry.block, entry.size};
}

void IsoImageReader::Listing::sortByName()
{
    std::sort(entries.begin(), entries.end(), [this](const Entry& a, const Entry& b) {
        return stringView(name(a)) < stringView(name(b));
    });
}

const IsoImageReader::Entry* IsoImageReader::Listing::find(QByteArrayView wanted) const
{
    const auto found = std::lower_bound(
        entries.begin(), entries.end(), stringView(wanted),
        [this](const Entry& entry, std::string_view key) { return stringView(name(entry)) < key; });
    if (found == entries.end() || stringView(name(*found)) != stringView(wanted))
        return nullptr;
    return &*found;
}

bool IsoImageReader::Visits::mark(quint32 block)
{
    const size_t word = block / 64;
    const quint64 bit = quint64(1) << (block % 64);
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
    if (m_fd >= 0)
        ::close(m_fd);
    m_volume = {};
    m_suspSkip = 0;
    m_directoryBufferOffset = -1;
    m_error.clear();
    m_continuationCacheOffset = -1;
    m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (m_fd < 0) {
        m_error = QStringLiteral("cannot open the image: %1").arg(systemErrorText(errno));
        return false;
    }
    struct stat status
    {};
    if (::fstat(m_fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        m_error = QStringLiteral("the image is not a regular file");
        return false;
    }
    m_written = status.st_size;
    // A growing image's size is unknown until its descriptors tell it.
    m_volume.fileSize = m_waitForData ? std::numeric_limits<qint64>::max() : qint64(status.st_size);
    return readVolumeDescriptors();
}

bool IsoImageReader::readVolumeDescriptors()
{
    char descriptor[SectorSize];
    const uchar* d = reinterpret_cast<const uchar*>(descriptor);
    bool primaryFound = false;
    for (int i = 0; i < MaxDescriptors; ++i) {
        const qint64 offset = FirstDescriptor + i * SectorSize;
        QString error;
        if (!read(offset, descriptor, SectorSize, &error)) {
            if (primaryFound)
                break;
            m_error = QStringLiteral("not an ISO 9660 image: it ends before its volume "
                                     "descriptors");
            return false;
        }
        if (std::memcmp(descriptor + 1, "CD001", 5) != 0) {
            if (primaryFound)
                break;
            m_error = QStringLiteral("not an ISO 9660 image: no volume descriptor at sector %1")
                          .arg(16 + i);
            return false;
        }
        const uchar type = d[0];
        if (type == 255)
            break;
        if (type != 1 && type != 2)
            continue; // boot records and partitions hold no folder tree

        quint32 spaceSize = 0;
        quint16 blockSize = 0;
        if (!bothEndian32(d + 80, &spaceSize) || !bothEndian16(d + 128, &blockSize) ||
            (blockSize != 512 && blockSize != 1024 && blockSize != 2048)) {
            if (type == 2)
                continue; // a damaged Joliet descriptor reads as a missing one
            m_error = QStringLiteral("the primary volume descriptor's sizes are damaged");
            return false;
        }
        Record root;
        const QString rootError =
            parseRecord(QByteArrayView(descriptor + 156, MinRecordLength), &root);
        if (type == 1 && !primaryFound) {
            if (!rootError.isEmpty()) {
                m_error = QStringLiteral("the root folder's record is damaged: %1").arg(rootError);
                return false;
            }
            primaryFound = true;
            m_volume.blockSize = blockSize;
            m_volume.recordedSize = qint64(spaceSize) * blockSize;
            m_volume.primaryRoot = {root.block, root.size};
        } else if (type == 2 && !m_volume.hasJoliet && rootError.isEmpty() &&
                   descriptor[88] == '%' && descriptor[89] == '/' &&
                   (descriptor[90] == '@' || descriptor[90] == 'C' || descriptor[90] == 'E')) {
            m_volume.hasJoliet = true;
            m_volume.jolietRoot = {root.block, root.size};
        }
    }
    if (!primaryFound) {
        m_error = QStringLiteral("not an ISO 9660 image: no primary volume descriptor");
        return false;
    }
    if (m_waitForData)
        m_volume.fileSize = m_volume.recordedSize;

    // Rock Ridge announces itself with an "SP" entry in the root folder's first record.
    char first[256];
    const qint64 rootOffset = offsetOf(m_volume.primaryRoot.block);
    const qint64 available =
        std::min<qint64>({qint64(sizeof first), m_volume.primaryRoot.size,
                          std::max<qint64>(0, m_volume.fileSize - rootOffset)});
    QString ignored;
    Record dot;
    if (available >= MinRecordLength && read(rootOffset, first, available, &ignored) &&
        parseRecord(QByteArrayView(first, available), &dot).isEmpty() && dot.isDotOrDotDot()) {
        const uchar* su = bytes(dot.systemUse);
        if (dot.systemUse.size() >= 7 && su[0] == 'S' && su[1] == 'P' && su[2] >= 7 &&
            su[4] == 0xBE && su[5] == 0xEF) {
            m_volume.hasRockRidge = true;
            m_suspSkip = su[6];
        }
    }
    return true;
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

bool IsoImageReader::read(qint64 offset, char* data, qint64 length, QString* error) const
{
    if (offset < 0 || length < 0 || offset > m_volume.fileSize ||
        length > m_volume.fileSize - offset) {
        *error = QStringLiteral("bytes %1 to %2 lie outside the image of %3 bytes")
                     .arg(offset)
                     .arg(offset + length)
                     .arg(m_volume.fileSize);
        return false;
    }
    if (m_waitForData && offset + length > m_written) {
        m_written = std::max(m_written, m_waitForData(offset + length));
        if (offset + length > m_written) {
            *error = QStringLiteral("the image ends early");
            return false;
        }
    }
    // The file may shrink while it is read: a short read is an error, never a loop.
    while (length > 0) {
        const ssize_t got = ::pread(m_fd, data, size_t(length), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            *error = got < 0
                         ? QStringLiteral("cannot read the image: %1").arg(systemErrorText(errno))
                         : QStringLiteral("the image ends early");
            return false;
        }
        data += got;
        offset += got;
        length -= got;
    }
    return true;
}

const uchar* IsoImageReader::continuationArea(qint64 offset, qint64 length, QString* error)
{
    // The builder packs many areas into one block: keep the sectors last read.
    const qint64 cached = m_continuationCacheOffset;
    if (cached >= 0 && offset >= cached && offset + length <= cached + m_continuationCache.size())
        return reinterpret_cast<const uchar*>(m_continuationCache.constData()) + (offset - cached);
    const qint64 start = offset - offset % SectorSize;
    const qint64 end =
        std::min(m_volume.fileSize, (offset + length + SectorSize - 1) / SectorSize * SectorSize);
    m_continuationCacheOffset = -1;
    if (offset < 0 || end < offset + length) {
        *error = QStringLiteral("it lies outside the image");
        return nullptr;
    }
    m_continuationCache.resize(end - start);
    if (!read(start, m_continuationCache.data(), end - start, error))
        return nullptr;
    m_continuationCacheOffset = start;
    return reinterpret_cast<const uchar*>(m_continuationCache.constData()) + (offset - start);
}

qint64 IsoImageReader::pieceEnd(Directory directory, qint64 pieceStart) const
{
    // Large folders are read in pieces that end on sector boundaries, which no record crosses,
    // so that memory does not grow with the size of their records.
    const qint64 start = offsetOf(directory.block);
    return std::min<qint64>(
        directory.size, (start + pieceStart + MaxDirectoryChunk) / SectorSize * SectorSize - start);
}

QByteArrayView IsoImageReader::directoryPiece(qint64 offset, qint64 length, QString* error)
{
    if (m_directoryBufferOffset != offset || m_directoryBuffer.size() != length) {
        m_directoryBufferOffset = -1;
        m_directoryBuffer.resize(length);
        if (!read(offset, m_directoryBuffer.data(), length, error))
            return {};
        m_directoryBufferOffset = offset;
    }
    return QByteArrayView(m_directoryBuffer);
}

void IsoImageReader::countRecords(Directory directory, qsizetype* records,
                                  qsizetype* identifierBytes)
{
    // A folder in one piece is read once: the listing reuses the piece.
    const qint64 start = offsetOf(directory.block);
    QString error;
    for (qint64 pieceStart = 0; pieceStart < directory.size;) {
        const qint64 base = start + pieceStart;
        const qint64 end = pieceEnd(directory, pieceStart);
        const QByteArrayView data = directoryPiece(base, end - pieceStart, &error);
        if (!error.isEmpty())
            return;
        pieceStart = end;
        for (qsizetype pos = 0; pos < data.size();) {
            const qsizetype length = uchar(data[pos]);
            if (length == 0) {
                pos = (base + pos) / SectorSize * SectorSize + SectorSize - base;
                continue;
            }
            if (length < MinRecordLength || pos + length > data.size())
                return; // the listing reports it
            ++*records;
            *identifierBytes += uchar(data[pos + 32]);
            pos += length;
        }
    }
}

QString IsoImageReader::readSystemUse(QByteArrayView area, RockRidgeFields& fields)
{
    for (int continuations = 0;; ++continuations) {
        const uchar* p = bytes(area);
        const qsizetype size = area.size();
        qint64 nextOffset = -1;
        qint64 nextLength = 0;
        for (qsizetype pos = 0; pos + 4 <= size;) {
            const uchar* entry = p + pos;
            const int length = entry[2];
            if (length == 0 && entry[0] == 0)
                break; // padding
            if (length < 4 || length > size - pos)
                return QStringLiteral("a system use entry runs past its area");
            const auto is = [entry](const char* signature) {
                return entry[0] == uchar(signature[0]) && entry[1] == uchar(signature[1]);
            };
            if (is("ST"))
                break; // the rest of the area is not entries
            if (is("NM") && length >= 5) {
                if (fields.hasName && !fields.nameContinues)
                    return QStringLiteral("a record has two names");
                const quint8 flags = entry[4];
                if (flags & (NameCurrent | NameParent))
                    fields.name =
                        flags & NameCurrent ? QByteArrayLiteral(".") : QByteArrayLiteral("..");
                else
                    fields.name.append(reinterpret_cast<const char*>(entry + 5), length - 5);
                if (fields.name.size() > MaxNameLength)
                    return QStringLiteral("a name is longer than %1 bytes").arg(MaxNameLength);
                fields.hasName = true;
                fields.nameContinues = flags & NameContinues;
            } else if (is("PX") && length >= 36) {
                fields.mode = le32(entry + 4);
                fields.hasMode = true;
            } else if (is("SL") && length >= 5) {
                // A target is a list of parts; a part flagged to continue goes on in the next
                // one without a '/', even across entries.
                fields.hasTarget = true;
                for (int c = 5; c < length;) {
                    if (c + 2 > length || c + 2 + entry[c + 1] > length)
                        return QStringLiteral("a link target's part runs past its entry");
                    const quint8 flags = entry[c];
                    const QByteArrayView content(entry + c + 2, entry[c + 1]);
                    QByteArray& target = fields.target;
                    if (flags & (ComponentRoot | ComponentVolumeRoot)) {
                        target.append('/');
                        fields.componentContinues = true; // no separator after the root
                    } else {
                        if (!fields.componentContinues && !target.isEmpty())
                            target.append('/');
                        if (flags & ComponentCurrent)
                            target.append('.');
                        else if (flags & ComponentParent)
                            target.append("..");
                        else
                            target.append(content);
                        fields.componentContinues = flags & ComponentContinues;
                    }
                    if (target.size() > MaxLinkLength)
                        return QStringLiteral("a link target is longer than %1 bytes")
                            .arg(MaxLinkLength);
                    c += 2 + entry[c + 1];
                }
            } else if (is("CL") && length >= 12) {
                fields.hasChildLink = true;
                fields.childBlock = le32(entry + 4);
            } else if (is("RE")) {
                fields.relocated = true;
            } else if (is("CE") && length >= 28) {
                quint32 block = 0, offset = 0, areaLength = 0;
                if (!bothEndian32(entry + 4, &block) || !bothEndian32(entry + 12, &offset) ||
                    !bothEndian32(entry + 20, &areaLength))
                    return QStringLiteral("a continuation entry disagrees with itself");
                // Followed once this area is done: one continuation per area.
                nextOffset = offsetOf(block) + offset;
                nextLength = areaLength;
            }
            pos += length;
        }
        if (nextOffset < 0)
            return {};
        // Continuations that lead back to themselves would never end.
        if (continuations >= MaxContinuations)
            return QStringLiteral("a record's system use continues more than %1 times")
                .arg(MaxContinuations);
        if (nextLength > MaxContinuationLength)
            return QStringLiteral("a continuation area is longer than %1 bytes")
                .arg(MaxContinuationLength);
        QString error;
        const uchar* next = continuationArea(nextOffset, nextLength, &error);
        if (!next)
            return QStringLiteral("a continuation area: %1").arg(error);
        area = QByteArrayView(next, nextLength);
    }
}

QString IsoImageReader::relocatedDirectory(quint32 block, Directory* directory)
{
    // The moved folder's own "." record tells the size of its records.
    char first[256];
    const qint64 offset = offsetOf(block);
    const qint64 available =
        std::min<qint64>(qint64(sizeof first), std::max<qint64>(0, m_volume.fileSize - offset));
    QString error;
    Record dot;
    if (available < MinRecordLength || !read(offset, first, available, &error) ||
        !parseRecord(QByteArrayView(first, available), &dot).isEmpty() || !dot.isDotOrDotDot() ||
        dot.identifier[0] != '\0' || dot.block != block || !(dot.flags & DirectoryFlag))
        return QStringLiteral("the link to a moved folder leads to block %1, which holds no "
                              "folder")
            .arg(block);
    *directory = {block, dot.size};
    return {};
}

bool IsoImageReader::isRelocationFolder(const Listing& rootListing, const Entry& entry)
{
    if (entry.kind != EntryKind::Folder || rootListing.name(entry) != "rr_moved")
        return false;
    const Listing moved = list(rootListing.directory(entry), Tree::Primary, Layout::AsRecorded);
    return moved.ok() && !moved.entries.empty() &&
           std::all_of(moved.entries.begin(), moved.entries.end(),
                       [](const Entry& e) { return e.flags & Entry::Relocated; });
}

IsoImageReader::Listing IsoImageReader::list(Directory directory, Tree tree, Layout layout,
                                             Visits* visits)
{
    Listing listing;
    const auto failed = [&listing](const QString& error) {
        listing.entries.clear();
        listing.error = error;
        return std::move(listing);
    };
    if (m_volume.blockSize == 0)
        return failed(QStringLiteral("the image is not open"));
    const qint64 start = offsetOf(directory.block);
    if (directory.size > MaxDirectorySize)
        return failed(QStringLiteral("the folder at block %1 claims %2 bytes of records")
                          .arg(directory.block)
                          .arg(directory.size));
    if (start > m_volume.fileSize || directory.size > m_volume.fileSize - start)
        return failed(
            QStringLiteral("the folder at block %1 lies outside the image").arg(directory.block));
    // Every folder has one place in a tree: a second visit means the links go round.
    if (visits && !visits->mark(directory.block))
        return failed(QStringLiteral("the folder at block %1 is reached twice: the folders form "
                                     "a loop")
                          .arg(directory.block));
    QString error;
    const bool rockRidge = tree == Tree::Primary && m_volume.hasRockRidge;
    const bool resolved = layout == Layout::Resolved;
    RockRidgeFields fields;
    qsizetype openMultiExtent = -1; // the entry whose extents continue in the next record
    QByteArray multiExtentIdentifier;
    // Sized once from a count of the records, the listing holds no slack of growth.
    qsizetype records = 0;
    qsizetype identifierBytes = 0;
    countRecords(directory, &records, &identifierBytes);
    listing.entries.reserve(size_t(records));
    listing.m_names.reserve(identifierBytes);
    for (qint64 chunkStart = 0; chunkStart < directory.size;) {
        const qint64 base = start + chunkStart;
        const qint64 chunkEnd = pieceEnd(directory, chunkStart);
        const QByteArrayView data = directoryPiece(base, chunkEnd - chunkStart, &error);
        if (!error.isEmpty())
            return failed(error);
        chunkStart = chunkEnd;
        for (qsizetype pos = 0; pos < data.size();) {
            const qint64 sectorEnd = std::min<qint64>(
                data.size(), (base + pos) / SectorSize * SectorSize + SectorSize - base);
            if (data[pos] == '\0') {
                pos = sectorEnd; // the rest of the sector is unused
                continue;
            }
            Record record;
            error = parseRecord(data.sliced(pos, sectorEnd - pos), &record);
            if (!error.isEmpty())
                return failed(QStringLiteral("in the folder at block %1, at byte %2: %3")
                                  .arg(directory.block)
                                  .arg(base - start + pos)
                                  .arg(error));
            pos += bytes(data)[pos];
            if (record.isDotOrDotDot())
                continue;
            const bool isDirectory = record.flags & DirectoryFlag;
            const bool multiExtent = record.flags & MultiExtentFlag;

            // The parts of a file in several extents follow each other under the same name.
            if (openMultiExtent >= 0) {
                if (record.identifier != multiExtentIdentifier || isDirectory)
                    return failed(QStringLiteral("in the folder at block %1: a file in several "
                                                 "extents is cut short")
                                      .arg(directory.block));
                Entry& entry = listing.entries[size_t(openMultiExtent)];
                listing.m_extents.push_back({record.block, record.size});
                ++entry.extraCount;
                if (!multiExtent)
                    openMultiExtent = -1;
                continue;
            }
            if (multiExtent && isDirectory)
                return failed(QStringLiteral("in the folder at block %1: a folder is marked as "
                                             "continuing in another extent")
                                  .arg(directory.block));

            Entry entry;
            entry.block = record.block;
            entry.size = record.size;
            entry.kind = isDirectory ? EntryKind::Folder : EntryKind::RegularFile;
            if (isDirectory)
                entry.flags |= Entry::DirectoryRecord;
            // Rock Ridge gives the real name, mode and link target; without it the plain
            // identifier is all there is.
            QByteArrayView name = record.identifier;
            if (rockRidge) {
                fields.reset();
                const QByteArrayView systemUse = m_suspSkip < record.systemUse.size()
                                                     ? record.systemUse.sliced(m_suspSkip)
                                                     : QByteArrayView();
                error = readSystemUse(systemUse, fields);
                if (!error.isEmpty())
                    return failed(QStringLiteral("in the folder at block %1: %2")
                                      .arg(directory.block)
                                      .arg(error));
                if (fields.relocated) {
                    if (resolved)
                        continue; // listed at its real place, through its link
                    entry.flags |= Entry::Relocated;
                }
                if (fields.hasMode)
                    entry.kind = kindOfMode(fields.mode);
                // A folder moved away for depth is recorded here as a file linking to it.
                if (fields.hasChildLink && resolved) {
                    Directory moved;
                    error = relocatedDirectory(fields.childBlock, &moved);
                    if (!error.isEmpty())
                        return failed(error);
                    entry.kind = EntryKind::Folder;
                    entry.flags |= Entry::DirectoryRecord;
                    entry.block = moved.block;
                    entry.size = moved.size;
                } else if (resolved && (entry.kind == EntryKind::Folder) != isDirectory) {
                    return failed(QStringLiteral("in the folder at block %1: a record's mode and "
                                                 "flags disagree on whether it is a folder")
                                      .arg(directory.block));
                }
                name = fields.hasName ? QByteArrayView(fields.name) : plainName(record.identifier);
            } else if (tree == Tree::Primary) {
                name = plainName(record.identifier);
            } else if (name.size() % 2 != 0) {
                return failed(QStringLiteral("in the folder at block %1: a Joliet name has an odd "
                                             "length")
                                  .arg(directory.block));
            }
            if (name.isEmpty() || name == "." || name == "..")
                return failed(QStringLiteral("in the folder at block %1: a record has no usable "
                                             "name")
                                  .arg(directory.block));

            // File data must lie inside the image, wherever a reader would look for it.
            if (!isDirectory && entry.kind != EntryKind::Folder && record.size > 0) {
                const qint64 dataStart = offsetOf(record.block);
                if (dataStart > m_volume.fileSize || record.size > m_volume.fileSize - dataStart)
                    return failed(
                        QStringLiteral("in the folder at block %1: the data of \"%2\" lies "
                                       "outside the image")
                            .arg(directory.block)
                            .arg(QString::fromUtf8(name)));
            }

            // Names and targets share one buffer, which the offsets of 32 bits must reach.
            if (listing.m_names.size() + name.size() + fields.target.size() > MaxListingNameBytes)
                return failed(QStringLiteral("in the folder at block %1: the names take more "
                                             "than %2 bytes")
                                  .arg(directory.block)
                                  .arg(MaxListingNameBytes));
            entry.nameOffset = quint32(listing.m_names.size());
            entry.nameLength = quint16(name.size());
            listing.m_names.append(name);
            if (entry.kind == EntryKind::Symlink) {
                entry.extra = quint32(listing.m_names.size());
                entry.extraCount = quint32(fields.target.size());
                listing.m_names.append(fields.target);
            } else if (multiExtent) {
                entry.extra = quint32(listing.m_extents.size());
                entry.extraCount = 1;
                listing.m_extents.push_back({entry.block, entry.size});
                openMultiExtent = qsizetype(listing.entries.size());
                multiExtentIdentifier = record.identifier.toByteArray();
            }
            listing.entries.push_back(entry);
        }
    }
    if (openMultiExtent >= 0)
        return failed(QStringLiteral("in the folder at block %1: a file in several extents is "
                                     "cut short")
                          .arg(directory.block));
    // Later parts of a file were not checked as they came.
    for (size_t i = 0; i < listing.m_extents.size(); ++i) {
        const Extent& extent = listing.m_extents[i];
        const qint64 dataStart = offsetOf(extent.block);
        if (extent.size > 0 &&
            (dataStart > m_volume.fileSize || extent.size > m_volume.fileSize - dataStart))
            return failed(QStringLiteral("in the folder at block %1: a file's extent lies "
                                         "outside the image")
                              .arg(directory.block));
    }

    if (rockRidge && resolved && directory == m_volume.primaryRoot) {
        // The builder's folder of moved folders is not part of the tree.
        std::erase_if(listing.entries,
                      [&](const Entry& entry) { return isRelocationFolder(listing, entry); });
    }
    return listing;
}

QString IsoImageReader::walk(
    Tree tree, Layout layout,
    const std::function<bool(const QByteArray& path, const Listing& listing)>& visit)
{
    if (tree == Tree::Joliet && !m_volume.hasJoliet)
        return QStringLiteral("the image has no Joliet tree");
    struct Pending
    {
        QByteArray path;
        Directory directory;
    };
    Visits visits = newVisits();
    std::vector<Pending> stack{{QByteArray(), root(tree)}};
    while (!stack.empty()) {
        const Pending folder = std::move(stack.back());
        stack.pop_back();
        const Listing listing = list(folder.directory, tree, layout, &visits);
        if (!listing.ok())
            return QStringLiteral("/%1: %2").arg(QString::fromUtf8(folder.path), listing.error);
        if (!visit(folder.path, listing))
            return {};
        for (auto entry = listing.entries.rbegin(); entry != listing.entries.rend(); ++entry) {
            if (!(entry->flags & Entry::DirectoryRecord))
                continue;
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
    QString name(recorded.size() / 2, Qt::Uninitialized);
    const uchar* p = bytes(recorded);
    for (qsizetype i = 0; i < name.size(); ++i)
        name[i] = QChar(char16_t(p[2 * i] << 8 | p[2 * i + 1]));
    return name;
}

QByteArray IsoImageReader::jolietBytes(const QString& name)
{
    QByteArray recorded(name.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t unit = name[i].unicode();
        recorded[2 * i] = char(unit >> 8);
        recorded[2 * i + 1] = char(unit & 0xFF);
    }
    return recorded;
}
