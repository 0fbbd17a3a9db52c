#include "builder/EmbeddedBuilders.h"
#include "common/TestSupport.h"
#include "job/BuildOutcomeText.h"
#include "job/ImageBuildJob.h"
#include "request/BuildRequest.h"
#include "support/PrivateDirectory.h"
#include "walk/FolderSize.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using TestSupport::writeFile;

Q_DECLARE_METATYPE(BuilderKind)

namespace {

constexpr qint64 SectorSize = 2048;

// Restores an environment variable as it was when the object goes.
class EnvironmentGuard
{
public:
    explicit EnvironmentGuard(const char* name)
        : m_name(name), m_wasSet(qEnvironmentVariableIsSet(name)), m_value(qgetenv(name))
    {}
    ~EnvironmentGuard()
    {
        if (m_wasSet)
            qputenv(m_name, m_value);
        else
            qunsetenv(m_name);
    }
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    const char* m_name;
    bool m_wasSet;
    QByteArray m_value;
};

// The volume name of the Joliet descriptor, which is what desktops show for the disc.
QString jolietVolumeId(const QString& imagePath)
{
    QFile image(imagePath);
    if (!image.open(QIODevice::ReadOnly))
        return {};
    for (qint64 sector = 16; sector < 32; ++sector) {
        image.seek(sector * SectorSize);
        const QByteArray descriptor = image.read(SectorSize);
        if (descriptor.size() < 120 || descriptor.at(0) == char(255))
            break;
        if (descriptor.at(0) == 2 && descriptor.mid(88, 2) == "%/") {
            const QByteArray field = descriptor.mid(40, 32);
            QString name;
            for (int i = 0; i + 1 < field.size(); i += 2)
                name += QChar((uchar(field.at(i)) << 8) | uchar(field.at(i + 1)));
            return name.trimmed();
        }
    }
    return {};
}

// The names made directly in a directory from the object's creation on, seen through inotify:
// a directory made and removed again during a job still shows.
class CreatedNames
{
public:
    explicit CreatedNames(const QString& directory)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        m_watching =
            m_fd >= 0 && ::inotify_add_watch(m_fd, QFile::encodeName(directory).constData(),
                                             IN_CREATE | IN_MOVED_TO) >= 0;
    }
    ~CreatedNames()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    CreatedNames(const CreatedNames&) = delete;
    CreatedNames& operator=(const CreatedNames&) = delete;

    bool isWatching() const { return m_watching; }

    QStringList names() const
    {
        QStringList names;
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return names;
            for (ssize_t at = 0; at < length;) {
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.len > 0)
                    names.append(QFile::decodeName(buffer + at + sizeof event));
                at += ssize_t(sizeof event + event.len);
            }
        }
    }

private:
    int m_fd;
    bool m_watching = false;
};

// Makes the files at the raw relative paths (any bytes, not only UTF-8), with their folders.
void writeRawFiles(const QString& root, const QList<QByteArray>& files)
{
    for (const QByteArray& file : files) {
        const QByteArray full = QFile::encodeName(root) + '/' + file;
        QDir().mkpath(QFile::decodeName(full.left(full.lastIndexOf('/'))));
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0 || ::write(fd, "x", 1) != 1)
            qFatal("cannot create %s", full.constData());
        ::close(fd);
    }
}

mode_t newFileMode()
{
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

} // namespace

class TestImageBuildJob : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void buildsARealImage();
    void labelInALegacyCharset();
    void visibleBuilderOutput();
    void progressText_data();
    void progressText();
    void refusals_data();
    void refusals();
    void failures_data();
    void failures();
    void existingImageSurvivesAFailedBuild();
    void existingImageIsReplacedOnSuccess();
    void twoJobsAtOnce();
    void stopped_data();
    void stopped();
    void longestImageNames_data();
    void longestImageNames();
    void replacedImageKeepsItsPermissions_data();
    void replacedImageKeepsItsPermissions();
    void leftoversBesideTheTargetAreSwept();
    void temporaryDirectories_data();
    void temporaryDirectories();
    void outputDirectoryNotWritable();
    void unreadableEntriesAreReported_data();
    void unreadableEntriesAreReported();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void unreadableEntriesDeclined();
    void jolietNameChangesAreListed();
    void fileRewrittenDuringTheBuild();
    void builderChoice_data();
    void builderChoice();
    void reproducibleWithSourceDateEpoch();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }
    void expectCleanFailure(const RecordingView& view, const QString& fragment);
    QStringList leftInTemp() const { return TestSupport::entriesOf(m_temp->path()); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_savedTmpdir;
    ImageBuildSettings m_quick;
};

