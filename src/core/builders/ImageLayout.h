#pragma once

#include <QByteArrayView>
#include <QtGlobal>

inline constexpr qint64 ImageBlockBytes = 2048;
// The builders count blocks in 32 bits: an image needs fewer than this.
inline constexpr qint64 MaxImageBlocks = qint64(1) << 32;

// What both builders' layouts share, counted as they write it.
inline constexpr qint64 SystemAreaBlocks = 16;
inline constexpr qint64 PaddingBlocks = 150;
inline constexpr qint64 RootPathTableRecordBytes = 10;
inline constexpr qint64 RootDirectoryBlocks = 2; // the root's first block in each tree
inline constexpr qsizetype MaxIsoNameBytes = 31;
inline constexpr qsizetype RecordHeaderBytes = 33;
inline constexpr qsizetype DeviceNumberBytes = 20; // a device's Rock Ridge PN field
inline constexpr qsizetype JolietDotRecordsBytes = 34 + 34;

// One builder's layout of what the entries of one listed folder add to the image's metadata,
// counted low: the estimate built from these never exceeds what that builder writes, and
// stays close.
struct ImageLayoutShare
{
    // Both trees' directories, with what belongs to them (such as Rock Ridge continuation
    // areas) where the builder writes it there.
    qint64 directoryBlocks = 0;
    qint64 isoPathTableBytes = 0;
    qint64 jolietPathTableBytes = 0;

    ImageLayoutShare& operator+=(const ImageLayoutShare& other);
};

// The blocks that many bytes take.
qint64 blocksFor(qint64 bytes);
// A Joliet directory record for a name of that many UTF-16 units.
qsizetype jolietRecordBytes(qsizetype units);
bool isAscii(QByteArrayView name);
