/*
 * Checks how an embedded builder gets onto the disk and whether it then works from there. The
 * tests go from the choice of a directory, through the extraction of a single resource, to a whole
 * BuilderPayload, whose program runBuilder() starts with the payload's own environment. The last
 * two tests run a builder for each kind and skip a kind that is not embedded; those on extraction
 * and on the payload's directory take the first embedded one. A payload's directory lasts as long
 * as the object, so the object must outlive each run.
 */
#include "builder/BuilderPayload.h"
#include "builder/ConsoleProcess.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "common/TestSupport.h"
#include "request/BuildRequest.h"
#include "support/BuildError.h"
#include "support/DeferredRemoval.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

// Test data columns hold their values as QVariant, which needs the type declared for addColumn and
// QFETCH.
Q_DECLARE_METATYPE(BuilderKind)

namespace {

// Blocks in the spy's event loop until the process has ended, then hands back the result that
// finished() carried as its first argument. A builder that exits with an error still returns
// normally, so callers check succeeded() themselves.
ConsoleRunResult runBuilder(const BuilderPayload& payload, const QList<QByteArray>& arguments)
{
    ConsoleCommand command;
    command.program = payload.builderPath();
    command.arguments = arguments;
    command.workingDirectory = payload.directory();
    command.environment = payload.builderEnvironment();
    ConsoleProcess process;
    // Connected before start(). wait() only counts a signal emitted while it is waiting, so this
    // relies on finished() coming from the event loop and not from inside start().
    QSignalSpy finished(&process, &ConsoleProcess::finished);
    process.start(command);
    // QVERIFY returns without a value and cannot be used in this function, so a run longer than 60
    // seconds ends the whole test program.
    if (!finished.wait(60'000))
        qFatal("the builder did not end");
    return finished.first().first().value<ConsoleRunResult>();
}

// The builder this build embeds first, whose payload the tests below write.
const ImageBuilder& firstEmbedded()
{
    // Needs at least one embedded builder, as first() must not be called on an empty list.
    return imageBuilder(embeddedBuilders().first());
}

// The sonames the builder's payload holds, from its embedded list.
QStringList librariesOf(const ImageBuilder& builder)
{
    // Resource paths are case-sensitive, so the folder is listed and its names compared without
    // regard to case. Without a match the result is empty, which the caller has to check.
    const QDir lists(QStringLiteral(":/LIBLIST"));
    for (const QString& entry : lists.entryList(QDir::Files)) {
        if (entry.compare(builder.resourceName(), Qt::CaseInsensitive) == 0)
            return QString::fromUtf8(TestSupport::readFile(lists.filePath(entry)))
                .split(u'\n', Qt::SkipEmptyParts);
    }
    return {};
}

// Both kinds get a row whatever this build embeds; a test using the rows must check
// isBuilderEmbedded() before it asks for a payload.
void addBuilderRows()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::newRow("genisoimage") << BuilderKind::Genisoimage;
    QTest::newRow("xorriso") << BuilderKind::Xorriso;
}

} // namespace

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
    void extractedBuilderRuns_data();
    void extractedBuilderRuns();
    void sizeCountIsTheImagesSize_data();
    void sizeCountIsTheImagesSize();

private:
    QString errorText(const std::function<void()>& action);
};

