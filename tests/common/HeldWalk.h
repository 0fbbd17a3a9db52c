#pragma once

#include "walk/FolderWalker.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

// Holds the walks it makes at every folder until opened: a scan is still under way when the
// test acts, however fast the machine. It opens when it goes, so that a scan's destructor,
// which waits for its workers, never waits for it; the walks keep what they share with it.
class WalkGate
{
public:
    WalkGate() : m_state(std::make_shared<State>()) {}
    ~WalkGate() { open(); }
    WalkGate(const WalkGate&) = delete;
    WalkGate& operator=(const WalkGate&) = delete;

    // A walk on one thread whose visitor counts the folders and waits at the gate. The token
    // goes with the walk's last copy of its options: once it has expired, nothing of the walk
    // runs any more, and whatever it posted is in the event queue.
    FolderWalker::Options heldWalk(std::weak_ptr<void>* token = nullptr) const
    {
        FolderWalker::Options options{1, -1};
        auto alive = std::make_shared<int>();
        if (token)
            *token = alive;
        options.visitor = [state = m_state, alive](WalkedFolder&&) {
            state->pass();
        };
        return options;
    }

    // Blocks the calling thread until a visitor waits at the gate.
    void waitUntilReached()
    {
        std::unique_lock lock(m_state->mutex);
        m_state->changed.wait(lock, [this] { return m_state->reached; });
    }
    void open()
    {
        const std::lock_guard lock(m_state->mutex);
        m_state->open = true;
        m_state->changed.notify_all();
    }
    // The folders the walks have visited so far.
    int visits() const { return m_state->visits; }

private:
    struct State
    {
        std::mutex mutex;
        std::condition_variable changed;
        bool reached = false;
        bool open = false;
        std::atomic<int> visits = 0;

        void pass()
        {
            ++visits;
            std::unique_lock lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        }
    };

    std::shared_ptr<State> m_state;
};