void TestImageBuildJob::initTestCase()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestImageBuildJob::init()
{
    // Each test starts from an empty work directory; the data functions name paths in it.
    for (const QString& entry : TestSupport::entriesOf(m_work->path())) {
        QFileInfo info(m_work->filePath(entry));
        QFile::setPermissions(info.filePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        if (info.isDir() && !info.isSymLink())
            QVERIFY(QDir(info.filePath()).removeRecursively());
        else
            QVERIFY(QFile::remove(info.filePath()));
    }
    // A temporary directory of the test's own, so leftovers can be checked exactly.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_savedTmpdir = qgetenv("TMPDIR");
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

void TestImageBuildJob::cleanup()
{
    qputenv("TMPDIR", m_savedTmpdir);
    m_temp.reset();
}

void TestImageBuildJob::expectCleanFailure(const RecordingView& view, const QString& fragment)
{
    QVERIFY(view.messages.isEmpty());
    QCOMPARE(view.errors.size(), 1);
    QVERIFY2(view.errors.first().text.contains(fragment), qPrintable(view.errors.first().text));
    QVERIFY(view.errors.first().text.endsWith(u'.') || view.errors.first().text.endsWith(u')'));
    QVERIFY(view.startEnabled);
    QCOMPARE(view.position, 0);
    QCOMPARE(leftInTemp(), QStringList());
    const QStringList partial =
        QDir(outputDirectory(view.output))
            .entryList({QStringLiteral(".tavrenix-*")}, QDir::AllEntries | QDir::Hidden);
    QCOMPARE(partial, QStringList());
}

void TestImageBuildJob::buildsARealImage()
{
    const QString folder = path(QStringLiteral("source"));
    writeFile(folder + "/big.bin", QByteArray(25'000'000, 'x')); // enough for progress lines
    writeFile(folder + "/empty", {});
    writeFile(folder + "/with blank/and \"quotes\".txt", "q");
    writeFile(folder + "/deep/er/été à noël.txt", "accents");
    QDir().mkpath(folder + "/empty folder");

    RecordingView view;
    view.folder = folder;
    view.output = path(QStringLiteral("out/image.iso"));
    view.label = QStringLiteral("Été 2026");
    QDir().mkpath(path(QStringLiteral("out")));
    view.run();

    QVERIFY2(view.errors.isEmpty(),
             qPrintable(view.errors.value(0).text + view.errors.value(0).details));
    QCOMPARE(view.messages.size(), 1);
    const RecordingView::Box done = view.messages.first();
    // Every file was read back from the image and compared with the folder.
    QCOMPARE(done.text, QStringLiteral("All Done !\nThe image was read back and verified: 4 files "
                                       "and %1 bytes compared with the folder.")
                            .arg(QLocale(QLocale::English).toString(folderSize(folder))));
    QCOMPARE(done.details, QString());
    QVERIFY(!done.startEnabledWhileShown);
    QCOMPARE(done.positionWhileShown, 100);
    QVERIFY(view.startEnabled);
    QCOMPARE(view.position, 0);
    QCOMPARE(view.maximum, 100);

    // The bar is busy until the builder's first percentage and moves forward through its lines
    // with their text, as far as both the builder and the verification that follows it have
    // come, to 100; it is back at rest, 0 without text, afterwards.
    using Range = std::pair<int, int>;
    QCOMPARE(view.ranges.first(), Range(0, 0));
    QCOMPARE(view.ranges.value(1), Range(0, 100));
    QCOMPARE(view.ranges.last(), Range(0, 100));
    QVERIFY2(view.positions.size() >= 3, qPrintable(QString::number(view.positions.size())));
    QCOMPARE(view.positions.last(), 0);
    const QList<int> during = view.positions.first(view.positions.size() - 1);
    const QList<QList<int>> phases = TestSupport::ascendingRuns(during);
    QVERIFY(phases.size() <= 2); // the builder, then what is left of the verification
    QCOMPARE(phases.last().last(), 100);
    QVERIFY(during.first() > 0 && during.first() < 100);
    QCOMPARE(view.steps.first(2), QList<BuildStep>({BuildStep::Checking, BuildStep::Building}));
    const QString firstText = view.progressTexts.first();
    QVERIFY2(firstText.startsWith(QStringLiteral("%1 % — fin estimée à ").arg(during.first())),
             qPrintable(firstText));
    QCOMPARE(view.progressText, QString());

    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path(QStringLiteral("out"))),
             QStringList{QStringLiteral("image.iso")});
    struct stat status
    {};
    QCOMPARE(::stat(QFile::encodeName(view.output).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, newFileMode());

    const QString info = QString::fromUtf8(TestSupport::isoinfo({"-d", "-i", view.output}));
    QVERIFY2(info.contains(QStringLiteral("Volume id: Été 2026")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("Joliet")));
    QVERIFY(info.contains(QStringLiteral("Rock Ridge")));
    QCOMPARE(jolietVolumeId(view.output), QStringLiteral("Été 2026"));

    const QStringList expectedNames = {"/big.bin", "/deep/er/été à noël.txt", "/empty",
                                       "/with blank/and \"quotes\".txt", "/empty folder"};
    const QString rockRidge =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-f", "-i", view.output}));
    const QString joliet = QString::fromLatin1(
        TestSupport::isoinfo({"-J", "-j", "iso8859-1", "-f", "-i", view.output}));
    for (const QString& name : expectedNames) {
        QVERIFY2(rockRidge.contains(name), qPrintable(name + "\n" + rockRidge));
        QVERIFY2(joliet.contains(name), qPrintable(name + "\n" + joliet));
    }
}

void TestImageBuildJob::labelInALegacyCharset()
{
    writeFile(path("source/a.txt"), "a");
    RecordingView view;
    view.folder = path("source");
    view.output = path("latin.iso");
    view.charset = QStringLiteral("iso8859-15 "); // an item with its trailing blank
    view.label = QStringLiteral("Été €");
    view.run(m_quick);
    QVERIFY2(view.errors.isEmpty(), qPrintable(view.errors.value(0).text));
    QCOMPARE(jolietVolumeId(view.output), QStringLiteral("Été €"));
}

void TestImageBuildJob::visibleBuilderOutput()
{
    writeFile(path("source/a.txt"), "a");
    RecordingView view;
    view.folder = path("source");
    view.output = path("visible.iso");
    view.hide = false;
    view.run(m_quick);
    QVERIFY(view.errors.isEmpty());
    QCOMPARE(view.messages.value(0).text.section('\n', 0, 0), QStringLiteral("All Done !"));
    // Without the builder's lines the bar stays busy while it runs, then shows how far the
    // reading back is.
    QCOMPARE(view.ranges.first(), std::make_pair(0, 0));
    QCOMPARE(view.ranges.value(1), std::make_pair(0, 100));
    QVERIFY(view.progressTexts.filter(QStringLiteral("fin estimée")).isEmpty());
    QCOMPARE(view.positions.last(), 0);
    QVERIFY(QFileInfo(view.output).size() > 0);
}

void TestImageBuildJob::progressText_data()
{
    QTest::addColumn<int>("percent");
    QTest::addColumn<QDateTime>("finish"); // invalid: the builder gave none
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");

    const QDateTime afternoon(QDate(2026, 12, 14), QTime(14, 32, 5));
    QTest::newRow("no estimate") << 37 << QDateTime() << "fr_FR"
                                 << "37 %";
    QTest::newRow("french") << 37 << afternoon << "fr_FR"
                            << "37 % — fin estimée à 14:32:05";
    QTest::newRow("german") << 5 << afternoon << "de_DE"
                            << "5 % — fin estimée à 14:32:05";
    QTest::newRow("english: 12-hour clock") << 99 << afternoon << "en_US"
                                            << "99 % — fin estimée à 2:32:05 PM";
}

void TestImageBuildJob::progressText()
{
    QFETCH(int, percent);
    QFETCH(QDateTime, finish);
    QFETCH(QString, locale);
    QFETCH(QString, text);

    BuildProgress progress;
    progress.busy = false;
    progress.percent = percent;
    if (finish.isValid())
        progress.estimatedFinish = finish;
    QCOMPARE(buildProgressText(progress, QLocale(locale)), text);
}

void TestImageBuildJob::refusals_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("message");

    const QString source = path("source");
    QTest::newRow("nothing chosen") << ""
                                    << ""
                                    << "UTF-8"
                                    << "x"
                                    << "Please select a folder.";
    QTest::newRow("no folder") << "" << path("o.iso") << "UTF-8"
                               << "x"
                               << "Please select a folder.";
    QTest::newRow("no output") << source << ""
                               << "UTF-8"
                               << "x"
                               << "Please select the iso output.";
    QTest::newRow("output in the folder") << source << source + "/o.iso"
                                          << "UTF-8"
                                          << "x"
                                          << "Select an output path out of the folder path";
    QTest::newRow("output below the folder") << source << source + "/sub/o.iso"
                                             << "UTF-8"
                                             << "x"
                                             << "Select an output path out of the folder path";
    QTest::newRow("label not in the charset")
        << source << path("o.iso") << "iso8859-1"
        << "Дом"
        << "The volume label \"Дом\" cannot be written in the charset iso8859-1. Change the label "
           "or the charset.";
    QTest::newRow("label too long")
        << source << path("o.iso") << "UTF-8" << QString(20, QChar(0xE9))
        << "The volume label \"" + QString(20, QChar(0xE9)) +
               "\" takes 40 bytes in the charset UTF-8; an image allows at most 32. Shorten the "
               "label.";
}

