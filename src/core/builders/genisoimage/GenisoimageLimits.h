#pragma once

#include <QtGlobal>

// The largest regular file genisoimage accepts without -allow-limited-size.
inline constexpr qint64 MaxGenisoimageFileBytes = 4'294'967'294;
