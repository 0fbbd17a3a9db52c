#include "builders/genisoimage/GenisoimageLimits.h"

#include <algorithm>
#include <ctime>

// genisoimage 1.1.11 (with -r -l) writes a link's target as Rock Ridge SL component records
// (2 bytes each, plus the piece's own bytes; none for ".", ".." and an empty piece, the leading
// '/' included; one trailing '/' adds none). It fills the link's directory record first: 110
// bytes less the name's for the SL entry, its 5-byte head included, and none when under 20.
// There, in order, a record without bytes goes in while its 2 bytes fit, any other one while
// 6 bytes are left: whole when it fits, else cut to fill the room (a cut leaving "." or ".."
// writes that as a record without bytes). Everything after goes to one SL entry in the
// continuation area, pieces cut at 248 bytes, and no second entry is ever begun: past 255
// bytes that entry's 1-byte length wraps, so the image holds a broken entry, or the builder,
// walking its own entries back, meets a zero length and loops forever. Swept against the
// builder: tests/data/link-targets.
bool genisoimageStoresLinkTarget(qsizetype nameBytes, QByteArrayView target)
{
    constexpr qsizetype EntryHead = 5;
    constexpr qsizetype RecordHead = 2;
    constexpr qsizetype MaxEntry = 255;
    constexpr qsizetype MaxPiece = 248;
    const auto bytesOf = [](QByteArrayView piece) {
        return piece == "." || piece == ".." ? 0 : piece.size();
    };
    const qsizetype room = nameBytes <= 90 ? 110 - nameBytes : 0;
    qsizetype used = EntryHead;
    bool inRecord = room > 0;
    qsizetype continued = EntryHead;
    for (qsizetype start = 0; start <= target.size();) {
        qsizetype end = target.indexOf('/', start);
        if (end < 0)
            end = target.size();
        const QByteArrayView piece = target.sliced(start, end - start);
        start = end + 1;
        if (start == target.size())
            ++start; // one trailing '/' adds nothing
        qsizetype bytes = bytesOf(piece);
        if (inRecord) {
            const qsizetype left = room - used;
            if (bytes == 0 ? left >= RecordHead : left >= 6 && RecordHead + bytes <= left) {
                used += RecordHead + bytes;
                continue;
            }
            inRecord = false;
            if (bytes > 0 && left >= 6)
                bytes = bytesOf(piece.sliced(left - RecordHead));
        }
        continued += std::max<qsizetype>(1, (bytes + MaxPiece - 1) / MaxPiece) * RecordHead + bytes;
        if (continued > MaxEntry)
            return false;
    }
    return true;
}

// Every path it reads is the folder's own path, '/' and the path inside: it stops at one of
// 4,096 bytes or more, and at a folder already of 4,093 (it reads "folder/." too).
qsizetype genisoimageLongestPathBytes(EntryKind kind)
{
    constexpr qsizetype PathBytes = 4095;
    constexpr qsizetype FolderBytes = 4092;
    return kind == EntryKind::Folder ? FolderBytes : PathBytes;
}

// It writes the year of the local time, less 1900, into one byte: other years wrap (2200 reads
// 1944, 1850 reads 2106), the rest of the date stays.
std::optional<StoredYear> genisoimageStoredYear(qint64 modified)
{
    const time_t seconds = time_t(modified);
    struct tm broken;
    if (!::localtime_r(&seconds, &broken))
        return std::nullopt;
    const int year = broken.tm_year + 1900;
    const bool held = year >= FirstStoredYear && year <= LastStoredYear;
    return StoredYear{year, held ? year : FirstStoredYear + ((year - FirstStoredYear) & 0xff)};
}

// It moves folders 8 levels deep into a folder of its own named rr_moved at the top. A moved
// folder sits 2 levels below the top: its subfolders 6 levels further down move too.
DeepFolderRelocation genisoimageDeepFolderRelocation()
{
    constexpr int FirstDepth = 8;
    return {FirstDepth, FirstDepth - 2, QByteArrayLiteral("rr_moved")};
}
