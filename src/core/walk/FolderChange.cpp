#include "FolderChange.h"

#include "FolderWalker.h"

#include <algorithm>
#include <ctime>

namespace {

// FAT keeps times to two seconds; finer file systems lose nothing by the margin but the
// rare extra look at an entry changed just before.
constexpr qint64 CoarsestTimeStep = 2'000'000'000;

} // namespace

bool folderChangedSince(const QByteArray& folder, qint64 since, const std::atomic<bool>* stop)
{
    const qint64 threshold = since - CoarsestTimeStep;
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