void TestImageBuildJob::refusals()
{
    QFETCH(QString, folder);
    QFETCH(QString, output);
    QFETCH(QString, charset);
    QFETCH(QString, label);
    QFETCH(QString, message);

    writeFile(path("source/sub/a.txt"), "a");
    RecordingView view;
    view.folder = folder;
    view.output = output;
    view.charset = charset;
    view.label = label;
    view.run(m_quick);

    QCOMPARE(view.messages.size(), 1);
    QCOMPARE(view.messages.first().text, message);
    QVERIFY(view.errors.isEmpty());
    QVERIFY(view.startEnabled);
    QVERIFY(view.positions.isEmpty());
    QCOMPARE(leftInTemp(), QStringList());
    QVERIFY(output.isEmpty() || !QFileInfo::exists(output));
}

void TestImageBuildJob::failures_data()
{
    QTest::addColumn<QString>("builder");
    QTest::addColumn<QString>("charset");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("error");

    const QString source = path("source");
    const QString output = path("out.iso");
    const QString builder = QStringLiteral("mkisofs");
    QTest::newRow("builder missing") << "absent"
                                     << "UTF-8" << source << output << "Resource absent not found.";
    QTest::newRow("builder not executable")
        << "notanexe"
        << "UTF-8" << source << output << "The image builder could not be started";
    QTest::newRow("builder crashes")
        << "crasher"
        << "UTF-8" << source << output << "The image builder crashed:\nabout to crash";
    // Refused by the check before the build, naming what the builder would only hint at.
    QTest::newRow("unknown charset")
        << builder << "MuleLao-1" << source << output
        << "The image cannot be built:\nThe image builder does not know the charset MuleLao-1";
    QTest::newRow("folder missing") << builder << "UTF-8" << path("absent") << output
                                    << "No such file or directory. Invalid node";
    QTest::newRow("output directory missing")
        << builder << "UTF-8" << source << path("absent/out.iso")
        << "Cannot create the image file in " + path("absent") + ": ";
}

void TestImageBuildJob::failures()
{
    QFETCH(QString, builder);
    QFETCH(QString, charset);
    QFETCH(QString, folder);
    QFETCH(QString, output);
    QFETCH(QString, error);

    writeFile(path("source/a.txt"), "a");
    TestSupport::writeSparseFile(path("huge/sparse.bin"), qint64(4) << 30);
    RecordingView view;
    view.folder = folder;
    view.output = output;
    view.charset = charset;
    ImageBuildSettings settings = m_quick;
    settings.builderResource = builder;
    view.run(settings);

    expectCleanFailure(view, error);
    QVERIFY(!QFileInfo::exists(output));
}

void TestImageBuildJob::existingImageSurvivesAFailedBuild()
{
    writeFile(path("source/a.txt"), "a");
    const QByteArray precious("an image made earlier\n");
    writeFile(path("out.iso"), precious);
    RecordingView view;
    view.folder = path("source");
    view.output = path("out.iso");
    ImageBuildSettings crashing = m_quick;
    crashing.builderResource = QStringLiteral("crasher");
    view.run(crashing);

    expectCleanFailure(view, QStringLiteral("The image builder crashed"));
    QVERIFY(view.errors.first().details.contains(QStringLiteral("about to crash")));
    QCOMPARE(TestSupport::readFile(view.output), precious);
}

