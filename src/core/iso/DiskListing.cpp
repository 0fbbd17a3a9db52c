/*
 * Reads a folder through a duplicate of the caller's descriptor into one buffer of names and small
 * entries that point into it, then sorts the entries by name bytes. A listing that breaks off
 * keeps what was read and carries the errno.
 */
#include "iso/DiskListing.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct DirCloser
{
    void operator()(DIR* dir) const { ::closedir(dir); }
};

EntryKind kindOfDirent(int folder, const dirent& entry)
{
    // Only a type the file system leaves unknown costs a stat, of a link itself and not its
    // target.
    if (const EntryKind kind = entryKindOfType(entry.d_type); kind != EntryKind::Unknown)
        return kind;
    struct stat status
    {};
    if (::fstatat(folder, entry.d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
        return EntryKind::Unknown;
    return entryKindOfMode(status.st_mode);
}

} // namespace

DiskListing DiskListing::of(int folder)
{
    DiskListing listing;
    // fdopendir takes the descriptor over: the caller keeps its own for opening entries.
    const int own = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
    std::unique_ptr<DIR, DirCloser> dir(own >= 0 ? ::fdopendir(own) : nullptr);
    if (!dir) {
        listing.error = errno;
        if (own >= 0)
            ::close(own);
        return listing;
    }
    for (;;) {
        // readdir returns null both at the end and on failure: only an errno cleared beforehand
        // tells them apart.
        errno = 0;
        const dirent* entry = ::readdir(dir.get());
        if (!entry) {
            listing.error = errno;
            break;
        }
        const QByteArrayView name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        listing.entries.push_back(
            {quint32(listing.names.size()), quint16(name.size()), kindOfDirent(folder, *entry)});
        listing.names.append(name);
    }
    std::sort(listing.entries.begin(), listing.entries.end(),
              [&listing](const Entry& a, const Entry& b) {
                  return compareNames(listing.name(a), listing.name(b)) < 0;
              });
    return listing;
}
