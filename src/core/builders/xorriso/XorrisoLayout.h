#pragma once

#include "builders/ImageLayout.h"
#include "walk/WalkedFolder.h"

#include <QList>

// xorriso's share of the image for one listed folder, and the whole image from their sum.
void addXorrisoLayoutShare(const WalkedFolder& folder, const QList<qsizetype>& jolietUnits,
                           ImageLayoutShare& share);
qint64 xorrisoImageBlocks(const ImageLayoutShare& total, qint64 dataBlocks);
