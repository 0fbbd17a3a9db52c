/*
 * Checks runConsoleCommand, a blocking call that runs a program, passes its output line by line to
 * a handler and returns the result. Events are handled while it waits, so timers, a nested event
 * loop, an application quit or a stop request can all come in the middle of a run, and the later
 * tests provoke each of these. script() supplies the programs from one temporary directory, and
 * run() wraps the call for tests that need only lines, arguments and the capture switch.
 */
#include "ConsoleRunner.h"
#include "StopRequest.h"
#include "TestSupport.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>

class TestConsoleRunner : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesFromChunks_data();
    void linesFromChunks();
    void nestedEventLoopInTheHandler();
    void argumentsArriveVerbatim();
    void environmentAndWorkingDirectory();
    void outcome_data();
    void outcome();
    void notCapturedCallsNoHandler();
    void eventLoopStaysLiveAndSurvivesQuit();
    void stopRequest_data();
    void stopRequest();

private:
    QString script(const QString& name, const QByteArray& body);
    ConsoleRunResult run(const QString& program, QByteArrayList* lines = nullptr,
                         const QList<QByteArray>& arguments = {}, bool capture = true);

    QTemporaryDir m_directory;
};

void TestConsoleRunner::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

QString TestConsoleRunner::script(const QString& name, const QByteArray& body)
{
    const QString path = m_directory.filePath(name);
    TestSupport::writeFile(path, "#!/bin/sh\n" + body);
    // The kernel refuses to run a script without an execute bit, so writing the file is not
    // enough.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

ConsoleRunResult TestConsoleRunner::run(const QString& program, QByteArrayList* lines,
                                        const QList<QByteArray>& arguments, bool capture)
{
    ConsoleCommand command;
    command.program = program;
    command.arguments = arguments;
    // The handler receives a view that does not own its bytes, so the line is copied before it is
    // kept. With no list given, the lines are dropped and only the result counts.
    const auto record = [lines](QByteArrayView line) {
        if (lines)
            lines->append(line.toByteArray());
    };
    return runConsoleCommand(command, record, capture);
}

void TestConsoleRunner::linesFromChunks_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArrayList>("lines");
    QTest::addColumn<QByteArray>("output");

    // The pauses make the pieces arrive in separate reads.
    QTest::newRow("line split across reads")
        << QByteArray("printf ' 19.5'; sleep 0.2; printf '2%% done, estimate\\n'\n")
        << QByteArrayList{" 19.52% done, estimate"} << QByteArray(" 19.52% done, estimate\n");
    QTest::newRow("two lines in one read")
        << QByteArray("printf ' 10.00%% done\\n 20.00%% done\\n'\n")
        << QByteArrayList{" 10.00% done", " 20.00% done"}
        << QByteArray(" 10.00% done\n 20.00% done\n");
    // The first read ends in " 2", which has to be held back until "0.00% done" completes it to "
    // 20.00% done".
    QTest::newRow("complete line and the head of the next")
        << QByteArray("printf ' 10.00%% done\\n 2'; sleep 0.2; printf '0.00%% done\\n'\n")
        << QByteArrayList{" 10.00% done", " 20.00% done"}
        << QByteArray(" 10.00% done\n 20.00% done\n");
    QTest::newRow("carriage returns only")
        << QByteArray("printf ' 30.00%% done\\r'; sleep 0.2; printf ' 40.00%% done\\r'\n")
        << QByteArrayList{" 30.00% done", " 40.00% done"}
        << QByteArray(" 30.00% done\r 40.00% done\r");
    // Two breaks in a row enclose an empty line, which must reach the handler and not be skipped.
    QTest::newRow("empty lines are lines")
        << QByteArray("printf 'a\\n\\nb\\n'\n") << QByteArrayList{"a", "", "b"}
        << QByteArray("a\n\nb\n");
    // Explicit lengths keep the bytes after the zero, where a literal alone would be cut to "a".
    // They are 3 for the line and 17 for the whole output.
    QTest::newRow("zero byte loses nothing")
        << QByteArray("printf 'a\\000b\\n 50.00%% done\\n'\n")
        << QByteArrayList{QByteArray("a\0b", 3), " 50.00% done"}
        << QByteArray("a\0b\n 50.00% done\n", 17);
    QTest::newRow("no line break at all") << QByteArray("printf 'abc'; sleep 0.1; printf 'def'\n")
                                          << QByteArrayList{"abcdef"} << QByteArray("abcdef");
    QTest::newRow("tail flushed at exit")
        << QByteArray("printf ' 10.00%% done\\n'; sleep 0.2; printf '100.00%% done'\n")
        << QByteArrayList{" 10.00% done", "100.00% done"}
        << QByteArray(" 10.00% done\n100.00% done");
    // The pause separates the two writes, so their order in the merged output is certain.
    QTest::newRow("standard error is merged")
        << QByteArray("printf ' 10.00%% done\\n' >&2; sleep 0.1; echo out\n")
        << QByteArrayList{" 10.00% done", "out"} << QByteArray(" 10.00% done\nout\n");
    QTest::newRow("no output") << QByteArray("exit 0\n") << QByteArrayList{} << QByteArray();
}

