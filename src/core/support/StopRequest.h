#pragma once

#include <atomic>

// Asks running work to stop: a build, its builder, or a worker thread. The owner looks at the
// request between its steps; worker threads poll the flag. Once made, a request stays: make a
// new one for the next piece of work.
class StopRequest
{
public:
    void request() { m_flag.store(true, std::memory_order_release); }
    bool isRequested() const { return m_flag.load(std::memory_order_acquire); }
    // For code on worker threads, which knows nothing of this object.
    const std::atomic<bool>* flag() const { return &m_flag; }

private:
    std::atomic<bool> m_flag{false};
};
