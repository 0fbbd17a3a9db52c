#include "builder/BuilderPayload.h"
#include "builder/StagedImageFile.h"
#include "builders/BuilderOutput.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/FolderCheckText.h"
#include "check/PrebuildCheck.h"
#include "common/TestSupport.h"
#include "common/UnreadableEntries.h"
#include "iso/DirectoryRecord.h"
#include "iso/IsoImageReader.h"
#include "iso/RockRidgeFields.h"
#include "job/BuildOutcomeText.h"
#include "job/ImageBuildJob.h"
#include "request/BuildRequest.h"
#include "support/PrivateDirectory.h"
#include "support/RecordedLinkTarget.h"
#include "walk/FolderSize.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimeZone>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/inotify.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

using namespace Qt::StringLiterals;

using TestSupport::writeFile;

Q_DECLARE_METATYPE(BuilderKind)

namespace {

// Volume descriptors take one sector each, so a sector number times this is a descriptor's offset
// in the image.
constexpr qint64 SectorSize = 2048;

const QString TranscriptFolder = TAVRENIX_SOURCE_DIR "/tests/data/builder-output/";

// The version the embedded xorriso's banner gives ("1.5.4"); empty when it cannot be run.
QByteArray embeddedXorrisoVersion()
{
    const ImageBuilder& xorriso = imageBuilder(BuilderKind::Xorriso);
    const BuilderPayload payload(xorriso.resourceName(), xorriso.programName());
    QProcess process;
    process.setProcessEnvironment(payload.builderEnvironment());
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(payload.builderPath(), {QStringLiteral("-no_rc"), QStringLiteral("-version")});
    if (!process.waitForFinished(60'000))
        return {};
    for (const QByteArray& line : process.readAll().split('\n')) {
        const BuilderLine classified = xorriso.classifyLine(line, {});
        if (!classified.builderVersion.isEmpty())
            return classified.builderVersion;
    }
    return {};
}

// Restores an environment variable as it was when the object goes.
class EnvironmentGuard
{
public:
    // The old value is read here, so the guard has to be made before the test changes the
    // variable. Whether it was set is kept apart, because qgetenv() gives an empty array for an
    // unset variable as well.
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
    // A copy would restore the variable a second time, possibly over a value set in between.
    EnvironmentGuard(const EnvironmentGuard&) = delete;
    EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

private:
    // Just the pointer is kept, so the name must outlive the guard; the tests pass string
    // literals.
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
    // The first 16 sectors of an ISO 9660 image are the system area, and the descriptors follow
    // from sector 16. The upper bound ends the search in a file that has no terminator.
    for (qint64 sector = 16; sector < 32; ++sector) {
        image.seek(sector * SectorSize);
        const QByteArray descriptor = image.read(SectorSize);
        // Type 255 closes the descriptor set. A size of 120 bytes is enough for both fields read
        // below, which end at bytes 71 and 89, so a truncated image ends the search instead of
        // being read past its end.
        if (descriptor.size() < 120 || descriptor.at(0) == char(255))
            break;
        // Type 2 is a supplementary descriptor, and Joliet marks its own with an escape sequence
        // that begins with "%/" at byte 88. Without the second test another supplementary
        // descriptor could be taken for it.
        if (descriptor.at(0) == 2 && descriptor.mid(88, 2) == "%/") {
            // The name is 32 bytes of big-endian 16-bit characters, 16 at most: the bytes 00 C9
            // give É. The blanks that fill up the field are trimmed, so a label that ends in
            // blanks would not come back with them.
            const QByteArray field = descriptor.mid(40, 32);
            QString name;
            for (int i = 0; i + 1 < field.size(); i += 2)
                name += QChar((uchar(field.at(i)) << 8) | uchar(field.at(i + 1)));
            return name.trimmed();
        }
    }
    return {};
}

// The Rock Ridge modes of the root folder's records ("." for the root itself), read with the
// image reader's own parts; empty when the image cannot be read that way.
QMap<QByteArray, quint32> rootRecordModes(const QString& imagePath)
{
    IsoImageReader reader;
    if (!reader.open(imagePath))
        return {};
    const IsoImageReader::Directory root = reader.root(IsoImageReader::Tree::Primary);
    QByteArray records(qsizetype(root.size), '\0');
    QString error;
    if (!reader.read(reader.offsetOf(root.block), records.data(), records.size(), &error))
        return {};
    QMap<QByteArray, quint32> modes;
    int skip = 0;
    const int blockSize = reader.volume().blockSize;
    for (qsizetype at = 0; at < records.size();) {
        const auto length = quint8(records.at(at));
        if (length == 0) { // the rest of the sector is padding
            at = (at / blockSize + 1) * blockSize;
            continue;
        }
        DirectoryRecord record;
        if (!record.parse(QByteArrayView(records).sliced(
                              at, qMin<qsizetype>(blockSize - at % blockSize, records.size() - at)),
                          &error))
            return {};
        if (at == 0 && !RockRidgeFields::findSharingProtocol(record.systemUse, &skip))
            return {};
        const qsizetype skipped = at == 0 ? 0 : skip;
        RockRidgeFields fields;
        if (skipped > record.systemUse.size() ||
            !fields.parseArea(record.systemUse.sliced(skipped), &error) || !fields.hasMode())
            return {};
        const QByteArray name = record.identifier == QByteArrayView("\0", 1) ? QByteArray(".")
                                : fields.hasName()                           ? fields.name()
                                                   : record.identifier.toByteArray();
        if (record.identifier != QByteArrayView("\1", 1))
            modes.insert(name, fields.mode());
        at += length;
    }
    return modes;
}

// The names made directly in a directory from the object's creation on, seen through inotify:
// a directory made and removed again during a job still shows.
class CreatedNames
{
public:
    // The descriptor does not block, so names() can read until the queue is empty and then return
    // instead of waiting for the next event.
    explicit CreatedNames(const QString& directory)
        : m_fd(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        // Stays false when either call fails. Tests must check isWatching() first, since a watch
        // that was never set up would report no names, just as if nothing had been made.
        // IN_MOVED_TO adds what is renamed into the directory; what happens in its subdirectories
        // is not seen.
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

    // Reading takes the events out of the kernel's queue, so a second call returns just the names
    // made since the first, even though the method is const. Any failed or empty read ends the
    // list; with an empty queue that is the usual way out.
    QStringList names() const
    {
        QStringList names;
        // The kernel hands out whole events and fails the read when the next one does not fit, so
        // the buffer must hold at least one header with a name of the longest size. 16 KiB holds
        // many.
        alignas(inotify_event) char buffer[16 * 1024];
        for (;;) {
            const ssize_t length = ::read(m_fd, buffer, sizeof buffer);
            if (length <= 0)
                return names;
            for (ssize_t at = 0; at < length;) {
                // Events are packed one behind the other, each a fixed header followed by its
                // name. The header is copied out before its fields are used.
                inotify_event event{};
                std::memcpy(&event, buffer + at, sizeof event);
                // The name ends in a zero byte, which is where decodeName() stops; an event
                // without a name has a length of 0.
                if (event.len > 0)
                    names.append(QFile::decodeName(buffer + at + sizeof event));
                // The event's length includes the zero bytes that pad the name, so header plus
                // length lands on the next header. Using the length of the name alone would stop
                // inside the padding.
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
        // The path is put together as bytes and opened with open(), since a name that is not valid
        // UTF-8 would be altered on its way through QString and QFile. The folder part does go
        // through QString below, so the rows keep their folder names in ASCII.
        const QByteArray full = QFile::encodeName(root) + '/' + file;
        QDir().mkpath(QFile::decodeName(full.left(full.lastIndexOf('/'))));
        const int fd = ::open(full.constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        // Ends the whole test program: a row whose files could not be made would otherwise go on
        // and test a different folder from the one it describes.
        if (fd < 0 || ::write(fd, "x", 1) != 1)
            qFatal("cannot create %s", full.constData());
        ::close(fd);
    }
}

// Whether xorriso makes every image, this build embedding no other builder.
bool xorrisoAlone()
{
    return embeddedBuilders() == QList<BuilderKind>{BuilderKind::Xorriso};
}

// The sentence that ends a success box where xorriso made the image for want of another
// builder; none where genisoimage, the default, made it.
QString onlyBuilderSentence()
{
    return xorrisoAlone() ? QStringLiteral("\nThe image was made by xorriso, the only image "
                                           "builder in this copy of Tavrenix.")
                          : QString();
}

// Stands in for fsync where a test makes a flush fail: no file system at hand fails one (a
// full tmpfs refuses the builder's writes, not the flush). Records what each flush saw at the
// target: whether it held the earlier image still, or the new one.
struct FlushLog
{
    enum class What
    {
        None,
        File,
        Folder,
    };
    static inline What failing = What::None;
    static inline int error = 0;
    static inline QString target;
    static inline QStringList seen; // "file" or "folder", then ": earlier", ": new" or ": none"

    static int flush(int fd)
    {
        struct stat status
        {};
        ::fstat(fd, &status);
        const What what = S_ISDIR(status.st_mode) ? What::Folder : What::File;
        QFile image(target);
        const QString held = !image.open(QIODevice::ReadOnly) ? QStringLiteral("none")
                             : image.read(5) == "early"       ? QStringLiteral("earlier")
                                                              : QStringLiteral("new");
        seen.append((what == What::File ? QStringLiteral("file: ") : QStringLiteral("folder: ")) +
                    held);
        if (what == failing) {
            errno = error;
            return -1;
        }
        return ::fsync(fd);
    }
};

mode_t newFileMode()
{
    // The mask can be read only by setting another one, so it is put back at once. With a mask of
    // 022 the result is 0666 & ~022 = 0644, the mode that open() or QFile gives a new file.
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
    void imagePathNotARegularFile_data();
    void imagePathNotARegularFile();
    void leftoversBesideTheTargetAreSwept();
    void temporaryDirectories_data();
    void temporaryDirectories();
    void outputDirectoryNotWritable();
    void unreadableEntriesAreReported_data();
    void unreadableEntriesAreReported();
    void xorrisoLeavesOutExactlyTheUnreadable();
    void refusedBeforeAnythingIsWritten_data();
    void refusedBeforeAnythingIsWritten();
    void privateEntriesAskedAbout_data();
    void privateEntriesAskedAbout();
    void successDetailsBySection_data();
    void successDetailsBySection();
    void questionNotAnsweredYes_data();
    void questionNotAnsweredYes();
    void unforeseenSkip_data();
    void unforeseenSkip();
    void tightSpaceDecidedByTheBuildersCount_data();
    void tightSpaceDecidedByTheBuildersCount();
    void diskFullDuringTheBuild_data();
    void diskFullDuringTheBuild();
    void jolietNameChangesAreListed();
    void fileRewrittenDuringTheBuild();
    void builderChoice_data();
    void builderChoice();
    void folderThroughALink_data();
    void folderThroughALink();
    void shortenedIsoNamesCounted_data();
    void shortenedIsoNamesCounted();
    void bootFilesTold_data();
    void bootFilesTold();
    void xorrisoNamesVerifiedAndTold();
    void damagedImageIsABuilderFailure_data();
    void damagedImageIsABuilderFailure();
    void flushedBeforeItReplaces_data();
    void flushedBeforeItReplaces();
    void linkTargetsByTheEmbeddedVersion_data();
    void linkTargetsByTheEmbeddedVersion();
    void reproducibleWithSourceDateEpoch();
    void xorrisoImageAsItsArgumentsSay();
    void sourceDateEpochChecked_data();
    void sourceDateEpochChecked();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }
    // A failed check inside this helper returns from the helper alone, so the calling test goes on
    // after it and may report further failures.
    void expectCleanFailure(const BuildRun& build, const QString& fragment);
    QStringList leftInTemp() const { return TestSupport::entriesOf(m_temp->path()); }

    std::unique_ptr<QTemporaryDir> m_work;
    std::unique_ptr<QTemporaryDir> m_temp;
    QByteArray m_savedTmpdir;
    ImageBuildSettings m_quick;
    // The embedded builder, telling its progress many times over on 25 MB.
    ImageBuildSettings m_paced;
};

void TestImageBuildJob::initTestCase()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_paced.builderResource = TestSupport::PacedBuilder;
}

void TestImageBuildJob::init()
{
    // Each test starts from an empty work directory; the data functions name paths in it.
    for (const QString& entry : TestSupport::entriesOf(m_work->path())) {
        // Rights come back first, because an earlier row may have left a folder that cannot be
        // listed or written, and removing its content would then fail.
        QFileInfo info(m_work->filePath(entry));
        QFile::setPermissions(info.filePath(),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // isDir() follows links, so a link to a folder must be told apart here: it is removed as a
        // link, and what it points to is left alone.
        if (info.isDir() && !info.isSymLink())
            QVERIFY(QDir(info.filePath()).removeRecursively());
        else
            QVERIFY(QFile::remove(info.filePath()));
    }
    // A temporary directory of the test's own, so leftovers can be checked exactly.
    m_temp = std::make_unique<QTemporaryDir>();
    QVERIFY(m_temp->isValid());
    m_savedTmpdir = qgetenv("TMPDIR");
    // Set after the new directory was checked, so that the builds of this run, in this process and
    // its children, put their temporary files where leftInTemp() looks.
    qputenv("TMPDIR", QFile::encodeName(m_temp->path()));
}

void TestImageBuildJob::cleanup()
{
    // The variable goes back before its directory is removed, so it does not name a directory that
    // no longer exists.
    qputenv("TMPDIR", m_savedTmpdir);
    m_temp.reset();
}

// What every failed or stopped build has to look like: one error and no success message, an
// outcome that exists but did not succeed, an empty temporary directory and no staging directory
// beside the target. It does not check the target itself, because some tests have an earlier image
// there and others have none; the callers do that.
void TestImageBuildJob::expectCleanFailure(const BuildRun& build, const QString& fragment)
{
    QVERIFY(build.messages.isEmpty());
    QCOMPARE(build.errors.size(), 1);
    QVERIFY2(build.errors.first().text.contains(fragment), qPrintable(build.errors.first().text));
    // A message ends as a full sentence or with a closing parenthesis, never in the middle of the
    // builder's output.
    QVERIFY(build.errors.first().text.endsWith(u'.') || build.errors.first().text.endsWith(u')'));
    QVERIFY(build.outcome && !build.outcome->succeeded());
    QCOMPARE(leftInTemp(), QStringList());
    // The staging directories begin with a dot, so QDir lists them only with the Hidden flag;
    // without it this check would pass whatever was left.
    const QStringList partial =
        QDir(outputDirectory(build.output))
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

    BuildRun build;
    build.folder = folder;
    build.output = path(QStringLiteral("out/image.iso"));
    build.label = QStringLiteral("Été 2026");
    QDir().mkpath(path(QStringLiteral("out")));
    build.run(m_paced);

    QVERIFY2(build.errors.isEmpty(),
             qPrintable(build.errors.value(0).text + build.errors.value(0).details));
    QCOMPARE(build.messages.size(), 1);
    QCOMPARE(build.outcome->builder, embeddedBuilders().first());
    const BuildRun::Message done = build.messages.first();
    // Every file was read back from the image and compared with the folder.
    QCOMPARE(done.text, QStringLiteral("All Done !\nThe image was read back and verified: 4 files "
                                       "and %1 bytes compared with the folder.")
                                .arg(QLocale(QLocale::English).toString(folderSize(folder))) +
                            onlyBuilderSentence());
    QCOMPARE(done.details, QString());

    // The progress is busy until the builder's first percentage and moves forward through its
    // lines with their text, as far as both the builder and the verification that follows it
    // have come, to 100.
    QVERIFY(build.progress.first().busy);
    QVERIFY(!build.progress.last().busy);
    QVERIFY2(build.percents.size() >= 2, qPrintable(QString::number(build.percents.size())));
    const QList<int> during = build.percents;
    const QList<QList<int>> phases = TestSupport::ascendingRuns(during);
    QVERIFY(phases.size() <= 2); // the builder, then what is left of the verification
    QCOMPARE(phases.last().last(), 100);
    QVERIFY(during.first() > 0 && during.first() < 100);
    QCOMPARE(build.steps.first(2), QList<BuildStep>({BuildStep::Checking, BuildStep::Building}));
    // Each of the builder's figures, read from its lines as its builder reads them, reached the
    // bar, the first one first; from the builder's second report on, with a finish of the
    // program's own whether or not the builder's line gave one.
    const ImageBuilder& builder = imageBuilder(build.outcome->builder);
    QStringList builderFigures;
    for (const QByteArray& line : build.builderLines) {
        const BuilderLine read = builder.classifyLine(line, builderFolderPrefix(folder));
        if (read.kind == BuilderLine::Kind::Progress)
            builderFigures.append(buildProgressText({false, read.percent, std::nullopt}));
    }
    QVERIFY(!builderFigures.isEmpty());
    QVERIFY(build.progressTexts.first().startsWith(builderFigures.first()));
    for (const QString& figure : builderFigures) {
        const bool shown = std::any_of(
            build.progressTexts.cbegin(), build.progressTexts.cend(),
            [&figure](const QString& text) { return text.section(u' ', 0, 1) == figure; });
        QVERIFY2(shown, qPrintable(figure));
    }
    // The finish, once shown, stays until the builder is done.
    const auto withFinish = [](const QString& text) {
        return text.contains(QStringLiteral(" — fin estimée à "));
    };
    const auto firstFinish =
        std::find_if(build.progressTexts.cbegin(), build.progressTexts.cend(), withFinish);
    const auto afterFinishes =
        std::find_if_not(firstFinish, build.progressTexts.cend(), withFinish);
    QVERIFY2(std::none_of(afterFinishes, build.progressTexts.cend(), withFinish),
             qPrintable(build.progressTexts.join(u'\n')));
    QVERIFY2(std::distance(firstFinish, afterFinishes) >=
                 std::max<qsizetype>(1, builderFigures.size() / 2),
             qPrintable(build.progressTexts.join(u'\n')));

    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path(QStringLiteral("out"))),
             QStringList{QStringLiteral("image.iso")});
    struct stat status
    {};
    QCOMPARE(::stat(QFile::encodeName(build.output).constData(), &status), 0);
    QCOMPARE(status.st_mode & 0777, newFileMode());

    const QString info = QString::fromUtf8(TestSupport::isoinfo({"-d", "-i", build.output}));
    QVERIFY2(info.contains(QStringLiteral("Volume id: Été 2026")), qPrintable(info));
    QVERIFY(info.contains(QStringLiteral("Joliet")));
    QVERIFY(info.contains(QStringLiteral("Rock Ridge")));
    QCOMPARE(jolietVolumeId(build.output), QStringLiteral("Été 2026"));

    const QStringList expectedNames = {"/big.bin", "/deep/er/été à noël.txt", "/empty",
                                       "/with blank/and \"quotes\".txt", "/empty folder"};
    const QString rockRidge =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-f", "-i", build.output}));
    const QString joliet = QString::fromLatin1(
        TestSupport::isoinfo({"-J", "-j", "iso8859-1", "-f", "-i", build.output}));
    for (const QString& name : expectedNames) {
        QVERIFY2(rockRidge.contains(name), qPrintable(name + "\n" + rockRidge));
        QVERIFY2(joliet.contains(name), qPrintable(name + "\n" + joliet));
    }
}

void TestImageBuildJob::labelInALegacyCharset()
{
    writeFile(path("source/a.txt"), "a");
    BuildRun build;
    build.folder = path("source");
    build.output = path("latin.iso");
    build.charset = QStringLiteral("iso8859-15 "); // an item with its trailing blank
    // The euro sign exists in iso8859-15 but not in iso8859-1, where the same byte is another
    // character. A mix-up of the two charsets would therefore show in the Joliet name, which the
    // accents alone would not reveal.
    build.label = QStringLiteral("Été €");
    build.run(m_quick);
    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    QCOMPARE(jolietVolumeId(build.output), QStringLiteral("Été €"));
}

void TestImageBuildJob::visibleBuilderOutput()
{
    writeFile(path("source/a.txt"), "a");
    BuildRun build;
    build.folder = path("source");
    build.output = path("visible.iso");
    build.hide = false;
    build.run(m_quick);
    QVERIFY(build.errors.isEmpty());
    // Only the first line is fixed here: the lines after it tell what was verified and how many
    // bytes were compared.
    QCOMPARE(build.messages.value(0).text.section('\n', 0, 0), QStringLiteral("All Done !"));
    // Without the builder's lines the bar stays busy while it runs, then shows how far the
    // reading back is.
    QVERIFY(build.progress.first().busy);
    QVERIFY(!build.percents.isEmpty());
    // The estimated end comes from the builder's own lines, which are not read in this mode, so no
    // text may show one.
    QVERIFY(build.progressTexts.filter(QStringLiteral("fin estimée")).isEmpty());
    QVERIFY(QFileInfo(build.output).size() > 0);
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
    // English locale data put a space before "PM" up to Qt 6.7, a narrow no-break one since.
    const QString beforePm =
        QLocale(QLocale::English, QLocale::UnitedStates).timeFormat().contains(u'\u202f')
            ? u"\u202f"_s
            : u" "_s;
    QTest::newRow("english: 12-hour clock") << 99 << afternoon << "en_US"
                                            << "99 % — fin estimée à 2:32:05" + beforePm + "PM";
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
    // The estimate is left unset for an invalid date, as it is when the builder gave none, and the
    // text then ends after the percentage.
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
    // With both paths missing, the folder is asked for first and a single message is shown.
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
    // An image written inside the folder would become part of what it is made from, so the path is
    // refused at any depth, as the next row shows one level down.
    QTest::newRow("output in the folder") << source << source + "/o.iso"
                                          << "UTF-8"
                                          << "x"
                                          << "Select an output path out of the folder path";
    QTest::newRow("output below the folder") << source << source + "/sub/o.iso"
                                             << "UTF-8"
                                             << "x"
                                             << "Select an output path out of the folder path";
    // Latin-1 has no Cyrillic letters, so the label has no form in that charset, and the message
    // names both things the user can change.
    QTest::newRow("label not in the charset")
        << source << path("o.iso") << "iso8859-1"
        << "Дом"
        << "The volume label \"Дом\" cannot be written in the charset iso8859-1. Change the label "
           "or the charset.";
    // The limit counts bytes, not characters: 20 times é is below 32 characters, but each takes
    // two bytes in UTF-8, which makes 40.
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

    // The folder and its subfolder both have to exist, so that the rows with an output inside them
    // are refused for the path and not for a missing folder.
    writeFile(path("source/sub/a.txt"), "a");
    BuildRun build;
    build.folder = folder;
    build.output = output;
    build.charset = charset;
    build.label = label;
    build.run(m_quick);

    // These refusals come as a message and not as an error, because something the user entered has
    // to be changed before a job can start.
    QCOMPARE(build.messages.size(), 1);
    QCOMPARE(build.messages.first().text, message);
    QVERIFY(build.errors.isEmpty());
    QVERIFY(!build.outcome); // refused before any job
    QVERIFY(build.progress.isEmpty());
    QCOMPARE(leftInTemp(), QStringList());
    // The row without an output has no path to look up, so it passes on the first condition.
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
    const QString builder; // the embedded one that the job chooses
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
    QTest::newRow("folder missing")
        << builder << "UTF-8" << path("absent") << output
        << (xorrisoAlone() ? "Cannot determine attributes of source file '" + path("absent") +
                                 "' : No such file or directory"
                           : "No such file or directory. Invalid node");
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
    BuildRun build;
    build.folder = folder;
    build.output = output;
    build.charset = charset;
    // A copy, so that the row's builder does not stay in m_quick for the tests that follow.
    ImageBuildSettings settings = m_quick;
    settings.builderResource = builder;
    build.run(settings);

    // The same checks hold for each row, wherever in the job the failure comes: one error that
    // contains the row's text, and nothing left behind.
    expectCleanFailure(build, error);
    QVERIFY(!QFileInfo::exists(output));
}

void TestImageBuildJob::existingImageSurvivesAFailedBuild()
{
    writeFile(path("source/a.txt"), "a");
    // Any change to these bytes would show that the build touched the target before the new image
    // was complete.
    const QByteArray precious("an image made earlier\n");
    writeFile(path("out.iso"), precious);
    BuildRun build;
    build.folder = path("source");
    build.output = path("out.iso");
    ImageBuildSettings crashing = m_quick;
    crashing.builderResource = QStringLiteral("crasher");
    build.run(crashing);

    expectCleanFailure(build, QStringLiteral("The image builder crashed"));
    // What the builder printed last is kept with the error, so the user can see why it crashed.
    QVERIFY(build.errors.first().details.contains(QStringLiteral("about to crash")));
    QCOMPARE(TestSupport::readFile(build.output), precious);
}

void TestImageBuildJob::existingImageIsReplacedOnSuccess()
{
    writeFile(path("source/a.txt"), "a");
    writeFile(path("out.iso"), "old");
    BuildRun build;
    build.folder = path("source");
    build.output = path("out.iso");
    build.run(m_quick);
    QVERIFY(build.errors.isEmpty());
    // The old content was three bytes and no image, so a listing that holds the file proves that
    // the target is the new one.
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", build.output});
    QVERIFY2(listing.contains("/a.txt"), listing.constData());
}

void TestImageBuildJob::twoJobsAtOnce()
{
    writeFile(path("one/big.bin"), QByteArray(25'000'000, '1'));
    writeFile(path("two/small.txt"), "2");
    BuildRun second;
    second.folder = path("two");
    second.output = path("two.iso");

    BuildRun first;
    first.folder = path("one");
    first.output = path("one.iso");
    // The second build starts while the first one's builder is still writing.
    bool secondStarted = false;
    first.onProgress = [&](int position) {
        if (position > 0 && position < 100 && !std::exchange(secondStarted, true))
            second.start(m_quick);
    };
    first.run(m_paced);
    QVERIFY(secondStarted);
    second.waitForEnd();

    for (const BuildRun* build : {&first, &second}) {
        QVERIFY2(build->errors.isEmpty(), qPrintable(build->errors.value(0).text));
        QCOMPARE(build->messages.value(0).text.section('\n', 0, 0), QStringLiteral("All Done !"));
    }
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", first.output}).contains("/big.bin"));
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", second.output}).contains("/small.txt"));
    QCOMPARE(leftInTemp(), QStringList());
}

void TestImageBuildJob::stopped_data()
{
    QTest::addColumn<QString>("when");
    QTest::addColumn<int>("signalNumber"); // sent to the builder alone; 0: the job is cancelled

    QTest::newRow("as it starts") << "start" << 0;
    QTest::newRow("while the builder writes and the verification follows it") << "writing" << 0;
    // As Ctrl+C in a terminal, which reaches the builder too: it may end first.
    QTest::newRow("the builder interrupted") << "writing" << SIGINT;
    QTest::newRow("the builder terminated") << "writing" << SIGTERM;
    QTest::newRow("the builder hung up") << "writing" << SIGHUP;
}

void TestImageBuildJob::stopped()
{
    QFETCH(QString, when);
    QFETCH(int, signalNumber);

    writeFile(path("source/big.bin"), QByteArray(25'000'000, 'x'));
    // The signal must find the builder still writing: genisoimage, which runs unpaced, is done
    // with 25 MB before its first line has been read.
    if (signalNumber != 0)
        TestSupport::writeSparseFile(path("source/huge.bin"), qint64(1) << 30);
    const QByteArray earlier("an image made earlier\n");
    writeFile(path("out/image.iso"), earlier);
    BuildRun build;
    build.folder = path("source");
    build.output = path("out/image.iso");
    bool signalled = false;
    build.onProgress = [&](int position) {
        if (position <= 0 || position >= 100 || build.steps.last() != BuildStep::Building)
            return;
        if (signalNumber == 0) {
            build.job->cancel();
        } else if (!std::exchange(signalled, true)) {
            const qint64 builder =
                TestSupport::childRunningAProgram(QCoreApplication::applicationPid());
            QVERIFY(builder > 0);
            QCOMPARE(::kill(pid_t(builder), signalNumber), 0);
        }
    };
    build.run(m_paced, when == "start");
    QCOMPARE(signalled, signalNumber != 0);

    expectCleanFailure(build,
                       "The build was stopped; the image " + build.output + " was not written.");
    // A build that was never stopped has no error to read.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(build.errors.first().text.count(u'\n'), 0);
    QCOMPARE(TestSupport::readFile(build.output), earlier);
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
    QCOMPARE(TestSupport::childProcesses(QCoreApplication::applicationPid()), QList<qint64>());
}

void TestImageBuildJob::longestImageNames_data()
{
    QTest::addColumn<QString>("name");

    // 255 bytes, the longest name of most Linux file systems.
    QTest::newRow("ASCII") << QString(251, u'n') + ".iso";
    // 125 times two bytes and the five of "x.iso" make 255 as well, with only 130 characters, so
    // counting characters instead of bytes would show here.
    QTest::newRow("two-byte characters") << QString(125, u'é') + "x.iso";
}

void TestImageBuildJob::longestImageNames()
{
    QFETCH(QString, name);
    // Checks the row itself: in a file name encoding where é is not two bytes, the name would not
    // have the length that the test is about.
    QCOMPARE(QFile::encodeName(name).size(), 255);

    writeFile(path("source/a.txt"), "a");
    BuildRun build;
    build.folder = path("source");
    build.output = path("out/" + name);
    QDir().mkpath(path("out"));
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    QCOMPARE(build.messages.value(0).text.section('\n', 0, 0), QStringLiteral("All Done !"));
    // The name leaves no room for one more byte, so a temporary file named after the image with
    // something added could not even be created.
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{name});
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", build.output}).contains("/a.txt"));
}

void TestImageBuildJob::replacedImageKeepsItsPermissions_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<bool>("ownedByNobody");

    QTest::newRow("private") << 0600 << false;
    // Replacing a file takes write permission for its folder and not for the file, so a read-only
    // image can be replaced, and the new one has to be read-only again.
    QTest::newRow("read-only") << 0444 << false;
    QTest::newRow("someone else's, group-readable") << 0640 << true;
}

void TestImageBuildJob::replacedImageKeepsItsPermissions()
{
    QFETCH(int, mode);
    QFETCH(bool, ownedByNobody);

    // The user that most Linux systems call nobody; any user other than the one running the test
    // would serve.
    constexpr uid_t Nobody = 65534;
    writeFile(path("source/a.txt"), "a");
    writeFile(path("out.iso"), "old");
    const QByteArray target = QFile::encodeName(path("out.iso"));
    QCOMPARE(::chmod(target.constData(), mode_t(mode)), 0);
    if (ownedByNobody) {
        // Without root, chown() to another user fails, so this row is skipped while the other two
        // still run.
        if (!TestSupport::runningAsRoot())
            QSKIP("only root can give a file to another user");
        QCOMPARE(::chown(target.constData(), Nobody, Nobody), 0);
    }
    struct stat before
    {};
    QCOMPARE(::stat(target.constData(), &before), 0);

    BuildRun build;
    build.folder = path("source");
    build.output = path("out.iso");
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    struct stat after
    {};
    QCOMPARE(::stat(target.constData(), &after), 0);
    // Moving a new file over the old name changes the inode number, while writing into the old
    // file would keep it.
    QVERIFY(after.st_ino != before.st_ino); // a new file, not the old one rewritten
    // The mask 07777 includes the set-id and sticky bits, so an extra bit added to the new file
    // would show too.
    QCOMPARE(after.st_mode & 07777, mode_t(mode));
    QCOMPARE(after.st_uid, before.st_uid);
    QCOMPARE(after.st_gid, before.st_gid);
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", build.output}).contains("/a.txt"));
}

// What stands at the image path and is no regular file is no earlier image: nothing it leads
// to may be touched, and the new image takes no mode from it.
void TestImageBuildJob::imagePathNotARegularFile_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("error"); // empty: the build succeeds

    QTest::newRow("a link to an earlier image") << "link to a file" << QString();
    QTest::newRow("a link to a folder holding a file") << "link to a folder" << QString();
    QTest::newRow("a folder holding a file") << "folder"
                                             << "Cannot write the image file";
}

void TestImageBuildJob::imagePathNotARegularFile()
{
    QFETCH(QString, kind);
    QFETCH(QString, error);

    writeFile(path("source/a.txt"), "a");
    const QString kept = kind == "link to a file" ? path("elsewhere/earlier.iso")
                                                  : path("elsewhere/folder/inside.txt");
    writeFile(kept, "not to be touched\n");
    QCOMPARE(::chmod(QFile::encodeName(kept).constData(), 0640), 0);
    const QString image = path("out/image.iso");
    QVERIFY(QDir().mkpath(path("out")));
    if (kind == "folder") {
        QVERIFY(QDir().mkpath(image));
        writeFile(image + "/inside.txt", "not to be touched\n");
    } else {
        const QString linked = kind == "link to a file" ? kept : QFileInfo(kept).path();
        QVERIFY(QFile::link(linked, image));
    }

    BuildRun build;
    build.folder = path("source");
    build.output = image;
    build.run(m_quick);

    QCOMPARE(TestSupport::readFile(kept), QByteArray("not to be touched\n"));
    struct stat keptStatus
    {};
    QCOMPARE(::stat(QFile::encodeName(kept).constData(), &keptStatus), 0);
    QCOMPARE(keptStatus.st_mode & 07777, mode_t(0640));
    if (!error.isEmpty()) {
        expectCleanFailure(build, error);
        QVERIFY(QFileInfo(image).isDir());
        QCOMPARE(TestSupport::readFile(image + "/inside.txt"), QByteArray("not to be touched\n"));
        return;
    }
    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    // The link itself gave way to the image, which has the mode of a new file.
    const QFileInfo written(image);
    QVERIFY(!written.isSymLink());
    QVERIFY(written.isFile());
    const mode_t mask = ::umask(0);
    ::umask(mask);
    struct stat status
    {};
    QCOMPARE(::stat(QFile::encodeName(image).constData(), &status), 0);
    QCOMPARE(status.st_mode & 07777, mode_t(0666 & ~mask));
    QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", image}).contains("/a.txt"));
}

void TestImageBuildJob::leftoversBesideTheTargetAreSwept()
{
    // What a build killed outright leaves: its staging directory with a partial image and an
    // unlocked lock file. Another copy's directory in use stays.
    const QString stale = path("out/.tavrenix-Ab12Cd");
    // writeFile() also makes the folder, and nothing locks this file, so the directory looks like
    // one whose owner is gone.
    writeFile(stale + "/.tavrenix.lock", {});
    writeFile(stale + "/image.iso", QByteArray(4096, 'p'));
    // The object stays alive until the test ends and with it the hold on its directory, so the
    // sweep has to tell the two directories apart by their use; the start of their names is the
    // same.
    const PrivateDirectory inUse(path("out"), QStringLiteral(".tavrenix-"));
    QVERIFY(inUse.isValid());
    writeFile(path("source/a.txt"), "a");

    BuildRun build;
    build.folder = path("source");
    build.output = path("out/image.iso");
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    // The directory in use and the new image are all that may be left. Both lists are sorted,
    // since the random part of the directory's name decides where it comes.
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
    // An empty error column means that the build has to succeed with one of the later directories.
    QTest::newRow("noexec temporary directory, the runtime directory serves") << "noexec"
                                                                              << "folder"
                                                                              << "missing"
                                                                              << "";
    QTest::newRow("the cache serves, made private") << "missing"
                                                    << "unset"
                                                    << "missing"
                                                    << "";
    // The unset runtime directory gets no line of its own, as there is no path to name. The cache
    // is a file here, so the folder that should be made in it cannot be.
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
        const unsigned long flags = kind == "noexec"      ? static_cast<unsigned long>(MS_NOEXEC)
                                    : kind == "read-only" ? static_cast<unsigned long>(MS_RDONLY)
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
    BuildRun build;
    build.folder = path("source");
    build.output = path("out.iso");
    build.run(m_quick);

    if (!error.isEmpty()) {
        QCOMPARE(build.errors.size(), 1);
        QCOMPARE(build.errors.first().text, error);
        QVERIFY(!QFileInfo::exists(build.output));
    } else {
        QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
        QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", build.output}).contains("/a.txt"));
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
}

void TestImageBuildJob::outputDirectoryNotWritable()
{
    // Root may write to a folder whatever its mode says, so as root the locked folder would stop
    // nothing and the build would succeed.
    RUN_UNPRIVILEGED_WHEN_ROOT();
    writeFile(path("source/a.txt"), "a");
    QDir().mkpath(path("locked"));
    // The folder can be listed and entered but not written to, so it is creating the image file
    // that fails.
    QFile::setPermissions(path("locked"), QFile::ReadOwner | QFile::ExeOwner);
    BuildRun build;
    build.folder = path("source");
    build.output = path("locked/out.iso");
    build.run(m_quick);
    expectCleanFailure(build, "Cannot create the image file in " + path("locked") + ": ");
    QVERIFY(!QFileInfo::exists(build.output));
}

void TestImageBuildJob::unreadableEntriesAreReported_data()
{
    QTest::addColumn<QStringList>("unreadable"); // folders end in '/'
    QTest::addColumn<bool>("nameClash");         // two names whose short forms clash
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("skippedLines");

    // genisoimage keeps a folder it cannot open, empty; xorriso is told to leave it out.
    const bool folderKept = !xorrisoAlone();
    const QString end = onlyBuilderSentence();
    const QString fileText = "1 file could not be read and is not in the image.";
    const QString folderText = folderKept ? "1 folder could not be read and is in the image, empty."
                                          : "1 folder could not be read and is not in the image.";
    // The reasons are genisoimage's, which reports each entry it skips; xorriso, told the
    // entries beforehand, reports none.
    const QString denied = folderKept ? ": Permission denied" : "";
    const QString lockedLine =
        folderKept ? "locked/: Permission denied (the folder is in the image, empty)" : "locked/";
    QTest::newRow("a file") << QStringList{"secret.txt"} << false << "All Done !\n" + fileText + end
                            << QStringList{"secret.txt" + denied};
    QTest::newRow("a folder") << QStringList{"locked/"} << false
                              << "All Done !\n" + folderText + end << QStringList{lockedLine};
    QTest::newRow("a file and a folder") << QStringList{"secret.txt", "locked/"} << false
                                         << "All Done !\n" + fileText + "\n" + folderText + end
                                         << QStringList{lockedLine, "secret.txt" + denied};
    QTest::newRow("before the other warnings")
        << QStringList{"sub/été.txt", "locked/"} << true
        << "All Done !\n" + fileText + "\n" + folderText + end
        << QStringList{lockedLine, "sub/été.txt" + denied};
    QTest::newRow("a name with a line break, shown on one line")
        << QStringList{"a\nb.txt", "secret.txt"} << false
        << "All Done !\n2 files could not be read and are not in the image." + end
        << QStringList{"a\\x0Ab.txt" + denied, "secret.txt" + denied};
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
    UnreadableEntries closed(source, unreadable);
    QVERIFY(closed.close());

    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.answerYes = true; // build without them
    build.run(m_quick);

    // Asked first, with the entries named; then told again in the closing box.
    QCOMPARE(build.questions.size(), 1);
    QVERIFY2(build.questions.first().text.contains(QStringLiteral("cannot be read")),
             qPrintable(build.questions.first().text));
    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    QCOMPARE(build.messages.size(), 1);
    // Verified without the entries left out, which the box then counts.
    QStringList shown = build.messages.first().text.split('\n');
    QVERIFY2(shown.value(1).startsWith("The image was read back and verified: "),
             qPrintable(shown.value(1)));
    shown.removeAt(1);
    QCOMPARE(shown.join('\n'), text);
    // The entries come first under their heading, then the ISO 9660 names cut short, counted
    // from the image.
    const QString details = build.messages.first().details;
    const QStringList sections = details.split(QStringLiteral("\n\n"));
    QCOMPARE(sections.first().split('\n'),
             QStringList{QStringLiteral("Files and folders that could not be read (%1):")
                             .arg(skippedLines.size())} +
                 skippedLines);
    // Both long names are cut to 31 characters, by either builder; genisoimage also renumbers
    // one, which is no more news.
    QCOMPARE(sections.size(), nameClash ? 2 : 1);
    if (nameClash) {
        QCOMPARE(sections.last(), "2 entries got a shortened ISO 9660 name, which Rock Ridge and "
                                  "Joliet readers do not show.");
    }

    const QStringList listing =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-f", "-i", build.output})).split('\n');
    QVERIFY(listing.contains("/readable.txt"));
    for (const QString& entry : unreadable) {
        const QString inImage = "/" + entry.chopped(entry.endsWith('/') ? 1 : 0);
        // A folder that genisoimage cannot open is kept, empty; a file that cannot be read, and
        // a folder that xorriso was told to leave out, are not in the image.
        QCOMPARE(listing.contains(inImage), entry.endsWith('/') && !xorrisoAlone());
        QVERIFY(!listing.contains(inImage + "/inside.txt"));
    }
}

// xorriso stops at an entry it cannot read, so it is told each one by its path: names that
// read as patterns leave out themselves alone, never a readable name they would match.
void TestImageBuildJob::xorrisoLeavesOutExactlyTheUnreadable()
{
    if (!isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    RUN_UNPRIVILEGED_WHEN_ROOT();
    const QString source = path("source");
    const QStringList unreadable{"a*b.txt", "c?d.txt", "[e]f.txt", "g\\h.txt", "[x]/"};
    const QStringList readable{"aXb.txt", "cZd.txt", "ef.txt", "gh.txt", "x/in.txt"};
    for (const QString& entry : readable)
        writeFile(source + "/" + entry, "a");
    UnreadableEntries closed(source, unreadable);
    QVERIFY(closed.close());

    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.builder = BuilderKind::Xorriso;
    build.answerYes = true;
    build.run(m_quick);

    QCOMPARE(build.questions.size(), 1);
    QVERIFY2(build.errors.isEmpty(),
             qPrintable(build.errors.value(0).text + build.errors.value(0).details));
    QCOMPARE(build.messages.size(), 1);
    QVERIFY2(build.messages.first().text.contains("could not be read"),
             qPrintable(build.messages.first().text));
    const QStringList listing =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-f", "-i", build.output})).split('\n');
    for (const QString& entry : readable)
        QVERIFY2(listing.contains("/" + entry), qPrintable(entry));
    for (const QString& entry : unreadable)
        QVERIFY2(!listing.contains("/" + entry.chopped(entry.endsWith('/') ? 1 : 0)),
                 qPrintable(entry));
}

void TestImageBuildJob::refusedBeforeAnythingIsWritten_data()
{
    QTest::addColumn<QList<QByteArray>>("files"); // raw relative paths
    QTest::addColumn<QString>("reason");

    // The byte E9 is é in Latin-1. In UTF-8 it opens a sequence of three bytes, and the dot that
    // follows cannot continue it, so the name is not valid.
    QTest::newRow("a Latin-1 name with UTF-8")
        << QList<QByteArray>{"caf\xe9.txt", "plain.txt"} << "1 name is not valid UTF-8";
    // Joliet does not allow a colon and gets an underscore in its place, so both files would be
    // called a_b there.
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
    BuildRun build;
    build.folder = source;
    build.output = path("out/image.iso");
    // The row is known by the end of its name, so renaming it would leave the choice of the
    // builder free and the build could succeed.
    if (QString::fromLatin1(QTest::currentDataTag())
            .endsWith(QLatin1String("genisoimage forced"))) {
        if (!isBuilderEmbedded(BuilderKind::Genisoimage))
            QSKIP("this build does not embed genisoimage");
        build.builder = BuilderKind::Genisoimage;
    }
    // Made after init() has set up the temporary directory and before the build, so it sees all
    // that is created there, even what is gone by the end.
    const CreatedNames created(m_temp->path());
    QVERIFY(created.isWatching());
    build.run(m_quick);

    QVERIFY(build.messages.isEmpty());
    QCOMPARE(build.errors.size(), 1);
    const QString text = build.errors.first().text;
    QVERIFY2(text.startsWith("The image cannot be built:\n") && text.contains(reason),
             qPrintable(text));
    // Refused and not Failed: the check found the reason before a builder was started.
    QCOMPARE(build.outcome->result, BuildOutcome::Result::Refused);
    QCOMPARE(leftInTemp(), QStringList());
    // Refused before the builder was unpacked or an image staged.
    QCOMPARE(created.names(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
}

void TestImageBuildJob::questionNotAnsweredYes_data()
{
    QTest::addColumn<bool>("stopped"); // else answered No

    QTest::newRow("answered No") << false;
    QTest::newRow("stopped while it waits") << true;
}

void TestImageBuildJob::questionNotAnsweredYes()
{
    RUN_UNPRIVILEGED_WHEN_ROOT();
    QFETCH(bool, stopped);

    const QString source = path("source");
    writeFile(source + "/readable.txt", "a");
    UnreadableEntries closed(source, {"secret.txt", "locked/"});
    QVERIFY(closed.close());
    QDir().mkpath(path("out"));
    BuildRun build;
    build.folder = source;
    build.output = path("out/image.iso");
    build.onQuestion = [stopped](ImageBuildJob& job) {
        if (stopped)
            job.cancel();
        else
            job.answerQuestion(false);
        // Once ended, a late answer changes nothing.
        job.answerQuestion(true);
        job.cancel();
    };
    const CreatedNames created(m_temp->path());
    QVERIFY(created.isWatching());
    build.run(m_quick);

    QCOMPARE(build.questions.size(), 1);
    const QString question = build.questions.first().text;
    QVERIFY2(question.contains("secret.txt") && question.contains("locked/"), qPrintable(question));
    QCOMPARE(build.steps, QList<BuildStep>({BuildStep::Checking, BuildStep::Asking}));
    QVERIFY(build.messages.isEmpty());
    if (stopped) {
        QCOMPARE(build.outcome->result, BuildOutcome::Result::Stopped);
        QCOMPARE(build.errors.size(), 1);
        QCOMPARE(build.errors.first().text,
                 "The build was stopped; the image " + build.output + " was not written.");
    } else {
        // No is the user's choice, not a failure: nothing more is said.
        QCOMPARE(build.outcome->result, BuildOutcome::Result::Declined);
        QVERIFY(build.errors.isEmpty());
    }
    // Nothing was made.
    QCOMPARE(created.names(), QStringList());
    QCOMPARE(leftInTemp(), QStringList());
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
}

// Others may not read a private file or open a private folder on disk; in the image everyone
// may. The question names them (beside the unreadable ones, in one question): Yes builds with
// them and the box counts them, No builds nothing.
void TestImageBuildJob::privateEntriesAskedAbout_data()
{
    QTest::addColumn<bool>("withUnreadable");
    QTest::addColumn<bool>("answerYes");

    QTest::newRow("private, yes") << false << true;
    QTest::newRow("private, no") << false << false;
    QTest::newRow("private and unreadable, yes") << true << true;
    QTest::newRow("private and unreadable, no") << true << false;
}

void TestImageBuildJob::privateEntriesAskedAbout()
{
    QFETCH(bool, withUnreadable);
    QFETCH(bool, answerYes);
    // Needed only for the rows with an unreadable file. Private entries can be read by their
    // owner, so those rows work as root too.
    if (withUnreadable)
        RUN_UNPRIVILEGED_WHEN_ROOT();

    const QString source = path("source");
    writeFile(source + "/readable.txt", "a");
    writeFile(source + "/id_rsa", "key");
    writeFile(source + "/.ssh/known_hosts", "hosts");
    // Modes 0600 and 0700: the owner can read both, so nothing has to be left out and the question
    // is only about who may read them in the image.
    QFile::setPermissions(source + "/id_rsa", QFile::ReadOwner | QFile::WriteOwner);
    QFile::setPermissions(source + "/.ssh", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    if (withUnreadable) {
        writeFile(source + "/locked.txt", "hidden");
        QFile::setPermissions(source + "/locked.txt", {});
    }
    QDir().mkpath(path("out"));
    BuildRun build;
    build.folder = source;
    build.output = path("out/image.iso");
    build.answerYes = answerYes;
    build.run(m_quick);

    QCOMPARE(build.questions.size(), 1);
    const QString question = build.questions.first().text;
    // Exactly one file and one folder are counted. .ssh/known_hosts is not named by itself,
    // because the private folder that holds it stands for it.
    QVERIFY2(question.contains("1 file and 1 folder are private") &&
                 question.contains("\n    .ssh/\n    id_rsa\n"),
             qPrintable(question));
    // One question covers both subjects: the words about unreadable files appear in it exactly
    // when the row has one.
    QCOMPARE(question.contains("1 file cannot be read"), withUnreadable);
    QVERIFY(build.errors.isEmpty());
    // No ends the build without an image, and the checks on the box and the image below would have
    // nothing to look at.
    if (!answerYes) {
        QCOMPARE(build.outcome->result, BuildOutcome::Result::Declined);
        QVERIFY(build.messages.isEmpty());
        QCOMPARE(TestSupport::entriesOf(path("out")), QStringList());
        return;
    }
    QCOMPARE(build.messages.size(), 1);
    const BuildRun::Message& done = build.messages.first();
    QVERIFY2(done.text.contains("\n1 private file and 1 private folder that others may not read "
                                "on disk are readable by everyone in the image, with what the "
                                "folders hold."),
             qPrintable(done.text));
    QVERIFY2(done.details.contains("Private files and folders, readable by everyone in the image "
                                   "(2):\n.ssh/\nid_rsa"),
             qPrintable(done.details));
    // As told: the image holds them, readable by everyone.
    const QString listing =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-l", "-i", build.output}));
    // The file had mode 0600 on disk and the folder 0700. In the image everyone may read both,
    // which is what the question announced.
    QVERIFY2(listing.contains(QRegularExpression("-r--r--r-- .* id_rsa")), qPrintable(listing));
    QVERIFY2(listing.contains(QRegularExpression("dr-xr-xr-x .* \\.ssh")), qPrintable(listing));
    // The unreadable file is left out after a Yes, and in the other row it was never made.
    QCOMPARE(listing.contains("locked.txt"), false);
}

// The success box's details, composed from the outcome alone: each kind under its heading,
// long lists cut with a count, the shortened ISO 9660 names counted in one line.
void TestImageBuildJob::successDetailsBySection_data()
{
    QTest::addColumn<qsizetype>("skipped");
    QTest::addColumn<qsizetype>("messages");
    QTest::addColumn<qint64>("shortNames");
    QTest::addColumn<QString>("details");

    QTest::newRow("nothing to tell") << qsizetype(0) << qsizetype(0) << qint64(0) << QString();
    QTest::newRow("unreadable entries") << qsizetype(2) << qsizetype(0) << qint64(0)
                                        << "Files and folders that could not be read (2):\n"
                                           ".pwd.lock: Permission denied\n"
                                           "e1: Permission denied";
    QTest::newRow("short names only")
        << qsizetype(0) << qsizetype(0) << qint64(11'750)
        << "11,750 entries got a shortened ISO 9660 name, which Rock Ridge and Joliet readers "
           "do not show.";
    QTest::newRow("everything")
        << qsizetype(1) << qsizetype(2) << qint64(1)
        << "Files and folders that could not be read (1):\n"
           ".pwd.lock: Permission denied\n\n"
           "1 entry got a shortened ISO 9660 name, which Rock Ridge and Joliet readers do not "
           "show.\n\n"
           "Messages of the image builder (2):\n"
           "genisoimage: Warning 0\n"
           "genisoimage: Warning 1";
    // A large folder's details: the first MaxDetailItems of each kind, the rest counted.
    QStringList cut = {"Files and folders that could not be read (250):",
                       ".pwd.lock: Permission denied"};
    for (qsizetype i = 1; i < MaxDetailItems; ++i)
        cut.append("e" + QString::number(i) + ": Permission denied");
    cut.append("… and 50 more, not listed");
    cut.append(QString());
    cut.append("11,750 entries got a shortened ISO 9660 name, which Rock Ridge and Joliet readers "
               "do not show.");
    cut.append(QString());
    cut.append("Messages of the image builder (240):");
    for (qsizetype i = 0; i < MaxDetailItems; ++i)
        cut.append("genisoimage: Warning " + QString::number(i));
    cut.append("… and 40 more, not listed");
    QTest::newRow("long lists cut")
        << qsizetype(250) << qsizetype(240) << qint64(11'750) << cut.join('\n');
}

void TestImageBuildJob::successDetailsBySection()
{
    QFETCH(qsizetype, skipped);
    QFETCH(qsizetype, messages);
    QFETCH(qint64, shortNames);

    // Filled in by hand and not by a build, so large counts cost nothing and the text depends on
    // these fields alone.
    BuildOutcome outcome;
    outcome.result = BuildOutcome::Result::Succeeded;
    for (qsizetype i = 0; i < skipped; ++i)
        outcome.skipped.append({i == 0 ? QStringLiteral(".pwd.lock") : "e" + QString::number(i),
                                false, QStringLiteral("Permission denied")});
    for (qsizetype i = 0; i < messages; ++i)
        outcome.builderMessages.append("genisoimage: Warning " + QString::number(i));
    outcome.shortNames = shortNames;
    // QTEST fetches the expected value from the column with this name, so there is no QFETCH for
    // it.
    QTEST(outcomeMessage(outcome).details, "details");
}

void TestImageBuildJob::unforeseenSkip_data()
{
    QTest::addColumn<bool>("stopped"); // while the image is verified

    QTest::newRow("read back without it") << false;
    QTest::newRow("stopped while verifying") << true;
}

// A file readable when the folder was checked, unreadable by the time the builder reads it:
// genisoimage leaves it out, which the check did not foresee; xorriso fails on it.
void TestImageBuildJob::unforeseenSkip()
{
    QFETCH(bool, stopped);
    if (stopped && xorrisoAlone())
        QSKIP("xorriso fails on such an entry: no image is read back, so none is stopped");
    RUN_UNPRIVILEGED_WHEN_ROOT();

    const QString source = path("source");
    writeFile(source + "/big.bin", QByteArray(4'000'000, 'x'));
    writeFile(source + "/readable.txt", "a");
    writeFile(source + "/late.txt", "soon unreadable");
    const auto restore = qScopeGuard(
        [&] { QFile::setPermissions(source + "/late.txt", QFile::ReadOwner | QFile::WriteOwner); });
    const QByteArray earlier("an image made earlier\n");
    writeFile(path("out/image.iso"), earlier);
    BuildRun build;
    build.folder = source;
    build.output = path("out/image.iso");
    build.onStep = [&](BuildStep step) {
        if (step == BuildStep::Building)
            QVERIFY(QFile::setPermissions(source + "/late.txt", {}));
        if (step == BuildStep::Verifying && stopped)
            build.job->cancel();
    };
    build.run(m_quick);

    QVERIFY(build.outcome);
    if (build.outcome->builder == BuilderKind::Xorriso) {
        // xorriso fails on an entry it cannot read that it was not told of, and names it.
        expectCleanFailure(build, "The image builder failed with exit code ");
        QVERIFY2(build.errors.first().text.contains("'/late.txt'"),
                 qPrintable(build.errors.first().text));
        QCOMPARE(TestSupport::readFile(build.output), earlier);
        QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
        return;
    }
    // The read back always comes after the builder, in the step of its own.
    QCOMPARE(build.steps,
             QList<BuildStep>({BuildStep::Checking, BuildStep::Building, BuildStep::Verifying}));
    QVERIFY(build.questions.isEmpty());
    if (stopped) {
        expectCleanFailure(build, "The build was stopped; the image " + build.output +
                                      " was not written.");
        QCOMPARE(build.outcome->result, BuildOutcome::Result::Stopped);
        QCOMPARE(TestSupport::readFile(build.output), earlier);
        QCOMPARE(TestSupport::childProcesses(QCoreApplication::applicationPid()), QList<qint64>());
    } else {
        QVERIFY2(build.errors.isEmpty(),
                 qPrintable(build.errors.value(0).text + build.errors.value(0).details));
        QCOMPARE(build.messages.size(), 1);
        const QStringList shown = build.messages.first().text.split('\n');
        QCOMPARE(shown.value(0), QStringLiteral("All Done !"));
        QVERIFY2(shown.value(1).startsWith("The image was read back and verified: 2 files "),
                 qPrintable(shown.value(1)));
        QCOMPARE(shown.value(2),
                 QStringLiteral("1 file could not be read and is not in the image."));
        QCOMPARE(build.outcome->skipped.size(), 1);
        QCOMPARE(build.outcome->skipped.first().path, QStringLiteral("late.txt"));
        const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", build.output});
        QVERIFY2(listing.contains("/big.bin") && !listing.contains("/late.txt"),
                 listing.constData());
        QCOMPARE(leftInTemp(), QStringList());
    }
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{"image.iso"});
}

void TestImageBuildJob::tightSpaceDecidedByTheBuildersCount_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<bool>("fits");

    for (const BuilderKind builder : allBuilderKinds()) {
        const QByteArray name = builderKindName(builder).toUtf8();
        QTest::addRow("%s, fits", name.constData()) << builder << true;
        QTest::addRow("%s, does not fit", name.constData()) << builder << false;
    }
}

// With little more room than the estimate, the builder counts the image first: its count,
// not the estimate, decides.
void TestImageBuildJob::tightSpaceDecidedByTheBuildersCount()
{
    QFETCH(BuilderKind, builder);
    QFETCH(bool, fits);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder of this row");

    const QString source = path("source");
    writeFile(source + "/big.bin", QByteArray(2'000'000, 'x'));
    if (builder == BuilderKind::Genisoimage) {
        // Long names and link targets: their Rock Ridge fields spill over into continuation
        // areas, which genisoimage's estimate leaves out.
        for (int i = 0; i < 60; ++i) {
            const QString name = QStringLiteral("%1-").arg(i) + QString(200, u'n');
            writeFile(source + "/" + name, "f");
            QVERIFY(QFile::link(QString(250, u't'), source + QStringLiteral("/link-%1").arg(i)));
        }
    } else {
        // Records that fill a folder's blocks unevenly, which the estimate counts as packed
        // tight. (xorriso 1.5.4 fails on the fixture above: "Image is most likely damaged".)
        for (int i = 0; i < 1500; ++i)
            writeFile(source + QStringLiteral("/a-rather-long-file-name-number-%1.txt").arg(i),
                      "f");
    }
    // Built once where room is plenty: the check's estimate and the builder's real size.
    BuildRun roomy;
    roomy.folder = source;
    roomy.output = path("roomy.iso");
    roomy.builder = builder;
    roomy.run(m_quick);
    QVERIFY2(roomy.errors.isEmpty(), qPrintable(roomy.errors.value(0).text));
    const qint64 estimated = roomy.outcome->check->estimatedBytes();
    const qint64 real = QFileInfo(roomy.output).size();
    constexpr qint64 Page = 4096; // a tmpfs's size counts whole pages
    QVERIFY2(real - estimated >= 2 * Page,
             qPrintable(QStringLiteral("%1 estimated, %2 real").arg(estimated).arg(real)));

    // Room for the real image or just short of it, and either way above the estimate.
    const qint64 room = fits ? (real / Page + 1) * Page : (real - 1) / Page * Page;
    QVERIFY(room >= estimated);
    QDir().mkpath(path("room"));
    const TestSupport::TmpfsMount mount(path("room"), 0, "size=" + QByteArray::number(room));
    if (!mount.isMounted())
        QSKIP("mounting a tmpfs needs root and a system that allows it");
    QCOMPARE(freeBytesAt(path("room")), room);

    BuildRun build;
    build.folder = source;
    build.output = path("room/image.iso");
    build.builder = builder;
    build.run(m_quick);

    // The builder's count replaced the estimate.
    QCOMPARE(build.outcome->check->estimatedBytes(), real);
    if (fits) {
        QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
        QCOMPARE(QFileInfo(build.output).size(), real);
        QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", build.output}).contains("/big.bin"));
    } else {
        QCOMPARE(build.outcome->result, BuildOutcome::Result::Refused);
        QCOMPARE(build.errors.size(), 1);
        QVERIFY2(build.errors.first().text.startsWith("The image cannot be built:\n") &&
                     build.errors.first().text.contains("but only"),
                 qPrintable(build.errors.first().text));
        QCOMPARE(TestSupport::entriesOf(path("room")), QStringList());
    }
    QCOMPARE(leftInTemp(), QStringList());
}

void TestImageBuildJob::diskFullDuringTheBuild_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QString>("resource"); // a stand-in for the builder; empty: the real one
    // Whether the room goes once the builder has written part of the image, rather than before
    // it starts.
    QTest::addColumn<bool>("whileWriting");
    QTest::addColumn<int>("result"); // BuildOutcome::Result
    QTest::addColumn<QString>("fragment");

    const int failed = int(BuildOutcome::Result::Failed);
    const QString full = "The image was not written: the folder " + path("room") +
                         " ran out of space. The image needs ";
    QTest::newRow("genisoimage ends well with a short image")
        << BuilderKind::Genisoimage << "fulldisk" << false << failed << full;
    QTest::newRow("genisoimage notices")
        << BuilderKind::Genisoimage << QString() << false << failed << full;
    // xorriso compares the image with the room just before it writes: it refuses to write...
    QTest::newRow("xorriso, the room gone before it writes")
        << BuilderKind::Xorriso << QString() << false << int(BuildOutcome::Result::Refused)
        << "The image cannot be built:\nThe image needs at least ";
    // ...or fails a write, the image left partial. Slowed down, so the room goes meanwhile.
    QTest::newRow("xorriso, the room gone while it writes")
        << BuilderKind::Xorriso << "slowxorriso" << true << failed << full;
}

// Room enough when the folder was checked, then the disk fills up before or as the builder
// writes.
void TestImageBuildJob::diskFullDuringTheBuild()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QString, resource);
    QFETCH(bool, whileWriting);
    QFETCH(int, result);
    QFETCH(QString, fragment);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed the builder of this row");

    writeFile(path("source/big.bin"), QByteArray(4'000'000, 'x'));
    QDir().mkpath(path("room"));
    const TestSupport::TmpfsMount mount(path("room"), 0, "size=8m");
    if (!mount.isMounted())
        QSKIP("mounting a tmpfs needs root and a system that allows it");
    // What another program might write meanwhile: all but 256 KiB.
    bool filled = false;
    const auto fillTheRoom = [&] {
        if (std::exchange(filled, true))
            return;
        const qint64 left = 256 * 1024;
        writeFile(path("room/filler"), QByteArray(freeBytesAt(path("room")) - left, 'f'));
    };
    BuildRun build;
    build.folder = path("source");
    build.output = path("room/image.iso");
    build.builder = builder;
    build.onStep = [&](BuildStep step) {
        if (step == BuildStep::Building && !whileWriting)
            fillTheRoom();
    };
    // Its first percentage comes after a second of writing, of about four.
    build.onProgress = [&](int) {
        if (whileWriting)
            fillTheRoom();
    };
    ImageBuildSettings settings = m_quick;
    settings.builderResource = resource;
    build.run(settings);

    QVERIFY(build.outcome);
    QCOMPARE(int(build.outcome->result), result);
    QCOMPARE(build.errors.size(), 1);
    const QString told = build.errors.first().text + '\n' + build.errors.first().details;
    QVERIFY2(told.contains(fragment), qPrintable(told));
    if (build.outcome->result == BuildOutcome::Result::Failed) {
        const BuildFailure& failure = build.outcome->failure;
        QCOMPARE(failure.kind, BuildFailure::Kind::OutputFull);
        QVERIFY2(
            failure.imageBytes < failure.expectedBytes,
            qPrintable(
                QStringLiteral("%1 of %2").arg(failure.imageBytes).arg(failure.expectedBytes)));
        QVERIFY(failure.expectedBytes > 2'000'000);
    } else {
        // The builder's own count against the room it found, which the filler left.
        QVERIFY(build.outcome->check->estimatedBytes() > 2'000'000);
        QVERIFY(build.outcome->check->freeBytes <= 256 * 1024);
    }
    // The partial image went; only what the other program wrote is left.
    QCOMPARE(TestSupport::entriesOf(path("room")), QStringList{"filler"});
    QCOMPARE(leftInTemp(), QStringList());
}

void TestImageBuildJob::jolietNameChangesAreListed()
{
    const QString source = path("source");
    const QString longName = QString(196, u'n') + ".txt";
    writeFile(source + "/deux:points.txt", "1");
    writeFile(source + "/" + longName, "22");
    writeFile(source + "/same.txt", "333");
    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(),
             qPrintable(build.errors.value(0).text + build.errors.value(0).details));
    QCOMPARE(build.messages.size(), 1);
    QCOMPARE(build.messages.first().text,
             QStringLiteral("All Done !\nThe image was read back and verified: 3 files and 6 bytes "
                            "compared with the folder.") +
                 onlyBuilderSentence() +
                 QStringLiteral("\n2 names differ in the Joliet tree (what Windows shows)."));

    // Each change named as the image really has it.
    const QStringList joliet =
        QString::fromUtf8(TestSupport::isoinfo({"-J", "-f", "-i", build.output})).split('\n');
    QVERIFY2(joliet.contains("/deux_points.txt") && joliet.contains("/same.txt"),
             qPrintable(joliet.join('\n')));
    const QStringList cut = joliet.filter(QRegularExpression("^/nnn"));
    QCOMPARE(cut.size(), 1);
    const QString cutName = cut.first().mid(1);
    QVERIFY2(cutName.size() < longName.size(), qPrintable(cutName));

    const QStringList details = build.messages.first().details.split('\n');
    QVERIFY2(details.contains("Names that differ in the Joliet tree (what Windows shows) (2):"),
             qPrintable(details.join('\n')));
    QVERIFY(details.contains(QStringLiteral("deux:points.txt → deux_points.txt")));
    QVERIFY2(details.contains(longName + QStringLiteral(" → ") + cutName),
             qPrintable(details.join('\n')));
    QVERIFY(details.filter("same.txt").isEmpty());
}

// A folder whose names genisoimage cannot write goes to xorriso: its own Joliet names, its
// Joliet tree without links and FIFOs, its dates held to 2155, each verified and told.
void TestImageBuildJob::xorrisoNamesVerifiedAndTold()
{
    if (!isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    const QString source = path("source");
    const QString emoji = u"e😀x.txt"_s;
    const QString longName = QString(150, u'a') + ".iso";
    writeFile(source + "/" + emoji, "1");
    writeFile(source + "/" + longName, "22");
    writeFile(source + "/plan.txt", "333");
    QFile plan(source + "/plan.txt");
    QVERIFY(plan.open(QIODevice::ReadWrite));
    QVERIFY(plan.setFileTime(QDateTime(QDate(2200, 6, 1), QTime(12, 0), QTimeZone::utc()),
                             QFileDevice::FileModificationTime));
    plan.close();
    QCOMPARE(::mkfifo(QFile::encodeName(source + "/pipe").constData(), 0644), 0);
    QVERIFY(QFile::link(emoji, source + "/to-emoji"));
    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(),
             qPrintable(build.errors.value(0).text + build.errors.value(0).details));
    QCOMPARE(build.outcome->builder, BuilderKind::Xorriso);
    QCOMPARE(build.messages.size(), 1);
    const QString text = build.messages.first().text;
    const QString reason = isBuilderEmbedded(BuilderKind::Genisoimage)
                               ? QStringLiteral("not genisoimage, which cannot write some of the "
                                                "folder's names")
                               : QStringLiteral("the only image builder");
    for (const QString& part :
         {QStringLiteral("3 files and 6 bytes compared"), reason,
          QStringLiteral("2 names differ and 2 links or special files are missing in the Joliet "
                         "tree"),
          QStringLiteral("31 December 2155")}) {
        QVERIFY2(text.contains(part), qPrintable(text));
    }
    // From 1.5.8 on its Rock Ridge tree keeps the date, which Linux shows.
    const bool datesKept = imageBuilder(BuilderKind::Xorriso).rockRidgeKeepsEveryDate();
    QCOMPARE(text.contains(QStringLiteral("kept in the Rock Ridge tree")), datesKept);
    const QString details = build.messages.first().details;
    QVERIFY2(details.contains(emoji + u" → e_x.txt"_s) &&
                 details.contains(longName + u" → "_s + QString(100, u'a') + ".iso"),
             qPrintable(details));

    // As the image has it, read by a second reader.
    const QStringList joliet =
        QString::fromUtf8(TestSupport::isoinfo({"-J", "-f", "-i", build.output})).split('\n');
    QVERIFY2(joliet.contains("/e_x.txt") && joliet.contains("/" + QString(100, u'a') + ".iso") &&
                 !joliet.contains("/pipe") && !joliet.contains("/to-emoji"),
             qPrintable(joliet.join('\n')));
    const QString rockRidge =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-l", "-i", build.output}));
    QVERIFY2(rockRidge.contains(u"to-emoji -> e😀x.txt"_s), qPrintable(rockRidge));
    QProcess lsdl;
    lsdl.start(QStringLiteral("xorriso"),
               {"-indev", build.output, "-find", "/plan.txt", "-exec", "lsdl"});
    QVERIFY(lsdl.waitForFinished(30'000));
    const QString planLine = QString::fromUtf8(lsdl.readAllStandardOutput());
    QVERIFY2(planLine.contains(datesKept ? QStringLiteral(" 2200 '/plan.txt'")
                                         : QStringLiteral(" 2155 '/plan.txt'")),
             qPrintable(planLine));

    // Forced, genisoimage refuses the emoji.
    if (!isBuilderEmbedded(BuilderKind::Genisoimage))
        return;
    BuildRun forced;
    forced.folder = source;
    forced.output = path("forced.iso");
    forced.builder = BuilderKind::Genisoimage;
    forced.run(m_quick);
    QCOMPARE(forced.outcome->result, BuildOutcome::Result::Refused);
    QVERIFY2(forced.errors.value(0).text.contains(QStringLiteral("emoji")),
             qPrintable(forced.errors.value(0).text));
}

// A link target's final '/' is kept or dropped as the embedded version of the builder does
// (xorriso keeps it from 1.5.8 on): the note, the verification and the image agree with it.
void TestImageBuildJob::linkTargetsByTheEmbeddedVersion_data()
{
    QTest::addColumn<BuilderKind>("builder");
    for (const BuilderKind kind : allBuilderKinds())
        QTest::newRow(qPrintable(builderKindName(kind))) << kind;
}

void TestImageBuildJob::linkTargetsByTheEmbeddedVersion()
{
    QFETCH(BuilderKind, builder);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed that builder");
    const QString source = path("source");
    writeFile(source + "/sub/f.txt", "f");
    const QMap<QByteArray, QByteArray> targets{
        {"to-sub", "sub/"}, {"up", "../"}, {"deep", "sub/f.txt/"}, {"plain", "sub"}};
    for (auto link = targets.cbegin(); link != targets.cend(); ++link)
        QVERIFY(::symlink(link.value().constData(),
                          (QFile::encodeName(source) + '/' + link.key()).constData()) == 0);
    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.builder = builder;
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(),
             qPrintable(build.errors.value(0).text + build.errors.value(0).details));
    QCOMPARE(build.messages.size(), 1);
    const FinalLinkSlash rule = imageBuilder(builder).finalLinkSlash();
    const BuildRun::Message& box = build.messages.first();
    QCOMPARE((box.text + box.details).contains("lose their trailing /"),
             rule == FinalLinkSlash::Dropped);
    IsoImageReader reader;
    QVERIFY2(reader.open(build.output), qPrintable(reader.error()));
    IsoImageReader::Listing root =
        reader.list(reader.root(IsoImageReader::Tree::Primary), IsoImageReader::Tree::Primary);
    QVERIFY2(root.ok(), qPrintable(root.error));
    root.sortByName();
    for (auto link = targets.cbegin(); link != targets.cend(); ++link) {
        const IsoImageReader::Entry* entry = root.find(link.key());
        QVERIFY2(entry, link.key().constData());
        QCOMPARE(root.linkTarget(*entry).toByteArray(),
                 recordedLinkTarget(link.value(), rule).toByteArray());
    }
}

// xorriso 1.5.4 misplaces the Rock Ridge continuation area of a folder with many long link
// targets (17 of 210 bytes here): the Joliet tree and the files' data land at other blocks
// than their records say. It tells so once its tree is written and gives up soon after, exit
// 32; the verification, right behind it, may find the damage first. Either way the builder's
// failure, told as such with what the user can change, early, and nothing left behind. The
// real builder where it has the fault, and its recorded words replayed by a stand-in on any
// version: alone, and after an image that the verification finds damaged first, which then
// goes into the details.
void TestImageBuildJob::damagedImageIsABuilderFailure_data()
{
    QTest::addColumn<bool>("replayed");
    QTest::addColumn<bool>("damagedImageFirst");
    QTest::newRow("embedded xorriso") << false << false;
    QTest::newRow("recorded transcript") << true << false;
    QTest::newRow("recorded transcript after a damaged image") << true << true;
}

void TestImageBuildJob::damagedImageIsABuilderFailure()
{
    QFETCH(bool, replayed);
    QFETCH(bool, damagedImageFirst);
    if (!isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    if (!replayed && embeddedXorrisoVersion() != "1.5.4")
        QSKIP("the embedded xorriso is not 1.5.4, which damages such a folder");
    const QString source = path("source");
    writeFile(source + "/data.bin", QByteArray(25'000'000, 'd'));
    for (int i = 0; i < 17; ++i)
        QVERIFY(QFile::link(QString(210, u't'), source + QStringLiteral("/l%1").arg(i)));
    const QByteArray earlier("an image made earlier\n");
    writeFile(path("out/image.iso"), earlier);
    ImageBuildSettings settings = m_quick;
    std::optional<TestSupport::ScopedEnvironment> transcript;
    std::optional<TestSupport::ScopedEnvironment> exitStatus;
    std::optional<TestSupport::ScopedEnvironment> junkImage;
    if (damagedImageFirst)
        junkImage.emplace("TAVRENIX_TEST_JUNK_IMAGE", "1");
    if (replayed) {
        settings.builderResource = QStringLiteral("replayer");
        transcript.emplace("TAVRENIX_TEST_TRANSCRIPT",
                           QFile::encodeName(TranscriptFolder + "xorriso-damaged-tree.txt"));
        exitStatus.emplace("TAVRENIX_TEST_EXIT_STATUS", "32");
    }
    BuildRun build;
    build.folder = source;
    build.output = path("out/image.iso");
    build.builder = BuilderKind::Xorriso;
    build.run(settings);

    expectCleanFailure(build, QStringLiteral("The image builder failed with exit code 32:\n"));
    const QString text = build.errors.value(0).text;
    QVERIFY2(text.contains("libisofs: FATAL : Image is most likely damaged. Calculated/written "
                           "tree end address mismatch."),
             qPrintable(text));
    QVERIFY2(text.endsWith("shorten them, or spread them over several folders, and build again."),
             qPrintable(text));
    QVERIFY2(!text.contains("does not match the folder"), qPrintable(text));
    QCOMPARE(build.outcome->failure.kind, BuildFailure::Kind::BuilderExitCode);
    QVERIFY(build.outcome->failure.damagedLongRecordFolder);
    // What the verification found, if it was first, is in the details, after the builder's lines.
    const QString details = build.errors.value(0).details;
    QVERIFY2(details.startsWith("xorriso 1.5.4 : RockRidge filesystem manipulator"),
             qPrintable(details));
    if (damagedImageFirst) {
        QCOMPARE(build.outcome->failure.verification.differenceCount, 1);
        QVERIFY2(details.contains("\n\nRead back, the image does not match the folder") &&
                     details.contains("Cannot read the image"),
                 qPrintable(details));
    } else if (build.outcome->failure.verification.differenceCount > 0) {
        QVERIFY2(details.contains("Read back, the image does not match the folder"),
                 qPrintable(details));
    }
    QCOMPARE(TestSupport::readFile(build.output), earlier);
}

void TestImageBuildJob::flushedBeforeItReplaces_data()
{
    QTest::addColumn<int>("failing"); // FlushLog::What
    QTest::addColumn<int>("error");
    QTest::addColumn<bool>("earlierImage");
    QTest::addColumn<QStringList>("seen");

    const int file = int(FlushLog::What::File);
    const int folder = int(FlushLog::What::Folder);
    // The image's data, then the folder that names it, each flushed when it must be.
    QTest::newRow("over an earlier image")
        << int(FlushLog::What::None) << 0 << true << QStringList{"file: earlier", "folder: new"};
    QTest::newRow("a new image") << int(FlushLog::What::None) << 0 << false
                                 << QStringList{"file: none", "folder: new"};
    QTest::newRow("the data, an I/O error") << file << EIO << true << QStringList{"file: earlier"};
    QTest::newRow("the data, the disk full")
        << file << ENOSPC << true << QStringList{"file: earlier"};
    // The new image had taken the name: the earlier one takes it back.
    QTest::newRow("the folder, over an earlier image")
        << folder << EIO << true << QStringList{"file: earlier", "folder: new"};
    QTest::newRow("the folder, a new image")
        << folder << EIO << false << QStringList{"file: none", "folder: new"};
}

// A flush that fails is a failed build: the earlier image stays, or no image is there.
void TestImageBuildJob::flushedBeforeItReplaces()
{
    QFETCH(int, failing);
    QFETCH(int, error);
    QFETCH(bool, earlierImage);
    QFETCH(QStringList, seen);

    writeFile(path("source/data.bin"), QByteArray(3'000'000, 'd'));
    const QByteArray earlier("early image\n");
    QDir().mkpath(path("out"));
    if (earlierImage)
        writeFile(path("out/image.iso"), earlier);
    FlushLog::failing = FlushLog::What(failing);
    FlushLog::error = error;
    FlushLog::target = path("out/image.iso");
    FlushLog::seen.clear();
    StagedImageFile::setSyncCall(&FlushLog::flush);
    const auto restore = qScopeGuard([] { StagedImageFile::setSyncCall(nullptr); });
    BuildRun build;
    build.folder = path("source");
    build.output = path("out/image.iso");
    build.run(m_quick);

    QCOMPARE(FlushLog::seen, seen);
    if (!error) {
        QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
        QVERIFY(TestSupport::isoinfo({"-R", "-f", "-i", build.output}).contains("/data.bin"));
        return;
    }
    expectCleanFailure(build, "The image " + build.output +
                                  " was not written: its data could not be stored on the disk (" +
                                  QString::fromLocal8Bit(std::strerror(error)) + ").");
    if (earlierImage)
        QCOMPARE(TestSupport::readFile(build.output), earlier);
    else
        QVERIFY(!QFileInfo::exists(build.output));
    QCOMPARE(TestSupport::entriesOf(path("out")),
             earlierImage ? QStringList{"image.iso"} : QStringList());
}

void TestImageBuildJob::fileRewrittenDuringTheBuild()
{
    const QString big = path("source/big.bin");
    writeFile(big, QByteArray(30'000'000, 'x'));
    writeFile(path("source/small.txt"), "s");
    const QByteArray earlier("an image made earlier\n");
    writeFile(path("out/image.iso"), earlier);
    BuildRun build;
    build.folder = path("source");
    build.output = path("out/image.iso");
    // Once the builder has copied the file's start, the start changes; the size does not.
    bool rewritten = false;
    build.onProgress = [&](int position) {
        if (rewritten || position <= 0 || position >= 100 ||
            build.steps.last() != BuildStep::Building)
            return;
        QFile file(big);
        rewritten = file.open(QIODevice::ReadWrite) && file.write(QByteArray(4096, 'y')) == 4096 &&
                    file.flush();
    };
    build.run(m_paced);

    QVERIFY(rewritten);
    QCOMPARE(QFileInfo(big).size(), 30'000'000);
    expectCleanFailure(build,
                       "The image was not written: read back, it does not match the folder (");
    const QString text = build.errors.first().text;
    QVERIFY2(text.contains(QRegularExpression("\nDifferent content[^\n]*big\\.bin[^\n]*byte 0\\)")),
             qPrintable(text));
    QVERIFY(build.errors.first().details.contains("big.bin"));
    QVERIFY(!text.contains("small.txt"));
    QVERIFY(build.messages.isEmpty());
    QCOMPARE(TestSupport::readFile(build.output), earlier);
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
    // Nothing to add is no change to xorriso, which then writes no image unless told otherwise.
    QTest::newRow("empty folder, genisoimage")
        << "empty"
        << "Empty" << genisoimage << genisoimage << "All Done !";
    QTest::newRow("empty folder, xorriso") << "empty"
                                           << "Empty" << xorriso << xorriso << "All Done !";
    // The size count and the build take the label as it is, however it reads.
    QTest::newRow("label -o, genisoimage") << "small"
                                           << "-o" << genisoimage << genisoimage << "All Done !";
    QTest::newRow("label -o, xorriso") << "small"
                                       << "-o" << xorriso << xorriso << "as the command line asked";
    // "--" ends xorriso's emulation's options, and an empty label is its own case there.
    QTest::newRow("label --, xorriso") << "small"
                                       << "--" << xorriso << xorriso << "as the command line asked";
    QTest::newRow("empty label, xorriso")
        << "small"
        << "" << xorriso << xorriso << "as the command line asked";
    QTest::newRow("link, xorriso")
        << "links"
        << "Links" << xorriso << xorriso << "1 link or special file is missing in the Joliet tree";
    // Where xorriso is the only builder, that is why it made the image.
    const QString onlyXorriso = "the only image builder in this copy of Tavrenix.";
    QTest::newRow("4 GiB file") << "4 GiB"
                                << "Huge" << none << xorriso
                                << (xorrisoAlone() ? onlyXorriso
                                                   : "cannot store files of 4 GiB or more");
    QTest::newRow("4 GiB file, genisoimage forced")
        << "4 GiB"
        << "Huge" << genisoimage << none << "too large for the image builder genisoimage";
    QTest::newRow("rr_moved at the top and a folder 9 levels deep")
        << "deep"
        << "Deep" << none << xorriso
        << (xorrisoAlone() ? onlyXorriso
                           : "cannot store some of the folder's links or deep folders");
    QTest::newRow("link target part over 255 bytes, xorriso forced")
        << "long link part"
        << "Link" << xorriso << none << "longer than 255 bytes";
    QTest::newRow("link target of 1,024 bytes, xorriso forced")
        << "long link target"
        << "Link" << xorriso << none << "1,024 bytes or more";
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
    QDir().mkpath(folder);
    if (content != "empty")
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
    } else if (content == "long link target") {
        QString target;
        for (int i = 0; i < 10; ++i)
            target += QString(100, u'q') + u'/';
        QVERIFY(QFile::link(target + QString(14, u'r'), folder + "/long"));
    }
    BuildRun view;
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

// A folder chosen through a link, or by a path that xorriso would read otherwise at the top of
// the tree, is built as the folder it leads to, by either builder; and the link, re-pointed
// once the folder is checked, changes nothing: what was checked is built.
void TestImageBuildJob::folderThroughALink_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::addColumn<QString>("chosen"); // relative to the work folder
    QTest::addColumn<bool>("repointWhileBuilding");

    for (const BuilderKind builder : {BuilderKind::Genisoimage, BuilderKind::Xorriso}) {
        const QByteArray name = builderKindName(builder).toUtf8();
        QTest::newRow(name + ": a link") << builder << "src/lien" << false;
        QTest::newRow(name + ": a link and /") << builder << "src/lien/" << false;
        QTest::newRow(name + ": a link and /.") << builder << "src/lien/." << false;
        QTest::newRow(name + ": a link and //") << builder << "src//lien//" << false;
        QTest::newRow(name + ": a link, in and out of a folder")
            << builder << "src/lien/sub/.." << false;
        QTest::newRow(name + ": a link in the path") << builder << "other/via/lien" << false;
        QTest::newRow(name + ": .. after a link") << builder << "other/via/real/sub/.." << false;
        QTest::newRow(name + ": a link re-pointed once checked") << builder << "src/lien" << true;
    }
}

void TestImageBuildJob::folderThroughALink()
{
    QFETCH(BuilderKind, builder);
    QFETCH(QString, chosen);
    QFETCH(bool, repointWhileBuilding);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed that builder");

    writeFile(path("src/real/a.txt"), "a");
    writeFile(path("src/real/sub/b.txt"), "b");
    writeFile(path("src/elsewhere/other.txt"), "other");
    QVERIFY(QFile::link(QStringLiteral("real"), path("src/lien")));
    QDir().mkpath(path("other"));
    QVERIFY(QFile::link(QStringLiteral("../src"), path("other/via")));
    QDir().mkpath(path("out"));

    BuildRun build;
    build.folder = path(chosen);
    build.output = path("out/image.iso");
    build.builder = builder;
    if (repointWhileBuilding) {
        build.onStep = [this](BuildStep step) {
            if (step != BuildStep::Building)
                return;
            QVERIFY(QFile::remove(path("src/lien")));
            QVERIFY(QFile::link(QStringLiteral("elsewhere"), path("src/lien")));
        };
    }
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(),
             qPrintable(build.errors.value(0).text + build.errors.value(0).details));
    QCOMPARE(build.outcome->builder, builder);
    QCOMPARE(build.messages.size(), 1);
    QVERIFY2(build.messages.first().text.contains(
                 QStringLiteral("2 files and 2 bytes compared with the folder")),
             qPrintable(build.messages.first().text));
    const QStringList listed =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-f", "-i", build.output}))
            .split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()),
             QSet<QString>({"/a.txt", "/sub", "/sub/b.txt"}));
}

