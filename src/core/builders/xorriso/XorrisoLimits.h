#pragma once

#include "builders/ImageBuilder.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The largest file xorriso writes: 100 extents of 4,294,965,248 bytes; it refuses anything
// larger.
inline constexpr qint64 MaxXorrisoFileBytes = 429'496'524'800;
// It keeps links, FIFOs, sockets and devices out of the Joliet tree, in the Rock Ridge tree
// only.
inline constexpr bool XorrisoJolietHoldsSpecialFiles = false;
// The longest path on disk it reads, the folder's own path included.
inline constexpr qsizetype XorrisoLongestPathBytes = 4095;

// Whether xorriso writes that link target whole.
bool xorrisoStoresLinkTarget(QByteArrayView target);
std::optional<StoredYear> xorrisoStoredYear(qint64 modified);