void TestConsoleRunner::linesFromChunks()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArrayList, lines);
    QFETCH(QByteArray, output);

    QByteArrayList seen;
    const ConsoleRunResult result = run(script(QStringLiteral("chunks"), body), &seen);
    QVERIFY(result.succeeded());
    QCOMPARE(result.output, output);
    QCOMPARE(seen, lines);
}

void TestConsoleRunner::nestedEventLoopInTheHandler()
{
    // A build job may run a whole second build from its handler; the lines that arrive
    // meanwhile must neither be lost nor overtake the ones already read.
    QByteArrayList seen;
    // depth counts the handler calls now active and deepest keeps the highest value. A handler
    // called again from within its own nested loop would bring it to 2.
    int depth = 0;
    int deepest = 0;
    ConsoleCommand command;
    // "one" and "one-b" come in one write, "two" about 0.2 s later and "three" 0.5 s after that.
    // The nested loop lasts 0.4 s from "one", so "two" arrives while the handler is still busy and
    // "one-b" is still waiting.
    command.program = script(QStringLiteral("nested"),
                             "printf 'one\\none-b\\n'; sleep 0.2; printf 'two\\n'; sleep 0.5;"
                             " printf 'three\\n'\n");
    const auto handler = [&](QByteArrayView line) {
        deepest = std::max(deepest, ++depth);
        seen.append(line.toByteArray());
        if (line == "one") {
            // This loop handles the application's events, including the child's output, while the
            // runner's call to the handler has not returned yet.
            QEventLoop nested;
            QTimer::singleShot(400, &nested, &QEventLoop::quit);
            nested.exec();
        }
        --depth;
    };
    const ConsoleRunResult result = runConsoleCommand(command, handler, true);
    QVERIFY(result.succeeded());
    QCOMPARE(seen, (QByteArrayList{"one", "one-b", "two", "three"}));
    // The lines read meanwhile are held until the handler returns, so it is never entered twice at
    // once; the comparison above shows that their order holds too.
    QCOMPARE(deepest, 1);
}

void TestConsoleRunner::argumentsArriveVerbatim()
{
    // The list mixes values that a shell would drop, split or expand with bytes that are not valid
    // UTF-8, so arguments must travel as raw bytes, one by one.
    const QList<QByteArray> arguments = {"-V",        "",      "two words", "\"quoted\"", "-o",
                                         "\xC9t\xE9", "$HOME", "*",         "a\nb"};
    const ConsoleRunResult result =
        run(script(QStringLiteral("echo-args"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"),
            nullptr, arguments);
    QVERIFY(result.succeeded());
    // The brackets mark where an argument starts and ends: the empty one becomes [], and "two
    // words" stays one pair.
    QByteArray expected;
    for (const QByteArray& argument : arguments)
        expected += '[' + argument + ']';
    QCOMPARE(result.output, expected);
}

void TestConsoleRunner::environmentAndWorkingDirectory()
{
    QTemporaryDir workingDirectory;
    ConsoleCommand command;
    command.program =
        script(QStringLiteral("env"), "printf '%s|%s' \"$PWD\" \"$TAVRENIX_PROBE\"\n");
    command.workingDirectory = workingDirectory.path();
    command.environment.insert(QStringLiteral("TAVRENIX_PROBE"), QStringLiteral("seen"));
    // No handler is given here; the output is still collected in the result because capturing is
    // on.
    const ConsoleRunResult result = runConsoleCommand(command, {}, true);
    QVERIFY(result.succeeded());
    QCOMPARE(QString::fromUtf8(result.output), workingDirectory.path() + QStringLiteral("|seen"));
}

void TestConsoleRunner::outcome_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("success") << script(QStringLiteral("ok"), "exit 0\n") << true << false << 0;
    QTest::newRow("exit code") << script(QStringLiteral("fails"), "echo bad >&2; exit 3\n") << true
                               << false << 3;
    // A signal ends this script, so it has no exit code of its own; outcome() skips that column
    // for a crash.
    QTest::newRow("crash") << script(QStringLiteral("crashes"), "kill -SEGV $$\n") << true << true
                           << 0;
    QTest::newRow("missing") << m_directory.filePath(QStringLiteral("absent")) << false << false
                             << 0;
    // Made without script() so that the file exists but lacks the execute bit, unlike the missing
    // file above.
    const QString notExecutable = m_directory.filePath(QStringLiteral("plain"));
    TestSupport::writeFile(notExecutable, "#!/bin/sh\n");
    QTest::newRow("not executable") << notExecutable << false << false << 0;
}

void TestConsoleRunner::outcome()
{
    QFETCH(QString, program);
    QFETCH(bool, started);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);

    const ConsoleRunResult result = run(program);
    QCOMPARE(result.started, started);
    // Success needs all three: a start, no crash and exit code 0. The "exit code" row starts and
    // ends normally, yet its 3 makes it a failure.
    QCOMPARE(result.succeeded(), started && !crashed && exitCode == 0);
    QCOMPARE(result.startError.isEmpty(), started);
    if (started) {
        QCOMPARE(result.exitStatus == QProcess::CrashExit, crashed);
        if (!crashed)
            QCOMPARE(result.exitCode, exitCode);
    }
}

