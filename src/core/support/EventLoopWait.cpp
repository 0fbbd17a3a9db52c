/*
 * Waits by handling events on the calling thread and testing a condition between rounds, so other
 * handlers may run before a wait returns.
 */
#include "EventLoopWait.h"

#include <QElapsedTimer>

void EventLoopWait::until(const std::function<bool()>& done, const std::function<void()>& tick,
                          std::chrono::milliseconds interval)
{
    QTimer ticker;
    ticker.setInterval(interval);
    QObject::connect(&ticker, &QTimer::timeout, &ticker, [&tick] {
        if (tick)
            tick();
    });
    ticker.start(); // also wakes the wait below when nothing else happens
    // A condition that already holds returns at once, with no event handled.
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

void EventLoopWait::sleep(std::chrono::milliseconds duration, const std::atomic<bool>* stop)
{
    QElapsedTimer elapsed;
    elapsed.start();
    QTimer expiry;
    expiry.setSingleShot(true);
    expiry.start(duration); // wakes the wait when it is due
    // The clock decides the end, not the expiry timer. The 20 ms ticker wakes the loop to notice a
    // stop flag, since setting it posts no event.
    until([&] { return elapsed.elapsed() >= duration.count() || (stop && stop->load()); }, {},
          std::chrono::milliseconds(20));
}
