#pragma once

#include "builders/ImageLayout.h"
#include "request/BuilderKind.h"

#include <QList>
#include <QtGlobal>

#include <map>

struct WalkedFolder;

// What the entries of one listed folder add to the image, counted low for each builder: the
// estimate built from these never exceeds what that builder writes, and stays close.
struct ImageSizeShare
{
    qint64 dataBlocks = 0; // readable regular files with a single link
    std::map<BuilderKind, ImageLayoutShare> layouts;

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
    std::map<BuilderKind, qint64> blocks;

    qint64 blocksFor(BuilderKind builder) const;
};

// The shares of all folders plus the fixed parts.
ImageSizeEstimate imageBlocks(const ImageSizeShare& total);
