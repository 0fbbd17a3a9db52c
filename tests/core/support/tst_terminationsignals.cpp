/*
 * Raises real signals at the test process and checks that a living TerminationSignals object turns
 * them into Qt signals instead of letting them end the process. A test creates the object,
 * attaches a spy, raises the signal and then runs the event loop, since the report arrives through
 * it. Signal dispositions belong to the whole process, so one object has to be gone before the
 * next is made.
 */
#include "support/TerminationSignals.h"

#include <QSignalSpy>
#include <QTest>

#include <csignal>
#include <stdexcept>

class TestTerminationSignals : public QObject
{
    Q_OBJECT

private slots:
    void eachSignalArrives_data();
    void eachSignalArrives();
    void signalsInARowAllArriveInOrder();
    void previousDispositionsComeBack();
    void oneAtATime();
};

void TestTerminationSignals::eachSignalArrives_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTerminationSignals::eachSignalArrives()
{
    QFETCH(int, signalNumber);

    TerminationSignals handled;
    QSignalSpy received(&handled, &TerminationSignals::received);
    // The process survives: the handler only notes the signal for the event loop.
    QCOMPARE(::raise(signalNumber), 0);
    QVERIFY(received.wait(10'000));
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first().first().toInt(), signalNumber);
}

void TestTerminationSignals::signalsInARowAllArriveInOrder()
{
    TerminationSignals handled;
    QSignalSpy received(&handled, &TerminationSignals::received);
    // SIGTERM comes twice, so a repeated signal has to be reported again and not merged with the
    // first.
    for (const int signalNumber : {SIGHUP, SIGTERM, SIGINT, SIGTERM})
        QCOMPARE(::raise(signalNumber), 0);
    QTRY_COMPARE(received.size(), 4);
    QList<int> numbers;
    for (const QList<QVariant>& arguments : std::as_const(received))
        numbers.append(arguments.first().toInt());
    QCOMPARE(numbers, (QList<int>{SIGHUP, SIGTERM, SIGINT, SIGTERM}));
}

void TestTerminationSignals::previousDispositionsComeBack()
{
    struct sigaction ignore
    {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction saved
    {};
    QCOMPARE(::sigaction(SIGHUP, &ignore, &saved), 0);
    {
        TerminationSignals handled;
        struct sigaction during
        {};
        QCOMPARE(::sigaction(SIGHUP, nullptr, &during), 0);
        QVERIFY(during.sa_handler != SIG_IGN);
    }
    struct sigaction after
    {};
    // One call does two things: it puts back the disposition the test found and reports in after
    // the one the destructor left.
    QCOMPARE(::sigaction(SIGHUP, &saved, &after), 0);
    QVERIFY(after.sa_handler == SIG_IGN);
}

void TestTerminationSignals::oneAtATime()
{
    {
        const TerminationSignals first;
        // The temporary must fail in its constructor while first is alive.
        QVERIFY_THROWS_EXCEPTION(std::logic_error, TerminationSignals());
    }
    // Once the first is gone, another may take its place.
    TerminationSignals second;
    QSignalSpy received(&second, &TerminationSignals::received);
    QCOMPARE(::raise(SIGTERM), 0);
    QVERIFY(received.wait(10'000));
}

QTEST_GUILESS_MAIN(TestTerminationSignals)
#include "tst_terminationsignals.moc"