void TestImageBuildJob::existingImageIsReplacedOnSuccess()
{
    writeFile(path("source/a.txt"), "a");
    writeFile(path("out.iso"), "old");
    RecordingView view;
    view.folder = path("source");
    view.output = path("out.iso");
    view.run(m_quick);
    QVERIFY(view.errors.isEmpty());
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", view.output});
    QVERIFY2(listing.contains("/a.txt"), listing.constData());
}

void TestImageBuildJob::twoJobsAtOnce()
{
    writeFile(path("one/big.bin"), QByteArray(25'000'000, '1'));
    writeFile(path("two/small.txt"), "2");
    RecordingView second;
    second.folder = path("two");
    second.output = path("two.iso");

    RecordingView first;
    first.folder = path("one");
    first.output = path("one.iso");
    // The second build runs to its end while the first one's builder is still writing.
    bool secondStarted = false;
    first.onProgress = [&](int position) {
        if (position > 0 && position < 100 && !std::exchange(secondStarted, true))
            second.run(m_quick);
    };
    first.run(m_quick);

    QVERIFY(secondStarted);
    for (const RecordingView* view : {&first, &second}) {
        QVERIFY2(view->errors.isEmpty(), qPrintable(view->errors.value(0).text));
        QCOMPARE(view->messages.value(0).text.section('\n', 0, 0), QStringLiteral("All Done !"));
    }
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", first.output}).contains("/big.bin"));
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", second.output}).contains("/small.txt"));
    QCOMPARE(leftInTemp(), QStringList());
}

void TestImageBuildJob::stopped_data()
{
    QTest::addColumn<QString>("when");

    QTest::newRow("as it starts") << "start";
    QTest::newRow("while the builder writes and the verification follows it") << "writing";
}

void TestImageBuildJob::stopped()
{
    QFETCH(QString, when);

    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    const QByteArray earlier("an image made earlier\n");
    writeFile(path("out/image.iso"), earlier);
    RecordingView view;
    view.folder = path("source");
    view.output = path("out/image.iso");
    view.onProgress = [&](int position) {
        if (position > 0 && position < 100 && view.steps.last() == BuildStep::Building)
            view.job->cancel();
    };
    view.run(m_quick, when == "start");

    expectCleanFailure(view,
                       "The build was stopped; the image " + view.output + " was not written.");
    QCOMPARE(view.errors.first().text.count(u'\n'), 0);
    QCOMPARE(TestSupport::readFile(view.output), earlier);
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
    QCOMPARE(TestSupport::childProcesses(QCoreApplication::applicationPid()), QList<qint64>());
}

void TestImageBuildJob::longestImageNames_data()
{
    QTest::addColumn<QString>("name");

    // 255 bytes, the longest name of most Linux file systems.
    QTest::newRow("ASCII") << QString(251, u'n') + ".iso";
    QTest::newRow("two-byte characters") << QString(125, u'é') + "x.iso";
}

void TestImageBuildJob::longestImageNames()
{
    QFETCH(QString, name);
    QCOMPARE(QFile::encodeName(name).size(), 255);

    writeFile(path("source/a.txt"), "a");
    RecordingView view;
    view.folder = path("source");
    view.output = path("out/" + name);
    QDir().mkpath(path("out"));
    view.run(m_quick);

    QVERIFY2(view.errors.isEmpty(), qPrintable(view.errors.value(0).text));
    QCOMPARE(view.messages.value(0).text.section('\n', 0, 0), QStringLiteral("All Done !"));
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{name});
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", view.output}).contains("/a.txt"));
}

void TestImageBuildJob::replacedImageKeepsItsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownedByNobody");

    QTest::newRow("private") << 0600 << false;
    QTest::newRow("read-only") << 0444 << false;
    QTest::newRow("someone else's, group-readable") << 0640 << true;
}

void TestImageBuildJob::replacedImageKeepsItsPermissions()
{
    QFETCH(int, mode);
    QFETCH(bool, ownedByNobody);

    constexpr uid_t Nobody = 65534;
    writeFile(path("source/a.txt"), "a");
    writeFile(path("out.iso"), "old");
    const QByteArray target = QFile::encodeName(path("out.iso"));
    QCOMPARE(::chmod(target.constData(), mode_t(mode)), 0);
    if (ownedByNobody) {
        if (!TestSupport::runningAsRoot())
            QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(target.constData(), Nobody, Nobody), 0);
    }
    struct stat before
    {};
    QCOMPARE(::stat(target.constData(), &before), 0);

    RecordingView view;
    view.folder = path("source");
    view.output = path("out.iso");
    view.run(m_quick);

    QVERIFY2(view.errors.isEmpty(), qPrintable(view.errors.value(0).text));
    struct stat after
    {};
    QCOMPARE(::stat(target.constData(), &after), 0);
    QVERIFY(after.st_ino != before.st_ino); // a new file, not the old one rewritten
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", view.output}).contains("/a.txt"));
}

void TestImageBuildJob::leftoversBesideTheTargetAreSwept()
{
    // What a build killed outright leaves: its staging directory with a partial image and an
    // unlocked lock file. Another copy's directory in use stays.
    const QString stale = path("out/.tavrenix-Ab12Cd");
    writeFile(stale + "/.tavrenix.lock", {});
    writeFile(stale + "/image.iso", QByteArray(4096, 'p'));
    const PrivateDirectory inUse(path("out"), QStringLiteral(".tavrenix-"));
    QVERIFY(inUse.isValid());
    writeFile(path("source/a.txt"), "a");

    RecordingView view;
    view.folder = path("source");
    view.output = path("out/image.iso");
    view.run(m_quick);

    QVERIFY2(view.errors.isEmpty(), qPrintable(view.errors.value(0).text));
    QStringList expected{QFileInfo(inUse.path()).fileName(), QStringLiteral("image.iso")};
    expected.sort();
    QStringList left = TestSupport::entriesOf(path("out"));
    left.sort();
    QCOMPARE(left, expected);
}

