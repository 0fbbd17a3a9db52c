#pragma once

#include "walk/WalkedFolder.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QtGlobal>

#include <string_view>
#include <vector>

// One folder on disk as the verifier compares it, 8 bytes an entry besides the names, sorted by
// name bytes as the image's listing will be, for one merge.
struct DiskListing
{
    struct Entry
    {
        quint32 nameOffset = 0;
        quint16 nameLength = 0;
        EntryKind kind = EntryKind::Unknown;
    };

    QByteArray names;
    std::vector<Entry> entries;
    int error = 0; // errno of a listing that failed or ended early

    QByteArrayView name(const Entry& entry) const
    {
        return QByteArrayView(names).sliced(entry.nameOffset, entry.nameLength);
    }

    // Lists the folder open at the descriptor, which stays the caller's.
    static DiskListing of(int folder);
    // The order of names in both listings: raw bytes, unsigned.
    static int compareNames(QByteArrayView a, QByteArrayView b)
    {
        return std::string_view(a.data(), size_t(a.size()))
            .compare(std::string_view(b.data(), size_t(b.size())));
    }
};
