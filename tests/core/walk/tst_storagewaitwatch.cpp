#include "walk/StorageWaitWatch.h"

#include <QTest>

#include <atomic>
#include <fcntl.h>
#include <map>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// What the fake reader does for one worker in one round.
enum class Seen
{
    Running,           // runnable or on a core: 'R' inside a call
    Asleep,            // 'D' inside a call, as on a disk read
    Interrupted,       // 'S' inside a call, as a user-space file system's wait
    BetweenCalls,      // 'S' outside any call: a lock, a visitor, the queue of work
    CallEndsMeanwhile, // 'D', but the call ends while the state is read
    Unreadable,        // the state cannot be read
    NotStarted,        // no thread yet
};

using Round = std::vector<Seen>; // one entry per worker

} // namespace

Q_DECLARE_METATYPE(Round)
Q_DECLARE_METATYPE(QList<Round>)

class TestStorageWaitWatch : public QObject
{
    Q_OBJECT

private slots:
    void stateOfStatLine_data();
    void stateOfStatLine();
    void rounds_data();
    void rounds();
    void realThreads_data();
    void realThreads();
};

void TestStorageWaitWatch::stateOfStatLine_data()
{
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<char>("state");

    QTest::newRow("plain") << QByteArray("4242 (tavrenix) D 1 4242 4242 0 -1") << 'D';
    QTest::newRow("name with blanks and parentheses")
        << QByteArray("17 (a) R (b) x) S 1 17 17 0 -1") << 'S';
    QTest::newRow("name ending in ') D'") << QByteArray("17 (w) D) R 1 2 3") << 'R';
    QTest::newRow("cut after the name") << QByteArray("17 (w)") << '\0';
    QTest::newRow("cut after the blank") << QByteArray("17 (w) ") << '\0';
    QTest::newRow("no name") << QByteArray("17 R 1 2 3") << '\0';
    QTest::newRow("not a state letter") << QByteArray("17 (w) 5 1 2") << '\0';
    QTest::newRow("empty") << QByteArray() << '\0';
}

void TestStorageWaitWatch::stateOfStatLine()
{
    QFETCH(QByteArray, line);
    QFETCH(char, state);

    QCOMPARE(StorageWaitWatch::stateOfStatLine(line), state);
}

void TestStorageWaitWatch::rounds_data()
{
    QTest::addColumn<QList<Round>>("rounds");
    QTest::addColumn<QList<bool>>("waits"); // the watch's answer after each round

    using S = Seen;
    QTest::newRow("asleep in a call twice")
        << QList<Round>{{S::Asleep}, {S::Asleep}} << QList<bool>{false, true};
    QTest::newRow("interruptible wait in a call twice")
        << QList<Round>{{S::Interrupted}, {S::Interrupted}} << QList<bool>{false, true};
    QTest::newRow("one of two workers, then the other")
        << QList<Round>{{S::Running, S::Asleep}, {S::Asleep, S::Running}}
        << QList<bool>{false, true};
    QTest::newRow("a running round in between")
        << QList<Round>{{S::Asleep}, {S::Running}, {S::Asleep}, {S::Running}}
        << QList<bool>{false, false, false, false};
    QTest::newRow("busy machine: runnable in every call") << QList<Round>{{S::Running, S::Running},
                                                                          {S::Running, S::Running},
                                                                          {S::Running, S::Running}}
                                                          << QList<bool>{false, false, false};
    QTest::newRow("asleep outside the calls")
        << QList<Round>{{S::BetweenCalls}, {S::BetweenCalls}, {S::BetweenCalls}}
        << QList<bool>{false, false, false};
    QTest::newRow("the call ends while looked at")
        << QList<Round>{{S::CallEndsMeanwhile}, {S::CallEndsMeanwhile}}
        << QList<bool>{false, false};
    QTest::newRow("state unreadable")
        << QList<Round>{{S::Unreadable}, {S::Unreadable}} << QList<bool>{false, false};
    QTest::newRow("not started") << QList<Round>{{S::NotStarted}, {S::NotStarted}}
                                 << QList<bool>{false, false};
    QTest::newRow("stays waiting")
        << QList<Round>{{S::Asleep}, {S::Asleep}, {S::Asleep}} << QList<bool>{false, true, true};
}

