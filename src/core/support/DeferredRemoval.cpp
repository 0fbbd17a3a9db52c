#include "support/DeferredRemoval.h"

#include "support/PrivateDirectory.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace {

// The one removal thread of the process, started with the first work and joined at the
// process's exit, once its work is done.
class RemovalThread
{
public:
    static RemovalThread& instance()
    {
        static RemovalThread thread;
        return thread;
    }

    ~RemovalThread()
    {
        waitForAll();
        {
            const std::lock_guard lock(m_mutex);
            m_ending = true;
        }
        m_wake.notify_all();
        if (m_thread.joinable())
            m_thread.join();
    }

    void post(std::function<void()> work)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_queue.push_back(std::move(work));
            if (!m_thread.joinable())
                m_thread = std::thread([this] { run(); });
        }
        m_wake.notify_all();
    }

    bool isIdle()
    {
        const std::lock_guard lock(m_mutex);
        return m_queue.empty() && !m_working;
    }

    void waitForAll()
    {
        std::unique_lock lock(m_mutex);
        m_idle.wait(lock, [this] { return m_queue.empty() && !m_working; });
    }

private:
    RemovalThread() = default;

    void run()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
            if (m_queue.empty())
                return; // ending, and nothing left to do
            std::function<void()> work = std::move(m_queue.front());
            m_queue.pop_front();
            m_working = true;
            lock.unlock();
            // A removal that fails leaves what it could not remove: nothing to report it to,
            // and the next start sweeps it.
            try {
                work();
            } catch (...) {
            }
            work = nullptr; // what the work owned goes here too, off the caller's thread
            lock.lock();
            m_working = false;
            if (m_queue.empty())
                m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<std::function<void()>> m_queue;
    bool m_working = false;
    bool m_ending = false;
    std::thread m_thread;
};

} // namespace

void DeferredRemoval::remove(std::unique_ptr<PrivateDirectory> directory)
{
    if (!directory)
        return;
    // std::function copies what it holds: the directory goes in a shared pointer, and with
    // its last copy, on the removal thread.
    post([directory = std::shared_ptr<PrivateDirectory>(std::move(directory))]() mutable {
        directory.reset();
    });
}

void DeferredRemoval::post(std::function<void()> work)
{
    RemovalThread::instance().post(std::move(work));
}

bool DeferredRemoval::isIdle()
{
    return RemovalThread::instance().isIdle();
}

void DeferredRemoval::waitForAll()
{
    RemovalThread::instance().waitForAll();
}