// The box counts the names the image holds cut short, whichever builder cut them: not the
// names genisoimage renumbered after a clash (it tells those, some longer than the plain name),
// and names of other characters that each builder writes in its own way are no cut either.
void TestImageBuildJob::shortenedIsoNamesCounted_data()
{
    QTest::addColumn<BuilderKind>("builder");
    QTest::newRow("genisoimage") << BuilderKind::Genisoimage;
    QTest::newRow("xorriso") << BuilderKind::Xorriso;
}

void TestImageBuildJob::shortenedIsoNamesCounted()
{
    QFETCH(BuilderKind, builder);
    if (!isBuilderEmbedded(builder))
        QSKIP("this build does not embed that builder");
    const QString source = path("source");
    // Renumbered or rewritten, none shorter: GMT_0000. and ISO_639_3000.MO from genisoimage.
    for (const char* name :
         {"GMT+0", "GMT-0", "GMT0", "iso_639_3.mo", "iso_639-3.mo", "été-à-noël.txt"})
        writeFile(source + "/" + QString::fromUtf8(name), "n");
    // Cut to 31 characters with their dot, a folder's name too: five.
    writeFile(source + "/" + QString(31, u'x'), "31");
    writeFile(source + "/" + QString(32, u'b'), "32");
    writeFile(source + "/a-long-file-name-shared-by-two-files-1.txt", "1");
    writeFile(source + "/a-long-file-name-shared-by-two-files-2.txt", "2");
    writeFile(source + "/a-folder-name-longer-than-thirty-one-chars/inner.txt", "in");

    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.builder = builder;
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    QCOMPARE(build.outcome->shortNames, qint64(5));
    QVERIFY2(build.messages.first().details.contains(
                 QStringLiteral("5 entries got a shortened ISO 9660 name")),
             qPrintable(build.messages.first().details));
}

