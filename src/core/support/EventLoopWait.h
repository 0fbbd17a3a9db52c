#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <exception>
#include <functional>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// Waits that keep the calling thread's event loop turning: the window repaints and answers
// while the build job waits for a worker or a timer. Unlike QEventLoop::exec(), these also
// wait when the application is already quitting, so that work is never abandoned half-done.
namespace EventLoopWait {

// Handles events until done() holds; tick, if any, runs every interval meanwhile.
void until(const std::function<bool()>& done, const std::function<void()>& tick = {},
           std::chrono::milliseconds interval = std::chrono::milliseconds(100));

// Handles events for the given time, or until the stop flag, if any, is set.
void sleep(std::chrono::milliseconds duration, const std::atomic<bool>* stop = nullptr);

// Runs work on a worker thread and handles events until it has finished; its result is
// returned and an exception it throws is thrown here. tick runs on this thread meanwhile.
template <typename Work>
std::invoke_result_t<Work>
offThread(Work work, const std::function<void()>& tick = {},
          std::chrono::milliseconds interval = std::chrono::milliseconds(100))
{
    using Result = std::invoke_result_t<Work>;
    std::atomic<bool> finished{false};
    std::exception_ptr error;
    std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    QObject waker; // lives here: its queued call wakes this thread's event handling
    std::thread worker([&] {
        try {
            if constexpr (std::is_void_v<Result>)
                work();
            else
                result.emplace(work());
        } catch (...) {
            error = std::current_exception();
        }
        finished.store(true);
        QMetaObject::invokeMethod(
            &waker, [] {}, Qt::QueuedConnection);
    });
    until([&] { return finished.load(); }, tick, interval);
    worker.join();
    if (error)
        std::rethrow_exception(error);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*result);
}

} // namespace EventLoopWait
