/*
 * Checks that EventLoopWait::sleep() and offThread() hold the caller for the whole time while its
 * event loop goes on turning. TurnCounter supplies the evidence: its timer can fire only if the
 * test's thread handles events during the wait. offThread() must also hand back the worker's
 * result or exception, and both waits must last even when the application is quitting.
 */
#include "EventLoopWait.h"

#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;

class TestEventLoopWait : public QObject
{
    Q_OBJECT

private slots:
    void sleepKeepsTheLoopTurning();
    void offThreadReturnsItsResult();
    void offThreadThrowsHere();
    // Qt Test runs the slots in the order declared here, so the quit() in this one comes after the
    // other tests' waits.
    void waitsWhileTheApplicationQuits();
};

namespace {

// Counts the turns of a 5 ms timer: a wait that blocks the thread sees none.
class TurnCounter
{
public:
    TurnCounter()
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this] { ++turns; });
        m_timer.start(5);
    }
    int turns = 0;

private:
    QTimer m_timer;
};

} // namespace

void TestEventLoopWait::sleepKeepsTheLoopTurning()
{
    TurnCounter counter;
    QElapsedTimer elapsed;
    elapsed.start();
    EventLoopWait::sleep(200ms);
    QVERIFY(elapsed.elapsed() >= 200);
    // 200 ms leave room for about 40 turns of the 5 ms timer; asking for 5 allows for a busy
    // machine.
    QVERIFY2(counter.turns >= 5, qPrintable(QString::number(counter.turns)));
}

void TestEventLoopWait::offThreadReturnsItsResult()
{
    TurnCounter counter;
    int ticks = 0;
    const Qt::HANDLE caller = QThread::currentThreadId();
    Qt::HANDLE worker = nullptr;
    const int result = EventLoopWait::offThread(
        [&] {
            worker = QThread::currentThreadId();
            std::this_thread::sleep_for(200ms);
            return 42;
        },
        [&] { ++ticks; }, 20ms);
    QCOMPARE(result, 42);
    QVERIFY(worker != caller);
    QVERIFY2(counter.turns >= 5, qPrintable(QString::number(counter.turns)));
    // A tick every 20 ms would make about ten during the 200 ms of work, so 2 is a loose lower
    // bound.
    QVERIFY(ticks >= 2);
}

void TestEventLoopWait::offThreadThrowsHere()
{
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, EventLoopWait::offThread([] {
                                 throw std::runtime_error("worker failed");
                             }));
    bool ran = false;
    // Work that returns nothing is accepted too, and has run by the time the call returns.
    EventLoopWait::offThread([&ran] { ran = true; });
    QVERIFY(ran);
}

void TestEventLoopWait::waitsWhileTheApplicationQuits()
{
    // A quitting application ends QEventLoop::exec at once; these waits still wait.
    QCoreApplication::quit();
    QElapsedTimer elapsed;
    elapsed.start();
    EventLoopWait::sleep(100ms);
    QVERIFY(elapsed.elapsed() >= 100);
    QCOMPARE(EventLoopWait::offThread([] {
                 std::this_thread::sleep_for(50ms);
                 return 7;
             }),
             7);
}

QTEST_GUILESS_MAIN(TestEventLoopWait)
#include "tst_eventloopwait.moc"