// A folder unpacked from a bootable disc builds into an image that does not boot: the box says
// so and names the boot files it found.
void TestImageBuildJob::bootFilesTold_data()
{
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("named"); // in the box's sentence; empty: no sentence

    QTest::newRow("ISOLINUX") << QStringList{"isolinux/isolinux.bin", "isolinux/isolinux.cfg"}
                              << "isolinux/isolinux.bin";
    QTest::newRow("GRUB, in capitals")
        << QStringList{"BOOT/GRUB/I386-PC/ELTORITO.IMG"} << "BOOT/GRUB/I386-PC/ELTORITO.IMG";
    QTest::newRow("UEFI, with its EFI image")
        << QStringList{"EFI/BOOT/BOOTX64.EFI", "boot/grub/efi.img"}
        << "EFI/BOOT/BOOTX64.EFI, boot/grub/efi.img";
    QTest::newRow("Windows") << QStringList{"boot/etfsboot.com", "efi/microsoft/boot/efisys.bin",
                                            "sources/install.wim"}
                             << "boot/etfsboot.com, efi/microsoft/boot/efisys.bin";
    QTest::newRow("an archiver's [BOOT] folder")
        << QStringList{"[BOOT]/Boot-NoEmul.img"} << "[BOOT]/";
    QTest::newRow("four: the first three, then …")
        << QStringList{"EFI/BOOT/BOOTAA64.EFI", "EFI/BOOT/BOOTIA32.EFI", "EFI/BOOT/BOOTX64.EFI",
                       "isolinux/isolinux.bin"}
        << "EFI/BOOT/BOOTAA64.EFI, EFI/BOOT/BOOTIA32.EFI, EFI/BOOT/BOOTX64.EFI, …";
    QTest::newRow("the same names elsewhere")
        << QStringList{"isolinux.bin", "backup/boot/etfsboot.com"} << "";
}

