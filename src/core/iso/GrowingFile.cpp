#include "iso/GrowingFile.h"

#include <QFile>

#include <chrono>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <utility>

namespace {

using Clock = std::chrono::steady_clock;

// The sleeps of a wait grow from the first to the last: a writer that is right behind is seen
// at once, and a slow one costs a few looks a second; a stop is seen as quickly.
constexpr auto FirstInterval = std::chrono::microseconds(500);
constexpr auto LastInterval = std::chrono::milliseconds(8);
// How long a wait goes on for a batch once what it needs is there.
constexpr auto BatchTime = std::chrono::milliseconds(16);
// Writeback is started for whole steps of this size: larger ones would leave more to the final
// flush, smaller ones cost more calls for nothing.
constexpr qint64 WritebackStep = qint64(8) << 20;
// The builder scans the whole folder before it creates the file: seconds to minutes.
constexpr auto AppearanceInterval = std::chrono::milliseconds(10);

void sleepLonger(std::chrono::microseconds* interval)
{
    std::this_thread::sleep_for(*interval);
    *interval = std::min<std::chrono::microseconds>(*interval * 2, LastInterval);
}

} // namespace

GrowingFile::GrowingFile(QString path, const std::atomic<bool>& complete,
                         const std::atomic<bool>* stop, Pages pages)
    : m_path(std::move(path)), m_complete(complete), m_stop(stop), m_pages(pages)
{}

bool GrowingFile::stopRequested()
{
    if (m_stop && m_stop->load(std::memory_order_relaxed))
        m_stopped = true;
    return m_stopped;
}

bool GrowingFile::waitForFile()
{
    const QByteArray path = QFile::encodeName(m_path);
    while (!m_fd) {
        // Read before trying: a file missing after the writer is done stays missing.
        const bool done = writerDone();
        m_fd = FileDescriptor(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
        if (m_fd)
            break;
        if (done) {
            m_endedShort = true;
            return false;
        }
        if (stopRequested())
            return false;
        std::this_thread::sleep_for(AppearanceInterval);
    }
    m_size = currentSize();
    return true;
}

qint64 GrowingFile::currentSize() const
{
    struct stat status
    {};
    return m_fd && ::fstat(m_fd.get(), &status) == 0 ? qint64(status.st_size) : 0;
}

qint64 GrowingFile::waitForSize(qint64 end, qint64 batchEnd, bool alwaysBatch)
{
    std::chrono::microseconds interval = FirstInterval;
    std::optional<Clock::time_point> batchDeadline;
    for (bool slept = alwaysBatch;; slept = true) {
        // Whatever the writer wrote before it was done is there when the flag is seen.
        const bool done = writerDone();
        m_size = std::max(m_size, currentSize());
        startWriteback();
        dropPassed(end);
        if (m_size >= end) {
            if (!slept || m_size >= batchEnd || done)
                break;
            // What is needed is there: a batch is worth a short wait, no more.
            const Clock::time_point now = Clock::now();
            if (!batchDeadline)
                batchDeadline = now + BatchTime;
            else if (now >= *batchDeadline)
                break;
        } else if (done) {
            m_endedShort = true;
            break;
        }
        if (stopRequested())
            break;
        sleepLonger(&interval);
    }
    return m_size;
}

qint64 GrowingFile::waitForFinalSize()
{
    std::chrono::microseconds interval = FirstInterval;
    while (!writerDone()) {
        if (stopRequested())
            return -1;
        sleepLonger(&interval);
    }
    m_size = currentSize();
    startWriteback();
    return m_size;
}

// The call queues the pages for writing and returns without waiting for the disk (at most for
// room in its queue). The bytes written last, less than a step, are left to the final flush
// unless the writer is done. Measured on 1 GiB: the final wait went from about 300 ms to a few,
// for 40-60 ms more of the builder's time.
void GrowingFile::startWriteback()
{
    const qint64 end = writerDone() ? m_size : m_size / WritebackStep * WritebackStep;
    if (m_pages == Pages::Kept || end <= m_writebackStart)
        return;
    ::sync_file_range(m_fd.get(), m_writebackStart, end - m_writebackStart, SYNC_FILE_RANGE_WRITE);
    m_writebackStart = end;
}

// Written once and read once, the image's pages are of no more use once compared; where memory
// is short (a small cgroup), they would push out the folder's pages before the verification
// reads them again, which then come from the disk a second time. Only pages whose writeback
// was started a step before go: those are clean by now, and the call drops clean pages only.
void GrowingFile::dropPassed(qint64 readerEnd)
{
    const qint64 end = std::min(readerEnd - WritebackStep, m_writebackStart - WritebackStep) /
                       WritebackStep * WritebackStep;
    if (m_pages == Pages::Kept || end - m_droppedEnd < WritebackStep)
        return;
    ::posix_fadvise(m_fd.get(), m_droppedEnd, end - m_droppedEnd, POSIX_FADV_DONTNEED);
    m_droppedEnd = end;
}