// Gives an empty text when nothing was thrown, so a row that expects an error also fails when the
// action succeeds. Exceptions of other types pass through.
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
    qputenv("TMPDIR", saved);
    // The expected slash matters to callers that append a name directly, as the payload test below
    // does with "tavrenix-". The comparison comes last because a failed QCOMPARE returns at once
    // and would leave TMPDIR naming a directory about to be removed.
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
    // Three variables but two candidates: TMPDIR falls back to /tmp and the cache to .cache under
    // HOME, while the runtime directory has no fallback and drops out.
    QTest::newRow("none set") << QByteArray() << QByteArray() << QByteArray()
                              << QStringList{"/tmp", "/home/u/.cache/tavrenix"};
    // An empty QByteArray made from "" is not null, so these variables do exist, with no value,
    // unlike in the row above.
    QTest::newRow("empty values count as unset")
        << QByteArray("") << QByteArray("") << QByteArray("")
        << QStringList{"/tmp", "/home/u/.cache/tavrenix"};
    // The two spellings differ only by the closing slash, so duplicates have to be found after it
    // is dropped.
    QTest::newRow("a directory given twice is tried once")
        << QByteArray("/run/user/7/") << QByteArray("/run/user/7") << QByteArray()
        << QStringList{"/run/user/7", "/home/u/.cache/tavrenix"};
    // "run" is left out altogether, whereas "cache" gives way to the default under HOME.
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

    // HOME is fixed so that the expected fallback does not depend on who runs the test. The four
    // objects undo their changes when they go, also when QCOMPARE returns early.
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

    const QString builder = firstEmbedded().resourceName();
    QTest::newRow("missing resource") << "EXEFILE"
                                      << "nothing" << QDir::tempPath() + "/x"
                                      << "Resource nothing not found";
    // The name exists, but under EXEFILE: a resource is found by type and name together.
    QTest::newRow("wrong type") << "DLLFILE" << builder << QDir::tempPath() + "/x"
                                << "Resource " + builder + " not found";
    QTest::newRow("cannot create") << "EXEFILE" << builder << "/nonexistent-dir/" + builder
                                   << "Cannot create file /nonexistent-dir/" + builder;
    // /dev/full can be opened, but each write to it fails for lack of space, so this row reaches
    // the write error and not the creation error.
    QTest::newRow("device full") << "EXEFILE" << builder << "/dev/full"
                                 << "Cannot write file /dev/full: No space left on device";
}

void TestBuilderPayload::extractErrors()
{
    QFETCH(QString, type);
    QFETCH(QString, name);
    QFETCH(QString, path);
    QFETCH(QString, error);

    QCOMPARE(errorText([&] { extractResourceToFile(type, name, path); }), error);
}

void TestBuilderPayload::resourceNamesIgnoreCase()
{
    // Every other letter changed: "GeNiSoImAgE", "XoRrIsO".
    const QString name = firstEmbedded().resourceName();
    QString mixed = name;
    for (qsizetype i = 0; i < mixed.size(); ++i)
        mixed[i] = i % 2 == 0 ? mixed.at(i).toUpper() : mixed.at(i).toLower();
    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("builder"));
    extractResourceToFile(QStringLiteral("EXEFILE"), mixed, path);
    const QByteArray extracted = TestSupport::readFile(path);
    // Two empty arrays would compare equal below and hide a failed read.
    QVERIFY(!extracted.isEmpty());
    QVERIFY(extracted == TestSupport::readFile(":/EXEFILE/" + name));
}

void TestBuilderPayload::payloadIsPrivateAndRemoved()
{
    const ImageBuilder& builder = firstEmbedded();
    const QStringList libraries = librariesOf(builder);
    // With an empty list the loop over the libraries below would check nothing.
    QVERIFY(!libraries.isEmpty());
    QString directory;
    {
        // Two payloads of the same builder live at once, to show that they do not share a
        // directory. The block ends their lives before the removal is checked, which is why the
        // path is copied outside it.
        const BuilderPayload first(builder.resourceName(), builder.programName());
        const BuilderPayload second(builder.resourceName(), builder.programName());
        directory = first.directory();
        QVERIFY(directory != second.directory());
        QVERIFY(directory.startsWith(temporaryDirectory() + QStringLiteral("tavrenix-")));

        struct stat status
        {};
        QCOMPARE(::stat(QFile::encodeName(directory).constData(), &status), 0);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky, so only plain access for the owner passes.
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QVERIFY(QFileInfo(first.builderPath()).isExecutable());
        const QStringList files = TestSupport::entriesOf(directory);
        QVERIFY2(files.contains(builder.programName()), qPrintable(files.join(u',')));
        for (const QString& library : libraries)
            QVERIFY2(files.contains(library), qPrintable(library + ": " + files.join(u',')));

        const QString libraryPath =
            first.builderEnvironment().value(QStringLiteral("LD_LIBRARY_PATH"));
        // The payload's directory must come first in the search path. It has to be the whole value
        // or be followed by a colon, since a bare prefix would also match a longer directory name.
        QVERIFY(libraryPath == directory || libraryPath.startsWith(directory + u':'));
    }
    // The directory is removed on another thread, so without this wait the check below could run
    // too early.
    DeferredRemoval::waitForAll();
    QVERIFY(!QFileInfo::exists(directory));
}

