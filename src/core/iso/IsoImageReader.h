#pragma once

#include "walk/WalkedFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

struct DirectoryRecord;
class RockRidgeFields;

// Reads the folder trees of an ISO 9660 image: the primary tree with its Rock Ridge records
// (raw names, kinds, link targets, deep folders moved away by the builder) and the Joliet tree.
//
// The image is untrusted input. Every offset and length is checked against the file, a folder
// reached twice is refused, and whatever does not hold together is returned as an error text;
// nothing recurses on depth that the image controls.
class IsoImageReader
{
    // Its reasons for finding an image damaged are shown to the user, in the user's language.
    Q_DECLARE_TR_FUNCTIONS(IsoImageReader)

public:
    enum class Tree
    {
        Primary,
        Joliet
    };
    // Resolved: folders at their real place, the moved ones reached through their links and
    // the builder's "rr_moved" hidden. AsRecorded: every record as written, as isoinfo lists it.
    enum class Layout
    {
        Resolved,
        AsRecorded
    };

    // Where a folder's records lie.
    struct Directory
    {
        quint32 block = 0;
        quint32 size = 0;
        bool operator==(const Directory&) const = default;
    };

    // Where a run of a file's data lies.
    struct Extent
    {
        quint32 block = 0;
        quint32 size = 0;
        bool operator==(const Extent&) const = default;
    };

    struct Volume
    {
        qint64 fileSize = 0;     // of an image still being written, the size it records
        qint64 recordedSize = 0; // volume space size times logical block size
        int blockSize = 0;
        Directory primaryRoot;
        bool hasRockRidge = false;
        bool hasJoliet = false;
        Directory jolietRoot;
    };

    // One entry of a folder, 24 bytes: names and link targets are kept in the listing.
    struct Entry
    {
        enum Flag : quint8
        {
            DirectoryRecord = 0x01, // its records can be listed: a folder, or a moved one's link
            Relocated = 0x02,       // the real place of a folder moved by the builder
        };

        quint32 nameOffset = 0;
        quint16 nameLength = 0;
        EntryKind kind = EntryKind::Unknown;
        quint8 flags = 0;
        quint32 block = 0;      // the first extent, or the folder's records
        quint32 size = 0;       // of the first extent, or of the folder's records
        quint32 extra = 0;      // link: its target's offset; file in several extents: first index
        quint32 extraCount = 0; // link: its target's length; file in several extents: their count
    };

    // The entries of one folder, without "." and "..". Primary names are raw bytes; Joliet
    // names are the recorded UCS-2 big-endian bytes (see jolietName()).
    class Listing
    {
    public:
        QString error; // empty when the folder could be read; no entries otherwise
        std::vector<Entry> entries;
        // Primary entries whose ISO 9660 name holds fewer characters than their Rock Ridge
        // name: the builder cut it to fit (31 characters), which only a reader without Rock
        // Ridge or Joliet shows. A name renumbered after a clash without losing characters is
        // not counted.
        qint64 shortenedNames = 0;

        bool ok() const { return error.isEmpty(); }
        QByteArrayView name(const Entry& entry) const;
        QByteArrayView linkTarget(const Entry& entry) const;
        // The data length of all the entry's extents together.
        qint64 dataSize(const Entry& entry) const;
        qsizetype extentCount(const Entry& entry) const;
        Extent extent(const Entry& entry, qsizetype index) const;
        Directory directory(const Entry& entry) const { return {entry.block, entry.size}; }

        // Orders the entries by their name bytes, so that find() can be used.
        void sortByName();
        const Entry* find(QByteArrayView name) const;

    private:
        friend class IsoImageReader;
        QByteArray m_names;
        std::vector<Extent> m_extents;
    };

    // The folders already listed during one walk, one bit per block of the image.
    class Visits
    {
    public:
        explicit Visits(qint64 blocks) : m_bits(size_t((blocks + 63) / 64)) {}
        // False when the block was already marked or lies outside the image.
        bool mark(quint32 block);

