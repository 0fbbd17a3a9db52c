#pragma once

#include <QtGlobal>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

// Has the kernel read the next files of a list into its cache, on a few threads, within a window
// that moves with the position of the one reader that goes through the list in order: on a cold
// cache that reader then finds its files there, read side by side instead of one after another.
// The threads only give hints (POSIX_FADV_WILLNEED) and hold no file's bytes. Once the files
// turn out to be in the cache already, only one in several is looked at, until one is not.
class ReadAhead
{
public:
    struct Limits
    {
        int threads = 3;
        int files = 256;                 // files ahead of the position
        qint64 bytes = qint64(64) << 20; // bytes of the files ahead of the position
        // Of a larger file, only its start: the kernel reads the rest ahead of a reader that
        // reads in order, and hints for all of it would queue before what is needed first.
        qint64 fileHead = qint64(4) << 20;
    };
    struct Source
    {
        qsizetype count = 0;
        // Makes the opener of one thread, which opens file i for reading (-1 when it cannot);
        // each thread has its own, which may keep state such as open folders.
        std::function<std::function<int(qsizetype index)>()> makeOpener;
        std::function<qint64(qsizetype index)> size;
        // The file the reader is at: the window starts there. Called from the threads.
        std::function<qsizetype()> position;
    };

    ReadAhead(Source source, const std::atomic<bool>* stop, Limits limits);
    // Stops the threads and waits for them.
    ~ReadAhead();
    ReadAhead(const ReadAhead&) = delete;
    ReadAhead& operator=(const ReadAhead&) = delete;

    // Files hinted, and files found in the cache already; for measurements.
    qint64 hinted() const { return m_hinted.load(std::memory_order_relaxed); }
    qint64 foundCached() const { return m_foundCached.load(std::memory_order_relaxed); }

private:
    enum class Look
    {
        Hint,          // hint without looking
        ProbeThenHint, // hint unless it is in the cache already
    };
    struct Task
    {
        qsizetype index = -1;
        Look look = Look::Hint;
    };

    void work();
    Task nextTask();
    void learn(bool cached);
    bool ended() const;

    Source m_source;
    const std::atomic<bool>* m_stop;
    Limits m_limits;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_done = false;
    std::chrono::steady_clock::time_point m_positionTime;
    qsizetype m_position = 0;
    qsizetype m_next = 0;         // the next file to consider
    qsizetype m_windowStart = -1; // where the window was last measured
    qsizetype m_windowEnd = 0;
    qsizetype m_considered = 0;
    int m_cachedInARow = 0; // probes that found their file in the cache
    std::atomic<qint64> m_hinted = 0;
    std::atomic<qint64> m_foundCached = 0;
    std::vector<std::thread> m_threads;
};
