#include "iso/ReadAhead.h"

#include <chrono>
#include <fcntl.h>
#include <sys/uio.h>
#include <unistd.h>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// How often the reader's position is looked at.
constexpr auto PositionInterval = std::chrono::milliseconds(2);
// How long an idle thread sleeps before it looks again.
constexpr auto IdleInterval = std::chrono::milliseconds(5);
// While files are missing from the cache, one in ProbeEvery is looked for first; after
// CachedRun found in a row, only one in SampleEvery is considered at all.
constexpr qsizetype ProbeEvery = 8;
constexpr int CachedRun = 8;
constexpr qsizetype SampleEvery = 16;

// Whether the file's first page is in the cache, without reading anything from the disk.
bool firstPageCached(int fd)
{
    char byte;
    iovec vector{&byte, 1};
    return ::preadv2(fd, &vector, 1, 0, RWF_NOWAIT) >= 0;
}

} // namespace

ReadAhead::ReadAhead(Source source, const std::atomic<bool>* stop, Limits limits)
    : m_source(std::move(source)), m_stop(stop), m_limits(limits)
{
    for (int i = 0; i < m_limits.threads; ++i)
        m_threads.emplace_back(&ReadAhead::work, this);
}

ReadAhead::~ReadAhead()
{
    {
        const std::lock_guard lock(m_mutex);
        m_done = true;
    }
    m_wake.notify_all();
    for (std::thread& thread : m_threads)
        thread.join();
}

bool ReadAhead::ended() const
{
    return m_done || m_next >= m_source.count ||
           (m_stop && m_stop->load(std::memory_order_relaxed));
}

// The next file inside the window, or none now; called with the mutex held.
ReadAhead::Task ReadAhead::nextTask()
{
    // The position may cost a system call: looked at once an interval, not once a file.
    const Clock::time_point now = Clock::now();
    if (now - m_positionTime >= PositionInterval) {
        m_positionTime = now;
        m_position = std::min(m_source.position(), m_source.count);
    }
    const qsizetype start = m_position;
    // Files the reader has passed are read already, or no longer worth it.
    m_next = std::max(m_next, start);
    if (start != m_windowStart) {
        m_windowStart = start;
        qint64 bytes = 0;
        qsizetype end = start;
        while (end < m_source.count && end - start < m_limits.files && bytes < m_limits.bytes)
            bytes += std::min(m_source.size(end++), m_limits.fileHead);
        m_windowEnd = end;
    }
    while (m_next < m_windowEnd) {
        const qsizetype index = m_next++;
        const qsizetype considered = m_considered++;
        if (m_source.size(index) == 0)
            continue;
        if (m_cachedInARow >= CachedRun) {
            if (considered % SampleEvery == 0)
                return {index, Look::ProbeThenHint};
            continue;
        }
        return {index, considered % ProbeEvery == 0 ? Look::ProbeThenHint : Look::Hint};
    }
    return {};
}

void ReadAhead::learn(bool cached)
{
    m_cachedInARow = cached ? m_cachedInARow + 1 : 0;
}

void ReadAhead::work()
{
    const std::function<int(qsizetype)> open = m_source.makeOpener();
    std::unique_lock lock(m_mutex);
    while (!ended()) {
        const Task task = nextTask();
        if (task.index < 0) {
            m_wake.wait_for(lock, IdleInterval);
            continue;
        }
        lock.unlock();
        // Opening may wait on the disk for the file's inode: the reason for several threads.
        const int fd = open(task.index);
        const bool cached = fd >= 0 && task.look == Look::ProbeThenHint && firstPageCached(fd);
        if (fd >= 0 && !cached) {
            ::posix_fadvise(fd, 0, m_limits.fileHead, POSIX_FADV_WILLNEED);
            m_hinted.fetch_add(1, std::memory_order_relaxed);
        }
        if (cached)
            m_foundCached.fetch_add(1, std::memory_order_relaxed);
        if (fd >= 0)
            ::close(fd);
        lock.lock();
        if (fd >= 0 && task.look == Look::ProbeThenHint)
            learn(cached);
    }
    // The others may be waiting for a window that will not move any more.
    m_wake.notify_all();
}
