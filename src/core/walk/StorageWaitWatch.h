#pragma once

#include <QByteArrayView>
#include <QtGlobal>

#include <atomic>
#include <functional>
#include <span>
#include <sys/types.h>

// Tells a walk that waits on its storage from one that waits for a processor: a worker seen
// asleep (state D or S) inside one of its own file system calls, in two sampling rounds in a
// row, waits on a disk, a network or a user-space file system. A worker slowed by a busy
// machine is runnable, never asleep; its waits on locks or in a visitor happen outside the
// calls. Two rounds, so that a brief wait on a kernel lock is not taken for slow storage.
class StorageWaitWatch
{
public:
    // One per worker thread: marks where its file system calls begin and end.
    class Worker
    {
    public:
        // Before the worker's first call: the thread it runs on.
        void start(pid_t thread) { m_thread.store(thread, std::memory_order_release); }
        void enterCall() { bump(); }
        void leaveCall() { bump(); }

        pid_t thread() const { return m_thread.load(std::memory_order_acquire); }
        quint64 calls() const { return m_calls.load(std::memory_order_acquire); }

    private:
        // Only the worker writes: a load and a store cost less than a locked increment.
        void bump()
        {
            m_calls.store(m_calls.load(std::memory_order_relaxed) + 1, std::memory_order_release);
        }

        // Odd while inside a call. On a line of its own: each worker writes it twice a call.
        alignas(64) std::atomic<quint64> m_calls{0};
        std::atomic<pid_t> m_thread{0};
    };

    // Marks one call for as long as it lives.
    class Call
    {
    public:
        explicit Call(Worker& worker) : m_worker(worker) { m_worker.enterCall(); }
        ~Call() { m_worker.leaveCall(); }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

    private:
        Worker& m_worker;
    };

    // The scheduler's state letter for a thread of this process ('R', 'S', 'D'...); 0 when
    // it cannot be read.
    using StateReader = std::function<char(pid_t thread)>;

    explicit StorageWaitWatch(StateReader readState = readThreadState);

    // One sampling round over the workers that may be working; true once the walk is seen
    // waiting on its storage.
    bool sample(std::span<const Worker> workers);

    // The state letter of a /proc/.../stat line; 0 when the line is not one.
    static char stateOfStatLine(QByteArrayView line);
    static char readThreadState(pid_t thread);

    static constexpr int RoundsInARow = 2;

private:
    StateReader m_readState;
    int m_roundsInARow = 0;
};
