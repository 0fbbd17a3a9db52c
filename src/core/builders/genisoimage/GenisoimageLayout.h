#pragma once

#include "builders/ImageLayout.h"
#include "walk/WalkedFolder.h"

#include <QList>

// genisoimage's share of the image for one listed folder, and the whole image from their sum.
void addGenisoimageLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                               ImageLayoutShare& share);
qint64 genisoimageImageBlocks(const ImageLayoutShare& total, qint64 dataBlocks);
