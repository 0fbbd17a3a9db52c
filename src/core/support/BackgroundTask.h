#pragma once

#include <QMetaObject>
#include <QObject>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>

// Runs one piece of blocking work on a thread of its own and hands its result, or the
// exception it threw, to a handler on the thread of the context object, through that thread's
// event loop. The object joins its thread when it goes, so the context must outlive it: make
// it a member of the context. Whoever owns it stops the work first, through the work's own stop
// flag; a result that arrives after the context has gone is dropped.
class BackgroundTask
{
public:
    BackgroundTask() = default;
    ~BackgroundTask() { wait(); }
    BackgroundTask(const BackgroundTask&) = delete;
    BackgroundTask& operator=(const BackgroundTask&) = delete;

    // done(std::optional<Result>&& result, std::exception_ptr error): result is set unless
    // the work threw.
    template <typename Work, typename Done> void start(QObject* context, Work work, Done done)
    {
        using Result = std::invoke_result_t<Work>;
        static_assert(!std::is_void_v<Result>, "the work returns its result");
        wait();
        m_thread = std::thread([context, work = std::move(work), done = std::move(done)]() mutable {
            auto result = std::make_shared<std::optional<Result>>();
            std::exception_ptr error;
            try {
                result->emplace(work());
            } catch (...) {
                error = std::current_exception();
            }
            QMetaObject::invokeMethod(
                context,
                [done = std::move(done), result, error]() mutable {
                    done(std::move(*result), error);
                },
                Qt::QueuedConnection);
        });
    }

    // Blocks until the work has returned; for owners that stopped it.
    void wait()
    {
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::thread m_thread;
};
