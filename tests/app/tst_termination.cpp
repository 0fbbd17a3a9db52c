#include "common/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::writeFile;

namespace {

const QString Probe = QStringLiteral(TAVRENIX_TERMINATION_PROBE);

} // namespace

// The real window and build job in a process of their own, ended from outside as a desktop
// session, a terminal or the kernel would end them.
class TestTermination : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void signalDuringABuild_data();
    void signalDuringABuild();
    void signalWhenIdle_data();
    void signalWhenIdle();
    void killedOutright();
    void failureAfterTheWindowClosed();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }
    void start(QProcess& probe, const QStringList& arguments);
    // The rest of the line the probe prints after the prefix; fails the test when none comes.
    QString waitForLine(QProcess& probe, const QString& prefix);
    QStringList leftInTemp() const { return TestSupport::entriesOf(path("temp")); }

    std::unique_ptr<QTemporaryDir> m_work;
    QByteArray m_output; // what the probe printed so far
};

void TestTermination::initTestCase()
{
    QVERIFY2(QFileInfo(Probe).isExecutable(), qPrintable(Probe));
}

void TestTermination::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QDir().mkpath(path("temp"));
    QDir().mkpath(path("out"));
    // Qt itself makes a runtime directory in the temporary one when the variable is unset.
    QDir().mkpath(path("runtime"));
    QFile::setPermissions(path("runtime"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Large enough for the builder to report progress long before its end.
    TestSupport::writeSparseFile(path("source/big.bin"), 64 << 20);
    writeFile(path("source/small.txt"), "small");
    m_output.clear();
}

void TestTermination::cleanup()
{
    m_work.reset();
}

void TestTermination::start(QProcess& probe, const QStringList& arguments)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("TMPDIR"), path("temp"));
    environment.insert(QStringLiteral("XDG_CACHE_HOME"), path("cache"));
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), path("runtime"));
    probe.setProcessEnvironment(environment);
    // A process group of its own, as a program started from a terminal.
    probe.setChildProcessModifier([] { ::setpgid(0, 0); });
    probe.start(Probe, arguments);
    QVERIFY(probe.waitForStarted());
}

QString TestTermination::waitForLine(QProcess& probe, const QString& prefix)
{
    const QDeadlineTimer deadline(std::chrono::minutes(2));
    while (!deadline.hasExpired()) {
        while (probe.canReadLine()) {
            const QByteArray line = probe.readLine();
            m_output += line;
            if (line.startsWith(prefix.toLocal8Bit()))
                return QString::fromLocal8Bit(line.mid(prefix.size()).trimmed());
        }
        if (!probe.waitForReadyRead(1000) && probe.state() == QProcess::NotRunning)
            break;
    }
    qWarning("no line \"%s\" from the probe; it printed:\n%s\nand on standard error:\n%s",
             qPrintable(prefix), m_output.constData(), probe.readAllStandardError().constData());
    return {};
}

void TestTermination::signalDuringABuild_data()
{
    QTest::addColumn<int>("signalNumber");
    QTest::addColumn<bool>("toTheGroup");
    QTest::addColumn<bool>("boxesAnswered");

    // Sent to the program alone, the builder paused so that the build is surely under way.
    QTest::newRow("SIGTERM") << SIGTERM << false << true;
    QTest::newRow("SIGHUP") << SIGHUP << false << true;
    QTest::newRow("SIGINT") << SIGINT << false << true;
    // Sent to the program and its builder at once, as Ctrl+C in a terminal does: the builder
    // may die of it before the program has heard of it.
    QTest::newRow("SIGINT to the process group") << SIGINT << true << true;
    // As at the end of a desktop session: the stopped build's box is shown, but the program
    // ends without waiting for anybody to answer it.
    QTest::newRow("SIGTERM, nobody at the screen") << SIGTERM << false << false;
}

