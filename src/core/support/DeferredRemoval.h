#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class PrivateDirectory;

// Removals that may take long, done on a thread of their own, one after the other in the order
// they were handed over. Unlinking a large file, or renaming over one, frees its blocks before
// the call returns: seconds for a few GiB on ext4 with online discard. The window's thread
// hands such work over and goes on at once.
//
// The program must not end before the work is done, or it would leave its private directories
// behind: the application waits for it after its event loop (waitForAll), and the process's
// exit waits for whatever was handed over after that. The thread runs at nice 10, not at
// background priority: the program's end waits for it, which a busy machine could then hold back.
class DeferredRemoval
{
public:
    // Removes the directory with all it holds. Its lock is held until it is gone, so no other
    // copy of the program sweeps it meanwhile.
    static void remove(std::unique_ptr<PrivateDirectory> directory);
    // Runs the work on the removal thread once what was handed over before is done: work of
    // the same kind, such as dropping a file's pages from the page cache.
    static void post(std::function<void()> work);

    // Whether nothing is handed over and not yet done.
    static bool isIdle();
    // Blocks until everything handed over so far, and whatever that work hands over, is done.
    static void waitForAll();

    ~DeferredRemoval();
    DeferredRemoval(const DeferredRemoval&) = delete;
    DeferredRemoval& operator=(const DeferredRemoval&) = delete;

private:
    DeferredRemoval() = default;
    // The one of the process, made with the first work and gone at the process's exit.
    static DeferredRemoval& instance();
    bool hasNothingLeft() const { return m_queue.empty() && !m_working; }
    void run();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_working = false;
    bool m_ending = false;
    std::thread m_thread;
};
