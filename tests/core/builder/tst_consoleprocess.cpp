/*
 * Runs small shell scripts through ConsoleProcess and compares the lines, the collected output and
 * the final result with exact expectations. script() writes the programs into one temporary
 * directory, run() fills in a ConsoleCommand, and runToEnd() starts it and handles events until
 * the finished signal has brought a result. Lines and result both come as signals, so the order
 * the tests build on is start(), onStart, the lines, then the end.
 */
#include "builder/ConsoleProcess.h"
#include "common/TestSupport.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <optional>

class TestConsoleProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linesFromChunks_data();
    void linesFromChunks();
    void startReturnsAtOnce();
    void argumentsArriveVerbatim();
    void environmentAndWorkingDirectory();
    void outcome_data();
    void outcome();
    void notCapturedCallsNoHandler();
    void niceness();
    void kill_data();
    void kill();

private:
    QString script(const QString& name, const QByteArray& body);
    ConsoleRunResult run(const QString& program, QByteArrayList* lines = nullptr,
                         const QList<QByteArray>& arguments = {}, bool capture = true);
    // Runs the command to its end; onStart is called right after start() has returned.
    ConsoleRunResult runToEnd(const ConsoleCommand& command,
                              const std::function<void(const QByteArray&)>& onLine = {},
                              const std::function<void(ConsoleProcess&)>& onStart = {});

    QTemporaryDir m_directory;
};

void TestConsoleProcess::initTestCase()
{
    // A failure here keeps the other tests from running, since script() and several data rows need
    // the directory.
    QVERIFY(m_directory.isValid());
}

QString TestConsoleProcess::script(const QString& name, const QByteArray& body)
{
    const QString path = m_directory.filePath(name);
    TestSupport::writeFile(path, "#!/bin/sh\n" + body);
    // Without the execute bit the start would fail, as the "not executable" row of outcome_data
    // expects.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    return path;
}

ConsoleRunResult TestConsoleProcess::run(const QString& program, QByteArrayList* lines,
                                         const QList<QByteArray>& arguments, bool capture)
{
    ConsoleCommand command;
    command.program = program;
    command.arguments = arguments;
    // With false, no line is reported and result.output stays empty, as notCapturedCallsNoHandler
    // checks. Tests that fill in a ConsoleCommand themselves leave this field alone and still
    // compare output, so they depend on its default capturing.
    command.hideOutput = capture;
    return runToEnd(command, [lines](const QByteArray& line) {
        if (lines)
            lines->append(line);
    });
}