void TestConsoleRunner::notCapturedCallsNoHandler()
{
    QByteArrayList seen;
    // The handler is passed with capturing off, so an empty list proves that it was not called,
    // while exit code 4 still arrives.
    const ConsoleRunResult result = run(
        script(QStringLiteral("loud"), "printf ' 50.00%% done\\n'; exit 4\n"), &seen, {}, false);
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 4);
    QVERIFY(result.output.isEmpty());
    QVERIFY(seen.isEmpty());
}

void TestConsoleRunner::eventLoopStaysLiveAndSurvivesQuit()
{
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);
    // Quitting the application ends every event loop; the runner must still wait for its child.
    QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(0); });

    QByteArrayList seen;
    // The script prints 0.5 s after its start, long after the quit at about 0.1 s, so the line and
    // exit code 5 can be seen only if the runner went on waiting.
    const ConsoleRunResult result = run(
        script(QStringLiteral("slow"), "sleep 0.5; printf ' 70.00%% done\\n'; exit 5\n"), &seen);
    // The ticker can fire only while the blocking call handles events, so a single tick is proof
    // enough.
    QVERIFY(ticks > 0);
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 5);
    QCOMPARE(seen, QByteArrayList{" 70.00% done"});
}

void TestConsoleRunner::stopRequest_data()
{
    QTest::addColumn<bool>("beforeTheStart");

    QTest::newRow("before the start: nothing runs") << true;
    QTest::newRow("while it runs: killed") << false;
}

void TestConsoleRunner::stopRequest()
{
    QFETCH(bool, beforeTheStart);

    // Stops at the first line; the program would otherwise run far longer than the test may.
    StopRequest stop;
    // The request is made from inside the handler, while runConsoleCommand is still on the stack.
    const auto stopAtTheFirstLine = [&stop](QByteArrayView) {
        stop.request();
    };
    // The directory outlives a single row, so the row that expects no marker has to come before
    // the one that creates it.
    const QString marker = m_directory.filePath(QStringLiteral("ran"));
    ConsoleCommand command;
    command.program =
        script(QStringLiteral("endless"), "touch '" + QFile::encodeName(marker) +
                                              "'\nprintf ' 10.00%% done\\n'\nexec sleep 3600\n");
    // The command holds only a pointer, so the StopRequest has to live until the run is over.
    command.stop = &stop;
    if (beforeTheStart)
        stop.request();
    const ConsoleRunResult result = runConsoleCommand(command, stopAtTheFirstLine, true);

    QVERIFY(result.stopped);
    QVERIFY(!result.succeeded());
    // A request made beforehand prevents the start, so touch never runs. In the other row the
    // request follows the first line, which the script prints after touch, so the marker must be
    // there.
    QCOMPARE(result.started, !beforeTheStart);
    QCOMPARE(QFileInfo::exists(marker), !beforeTheStart);
    // sleep took the shell's place through exec, so once it is killed and waited for, the test has
    // no child left.
    QCOMPARE(TestSupport::childProcesses(QCoreApplication::applicationPid()), QList<qint64>());
}

// The guiless main creates a QCoreApplication, so no display is needed. The moc file is included
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestConsoleRunner)
#include "tst_consolerunner.moc"