void TestImageBuildJob::temporaryDirectories_data()
{
    QTest::addColumn<QString>("temp");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("cache");
    QTest::addColumn<QString>("error");

    // Each directory as the test makes it: missing, a file, a plain folder, or a tmpfs mounted
    // noexec, read-only, or full (mounts need root). The runtime directory may be unset.
    const QString tried = "No temporary directory can hold the image builder:\n";
    const QString advice = "Set TMPDIR to a writable directory that allows programs to run.";
    QTest::newRow("noexec temporary directory, the runtime directory serves") << "noexec"
                                                                              << "folder"
                                                                              << "missing"
                                                                              << "";
    QTest::newRow("the cache serves, made private") << "missing"
                                                    << "unset"
                                                    << "missing"
                                                    << "";
    QTest::newRow("missing, unset, not a directory")
        << "missing"
        << "unset"
        << "file"
        << tried + path("temp") + ": does not exist\n" + path("cache") +
               "/tavrenix: not a directory\n" + advice;
    QTest::newRow("noexec, read-only, full")
        << "noexec"
        << "read-only"
        << "full"
        << tried + path("temp") + ": mounted noexec\n" + path("runtime") +
               ": read-only file system\n" + path("cache") +
               "/tavrenix: no space left on device\n" + advice;
}

void TestImageBuildJob::temporaryDirectories()
{
    QFETCH(QString, temp);
    QFETCH(QString, runtime);
    QFETCH(QString, cache);
    QFETCH(QString, error);

    std::vector<std::unique_ptr<TestSupport::TmpfsMount>> mounts;
    const auto make = [&](const QString& directory, const QString& kind) {
        if (kind == "missing" || kind == "unset")
            return true;
        if (kind == "file") {
            writeFile(directory, "not a directory");
            return true;
        }
        QDir().mkpath(directory);
        if (kind == "folder")
            return true;
        const unsigned long flags = kind == "noexec"      ? MS_NOEXEC
                                    : kind == "read-only" ? MS_RDONLY
                                                          : 0;
        mounts.push_back(std::make_unique<TestSupport::TmpfsMount>(directory, flags, "size=256k"));
        if (!mounts.back()->isMounted())
            return false;
        if (kind == "full") {
            QFile filler(directory + "/filler");
            if (!filler.open(QIODevice::WriteOnly))
                return false;
            const QByteArray block(64 * 1024, 'f');
            while (filler.write(block) == block.size() && filler.flush()) {
            }
        }
        return true;
    };
    if (!make(path("temp"), temp) || !make(path("runtime"), runtime) || !make(path("cache"), cache))
        QSKIP("mounting a tmpfs needs root and a system that allows it");

    const TestSupport::ScopedEnvironment tmpdir("TMPDIR", QFile::encodeName(path("temp")));
    const TestSupport::ScopedEnvironment runtimeDirectory(
        "XDG_RUNTIME_DIR", runtime == "unset" ? QByteArray() : QFile::encodeName(path("runtime")));
    const TestSupport::ScopedEnvironment cacheHome("XDG_CACHE_HOME",
                                                   QFile::encodeName(path("cache")));
    writeFile(path("source/a.txt"), "a");
    RecordingView view;
    view.folder = path("source");
    view.output = path("out.iso");
    view.run(m_quick);

    if (!error.isEmpty()) {
        QCOMPARE(view.errors.size(), 1);
        QCOMPARE(view.errors.first().text, error);
        QVERIFY(!QFileInfo::exists(view.output));
    } else {
        QVERIFY2(view.errors.isEmpty(), qPrintable(view.errors.value(0).text));
        QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", view.output}).contains("/a.txt"));
    }
    // Nothing left anywhere; the cache folder, when made, is private.
    for (const QString& directory : {path("temp"), path("runtime")}) {
        if (QFileInfo(directory).isDir())
            QCOMPARE(TestSupport::entriesOf(directory).filter("tavrenix"), QStringList());
    }
    const QString cacheFolder = path("cache/tavrenix");
    struct stat status
    {};
    if (::stat(QFile::encodeName(cacheFolder).constData(), &status) == 0) {
        QCOMPARE(TestSupport::entriesOf(cacheFolder), QStringList());
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
    }
    QVERIFY(view.startEnabled);
}

void TestImageBuildJob::outputDirectoryNotWritable()
{
    RUN_UNPRIVILEGED_WHEN_ROOT();
    writeFile(path("source/a.txt"), "a");
    QDir().mkpath(path("locked"));
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    RecordingView view;
    view.folder = path("source");
    view.output = path("locked/out.iso");
    view.run(m_quick);
    expectCleanFailure(view, "Cannot create the image file in " + path("locked") + ": ");
    QVERIFY(!QFileInfo::exists(view.output));
}