void TestImageBuildJob::bootFilesTold()
{
    QFETCH(QStringList, files);
    QFETCH(QString, named);
    const QString source = path("source");
    for (const QString& file : files)
        writeFile(source + "/" + file, "boot");

    BuildRun build;
    build.folder = source;
    build.output = path("out.iso");
    build.run(m_quick);

    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    QCOMPARE(build.messages.size(), 1);
    const BuildRun::Message box = build.messages.first();
    const QString sentence = "The folder holds a bootable disc's boot files (" + named +
                             "), but the image does not start a computer: it holds them as "
                             "plain files.";
    QCOMPARE(box.text.contains(sentence), !named.isEmpty());
    QCOMPARE(box.details.contains(QStringLiteral("Boot files of a bootable disc")),
             !named.isEmpty());
}

// What xorriso is told is all that shapes the image: folders get the mode of -dir-mode (which
// -r gives them anyway), and a startup file in the user's home, which xorriso would otherwise
// run before its arguments, changes nothing.
void TestImageBuildJob::xorrisoImageAsItsArgumentsSay()
{
    if (!isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    const QString folder = path(QStringLiteral("source"));
    writeFile(folder + "/sub/a.txt", "a");
    QCOMPARE(::chmod(QFile::encodeName(folder + "/sub").constData(), 0775), 0);
    const QString home = path(QStringLiteral("home"));
    writeFile(home + "/.xorrisorc", "-publisher FROM_THE_STARTUP_FILE\n"
                                    "-application_id FROM_THE_STARTUP_FILE\n");
    EnvironmentGuard savedHome("HOME");
    qputenv("HOME", QFile::encodeName(home));
    QDir().mkpath(path(QStringLiteral("out")));
    BuildRun build;
    build.folder = folder;
    build.output = path(QStringLiteral("out/image.iso"));
    build.builder = BuilderKind::Xorriso;
    build.run();

    QVERIFY2(build.errors.isEmpty(), qPrintable(build.errors.value(0).text));
    const QString info = QString::fromUtf8(TestSupport::isoinfo({"-d", "-i", build.output}));
    QVERIFY2(!info.contains(QLatin1String("FROM_THE_STARTUP_FILE")), qPrintable(info));
    const QMap<QByteArray, quint32> modes = rootRecordModes(build.output);
    QCOMPARE(modes.value("."), quint32(040555));
    QCOMPARE(modes.value("sub"), quint32(040555));
    QCOMPARE(modes.value("a.txt", 1), quint32(1)); // not at the top
    // A second reader's view of the same records.
    const QString listing =
        QString::fromUtf8(TestSupport::isoinfo({"-R", "-l", "-i", build.output}));
    const QRegularExpression subFolder(QStringLiteral("^(\\S+) .* sub *$"),
                                       QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = subFolder.match(listing);
    QVERIFY2(match.hasMatch(), qPrintable(listing));
    QCOMPARE(match.captured(1), QStringLiteral("dr-xr-xr-x"));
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
        BuildRun view;
        view.folder = folder;
        view.output = path(name);
        view.run();
        QVERIFY2(view.errors.isEmpty(),
                 qPrintable(view.errors.value(0).text + view.errors.value(0).details));
        QVERIFY(view.outcome);
        QCOMPARE(view.outcome->builder, BuilderKind::Xorriso);
        // Chosen for it, unless this build has no other builder.
        const QString why = xorrisoAlone() ? QStringLiteral("the only image builder")
                                           : QStringLiteral("SOURCE_DATE_EPOCH is set");
        QVERIFY2(view.messages.value(0).text.contains(why),
                 qPrintable(view.messages.value(0).text));
        QFile image(view.output);
        QVERIFY(image.open(QIODevice::ReadOnly));
        images.append(image.readAll());
    }
    QVERIFY(!images.first().isEmpty());
    QVERIFY(images.first() == images.last());
}

// SOURCE_DATE_EPOCH reaches xorriso only as a time the image can hold: anything else is
// refused before anything is written (xorriso would fail after writing the whole image).
void TestImageBuildJob::sourceDateEpochChecked_data()
{
    QTest::addColumn<QByteArray>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("unset") << QByteArray() << true;
    // Zero is a valid time and must not be taken for an unset variable.
    QTest::newRow("the epoch") << QByteArray("0") << true;
    // A directory record keeps the year in one byte, counted from 1900, so 2155 is the last that
    // fits. This row and the next one are the two sides of that limit, one second apart.
    QTest::newRow("last second of 2155") << QByteArray("5869583999") << true;
    QTest::newRow("first second of 2156") << QByteArray("5869584000") << false;
    QTest::newRow("a word") << QByteArray("yesterday") << false;
    QTest::newRow("negative") << QByteArray("-1") << false;
    // A lenient number parser would accept this blank, so the text has to be checked and not just
    // converted; the exponent below is the same kind of case.
    QTest::newRow("leading blank") << QByteArray(" 1700000000") << false;
    QTest::newRow("exponent") << QByteArray("17e8") << false;
    // More digits than a 64-bit number holds: the value has to be refused and not wrapped or cut
    // to a time that looks valid.
    QTest::newRow("past 64 bits") << QByteArray("99999999999999999999999") << false;
}

void TestImageBuildJob::sourceDateEpochChecked()
{
    QFETCH(QByteArray, value);
    QFETCH(bool, accepted);

    // An accepted value sends the image to xorriso. The unset row and the refused ones do not need
    // it and run everywhere.
    if (accepted && !value.isEmpty() && !isBuilderEmbedded(BuilderKind::Xorriso))
        QSKIP("this build does not embed xorriso");
    const QString folder = path(QStringLiteral("source"));
    writeFile(folder + "/a.txt", "a");
    QDir().mkpath(path(QStringLiteral("out")));
    EnvironmentGuard epoch("SOURCE_DATE_EPOCH");
    // Removed on purpose, since the environment that started the test may have the variable set.
    if (value.isEmpty())
        qunsetenv("SOURCE_DATE_EPOCH");
    else
        qputenv("SOURCE_DATE_EPOCH", value);

    BuildRun build;
    build.folder = folder;
    build.output = path(QStringLiteral("out/image.iso"));
    build.run(m_quick);

    // A refused value is told as a message, like the refusals of the form, so there is no error in
    // any row.
    QVERIFY(build.errors.isEmpty());
    QCOMPARE(build.messages.size(), 1);
    const QString text = build.messages.first().text;
    QCOMPARE(text.startsWith(QLatin1String("All Done !")), accepted);
    // No outcome means that the value was refused before a job was started.
    QCOMPARE(build.outcome.has_value(), accepted);
    if (accepted) {
        // Without the variable the first embedded builder makes the image; any accepted value, 0
        // included, changes that to xorriso.
        QCOMPARE(build.outcome->builder,
                 value.isEmpty() ? embeddedBuilders().first() : BuilderKind::Xorriso);
    } else {
        QVERIFY2(text.contains(QLatin1String("SOURCE_DATE_EPOCH")), qPrintable(text));
        QCOMPARE(TestSupport::entriesOf(path(QStringLiteral("out"))), QStringList());
    }
}

// A main() with an event loop, which the builder processes and callbacks rely on, but without a
// display.
QTEST_GUILESS_MAIN(TestImageBuildJob)
#include "tst_imagebuildjob.moc"
