#include "walk/FolderChange.h"

#include "walk/FolderWalker.h"

#include <algorithm>
#include <ctime>
#include <sys/stat.h>

namespace {

// FAT keeps times to two seconds, exFAT to ten milliseconds: a change just after the moment
// may be stamped before it.
constexpr qint64 CoarsestTimeStep = 2'000'000'000;

// How far before the moment a change may be stamped on the folder's file system. A time in
// whole milliseconds marks a coarse one; on a fine one that is a one-in-a-million chance,
// which costs a read-back and nothing else.
qint64 stampMargin(const QByteArray& folder)
{
    struct stat status;
    if (::stat(folder.constData(), &status) != 0)
        return CoarsestTimeStep;
    return status.st_ctim.tv_nsec % 1'000'000 == 0 ? CoarsestTimeStep : 0;
}

} // namespace

bool folderChangedSince(const QByteArray& folder, qint64 since, const std::atomic<bool>* stop)
{
    const qint64 threshold = since - stampMargin(folder);
    std::atomic<bool> found = false;
    FolderWalker::Options options;
    options.stop = &found;
    options.visitor = [&](WalkedFolder&& listed) {
        const bool changed = listed.error != 0 || listed.changed == 0 ||
                             listed.changed >= threshold ||
                             std::any_of(listed.entries.cbegin(), listed.entries.cend(),
                                         [threshold](const WalkedEntry& entry) {
                                             return entry.changed >= threshold;
                                         });
        if (changed || (stop && stop->load(std::memory_order_relaxed)))
            found.store(true, std::memory_order_relaxed);
    };
    FolderWalker walker(std::move(options));
    walker.totalSize(folder);
    return found.load() || walker.stats().folders == 0;
}

qint64 currentChangeTime()
{
    // The kernel stamps files from its coarse clock.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
    return qint64(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}