void TestImageBuildJob::unreadableEntriesAreReported_data()
{
    QTest::addColumn<QStringList>("unreadable"); // folders end in '/'
    QTest::addColumn<bool>("nameClash");         // two names whose short forms clash
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("skippedLines");

    const QString file = "All Done !\n1 file could not be read and is not in the image.";
    const QString folder = "All Done !\n1 folder could not be read and is in the image, empty.";
    const QString both = "All Done !\n1 file could not be read and is not in the image.\n1 folder "
                         "could not be read and is in the image, empty.";
    const QString lockedLine = "locked/: Permission denied (the folder is in the image, empty)";
    QTest::newRow("a file") << QStringList{"secret.txt"} << false << file
                            << QStringList{"secret.txt: Permission denied"};
    QTest::newRow("a folder") << QStringList{"locked/"} << false << folder
                              << QStringList{lockedLine};
    QTest::newRow("a file and a folder")
        << QStringList{"secret.txt", "locked/"} << false << both
        << QStringList{lockedLine, "secret.txt: Permission denied"};
    QTest::newRow("before the other warnings")
        << QStringList{"sub/été.txt", "locked/"} << true << both
        << QStringList{lockedLine, "sub/été.txt: Permission denied"};
    QTest::newRow("a name with a line break, shown on one line")
        << QStringList{"a\nb.txt", "secret.txt"} << false
        << "All Done !\n2 files could not be read and are not in the image."
        << QStringList{"a\\x0Ab.txt: Permission denied", "secret.txt: Permission denied"};
}

void TestImageBuildJob::unreadableEntriesAreReported()
{
    RUN_UNPRIVILEGED_WHEN_ROOT();
    QFETCH(QStringList, unreadable);
    QFETCH(bool, nameClash);
    QFETCH(QString, text);
    QFETCH(QStringList, skippedLines);

    const QString source = path("source");
    writeFile(source + "/readable.txt", "a");
    if (nameClash) {
        writeFile(source + "/a-long-file-name-shared-by-two-files-1.txt", "1");
        writeFile(source + "/a-long-file-name-shared-by-two-files-2.txt", "2");
    }
    for (const QString& entry : unreadable) {
        if (entry.endsWith('/'))
            writeFile(source + "/" + entry + "inside.txt", "in");
        else
            writeFile(source + "/" + entry, "hidden");
    }
    for (const QString& entry : unreadable)
        QFile::setPermissions(source + "/" + entry, {});
    const auto restore = qScopeGuard([&] {
        for (const QString& entry : unreadable)
            QFile::setPermissions(source + "/" + entry,
                                  QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });

    RecordingView view;
    view.folder = source;
    view.output = path("out.iso");
    view.answerYes = true; // build without them
    view.run(m_quick);

    // Asked first, with the entries named; then told again in the closing box.
    QCOMPARE(view.questions.size(), 1);
    QVERIFY2(view.questions.first().text.contains(QStringLiteral("cannot be read")),
             qPrintable(view.questions.first().text));
    QVERIFY2(view.errors.isEmpty(), qPrintable(view.errors.value(0).text));
    QCOMPARE(view.messages.size(), 1);
    // Verified without the entries left out, which the box then counts.
    QStringList shown = view.messages.first().text.split('\n');
    QVERIFY2(shown.value(1).startsWith("The image was read back and verified: "),
             qPrintable(shown.value(1)));
    shown.removeAt(1);
    QCOMPARE(shown.join('\n'), text);
    // The entries come first, then the builder's other warnings, if any.
    const QStringList details = view.messages.first().details.split('\n');
    QCOMPARE(details.first(skippedLines.size()), skippedLines);
    const QStringList warnings = details.sliced(skippedLines.size());
    QCOMPARE(warnings.isEmpty(), !nameClash);
    for (const QString& warning : warnings)
        QVERIFY2(warning.startsWith("Using ") && warning.contains("a-long-file-name-shared-by"),
                 qPrintable(warning));

    const QStringList listing =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-f", "-i", view.output})).split('\n');
    QVERIFY(listing.contains("/readable.txt"));
    for (const QString& entry : unreadable) {
        const QString inImage = "/" + entry.chopped(entry.endsWith('/') ? 1 : 0);
        // A folder that cannot be opened is kept, empty; a file that cannot be read is left out.
        QCOMPARE(listing.contains(inImage), entry.endsWith('/'));
        QVERIFY(!listing.contains(inImage + "/inside.txt"));
    }
}

void TestImageBuildJob::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QList<QByteArray>>("files"); // raw relative paths
    QTest::addColumn<QString>("reason");

    QTest::newRow("a Latin-1 name with UTF-8")
        << QList<QByteArray>{"caf\xe9.txt", "plain.txt"} << "1 name is not valid UTF-8";
    QTest::newRow("two names, one Joliet name")
        << QList<QByteArray>{"a:b", "a_b"}
        << "1 group of names would share one name in the Joliet tree (what Windows shows).";
    // xorriso builds it (builderChoice): refused only when genisoimage must build.
    QTest::newRow("rr_moved at the top and a folder 9 levels deep, genisoimage forced")
        << QList<QByteArray>{"rr_moved/x.txt", "1/2/3/4/5/6/7/8/9/deep.txt"}
        << "The image builder needs the name \"rr_moved\", used at the top of the folder";
}

