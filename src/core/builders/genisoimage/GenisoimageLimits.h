#pragma once

#include "builders/ImageBuilder.h"
#include "walk/WalkedFolder.h"

#include <QByteArrayView>
#include <QtGlobal>

#include <optional>

// The largest regular file genisoimage accepts without -allow-limited-size.
inline constexpr qint64 MaxGenisoimageFileBytes = 4'294'967'294;

// Whether genisoimage writes that target of a link whose name has nameBytes bytes whole.
bool genisoimageStoresLinkTarget(qsizetype nameBytes, QByteArrayView target);
qsizetype genisoimageLongestPathBytes(EntryKind kind);
DeepFolderRelocation genisoimageDeepFolderRelocation();
std::optional<StoredYear> genisoimageStoredYear(qint64 modified);