    private:
        std::vector<quint64> m_bits;
    };

    IsoImageReader() = default;
    ~IsoImageReader();
    IsoImageReader(const IsoImageReader&) = delete;
    IsoImageReader& operator=(const IsoImageReader&) = delete;

    // Opens the image and reads its volume descriptors; false (see error()) when the file
    // cannot be read or holds no primary volume descriptor.
    bool open(const QString& path);
    // For an image that another process is still writing: a read past the bytes seen so far
    // first calls wait with the end it needs, which returns the file's size once it holds them,
    // or a smaller size when it never will. Set before open().
    void setWaitForData(std::function<qint64(qint64 end)> wait) { m_waitForData = std::move(wait); }
    const QString& error() const { return m_error; }
    const Volume& volume() const { return m_volume; }
    Directory root(Tree tree) const;
    Visits newVisits() const;

    // The entries of a folder. With visits, a folder already listed is refused as a loop.
    Listing list(Directory directory, Tree tree, Layout layout = Layout::Resolved,
                 Visits* visits = nullptr);

    // Lists every folder of a tree depth first, calling visit with the folder's path (names
    // joined by '/', Joliet ones as UTF-8; empty for the root) and its listing. Returns the
    // first error, with the path of the folder that failed; stops when visit returns false.
    QString walk(Tree tree, Layout layout,
                 const std::function<bool(const QByteArray& path, const Listing& listing)>& visit);

    // Reads image bytes; false, with the reason, when the range is not inside the file.
    bool read(qint64 offset, char* data, qint64 length, QString* error) const;
    qint64 offsetOf(quint32 block) const { return qint64(block) * m_volume.blockSize; }

    static QString jolietName(QByteArrayView recorded);
    static QByteArray jolietBytes(const QString& name);

private:
    struct ListingState;

    bool readVolumeDescriptors();
    void findRockRidge();

    // Listing a folder. The steps taken for each record return false and say why in error, so
    // that nothing is built on the way when all is well.
    QString checkFolder(Directory directory, Visits* visits) const;
    QString readListing(Directory directory, Tree tree, Layout layout, Listing& listing);
    bool addRecord(ListingState& state, const DirectoryRecord& record, QString* error);
    bool addExtent(ListingState& state, const DirectoryRecord& record, QString* error);
    bool readRockRidge(ListingState& state, const DirectoryRecord& record, Entry& entry,
                       QString* error);
    bool storeEntry(ListingState& state, Entry& entry, QByteArrayView name,
                    const DirectoryRecord& record, QString* error);
    bool readSystemUse(QByteArrayView area, RockRidgeFields& fields, QString* error);
    bool readRecordFields(const DirectoryRecord& record, RockRidgeFields& fields, QString* error);
    bool relocatedDirectory(quint32 block, Directory* directory, QString* error);
    QString checkExtents(const Listing& listing, Tree tree) const;
    bool isRelocationFolder(const Listing& rootListing, const Entry& entry);

    // Reading the records, in pieces of bounded size.
    template <typename Visit> QString forEachRecord(Directory directory, Visit visit);
    qsizetype countRecords(Directory directory, qsizetype* identifierBytes);
    bool continuationArea(qint64 offset, qint64 length, QByteArrayView* area, QString* error);
    qint64 pieceEnd(Directory directory, qint64 pieceStart) const;
    QByteArrayView directoryPiece(qint64 offset, qint64 length, QString* error);

    int m_fd = -1;
    std::function<qint64(qint64 end)> m_waitForData;
    mutable qint64 m_written = 0; // bytes known to be in the file
    QString m_error;
    Volume m_volume;
    int m_suspSkip = 0;
    QByteArray m_directoryBuffer;
    qint64 m_directoryBufferOffset = -1;
    QByteArray m_continuationCache;
    qint64 m_continuationCacheOffset = -1;
};
