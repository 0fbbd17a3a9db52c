#include "support/DeferredRemoval.h"

#include "support/PrivateDirectory.h"

#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>

namespace {

// As the builder's: a waking window takes the core from it, yet a busy machine cannot hold it
// back for ever, as it could a thread at background priority.
constexpr int RemovalNiceness = 10;

} // namespace

DeferredRemoval& DeferredRemoval::instance()
{
    static DeferredRemoval removal;
    return removal;
}

DeferredRemoval::~DeferredRemoval()
{
    std::unique_lock lock(m_mutex);
    m_idle.wait(lock, [this] { return hasNothingLeft(); });
    m_ending = true;
    lock.unlock();
    m_wake.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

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
    DeferredRemoval& removal = instance();
    {
        const std::lock_guard lock(removal.m_mutex);
        removal.m_queue.push_back(std::move(work));
        if (!removal.m_thread.joinable())
            removal.m_thread = std::thread([&removal] { removal.run(); });
    }
    removal.m_wake.notify_all();
}

bool DeferredRemoval::isIdle()
{
    DeferredRemoval& removal = instance();
    const std::lock_guard lock(removal.m_mutex);
    return removal.hasNothingLeft();
}

void DeferredRemoval::waitForAll()
{
    DeferredRemoval& removal = instance();
    std::unique_lock lock(removal.m_mutex);
    removal.m_idle.wait(lock, [&removal] { return removal.hasNothingLeft(); });
}

void DeferredRemoval::run()
{
    // Linux gives each thread a nice value of its own. The name tells it from the workers in
    // a thread listing (ps -L, /proc/PID/task).
    ::setpriority(PRIO_PROCESS, ::gettid(), RemovalNiceness);
    ::pthread_setname_np(::pthread_self(), "tavrenix-remove");
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_ending || !m_queue.empty(); });
        if (m_queue.empty())
            return; // ending, with nothing left to do
        std::function<void()> work = std::move(m_queue.front());
        m_queue.pop_front();
        m_working = true;
        lock.unlock();
        // A removal that fails leaves what it could not remove: there is nobody to tell, and
        // the next run sweeps it.
        try {
            work();
        } catch (...) {
        }
        work = nullptr; // what the work holds goes here too, off the caller's thread
        lock.lock();
        m_working = false;
        if (m_queue.empty())
            m_idle.notify_all();
    }
}
