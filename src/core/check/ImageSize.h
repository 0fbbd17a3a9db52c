#pragma once

#include "request/BuilderKind.h"

#include <QList>
#include <QtGlobal>

struct WalkedFolder;

inline constexpr qint64 ImageBlockBytes = 2048;
// The builder counts blocks in 32 bits: an image needs fewer than this.
inline constexpr qint64 MaxImageBlocks = qint64(1) << 32;

// One builder's layout of what the entries of one listed folder add to the image's metadata.
struct ImageLayoutShare
{
    // Both trees' directories; for xorriso, their Rock Ridge continuation areas too.
    qint64 directoryBlocks = 0;
    qint64 isoPathTableBytes = 0;
    qint64 jolietPathTableBytes = 0;

    ImageLayoutShare& operator+=(const ImageLayoutShare& other);
};

// What the entries of one listed folder add to the image, counted low for each builder: the
// estimate built from these never exceeds what that builder writes (-J -joliet-long -l -r,
// and -iso-level 3 for xorriso), and stays close.
struct ImageSizeShare
{
    qint64 dataBlocks = 0; // readable regular files with a single link
    ImageLayoutShare genisoimage;
    ImageLayoutShare xorriso;

    ImageSizeShare& operator+=(const ImageSizeShare& other);
};

// The share of one folder. jolietUnits holds, for each entry, the length of its Joliet name in
// UTF-16 units. Regular files with more than one link are left to the caller, which counts
// each of them once (fileBlocks).
ImageSizeShare imageSizeShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits);

// The blocks a regular file's contents take.
qint64 fileBlocks(qint64 size);

// The whole image in blocks, as each builder lays it out: the builders' layouts differ by a few
// blocks either way, which matters when the image only just fits.
struct ImageSizeEstimate
{
    qint64 genisoimageBlocks = 0;
    qint64 xorrisoBlocks = 0;

    qint64 blocksFor(BuilderKind builder) const;
};

// The shares of all folders plus the fixed parts.
ImageSizeEstimate imageBlocks(const ImageSizeShare& total);
