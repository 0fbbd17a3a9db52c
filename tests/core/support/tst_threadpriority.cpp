/*
 * Checks that runAtBackgroundPriority() changes the scheduling of the calling thread alone, and
 * does nothing on the process's main thread. Policy and nice value are read per thread and
 * compared as one Priority. The expected background values come from TestSupport, based on the
 * nice value the test started with.
 */
#include "common/TestSupport.h"
#include "support/ThreadPriority.h"

#include <QTest>

#include <atomic>
#include <sched.h>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

struct Priority
{
    int policy = -1;
    int nice = 0;

    // Linux keeps the nice value per thread, so PRIO_PROCESS with a thread id reads this thread's
    // own; 0 means the calling thread to sched_getscheduler().
    static Priority ofThisThread()
    {
        return {::sched_getscheduler(0), ::getpriority(PRIO_PROCESS, id_t(::gettid()))};
    }
    bool operator==(const Priority&) const = default;
};

char* toString(const Priority& priority)
{
    return QTest::toString(
        QStringLiteral("policy %1, nice %2").arg(priority.policy).arg(priority.nice));
}

} // namespace

class TestThreadPriority : public QObject
{
    Q_OBJECT

private slots:
    void workerThreadAlone();
    void mainThreadLeftAlone();
};

void TestThreadPriority::workerThreadAlone()
{
    const Priority normal = Priority::ofThisThread();
    const auto [policy, nice] = TestSupport::backgroundPriority(normal.nice);
    const Priority expected{policy, nice};

    // A sibling that runs all along: only the calling thread may change.
    std::atomic<bool> lowered{false};
    Priority sibling;
    std::thread siblingThread([&] {
        QTRY_VERIFY(lowered.load());
        sibling = Priority::ofThisThread();
    });
    Priority background;
    std::thread([&] {
        runAtBackgroundPriority();
        background = Priority::ofThisThread();
    }).join();
    // Set after the lowered thread has ended, so the sibling reads its priority once any side
    // effect would show.
    lowered = true;
    siblingThread.join();

    QCOMPARE(background, expected);
    QCOMPARE(sibling, normal);
    QCOMPARE(Priority::ofThisThread(), normal);
}

void TestThreadPriority::mainThreadLeftAlone()
{
    QCOMPARE(::gettid(), ::getpid()); // Qt Test runs the cases on the process's first thread
    const Priority normal = Priority::ofThisThread();
    runAtBackgroundPriority();
    QCOMPARE(Priority::ofThisThread(), normal);
}

QTEST_GUILESS_MAIN(TestThreadPriority)
#include "tst_threadpriority.moc"
