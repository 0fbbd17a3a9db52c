#pragma once

#include <QObject>

#include <atomic>

// Asks running work to stop: a build, its builder, or a worker thread. Work on the thread
// that owns the request connects to requested(); worker threads poll the flag. Once made, a
// request stays: make a new one for the next piece of work.
class StopRequest : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    // Sets the flag and, the first time only, emits requested().
    void request();
    bool isRequested() const { return m_flag.load(std::memory_order_acquire); }
    // For code on worker threads, which knows nothing of this object.
    const std::atomic<bool>* flag() const { return &m_flag; }

signals:
    void requested();

private:
    std::atomic<bool> m_flag{false};
};
