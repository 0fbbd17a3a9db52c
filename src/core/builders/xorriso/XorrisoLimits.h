#pragma once

#include <QtGlobal>

// The largest file xorriso writes: 100 extents of 4,294,965,248 bytes; it refuses anything
// larger.
inline constexpr qint64 MaxXorrisoFileBytes = 429'496'524'800;
