/*
 * Checks what BackgroundTask does with the outcome of its work: the work runs on another thread,
 * and the callback gets the result or the exception on the test's thread, or is not called once
 * the context is destroyed. The first two tests wait with QTRY_VERIFY, which turns the event loop
 * until the callback has run.
 */
#include "support/BackgroundTask.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <atomic>
#include <stdexcept>

class TestBackgroundTask : public QObject
{
    Q_OBJECT

private slots:
    void resultArrivesOnTheContextThread();
    void exceptionArrivesAsError();
    void resultIsDroppedWhenTheContextHasGone();
};

void TestBackgroundTask::resultArrivesOnTheContextThread()
{
    QObject context;
    BackgroundTask task;
    std::optional<int> received;
    QThread* workThread = nullptr;
    QThread* doneThread = nullptr;
    task.start(
        &context,
        [&workThread] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](std::optional<int>&& result, std::exception_ptr error) {
            // A failure here leaves only the lambda, so received stays empty and the wait below
            // times out.
            QVERIFY(!error);
            received = result;
            doneThread = QThread::currentThread();
        });
    QTRY_VERIFY(received.has_value());
    QCOMPARE(*received, 42);
    QVERIFY(workThread != QThread::currentThread());
    QCOMPARE(doneThread, QThread::currentThread());
}

void TestBackgroundTask::exceptionArrivesAsError()
{
    QObject context;
    BackgroundTask task;
    bool failed = false;
    // The explicit int is needed: a lambda that only throws would deduce void, while the callback
    // takes an optional int.
    task.start(
        &context, []() -> int { throw std::runtime_error("no"); },
        [&failed](std::optional<int>&& result, std::exception_ptr error) {
            failed = !result && error;
        });
    QTRY_VERIFY(failed);
}

void TestBackgroundTask::resultIsDroppedWhenTheContextHasGone()
{
    // Declared outside the block, so that it outlives the task and its callback.
    std::atomic<bool> called{false};
    {
        QObject context;
        BackgroundTask task; // declared after the context: joined before it goes
        task.start(
            &context, [] { return 1; },
            [&called](std::optional<int>&&, std::exception_ptr) { called = true; });
    }
    // The work had posted its result before the task was joined: whatever is queued runs now.
    QCoreApplication::sendPostedEvents();
    QVERIFY(!called);
}

QTEST_GUILESS_MAIN(TestBackgroundTask)
#include "tst_backgroundtask.moc"
