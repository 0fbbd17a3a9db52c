/*
 * Tests the way from choosing a temporary directory, through unpacking an embedded builder into
 * it, to running that builder and removing it again. The first tests look at directory choices
 * alone, the next ones call extractResourceToFile directly, and the last two go through
 * BuilderPayload. Tests that need the embedded genisoimage skip themselves in a build without it.
 * The unpacked directory goes away after its BuilderPayload does, so a program started from it has
 * to end first.
 */
#include "builder/BuilderPayload.h"
#include "builder/ConsoleProcess.h"
#include "builder/EmbeddedBuilders.h"
#include "common/TestSupport.h"
#include "support/BuildError.h"
#include "support/DeferredRemoval.h"

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Qt Test runs the private slots in the order declared here and calls a test once per row of the
// slot with the same name plus _data. errorText is not a slot, so it is not taken for a test.
class TestBuilderPayload : public QObject
{
    Q_OBJECT

private slots:
    void tempDirectoryFollowsTmpdir();
    void candidates_data();
    void candidates();
    void extractErrors_data();
    void extractErrors();
    void resourceNamesIgnoreCase();
    void payloadIsPrivateAndRemoved();
    void extractedBuilderRuns();

private:
    QString errorText(const std::function<void()>& action);
};

// Only a BuildError becomes text; other exceptions pass through. An action that throws nothing
// gives an empty string, so a row that expects a message fails at the comparison.
QString TestBuilderPayload::errorText(const std::function<void()>& action)
{
    try {
        action();
    } catch (const BuildError& error) {
        return error.text();
    }
    return {};
}

void TestBuilderPayload::tempDirectoryFollowsTmpdir()
{
    QTemporaryDir directory;
    const QByteArray saved = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(directory.path()));
    const QString temp = temporaryDirectory();
    // This comes before the comparison because QCOMPARE returns from the test on failure, which
    // would leave TMPDIR naming a directory that QTemporaryDir deletes.
    qputenv("TMPDIR", saved);
    QCOMPARE(temp, directory.path() + QStringLiteral("/"));
}

void TestBuilderPayload::candidates_data()
{
    QTest::addColumn<QByteArray>("tmpdir");
    QTest::addColumn<QByteArray>("runtime");
    QTest::addColumn<QByteArray>("cache");
    QTest::addColumn<QStringList>("candidates");

    // Null values leave the variable unset; HOME is /home/u.
    QTest::newRow("all set") << QByteArray("/t") << QByteArray("/run/user/7") << QByteArray("/c/")
                             << QStringList{"/t", "/run/user/7", "/c/tavrenix"};
    // TMPDIR falls back to /tmp and the cache to .cache below HOME, but an unset XDG_RUNTIME_DIR
    // adds no entry, so two candidates remain.
    QTest::newRow("none set") << QByteArray() << QByteArray() << QByteArray()
                              << QStringList{"/tmp", "/home/u/.cache/tavrenix"};
    QTest::newRow("empty values count as unset")
        << QByteArray("") << QByteArray("") << QByteArray("")
        << QStringList{"/tmp", "/home/u/.cache/tavrenix"};
    // The trailing slash does not count: /run/user/7/ and /run/user/7 become one entry, at the
    // place of the first.
    QTest::newRow("a directory given twice is tried once")
        << QByteArray("/run/user/7/") << QByteArray("/run/user/7") << QByteArray()
        << QStringList{"/run/user/7", "/home/u/.cache/tavrenix"};
    QTest::newRow("relative XDG paths are not valid")
        << QByteArray("/t") << QByteArray("run") << QByteArray("cache")
        << QStringList{"/t", "/home/u/.cache/tavrenix"};
}

void TestBuilderPayload::candidates()
{
    QFETCH(QByteArray, tmpdir);
    QFETCH(QByteArray, runtime);
    QFETCH(QByteArray, cache);
    QFETCH(QStringList, candidates);

    const TestSupport::ScopedEnvironment home("HOME", "/home/u");
    const TestSupport::ScopedEnvironment temp("TMPDIR", tmpdir);
    const TestSupport::ScopedEnvironment runtimeDirectory("XDG_RUNTIME_DIR", runtime);
    const TestSupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME", cache);
    QCOMPARE(payloadDirectoryCandidates(), candidates);
}