void TestTermination::signalDuringABuild()
{
    QFETCH(int, signalNumber);
    QFETCH(bool, toTheGroup);
    QFETCH(bool, boxesAnswered);

    const QByteArray earlier("an image made earlier\n");
    const QString image = path("out/image.iso");
    writeFile(image, earlier);
    QStringList arguments{path("source"), image};
    if (toTheGroup) // the builder runs on: far from its end when the signal comes
        TestSupport::writeSparseFile(path("source/huge.bin"), qint64(1) << 30);
    else
        arguments.append(QStringLiteral("--pause"));
    if (!boxesAnswered)
        arguments.append(QStringLiteral("--unanswered"));
    QProcess probe;
    start(probe, arguments);
    const qint64 builder = waitForLine(probe, QStringLiteral("building ")).toLongLong();
    QVERIFY(builder > 0);
    // Under way: the payload in the temporary directory, the staged image beside the target.
    QCOMPARE(leftInTemp().size(), 1);
    QCOMPARE(TestSupport::entriesOf(path("out")).size(), 2);

    const pid_t target = pid_t(probe.processId());
    QCOMPARE(::kill(toTheGroup ? -target : target, signalNumber), 0);
    QVERIFY(probe.waitForFinished(120'000));

    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 128 + signalNumber);
    QVERIFY(!TestSupport::processRuns(builder));
    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
    QCOMPARE(TestSupport::readFile(image), earlier);
    // Also where the builder, reached by the signal too, ended before the program had heard of
    // it: a builder stopped by a signal is a stopped build.
    const QByteArray errors = probe.readAllStandardError();
    QVERIFY2(errors.contains("The build was stopped; the image " + QFile::encodeName(image) +
                             " was not written."),
             errors.constData());
}

void TestTermination::signalWhenIdle_data()
{
    QTest::addColumn<int>("signalNumber");

    QTest::newRow("SIGTERM") << SIGTERM;
    QTest::newRow("SIGHUP") << SIGHUP;
    QTest::newRow("SIGINT") << SIGINT;
}

void TestTermination::signalWhenIdle()
{
    QFETCH(int, signalNumber);

    QProcess probe;
    start(probe, {QStringLiteral("--idle")});
    QVERIFY(!waitForLine(probe, QStringLiteral("idle")).isNull());
    QCOMPARE(::kill(pid_t(probe.processId()), signalNumber), 0);
    QVERIFY(probe.waitForFinished(120'000));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 128 + signalNumber);
    QCOMPARE(leftInTemp(), QStringList());
}

void TestTermination::killedOutright()
{
    const QString image = path("out/image.iso");
    writeFile(image, "an image made earlier\n");
    {
        QProcess probe;
        start(probe, {path("source"), image, QStringLiteral("--pause")});
        const qint64 builder = waitForLine(probe, QStringLiteral("building ")).toLongLong();
        QVERIFY(builder > 0);
        QCOMPARE(::kill(pid_t(probe.processId()), SIGKILL), 0);
        QVERIFY(probe.waitForFinished(120'000));
        QCOMPARE(probe.exitStatus(), QProcess::CrashExit);
        // The kernel ends the builder with its parent; nothing else would.
        QTRY_VERIFY_WITH_TIMEOUT(!TestSupport::processRuns(builder), 30'000);
    }
    // Nobody cleaned up: the payload and the staged image stay, unlocked.
    QCOMPARE(leftInTemp().size(), 1);
    QCOMPARE(TestSupport::entriesOf(path("out")).size(), 2);

    // The next run sweeps both: the payload at start-up, the staged image before its build
    // writes into that folder.
    QProcess next;
    start(next, {path("source"), image});
    QCOMPARE(waitForLine(next, QStringLiteral("box: ")).section('\n', 0, 0),
             QStringLiteral("All Done !"));
    QVERIFY(next.waitForFinished(120'000));
    QCOMPARE(next.exitStatus(), QProcess::NormalExit);
    QCOMPARE(next.exitCode(), 0);
    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", image});
    QVERIFY2(listing.contains("/big.bin") && listing.contains("/small.txt"), listing.constData());
}

void TestTermination::failureAfterTheWindowClosed()
{
    // The builder knows no such charset: the build is refused after the user closed the window.
    QProcess probe;
    start(probe, {path("source"), path("out/image.iso"), QStringLiteral("MuleLao-1"),
                  QStringLiteral("--close")});
    const QString box = waitForLine(probe, QStringLiteral("box: "));
    QVERIFY(probe.waitForFinished(120'000));

    QVERIFY2(box.startsWith("The image cannot be built:"), qPrintable(box));
    QCOMPARE(probe.exitStatus(), QProcess::NormalExit);
    QCOMPARE(probe.exitCode(), 1);
    const QByteArray errors = probe.readAllStandardError();
    QVERIFY2(errors.contains("The image builder does not know the charset MuleLao-1"),
             errors.constData());
    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
}

QTEST_GUILESS_MAIN(TestTermination)
#include "tst_termination.moc"