ConsoleRunResult TestConsoleProcess::runToEnd(const ConsoleCommand& command,
                                              const std::function<void(const QByteArray&)>& onLine,
                                              const std::function<void(ConsoleProcess&)>& onStart)
{
    ConsoleProcess process;
    std::optional<ConsoleRunResult> result;
    // Both signals are connected before start(), so none can be missed. A failing QVERIFY leaves
    // only this lambda, but the test still counts as failed.
    connect(&process, &ConsoleProcess::lineRead, this, [&](const QByteArray& line) {
        QVERIFY(!result); // every line comes before the end
        if (onLine)
            onLine(line);
    });
    connect(&process, &ConsoleProcess::finished, this,
            [&result](const ConsoleRunResult& ended) { result = ended; });
    process.start(command);
    if (onStart)
        onStart(process);
    // qWaitFor handles events while it waits, which is what lets the signals in. There is no
    // result to return after a timeout, and QVERIFY cannot be used in a method that returns a
    // value, so the whole test program is aborted.
    if (!QTest::qWaitFor([&result] { return result.has_value(); }, 60'000))
        qFatal("the program did not end");
    return *result;
}

// The shell's printf turns %% into one percent sign, so the scripts show two where the expected
// bytes show one. The lines column leaves out the line breaks, while the output column keeps every
// byte.
void TestConsoleProcess::linesFromChunks_data()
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
    QTest::newRow("complete line and the head of the next")
        << QByteArray("printf ' 10.00%% done\\n 2'; sleep 0.2; printf '0.00%% done\\n'\n")
        << QByteArrayList{" 10.00% done", " 20.00% done"}
        << QByteArray(" 10.00% done\n 20.00% done\n");
    // A carriage return ends a line just as a line feed does, so progress that redraws itself is
    // reported step by step.
    QTest::newRow("carriage returns only")
        << QByteArray("printf ' 30.00%% done\\r'; sleep 0.2; printf ' 40.00%% done\\r'\n")
        << QByteArrayList{" 30.00% done", " 40.00% done"}
        << QByteArray(" 30.00% done\r 40.00% done\r");
    QTest::newRow("empty lines are lines")
        << QByteArray("printf 'a\\n\\nb\\n'\n") << QByteArrayList{"a", "", "b"}
        << QByteArray("a\n\nb\n");
    // The lengths are needed because a QByteArray built from a literal alone stops at the first
    // zero byte. The output has 4 bytes up to the first break and 13 after it, 17 together.
    QTest::newRow("zero byte loses nothing")
        << QByteArray("printf 'a\\000b\\n 50.00%% done\\n'\n")
        << QByteArrayList{QByteArray("a\0b", 3), " 50.00% done"}
        << QByteArray("a\0b\n 50.00% done\n", 17);
    QTest::newRow("no line break at all") << QByteArray("printf 'abc'; sleep 0.1; printf 'def'\n")
                                          << QByteArrayList{"abcdef"} << QByteArray("abcdef");
    // The last piece has no break, so it can be reported only once the program has ended.
    QTest::newRow("tail flushed at exit")
        << QByteArray("printf ' 10.00%% done\\n'; sleep 0.2; printf '100.00%% done'\n")
        << QByteArrayList{" 10.00% done", "100.00% done"}
        << QByteArray(" 10.00% done\n100.00% done");
    QTest::newRow("standard error is merged")
        << QByteArray("printf ' 10.00%% done\\n' >&2; sleep 0.1; echo out\n")
        << QByteArrayList{" 10.00% done", "out"} << QByteArray(" 10.00% done\nout\n");
    QTest::newRow("no output") << QByteArray("exit 0\n") << QByteArrayList{} << QByteArray();
}

void TestConsoleProcess::linesFromChunks()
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

void TestConsoleProcess::startReturnsAtOnce()
{
    // The program's lines arrive from the event loop, never from inside start().
    ConsoleCommand command;
    command.program = script(QStringLiteral("quick"), "printf 'one\\ntwo'\n");
    int linesDuringStart = 0;
    bool starting = true;
    // The line callback counts only while starting is true, and onStart clears the flag after
    // start() has returned. A line emitted inside start() would therefore make the count 1 or
    // more.
    const ConsoleRunResult result = runToEnd(
        command, [&](const QByteArray&) { linesDuringStart += starting ? 1 : 0; },
        [&starting](ConsoleProcess& process) {
            QVERIFY(process.isRunning());
            starting = false;
        });
    QVERIFY(result.succeeded());
    QCOMPARE(linesDuringStart, 0);
    QCOMPARE(result.output, QByteArray("one\ntwo"));
}

void TestConsoleProcess::argumentsArriveVerbatim()
{
    // A shell or a text conversion on the way would show: the empty argument would vanish, $HOME
    // and * would expand, and the bytes C9 and E9 are not valid UTF-8 here.
    const QList<QByteArray> arguments = {"-V",        "",      "two words", "\"quoted\"", "-o",
                                         "\xC9t\xE9", "$HOME", "*",         "a\nb"};
    const ConsoleRunResult result =
        run(script(QStringLiteral("echo-args"), "for a in \"$@\"; do printf '[%s]' \"$a\"; done\n"),
            nullptr, arguments);
    QVERIFY(result.succeeded());
    QByteArray expected;
    for (const QByteArray& argument : arguments)
        expected += '[' + argument + ']';
    QCOMPARE(result.output, expected);
}

void TestConsoleProcess::environmentAndWorkingDirectory()
{
    QTemporaryDir workingDirectory;
    ConsoleCommand command;
    command.program =
        script(QStringLiteral("env"), "printf '%s|%s' \"$PWD\" \"$TAVRENIX_PROBE\"\n");
    command.workingDirectory = workingDirectory.path();
    command.environment.insert(QStringLiteral("TAVRENIX_PROBE"), QStringLiteral("seen"));
    const ConsoleRunResult result = runToEnd(command);
    QVERIFY(result.succeeded());
    QCOMPARE(QString::fromUtf8(result.output), workingDirectory.path() + QStringLiteral("|seen"));
}

void TestConsoleProcess::outcome_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<bool>("started");
    QTest::addColumn<bool>("crashed");
    QTest::addColumn<int>("exitCode");

    QTest::newRow("success") << script(QStringLiteral("ok"), "exit 0\n") << true << false << 0;
    QTest::newRow("exit code") << script(QStringLiteral("fails"), "echo bad >&2; exit 3\n") << true
                               << false << 3;
    // The shell sends SIGSEGV to itself. outcome() does not compare the exit code of a crash, so
    // the 0 has no effect.
    QTest::newRow("crash") << script(QStringLiteral("crashes"), "kill -SEGV $$\n") << true << true
                           << 0;
    QTest::newRow("missing") << m_directory.filePath(QStringLiteral("absent")) << false << false
                             << 0;
    // Written without script(), which would add the execute bit.
    const QString notExecutable = m_directory.filePath(QStringLiteral("plain"));
    TestSupport::writeFile(notExecutable, "#!/bin/sh\n");
    QTest::newRow("not executable") << notExecutable << false << false << 0;
}