void TestBuilderPayload::extractErrors_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("error");

    QTest::newRow("missing resource") << "EXEFILE"
                                      << "nothing" << QDir::tempPath() + "/x"
                                      << "Resource nothing not found";
    // The rows below find mkisofs under EXEFILE, so this one shows that the type is part of the
    // lookup.
    QTest::newRow("wrong type") << "DLLFILE"
                                << "mkisofs" << QDir::tempPath() + "/x"
                                << "Resource mkisofs not found";
    QTest::newRow("cannot create") << "EXEFILE"
                                   << "mkisofs"
                                   << "/nonexistent-dir/mkisofs"
                                   << "Cannot create file /nonexistent-dir/mkisofs";
    // Opening /dev/full works, but writing to it fails with ENOSPC, so this row reaches the write
    // error and not the create error above.
    QTest::newRow("device full") << "EXEFILE"
                                 << "mkisofs"
                                 << "/dev/full"
                                 << "Cannot write file /dev/full: No space left on device";
}

void TestBuilderPayload::extractErrors()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, error);

    QCOMPARE(errorText([&] { extractResourceToFile(type, name, path); }), error);
}

void TestBuilderPayload::resourceNamesIgnoreCase()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("builder"));
    extractResourceToFile(QStringLiteral("EXEFILE"), QStringLiteral("MkIsOfS"), path);
    QVERIFY(QFileInfo(path).size() > 100'000);
}

void TestBuilderPayload::payloadIsPrivateAndRemoved()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    QString directory;
    {
        const BuilderPayload first;
        const BuilderPayload second;
        directory = first.directory();
        QVERIFY(directory != second.directory());
        QVERIFY(directory.startsWith(temporaryDirectory() + QStringLiteral("tavrenix-")));

        struct stat status
        {};
        QCOMPARE(::stat(QFile::encodeName(directory).constData(), &status), 0);
        // st_mode also holds the file type, so a private directory reads 040700; the mask 07777
        // leaves 0700 and would still reveal a setuid, setgid or sticky bit.
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QVERIFY(QFileInfo(first.builderPath()).isExecutable());
        const QStringList files = TestSupport::entriesOf(directory);
        QVERIFY2(files.contains(QStringLiteral("mkisofs")), qPrintable(files.join(u',')));
        QVERIFY2(files.contains(QStringLiteral("libmagic.so.1")), qPrintable(files.join(u',')));

        const QString libraryPath =
            first.builderEnvironment().value(QStringLiteral("LD_LIBRARY_PATH"));
        // The payload directory has to come first so that its libraries win over others. Testing
        // for the colon keeps a longer directory name with the same beginning from matching.
        QVERIFY(libraryPath == directory || libraryPath.startsWith(directory + u':'));
    }
    // Removal may still be pending when the destructors have run, so the check below has to wait
    // for it.
    DeferredRemoval::waitForAll();
    QVERIFY(!QFileInfo::exists(directory));
}

void TestBuilderPayload::extractedBuilderRuns()
{
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        QSKIP("this build does not embed genisoimage, whose limits this test checks");
    // Declared before the process, so it is destroyed after it: locals go in reverse order, and
    // the builder's files must outlast the program that uses them.
    const BuilderPayload payload;
    ConsoleCommand command;
    command.program = payload.builderPath();
    command.arguments = {"-version"};
    command.environment = payload.builderEnvironment();
    ConsoleProcess process;
    QSignalSpy finished(&process, &ConsoleProcess::finished);
    process.start(command);
    // wait() reacts only to a signal that arrives while it waits, so this relies on start() not
    // emitting finished itself.
    QVERIFY(finished.wait(60'000));
    const auto result = finished.first().first().value<ConsoleRunResult>();
    QVERIFY2(result.succeeded(), result.output.constData());
    QVERIFY2(result.output.contains("genisoimage"), result.output.constData());
}

QTEST_GUILESS_MAIN(TestBuilderPayload)
#include "tst_builderpayload.moc"