void TestImageBuildJob::refusedBeforeAnythingIsWritten()
{
    QFETCH(QList<QByteArray>, files);
    QFETCH(QString, reason);

    const QString source = path("source");
    writeRawFiles(source, files);
    // Names that are not UTF-8 do not survive a trip through QString: removed here.
    const auto removeRaw = qScopeGuard([&] {
        for (const QByteArray& file : files)
            ::unlink((QFile::encodeName(source) + '/' + file).constData());
    });
    QDir().mkpath(path("out"));
    RecordingView view;
    view.folder = source;
    view.output = path("out/image.iso");
    if (QString::fromLatin1(QTest::currentDataTag())
            .endsWith(QLatin1String("genisoimage forced"))) {
        if (!isBuilderEmbedded(BuilderKind::Genisoimage))
            QSKIP("this build does not embed genisoimage");
        view.builder = BuilderKind::Genisoimage;
    }
    const CreatedNames created(m_temp->path());
    QVERIFY(created.isWatching());
    view.run(m_quick);

    QVERIFY(view.messages.isEmpty());
    QCOMPARE(view.errors.size(), 1);
    const QString text = view.errors.first().text;
    QVERIFY2(text.startsWith("The image cannot be built:\n") && text.contains(reason),
             qPrintable(text));
    QVERIFY(view.startEnabled);
    QCOMPARE(view.position, 0);
    QCOMPARE(leftInTemp(), QStringList());
    // Refused before the builder was unpacked or an image staged.
    QCOMPARE(created.names(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
}

void TestImageBuildJob::unreadableEntriesDeclined()
{
    RUN_UNPRIVILEGED_WHEN_ROOT();
    const QString source = path("source");
    writeFile(source + "/readable.txt", "a");
    writeFile(source + "/secret.txt", "hidden");
    writeFile(source + "/locked/inside.txt", "in");
    QFile::setPermissions(source + "/secret.txt", {});
    QFile::setPermissions(source + "/locked", {});
    const auto restore = qScopeGuard([&] {
        QFile::setPermissions(source + "/locked",
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    });
    QDir().mkpath(path("out"));
    RecordingView view;
    view.folder = source;
    view.output = path("out/image.iso");
    view.answerYes = false;
    const CreatedNames created(m_temp->path());
    QVERIFY(created.isWatching());
    view.run(m_quick);

    QCOMPARE(view.questions.size(), 1);
    const QString question = view.questions.first().text;
    QVERIFY2(question.contains("secret.txt") && question.contains("locked/"), qPrintable(question));
    // No is the user's choice, not a failure: nothing more is said and nothing is made.
    QVERIFY(view.messages.isEmpty());
    QVERIFY(view.errors.isEmpty());
    QVERIFY(view.startEnabled);
    QCOMPARE(created.names(), QStringList());
    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
}

void TestImageBuildJob::jolietNameChangesAreListed()
{
    const QString source = path("source");
    const QString longName = QString(196, u'n') + ".txt";
    writeFile(source + "/deux:points.txt", "1");
    writeFile(source + "/" + longName, "22");
    writeFile(source + "/same.txt", "333");
    RecordingView view;
    view.folder = source;
    view.output = path("out.iso");
    view.run(m_quick);

    QVERIFY2(view.errors.isEmpty(),
             qPrintable(view.errors.value(0).text + view.errors.value(0).details));
    QCOMPARE(view.messages.size(), 1);
    QCOMPARE(view.messages.first().text,
             QStringLiteral("All Done !\nThe image was read back and verified: 3 files and 6 bytes "
                            "compared with the folder.\n2 names differ in the Joliet tree (what "
                            "Windows shows)."));

    // Each change named as the image really has it.
    const QStringList joliet =
        QString::fromUtf8(TestSupport::isoinfo({"-J", "-f", "-i", view.output})).split('\n');
    QVERIFY2(joliet.contains("/deux_points.txt") && joliet.contains("/same.txt"),
             qPrintable(joliet.join('\n')));
    const QStringList cut = joliet.filter(QRegularExpression("^/nnn"));
    QCOMPARE(cut.size(), 1);
    const QString cutName = cut.first().mid(1);
    QVERIFY2(cutName.size() < longName.size(), qPrintable(cutName));

    const QStringList details = view.messages.first().details.split('\n');
    QVERIFY2(details.contains("Names that differ in the Joliet tree (what Windows shows) (2):"),
             qPrintable(details.join('\n')));
    QVERIFY(details.contains(QStringLiteral("deux:points.txt → deux_points.txt")));
    QVERIFY2(details.contains(longName + QStringLiteral(" → ") + cutName),
             qPrintable(details.join('\n')));
    QVERIFY(details.filter("same.txt").isEmpty());
}

void TestImageBuildJob::fileRewrittenDuringTheBuild()
{
    const QString big = path("source/big.bin");
    writeFile(big, QByteArray(30'000'000, 'x')); // long enough for the builder's lines
    writeFile(path("source/small.txt"), "s");
    const QByteArray earlier("an image made earlier\n");
    writeFile(path("out/image.iso"), earlier);
    RecordingView view;
    view.folder = path("source");
    view.output = path("out/image.iso");
    // Once the builder has copied the file's start, the start changes; the size does not.
    bool rewritten = false;
    view.onProgress = [&](int position) {
        if (rewritten || position <= 0 || position >= 100 ||
            view.steps.last() != BuildStep::Building)
            return;
        QFile file(big);
        rewritten = file.open(QIODevice::ReadWrite) && file.write(QByteArray(4096, 'y')) == 4096 &&
                    file.flush();
    };
    view.run(m_quick);

    QVERIFY(rewritten);
    QCOMPARE(QFileInfo(big).size(), 30'000'000);
    expectCleanFailure(view,
                       "The image was not written: read back, it does not match the folder (");
    const QString text = view.errors.first().text;
    QVERIFY2(text.contains(QRegularExpression("\nDifferent content[^\n]*big\\.bin[^\n]*byte 0\\)")),
             qPrintable(text));
    QVERIFY(view.errors.first().details.contains("big.bin"));
    QVERIFY(!text.contains("small.txt"));
    QVERIFY(view.messages.isEmpty());
    QCOMPARE(TestSupport::readFile(view.output), earlier);
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
}

// Which builder makes the image: genisoimage where it can, xorriso for what it cannot, or the
// one forced; what the forced one cannot build is refused with the reason.
void TestImageBuildJob::builderChoice_data()
{
    QTest::addColumn<QString>("content");
    QTest::addColumn<QString>("label");
    QTest::addColumn<std::optional<BuilderKind>>("forced");
    QTest::addColumn<std::optional<BuilderKind>>("expected"); // nothing: refused
    QTest::addColumn<QString>("fragment");                    // of the box's text

    const std::optional<BuilderKind> none;
    const std::optional<BuilderKind> genisoimage = BuilderKind::Genisoimage;
    const std::optional<BuilderKind> xorriso = BuilderKind::Xorriso;
    QTest::newRow("small folder") << "small"
                                  << "Image" << none << genisoimage << "All Done !";
    // The size count and the build take the label as it is, however it reads.
    QTest::newRow("label -o, genisoimage") << "small"
                                           << "-o" << genisoimage << genisoimage << "All Done !";
    QTest::newRow("label -o, xorriso") << "small"
                                       << "-o" << xorriso << xorriso << "as the command line asked";
    QTest::newRow("link, xorriso") << "links"
                                   << "Links" << xorriso << xorriso
                                   << "the Joliet tree (what Windows shows) does not hold them";
    QTest::newRow("4 GiB file") << "4 GiB"
                                << "Huge" << none << xorriso
                                << "cannot store files of 4 GiB or more";
    QTest::newRow("4 GiB file, genisoimage forced")
        << "4 GiB"
        << "Huge" << genisoimage << none << "too large for the image builder genisoimage";
    QTest::newRow("rr_moved at the top and a folder 9 levels deep")
        << "deep"
        << "Deep" << none << xorriso << "cannot store some of the folder's links or deep folders";
    QTest::newRow("link target part over 255 bytes, xorriso forced")
        << "long link part"
        << "Link" << xorriso << none << "longer than 255 bytes";
}

void TestImageBuildJob::builderChoice()
{
    QFETCH(QString, content);
    QFETCH(QString, label);
    QFETCH(std::optional<BuilderKind>, forced);
    QFETCH(std::optional<BuilderKind>, expected);
    QFETCH(QString, fragment);

    for (const auto builder : {forced, expected}) {
        if (builder && !isBuilderEmbedded(*builder))
            QSKIP("this build does not embed the builder the row needs");
    }
    if ((content == "4 GiB" || content == "deep") && !isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    const QString folder = path(QStringLiteral("source"));
    writeFile(folder + "/a.txt", "a");
    if (content == "4 GiB") {
        // Sparse: the builder reads zeros without the disk holding them.
        QFile huge(folder + "/huge.bin");
        QVERIFY(huge.open(QIODevice::WriteOnly));
        QVERIFY(huge.resize(qint64(4) << 30));
    } else if (content == "links") {
        QVERIFY(QFile::link(QStringLiteral("a.txt"), folder + "/to-a"));
    } else if (content == "deep") {
        writeFile(folder + "/rr_moved/x.txt", "x");
        writeFile(folder + "/1/2/3/4/5/6/7/8/9/deep.txt", "deep");
    } else if (content == "long link part") {
        QVERIFY(QFile::link(QString(300, u'n'), folder + "/long"));
    }
    RecordingView view;
    view.folder = folder;
    view.output = path(QStringLiteral("out/image.iso"));
    view.label = label;
    view.builder = forced;
    QDir().mkpath(path(QStringLiteral("out")));
    view.run();

    QVERIFY(view.outcome);
    if (expected) {
        QVERIFY2(view.errors.isEmpty(),
                 qPrintable(view.errors.value(0).text + view.errors.value(0).details));
        QCOMPARE(view.outcome->builder, *expected);
        QCOMPARE(view.messages.size(), 1);
        QVERIFY2(view.messages.first().text.contains(fragment),
                 qPrintable(view.messages.first().text));
        QCOMPARE(view.messages.first().text.contains(QLatin1String("xorriso")),
                 *expected == BuilderKind::Xorriso);
        QCOMPARE(jolietVolumeId(view.output), label);
    } else {
        QCOMPARE(view.outcome->result, BuildOutcome::Result::Refused);
        QCOMPARE(view.errors.size(), 1);
        QVERIFY2(view.errors.first().text.contains(fragment), qPrintable(view.errors.first().text));
        QCOMPARE(leftInTemp(), QStringList());
        QCOMPARE(TestSupport::entriesOf(path(QStringLiteral("out"))), QStringList());
    }
}

// With SOURCE_DATE_EPOCH set, the image goes to xorriso, and two builds of the same folder
// are the same bytes.
void TestImageBuildJob::reproducibleWithSourceDateEpoch()
{
    if (!isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    const QString folder = path(QStringLiteral("source"));
    writeFile(folder + "/a.txt", "a");
    writeFile(folder + "/sub/b.bin", QByteArray(300'000, 'b'));
    QVERIFY(QFile::link(QStringLiteral("a.txt"), folder + "/link"));
    QDir().mkpath(path(QStringLiteral("out")));
    EnvironmentGuard epoch("SOURCE_DATE_EPOCH");
    qputenv("SOURCE_DATE_EPOCH", "1700000000");

    QList<QByteArray> images;
    for (const QString& name :
         {QStringLiteral("out/first.iso"), QStringLiteral("out/second.iso")}) {
        RecordingView view;
        view.folder = folder;
        view.output = path(name);
        view.run();
        QVERIFY2(view.errors.isEmpty(),
                 qPrintable(view.errors.value(0).text + view.errors.value(0).details));
        QVERIFY(view.outcome);
        QCOMPARE(view.outcome->builder, BuilderKind::Xorriso);
        QVERIFY2(view.messages.value(0).text.contains(QLatin1String("SOURCE_DATE_EPOCH is set")),
                 qPrintable(view.messages.value(0).text));
        QFile image(view.output);
        QVERIFY(image.open(QIODevice::ReadOnly));
        images.append(image.readAll());
    }
    QVERIFY(!images.first().isEmpty());
    QVERIFY(images.first() == images.last());
}

QTEST_GUILESS_MAIN(TestImageBuildJob)
#include "tst_imagebuildjob.moc"
