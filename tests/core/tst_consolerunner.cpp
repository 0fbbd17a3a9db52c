/*
 * Runs small shell scripts through runConsoleCommand() and checks what comes back: the captured
 * output, the progress positions, the outcome, and the handling of a stop request. script() writes
 * a script into a temporary folder shared by the whole class, and run() starts it with a recorder
 * as the progress sink; tests that need an environment, a working directory or a stop request fill
 * in the ConsoleCommand themselves. The folder is not emptied between tests, so files made by one
 * row are still there for the next.
 */
#include "ConsoleRunner.h"
#include "StopRequest.h"
#include "TestSupport.h"

#include <QCoreApplication>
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
    void progressFromChunks_data();
    void progressFromChunks();
    void argumentsArriveVerbatim();
    void environmentAndWorkingDirectory();
    void outcome_data();
    void outcome();
    void notCapturedLeavesProgressAlone();
    void eventLoopStaysLiveAndSurvivesQuit();
    void stopRequest_data();
    void stopRequest();

private:
    QString script(const QString& name, const QByteArray& body);
    ConsoleRunResult run(const QString& program, ProgressRecorder& recorder,
                         const QList<QByteArray>& arguments = {}, bool capture = true);

    QTemporaryDir m_directory;
};

void TestConsoleRunner::initTestCase()
{
    QVERIFY(m_directory.isValid());
}