void TestConsoleProcess::outcome()
{
    QFETCH(QString, program);
    QFETCH(bool, started);
    QFETCH(bool, crashed);
    QFETCH(int, exitCode);

    const ConsoleRunResult result = run(program);
    QCOMPARE(result.started, started);
    QCOMPARE(result.succeeded(), started && !crashed && exitCode == 0);
    // A start error is present exactly when the program did not start. Exit status is compared
    // only after a start, and the exit code only when there was no crash as well.
    QCOMPARE(result.startError.isEmpty(), started);
    if (started) {
        QCOMPARE(result.exitStatus == QProcess::CrashExit, crashed);
        if (!crashed)
            QCOMPARE(result.exitCode, exitCode);
    }
}

void TestConsoleProcess::notCapturedCallsNoHandler()
{
    QByteArrayList seen;
    // A list is passed although none is expected, so that a stray line would be noticed. The exit
    // code has to come through even without capturing.
    const ConsoleRunResult result = run(
        script(QStringLiteral("loud"), "printf ' 50.00%% done\\n'; exit 4\n"), &seen, {}, false);
    QVERIFY(result.started);
    QCOMPARE(result.exitCode, 4);
    QVERIFY(result.output.isEmpty());
    QVERIFY(seen.isEmpty());
}

void TestConsoleProcess::niceness()
{
    ConsoleCommand command;
    command.program = script(QStringLiteral("nice"), "cut -d' ' -f19 /proc/$$/stat\n");
    command.niceness = 10;
    // cut counts fields from 1 and value() from 0, so -f19 and value(18) read the same field, the
    // nice value.
    const int own =
        QByteArray(TestSupport::readFile(QStringLiteral("/proc/self/stat")).split(' ').value(18))
            .toInt();
    const ConsoleRunResult result = runToEnd(command);
    QVERIFY(result.succeeded());
    // The niceness is added to the one inherited from the test, and Linux stops at 19: an own
    // value of 0 gives 10, while 12 gives 19 and not 22.
    QCOMPARE(result.output.trimmed().toInt(), std::min(own + 10, 19));
}

void TestConsoleProcess::kill_data()
{
    QTest::addColumn<bool>("beforeTheStart");

    QTest::newRow("at once") << true;
    QTest::newRow("at its first line") << false;
}

void TestConsoleProcess::kill()
{
    QFETCH(bool, beforeTheStart);

    // The program would run far longer than the test may.
    ConsoleProcess* running = nullptr;
    const auto killAtTheFirstLine = [&running](const QByteArray&) {
        running->kill();
    };
    const auto killAtOnce = [&running, beforeTheStart](ConsoleProcess& process) {
        // Set in both rows before events are handled, so killAtTheFirstLine finds a valid pointer
        // as long as start() emits no line itself.
        running = &process;
        if (beforeTheStart)
            process.kill();
    };
    const QString marker = m_directory.filePath(QStringLiteral("ran"));
    ConsoleCommand command;
    // The marker is touched before the line is printed, so a line seen means a marker made. exec
    // puts sleep in place of the shell, so the kill hits the long-running process itself and no
    // second one stays behind.
    command.program =
        script(QStringLiteral("endless"), "touch '" + QFile::encodeName(marker) +
                                              "'\nprintf ' 10.00%% done\\n'\nexec sleep 3600\n");
    const ConsoleRunResult result = runToEnd(command, killAtTheFirstLine, killAtOnce);

    QVERIFY(result.stopped);
    QVERIFY(!result.succeeded());
    // A kill straight after start() may come before or after the script's touch, so that row
    // leaves the marker unchecked.
    if (!beforeTheStart)
        QVERIFY(QFileInfo::exists(marker));
    QCOMPARE(TestSupport::childProcesses(QCoreApplication::applicationPid()), QList<qint64>());
}

QTEST_GUILESS_MAIN(TestConsoleProcess)
#include "tst_consoleprocess.moc"