void TestBuilderPayload::extractedBuilderRuns_data()
{
    addBuilderRows();
}

void TestBuilderPayload::extractedBuilderRuns()
{
    QFETCH(BuilderKind, builder);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder");
    const ImageBuilder& embedded = imageBuilder(builder);
    const BuilderPayload payload(embedded.resourceName(), embedded.programName());
    const ConsoleRunResult result = runBuilder(payload, {"-version"});
    QVERIFY2(result.succeeded(), result.output.constData());
    QVERIFY2(result.output.contains(embedded.name().toLatin1()), result.output.constData());
    // The version its rules follow is the one it runs as (genisoimage run as mkisofs tells
    // first that it is none of mkisofs's).
    // A patch level may follow (xorriso 1.5.8.pl02).
    const QRegularExpression version(
        QRegularExpression::escape(embedded.name()) + u' ' +
        QRegularExpression::escape(embedded.embeddedVersion().toString()) + QStringLiteral("[ .]"));
    QVERIFY2(version.match(QString::fromLatin1(result.output)).hasMatch(),
             result.output.constData());
}

void TestBuilderPayload::sizeCountIsTheImagesSize_data()
{
    addBuilderRows();
}

// The count that decides a build where room is tight: what the builder itself then writes, and
// nothing written by the count.
void TestBuilderPayload::sizeCountIsTheImagesSize()
{
    QFETCH(BuilderKind, builder);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder");
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // 300,000 bytes fill 146 blocks of 2048 and part of another, so the contents take 147; the
    // one-byte file below still takes a whole block.
    TestSupport::writeFile(work.filePath("source/a.bin"), QByteArray(300'000, 'a'));
    TestSupport::writeFile(work.filePath("source/sub/b.txt"), "b");
    QDir().mkpath(work.filePath("out"));
    BuildRequest request;
    request.folder = work.filePath("source");
    request.charset = Charset::fromItem(QStringLiteral("UTF-8"));
    request.label = "Count";
    const ImageBuilder& embedded = imageBuilder(builder);
    const BuilderPayload payload(embedded.resourceName(), embedded.programName());

    const ConsoleRunResult count = runBuilder(payload, embedded.sizeCountArguments(request));
    QVERIFY2(count.succeeded(), count.output.constData());
    const std::optional<qint64> blocks = embedded.printedBlocks(count.output);
    // Also guards the dereference at the end, as printedBlocks() may find no figure in the output.
    QVERIFY2(blocks, count.output.constData());
    QCOMPARE(TestSupport::entriesOf(work.filePath("out")), QStringList());

    const QString image = work.filePath("out/image.iso");
    const ConsoleRunResult built = runBuilder(payload, embedded.arguments(request, image));
    QVERIFY2(built.succeeded(), built.output.constData());
    // The count is in blocks of 2048 bytes: 200 blocks would mean an image of exactly 409,600
    // bytes.
    QCOMPARE(QFileInfo(image).size(), *blocks * 2048);
}

QTEST_GUILESS_MAIN(TestBuilderPayload)
#include "tst_builderpayload.moc"