// Writes an executable shell script and returns its path. A name used again overwrites the earlier
// script, as the rows of progressFromChunks() do with chunks.
QString TestConsoleRunner::script(const QString& name, const QByteArray& body)
{
    const QString path = m_directory.filePath(name);
    TestSupport::writeFile(path, "#!/bin/sh\n" + body);
    // The execute bit is needed because the script is started as a program, through its #! line.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

ConsoleRunResult TestConsoleRunner::run(const QString& program, ProgressRecorder& recorder,
                                        const QList<QByteArray>& arguments, bool capture)
{
    ConsoleCommand command;
    command.program = program;
    command.arguments = arguments;
    return runConsoleCommand(command, recorder, capture);
}

// Positions are whole percentages with the fraction cut off: 19.52 gives 19 and 80.71 gives 80. A
// percent sign is doubled in the bodies because the shell's printf takes its first argument as a
// format.
void TestConsoleRunner::progressFromChunks_data()
{
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QList<int>>("positions");
    QTest::addColumn<QByteArray>("output");

    // The pauses make the pieces arrive in separate reads.
    QTest::newRow("line split across reads")
        << QByteArray("printf ' 19.5'; sleep 0.2; printf '2%% done, estimate\\n'\n")
        << QList<int>{19} << QByteArray(" 19.52% done, estimate\n");
    QTest::newRow("two lines in one read, the last wins")
        << QByteArray("printf ' 10.00%% done\\n 20.00%% done\\n'\n") << QList<int>{20}
        << QByteArray(" 10.00% done\n 20.00% done\n");
    // The first read ends in the middle of 20.00. The complete line reports 10 at once, while the
    // lone 2 has to wait for the rest and must not show as a position.
    QTest::newRow("complete line and the head of the next")
        << QByteArray("printf ' 10.00%% done\\n 2'; sleep 0.2; printf '0.00%% done\\n'\n")
        << QList<int>{10, 20} << QByteArray(" 10.00% done\n 20.00% done\n");
    QTest::newRow("carriage returns only")
        << QByteArray("printf ' 30.00%% done\\r'; sleep 0.2; printf ' 40.00%% done\\r'\n")
        << QList<int>{30, 40} << QByteArray(" 30.00% done\r 40.00% done\r");
    // The expected bytes need an explicit length, as the literal would otherwise end at its zero
    // byte: 4 for the first line and 13 for the second make 17.
    QTest::newRow("zero byte loses nothing")
        << QByteArray("printf 'a\\000b\\n 50.00%% done\\n'\n") << QList<int>{50}
        << QByteArray("a\0b\n 50.00% done\n", 17);
    QTest::newRow("no line break at all") << QByteArray("printf 'abc'; sleep 0.1; printf 'def'\n")
                                          << QList<int>{} << QByteArray("abcdef");
    // The last line has no break after it, so its 100 can be reported only once the output has
    // ended.
    QTest::newRow("tail flushed at exit")
        << QByteArray("printf ' 10.00%% done\\n'; sleep 0.2; printf '100.00%% done'\n")
        << QList<int>{10, 100} << QByteArray(" 10.00% done\n100.00% done");
    QTest::newRow("standard error is merged")
        << QByteArray("printf ' 10.00%% done\\n' >&2; sleep 0.1; echo out\n") << QList<int>{10}
        << QByteArray(" 10.00% done\nout\n");
    QTest::newRow("totals leave the bar")
        << QByteArray("printf ' 80.71%% done\\nTotal directory bytes: 2048\\n'\n") << QList<int>{80}
        << QByteArray(" 80.71% done\nTotal directory bytes: 2048\n");
}

void TestConsoleRunner::progressFromChunks()
{
    QFETCH(QByteArray, body);
    QFETCH(QList<int>, positions);
    QFETCH(QByteArray, output);

    ProgressRecorder recorder;
    const ConsoleRunResult result = run(script(QStringLiteral("chunks"), body), recorder);
    QVERIFY(result.succeeded());
    QCOMPARE(result.output, output);
    // On a loaded machine pieces meant for separate reads may arrive in one; then only the
    // last percentage of that read shows. No other position may ever appear.
    QCOMPARE(recorder.positions.isEmpty(), positions.isEmpty());
    if (!positions.isEmpty()) {
        QCOMPARE(recorder.positions.last(), positions.last());
        // The search resumes where the last match was found, so the seen positions must follow the
        // order of the expected ones but may skip some. With {10, 20} expected, {20} alone passes
        // and a 15 does not.
        auto expected = positions.cbegin();
        for (int seen : std::as_const(recorder.positions)) {
            expected = std::find(expected, positions.cend(), seen);
            QVERIFY2(expected != positions.cend(), qPrintable(QString::number(seen)));
        }
    }
}

void TestConsoleRunner::argumentsArriveVerbatim()
{
    // Several of these would change if a shell or a text conversion came between: the empty one
    // would vanish, $HOME and * would expand, and \xC9t\xE9 is not valid UTF-8.
    const QList<QByteArray> arguments = {"-V",        "",      "two words", "\"quoted\"", "-o",
                                         "\xC9t\xE9", "$HOME", "*",         "a\nb"};
    ProgressRecorder recorder;
    const ConsoleRunResult result =
        run(script(QStringLiteral("echo-args"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"),
            recorder, arguments);
    QVERIFY(result.succeeded());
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
    ProgressRecorder recorder;
    const ConsoleRunResult result = runConsoleCommand(command, recorder, true);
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
    // $$ is the shell's own process id, so the script kills itself. The 0 only fills the column:
    // outcome() skips the exit code of a crash.
    QTest::newRow("crash") << script(QStringLiteral("crashes"), "kill -SEGV $$\n") << true << true
                           << 0;
    QTest::newRow("missing") << m_directory.filePath(QStringLiteral("absent")) << false << false
                             << 0;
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

    ProgressRecorder recorder;
    const ConsoleRunResult result = run(program, recorder);
    QCOMPARE(result.started, started);
    QCOMPARE(result.succeeded(), started && !crashed && exitCode == 0);
    QCOMPARE(result.startError.isEmpty(), started);
    if (started) {
        QCOMPARE(result.exitStatus == QProcess::CrashExit, crashed);
        if (!crashed)
            QCOMPARE(result.exitCode, exitCode);
    }
}

// With capture off the script still prints 50.00%, but neither the result nor the recorder may
// show it; the exit code arrives as usual.
void TestConsoleRunner::notCapturedLeavesProgressAlone()
{
    ProgressRecorder recorder;
    const ConsoleRunResult result = run(
        script(QStringLiteral("loud"), "printf ' 50.00%% done\\n'; exit 4\n"), recorder, {}, false);
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 4);
    QVERIFY(result.output.isEmpty());
    QVERIFY(recorder.positions.isEmpty());
}

void TestConsoleRunner::eventLoopStaysLiveAndSurvivesQuit()
{
    int ticks = 0;
    QTimer ticker;
    connect(&ticker, &QTimer::timeout, this, [&] { ++ticks; });
    ticker.start(10);
    // Quitting the application ends every event loop; the runner must still wait for its child.
    QTimer::singleShot(100, qApp, [] { QCoreApplication::exit(0); });

    ProgressRecorder recorder;
    // The quit comes after about 100 ms, while the script still sleeps. Getting both the 70 and
    // the exit code 5 shows that the runner outlasted it.
    const ConsoleRunResult result = run(
        script(QStringLiteral("slow"), "sleep 0.5; printf ' 70.00%% done\\n'; exit 5\n"), recorder);
    QVERIFY(ticks > 0);
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 5);
    QCOMPARE(recorder.positions, QList<int>{70});
}

void TestConsoleRunner::stopRequest_data()
{
    QTest::addColumn<bool>("beforeTheStart");

    // This row has to come first: the other leaves the marker file in the shared folder, and here
    // its absence shows that nothing ran.
    QTest::newRow("before the start: nothing runs") << true;
    QTest::newRow("while it runs: killed") << false;
}

void TestConsoleRunner::stopRequest()
{
    QFETCH(bool, beforeTheStart);

    // Stops at the first progress line; the program would otherwise run far longer than the
    // test may.
    class StoppingSink : public ProgressSink
    {
    public:
        StopRequest stop;
        // Called from within runConsoleCommand(), so the request arrives while the run is still
        // going on.
        void setProgressPosition(int) override { stop.request(); }
    } sink;
    const QString marker = m_directory.filePath(QStringLiteral("ran"));
    ConsoleCommand command;
    // exec puts sleep in the place of the shell, so killing the one child leaves no grandchild
    // behind.
    command.program =
        script(QStringLiteral("endless"), "touch '" + QFile::encodeName(marker) +
                                              "'\nprintf ' 10.00%% done\\n'\nexec sleep 3600\n");
    command.stop = &sink.stop;
    if (beforeTheStart)
        sink.stop.request();
    const ConsoleRunResult result = runConsoleCommand(command, sink, true);

    QVERIFY(result.stopped);
    QVERIFY(!result.succeeded());
    QCOMPARE(result.started, !beforeTheStart);
    QCOMPARE(QFileInfo::exists(marker), !beforeTheStart);
    // No child of this process may remain once the runner has returned, killed or not.
    QCOMPARE(TestSupport::childProcesses(QCoreApplication::applicationPid()), QList<qint64>());
}

QTEST_GUILESS_MAIN(TestConsoleRunner)
#include "tst_consolerunner.moc"