void TestStorageWaitWatch::rounds()
{
    QFETCH(QList<Round>, rounds);
    QFETCH(QList<bool>, waits);

    const size_t workerCount = rounds.first().size();
    std::vector<StorageWaitWatch::Worker> workers(workerCount);
    const Round* current = nullptr;
    // Fake thread ids 100, 101...; the reader answers from the round being sampled.
    const auto readState = [&](pid_t thread) -> char {
        const size_t index = size_t(thread - 100);
        switch ((*current)[index]) {
        case Seen::Running:
            return 'R';
        case Seen::Asleep:
            return 'D';
        case Seen::Interrupted:
        case Seen::BetweenCalls:
            return 'S';
        case Seen::CallEndsMeanwhile:
            workers[index].leaveCall();
            return 'D';
        case Seen::Unreadable:
        case Seen::NotStarted:
            return 0;
        }
        return 0;
    };
    StorageWaitWatch watch(readState);
    for (int i = 0; i < rounds.size(); ++i) {
        current = &rounds.at(i);
        for (size_t w = 0; w < workerCount; ++w) {
            StorageWaitWatch::Worker& worker = workers[w];
            const Seen seen = (*current)[w];
            if (seen != Seen::NotStarted)
                worker.start(pid_t(100 + w));
            // Inside a call, the count is odd; outside, even.
            const bool inCall = seen != Seen::BetweenCalls && seen != Seen::NotStarted;
            if (inCall != (worker.calls() % 2 == 1))
                worker.enterCall();
        }
        QCOMPARE(watch.sample(workers), waits.at(i));
    }
}

void TestStorageWaitWatch::realThreads_data()
{
    QTest::addColumn<bool>("blocked"); // the thread waits in a read inside its call
    QTest::addColumn<bool>("waits");

    QTest::newRow("asleep in a read") << true << true;
    QTest::newRow("computing in a call") << false << false;
}

void TestStorageWaitWatch::realThreads()
{
    QFETCH(bool, blocked);
    QFETCH(bool, waits);

    // A read from an empty pipe stands for a call that waits on slow storage; the kernel's
    // own word on the thread's state is read from /proc.
    int pipe[2];
    QVERIFY(::pipe2(pipe, O_CLOEXEC) == 0);
    std::vector<StorageWaitWatch::Worker> workers(1);
    std::atomic<bool> started{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        workers[0].start(::gettid());
        const StorageWaitWatch::Call call(workers[0]);
        started = true;
        char byte = 0;
        if (blocked) {
            [[maybe_unused]] const ssize_t read = ::read(pipe[0], &byte, 1);
        } else {
            while (!done.load()) {
            }
        }
    });
    QTRY_VERIFY(started.load());

    StorageWaitWatch watch;
    if (waits) {
        // Two rounds in a row once the thread sleeps in its read.
        QTRY_VERIFY(watch.sample(workers) && watch.sample(workers));
    } else {
        for (int i = 0; i < 20; ++i) {
            QVERIFY(!watch.sample(workers));
            QTest::qSleep(2);
        }
    }
    QCOMPARE(StorageWaitWatch::readThreadState(::gettid()), 'R');
    done = true;
    [[maybe_unused]] const ssize_t written = ::write(pipe[1], "x", 1);
    worker.join();
    ::close(pipe[0]);
    ::close(pipe[1]);
    // A thread that is gone has no state, once the kernel has reaped it: join may return while
    // its entry still reads "X" (dead), as on newer C libraries.
    QTRY_COMPARE(StorageWaitWatch::readThreadState(workers[0].thread()), '\0');
}

QTEST_GUILESS_MAIN(TestStorageWaitWatch)
#include "tst_storagewaitwatch.moc"
