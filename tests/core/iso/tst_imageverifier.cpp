#include "IsoFixture.h"
#include "builders/genisoimage/GenisoimageArguments.h"
#include "check/JolietName.h"
#include "common/TestSupport.h"
#include "common/UnreadableEntries.h"
#include "iso/ImageVerifier.h"
#include "iso/IsoImageReader.h"
#include "request/BuildRequest.h"
#include "support/FileDescriptor.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QStorageInfo>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <future>
#include <memory>
#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using IsoFixture::ExpectedEntry;
using IsoFixture::NameSet;

namespace {

constexpr qint64 SectorSize = 2048;
constexpr qint64 MiB = qint64(1) << 20;

// Edits the folder on disk, or the image's bytes, after the build.
using Fault = std::function<void(const QByteArray& folder, QByteArray& image)>;

qint64 recordAt(const QByteArray& image, const QByteArray& identifier, bool joliet = false)
{
    const qint64 at = IsoFixture::findRecord(
        image, IsoFixture::rootBlock(image, joliet),
        joliet ? IsoImageReader::jolietBytes(QString::fromLatin1(identifier)) : identifier);
    if (at < 0)
        qFatal("no record %s in the image", identifier.constData());
    return at;
}

qint64 dataOffset(const QByteArray& image, const QByteArray& identifier)
{
    return qint64(IsoFixture::le32(image, recordAt(image, identifier) + 2)) * SectorSize;
}

void replaceFile(const QByteArray& path, const QByteArray& contents)
{
    // In place, through the same inode, as an editor that keeps the file would.
    QFile file(QFile::decodeName(path));
    if (!file.open(QIODevice::ReadWrite) || file.write(contents) != contents.size())
        qFatal("cannot rewrite %s", path.constData());
}

ImageVerifier::Options optionsFor(NameSet names)
{
    ImageVerifier::Options options;
    options.jolietNameOf = [names](QByteArrayView name, bool) {
        return IsoFixture::jolietNameOf(name, names);
    };
    return options;
}

// Where the data of chunks.bin, the fixture's file of several chunks, ends in the image.
qint64 chunksEnd(const QByteArray& image)
{
    return dataOffset(image, "CHUNKS.BIN;1") + 3 * MiB + 123;
}

// The first read of a file, as inotify sees it: watched from the object's creation on.
class ReadWatch
{
public:
    explicit ReadWatch(const QByteArray& path) : m_fd(::inotify_init1(IN_CLOEXEC))
    {
        if (!m_fd || ::inotify_add_watch(m_fd.get(), path.constData(), IN_ACCESS) < 0)
            qFatal("cannot watch %s", path.constData());
    }

    // False when nothing read the file in the time given, which only a hung reader takes.
    bool waitForRead(int milliseconds)
    {
        pollfd entry{m_fd.get(), POLLIN, 0};
        return ::poll(&entry, 1, milliseconds) == 1;
    }

private:
    FileDescriptor m_fd;
};

// Writes an image into its path from a thread as the builder does: from its start to its end
// in pieces, never seeking back, then raises the complete flag. A null image is never created.
class ImageStreamer
{
public:
    struct Plan
    {
        QByteArray image;
        qint64 pauseAt = -1;           // where atPause runs before the writing goes on
        std::function<bool()> atPause; // false: the writer gives up there, raising no flag
        bool complete = true;
    };

    ImageStreamer(const QString& path, Plan plan, std::atomic<bool>& complete)
        : m_thread([path = QFile::encodeName(path), plan = std::move(plan), &complete] {
              write(path, plan, complete);
          })
    {}
    ~ImageStreamer() { m_thread.join(); }
    ImageStreamer(const ImageStreamer&) = delete;
    ImageStreamer& operator=(const ImageStreamer&) = delete;

private:
    static void write(const QByteArray& path, const Plan& plan, std::atomic<bool>& complete)
    {
        constexpr qint64 Piece = 64 * 1024;
        // Most often the verification is waiting for the file by then.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        FileDescriptor fd;
        if (!plan.image.isNull())
            fd = FileDescriptor(::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        const qint64 size = plan.image.size();
        for (qint64 done = 0; done <= size;) {
            if (done == plan.pauseAt && plan.atPause && !plan.atPause())
                return;
            if (done == size)
                break;
            const qint64 end = std::min(
                {size, done + Piece - done % Piece, done < plan.pauseAt ? plan.pauseAt : size});
            if (::write(fd.get(), plan.image.constData() + done, size_t(end - done)) != end - done)
                qFatal("cannot write %s: %s", path.constData(), std::strerror(errno));
            done = end;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        fd.reset();
        complete = plan.complete;
    }

    std::thread m_thread;
};

QString describe(const ImageVerifier::Report& report)
{
    return QStringLiteral("ok %1, stopped %2, %3 differences:\n%4")
        .arg(report.ok)
        .arg(report.stopped)
        .arg(report.differenceCount)
        .arg(report.differences.join(QLatin1Char('\n')));
}

} // namespace

class TestImageVerifier : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void matchingImages_data();
    void matchingImages();
    void faults_data();
    void faults();
    void leftOutEntries();
    void stopBetweenSteps();
    void progressFromAWorkerThread();
    void unreadableEntries();
    void fileLargerThan4GiB();
    void growingImage_data();
    void growingImage();
    void stopWhileFollowing_data();
    void stopWhileFollowing();
    void followsTheBuilder_data();
    void followsTheBuilder();

private:
    QString path(const QString& relative) const { return m_dir->filePath(relative); }
    // Makes the awkward folder and its image; false when the build failed.
    bool makeFixture(NameSet names = NameSet::Utf8,
                     const QString& charset = QStringLiteral("UTF-8"));

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    QString m_image;
    QList<ExpectedEntry> m_entries;
};

void TestImageVerifier::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
    m_folder = path(QStringLiteral("folder"));
    m_image = path(QStringLiteral("image.iso"));
    QVERIFY(QDir().mkpath(m_folder));
}

void TestImageVerifier::cleanup()
{
    IsoFixture::removeTree(QFile::encodeName(m_dir->path()));
    m_dir.reset();
}

bool TestImageVerifier::makeFixture(NameSet names, const QString& charset)
{
    m_entries = IsoFixture::makeAwkwardFolder(QFile::encodeName(m_folder), names);
    return IsoFixture::buildImage(m_folder, m_image, charset);
}

void TestImageVerifier::matchingImages_data()
{
    QTest::addColumn<bool>("awkward");
    QTest::addColumn<NameSet>("names");
    QTest::addColumn<QString>("charset");
    // Whether the Joliet names come from the program's converter rather than the fixture's.
    QTest::addColumn<bool>("converter");
    QTest::newRow("awkward, UTF-8") << true << NameSet::Utf8 << QStringLiteral("UTF-8") << false;
    QTest::newRow("awkward, Latin-1 names")
        << true << NameSet::Latin1 << QStringLiteral("iso8859-1") << false;
    QTest::newRow("awkward, UTF-8, converted Joliet names")
        << true << NameSet::Utf8 << QStringLiteral("UTF-8") << true;
    QTest::newRow("awkward, Latin-1 names, converted Joliet names")
        << true << NameSet::Latin1 << QStringLiteral("iso8859-1") << true;
    QTest::newRow("plain names, default Joliet names")
        << false << NameSet::Utf8 << QStringLiteral("UTF-8") << false;
}

// An image just built from a folder matches it: every kind, name and byte, the deep folder
// found through its link, hard links compared under both names.
void TestImageVerifier::matchingImages()
{
    QFETCH(bool, awkward);
    QFETCH(NameSet, names);
    QFETCH(QString, charset);
    QFETCH(bool, converter);
    ImageVerifier::Options options;
    if (awkward) {
        QVERIFY(makeFixture(names, charset));
        options = optionsFor(names);
        if (converter) {
            auto joliet = std::make_shared<JolietNameConverter>(Charset(charset));
            options.jolietNameOf = [joliet](QByteArrayView name, bool) {
                return joliet->convert(name).name;
            };
        }
    } else {
        // Names that Joliet keeps as they are, so that the default mapping holds.
        m_entries = {{"caf\xc3\xa9.txt", EntryKind::RegularFile, 3, {}},
                     {"sub/x", EntryKind::RegularFile, 5 * MiB + 1, {}}};
        TestSupport::writeFile(m_folder + QStringLiteral("/caf\u00e9.txt"), "abc");
        TestSupport::writeFile(m_folder + QStringLiteral("/sub/x"), QByteArray(5 * MiB + 1, 'x'));
        QVERIFY(QDir().mkpath(m_folder + QStringLiteral("/empty")));
        QVERIFY(IsoFixture::buildImage(m_folder, m_image, charset));
    }
    qint64 files = 0;
    qint64 bytes = 0;
    for (const ExpectedEntry& entry : std::as_const(m_entries)) {
        if (entry.kind == EntryKind::RegularFile) {
            ++files;
            bytes += entry.size;
        }
    }

    const ImageVerifier::Report report = verifyImage(m_image, m_folder, options);
    QVERIFY2(report.ok, qPrintable(describe(report)));
    QVERIFY(report.differences.isEmpty());
    QVERIFY(!report.stopped);
    QCOMPARE(report.filesCompared, files);
    QCOMPARE(report.bytesCompared, bytes);
}

void TestImageVerifier::faults_data()
{
    QTest::addColumn<Fault>("fault");
    // Each line must be reported as given; a final '*' matches any end of the line.
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<bool>("moreAllowed");

    QTest::newRow("image data byte flipped") << Fault([](const QByteArray&, QByteArray& image) {
        image[dataOffset(image, "CHUNKS.BIN;1") + 1'500'000] ^= 0x20;
    }) << QStringList{"Different content: chunks.bin (first difference at byte 1500000)"}
                                             << false;
    QTest::newRow("file rewritten in place, same size")
        << Fault([](const QByteArray& folder, QByteArray&) {
               QByteArray contents =
                   TestSupport::readFile(QFile::decodeName(folder) + QStringLiteral("/chunks.bin"));
               contents[2 * MiB + 5] = char(~contents[2 * MiB + 5]);
               replaceFile(folder + "/chunks.bin", contents);
           })
        << QStringList{"Different content: chunks.bin (first difference at byte 2097157)"} << false;
    QTest::newRow("moved deep file rewritten")
        << Fault([](const QByteArray& folder, QByteArray&) {
               replaceFile(folder + "/a/b/c/d/e/f/g/h/i/j/deep.txt", "deeP");
           })
        << QStringList{"Different content: a/b/c/d/e/f/g/h/i/j/deep.txt (first difference at "
                       "byte 3)"}
        << false;
    QTest::newRow("volume size byte flipped")
        << Fault([](const QByteArray&, QByteArray& image) { image[16 * SectorSize + 80] ^= 1; })
        << QStringList{"Cannot read the image: the primary volume descriptor's sizes are "
                       "damaged"}
        << false;
    QTest::newRow("volume size changed") << Fault([](const QByteArray&, QByteArray& image) {
        IsoFixture::putBothEndian32(image, 16 * SectorSize + 80,
                                    quint32(image.size() / SectorSize + 1));
    }) << QStringList{"Wrong image size: the image says *"}
                                         << false;
    QTest::newRow("truncated image")
        << Fault([](const QByteArray&, QByteArray& image) { image.truncate(MiB); })
        << QStringList{"Wrong image size: the image says *",
                       "Unreadable folder in the image: . (in the folder at block *"}
        << true;
    QTest::newRow("name byte flipped in a record")
        << Fault([](const QByteArray&, QByteArray& image) {
               const qint64 at = recordAt(image, "FILE.TXT;1");
               image[image.indexOf("file.txt", at) + 3] = 'd';
           })
        << QStringList{"Missing from the image: file.txt", "Not in the folder: fild.txt"} << false;
    QTest::newRow("location byte flipped in a record")
        << Fault(
               [](const QByteArray&, QByteArray& image) { image[recordAt(image, "SUB") + 2] ^= 1; })
        << QStringList{"Unreadable folder in the image: . (in the folder at block *"} << false;
    QTest::newRow("entry added to the folder") << Fault([](const QByteArray& folder, QByteArray&) {
        TestSupport::writeFile(QFile::decodeName(folder) + QStringLiteral("/new.txt"), "n");
    }) << QStringList{"Missing from the image: new.txt"}
                                               << false;
    QTest::newRow("entry removed from the folder")
        << Fault([](const QByteArray& folder, QByteArray&) {
               QVERIFY(QFile::remove(QFile::decodeName(folder) + QStringLiteral("/sub/inner.txt")));
           })
        << QStringList{"Not in the folder: sub/inner.txt"} << false;
    QTest::newRow("file grown") << Fault([](const QByteArray& folder, QByteArray&) {
        QFile file(QFile::decodeName(folder) + QStringLiteral("/block.bin"));
        QVERIFY(file.open(QIODevice::Append));
        file.write("+");
    }) << QStringList{"Different size: block.bin (folder: 2049 bytes, image: 2048 bytes)"}
                                << false;
    QTest::newRow("link target changed") << Fault([](const QByteArray& folder, QByteArray&) {
        QVERIFY(::unlink(folder + "/link") == 0);
        QVERIFY(::symlink("other.txt", folder + "/link") == 0);
    }) << QStringList{"Different link target: link (folder: other.txt, image: file.txt)"}
                                         << false;
    // The builder records "file.txt//" whole: an image holding "file.txt" is not its image.
    QTest::newRow("link target given a final \"//\"")
        << Fault([](const QByteArray& folder, QByteArray&) {
               QVERIFY(::unlink(folder + "/link") == 0);
               QVERIFY(::symlink("file.txt//", folder + "/link") == 0);
           })
        << QStringList{"Different link target: link (folder: file.txt//, image: file.txt)"}
        << false;
    QTest::newRow("kind changed") << Fault([](const QByteArray& folder, QByteArray&) {
        QVERIFY(::unlink(folder + "/fifo") == 0);
        TestSupport::writeFile(QFile::decodeName(folder) + QStringLiteral("/fifo"), "");
    }) << QStringList{"Different kind: fifo (folder: file, image: FIFO)"}
                                  << false;
    QTest::newRow("Joliet name changed")
        << Fault([](const QByteArray&, QByteArray& image) {
               image[recordAt(image, "file.txt", true) + 33 + 7] = 'd';
           })
        << QStringList{"Missing from the Joliet tree: file.txt (expected as \"file.txt\")",
                       "Not in the folder, in the Joliet tree: fild.txt"}
        << false;
    QTest::newRow("Joliet name twice")
        << Fault([](const QByteArray&, QByteArray& image) {
               image.replace(recordAt(image, "link", true) + 33, 8,
                             IsoImageReader::jolietBytes(QStringLiteral("hard")));
           })
        << QStringList{"Joliet name twice in .: \"hard\"",
                       "Missing from the Joliet tree: link (expected as \"link\")",
                       "Not in the folder, in the Joliet tree: hard"}
        << false;
    QTest::newRow("Joliet file with other data")
        << Fault([](const QByteArray&, QByteArray& image) {
               const quint32 block = IsoFixture::le32(image, recordAt(image, "BLOCK.BIN;1") + 2);
               IsoFixture::putBothEndian32(image, recordAt(image, "file.txt", true) + 2, block);
           })
        << QStringList{"Different content in the Joliet tree: file.txt (first difference at "
                       "byte 0)"}
        << false;
    QTest::newRow("Joliet link not empty") << Fault([](const QByteArray&, QByteArray& image) {
        IsoFixture::putBothEndian32(image, recordAt(image, "link", true) + 10, 5);
    }) << QStringList{"Not an empty file in the Joliet tree: link (folder: symbolic link)"}
                                           << false;
    QTest::newRow("no Joliet descriptor") << Fault([](const QByteArray&, QByteArray& image) {
        image.replace(17 * SectorSize + 88, 3, "XXX");
    }) << QStringList{"The image has no Joliet tree"}
                                          << false;
}

// Each fault made after the build is reported, as one short line naming the path.
void TestImageVerifier::faults()
{
    QFETCH(Fault, fault);
    QFETCH(QStringList, expected);
    QFETCH(bool, moreAllowed);
    QVERIFY(makeFixture());
    QByteArray image = TestSupport::readFile(m_image);
    fault(QFile::encodeName(m_folder), image);
    TestSupport::writeFile(m_image, image);

    const ImageVerifier::Report report = verifyImage(m_image, m_folder, optionsFor(NameSet::Utf8));
    QVERIFY2(!report.ok, qPrintable(describe(report)));
    if (!moreAllowed)
        QVERIFY2(report.differenceCount == expected.size(), qPrintable(describe(report)));
    QCOMPARE(report.differences.size(), qsizetype(report.differenceCount));
    for (const QString& line : expected) {
        const bool found = std::any_of(
            report.differences.begin(), report.differences.end(), [&line](const QString& got) {
                return line.endsWith(QLatin1Char('*')) ? got.startsWith(line.chopped(1))
                                                       : got == line;
            });
        QVERIFY2(found,
                 qPrintable(QStringLiteral("missing \"%1\" in %2").arg(line, describe(report))));
    }
}

// What the user agreed to leave out is no difference, whether absent from the image or changed.
void TestImageVerifier::leftOutEntries()
{
    QVERIFY(makeFixture());
    TestSupport::writeFile(m_folder + QStringLiteral("/later.txt"), "later");
    TestSupport::writeFile(m_folder + QStringLiteral("/later/deeper/x.txt"), "x");
    replaceFile(QFile::encodeName(m_folder) + "/sub/inner.txt", "INNER");

    ImageVerifier::Options options = optionsFor(NameSet::Utf8);
    ImageVerifier::Report report = verifyImage(m_image, m_folder, options);
    QCOMPARE(report.differences,
             QStringList({"Missing from the image: later", "Missing from the image: later.txt",
                          "Different content: sub/inner.txt (first difference at byte 0)"}));

    options.leftOut = {"later", "later.txt", "sub/inner.txt"};
    report = verifyImage(m_image, m_folder, options);
    QVERIFY2(report.ok, qPrintable(describe(report)));
}

// The stop flag ends the verification at the next check: here it is raised while the top
// folder's Joliet names are looked up, before any file's bytes, which are compared once every
// folder is.
void TestImageVerifier::stopBetweenSteps()
{
    QVERIFY(makeFixture());
    std::atomic<bool> stop = false;
    ImageVerifier::Options options = optionsFor(NameSet::Utf8);
    options.stop = &stop;
    options.jolietNameOf = [&stop](QByteArrayView name, bool) {
        stop = true;
        return IsoFixture::jolietNameOf(name);
    };
    const ImageVerifier::Report report = verifyImage(m_image, m_folder, options);
    QVERIFY(report.stopped);
    QVERIFY(!report.ok);
    QVERIFY2(report.differences.isEmpty(), qPrintable(describe(report)));
    QCOMPARE(report.filesCompared, 0);
    QCOMPARE(report.bytesCompared, 0);

    stop = true; // raised before the start, nothing is compared
    const ImageVerifier::Report early = verifyImage(m_image, m_folder, options);
    QVERIFY(early.stopped);
    QCOMPARE(early.bytesCompared, 0);
}

// Progress runs on the verifying thread, which needs no event loop: it starts at zero with the
// total of the image's files, never goes back, is spaced out, and ends at the total.
void TestImageVerifier::progressFromAWorkerThread()
{
    TestSupport::writeFile(m_folder + QStringLiteral("/large.bin"), QByteArray(96 * MiB, 'v'));
    for (int i = 0; i < 50; ++i)
        TestSupport::writeFile(m_folder + QStringLiteral("/small/%1.txt").arg(i), "small");
    QVERIFY(IsoFixture::buildImage(m_folder, m_image));
    const qint64 total = 96 * MiB + 50 * 5;

    struct Call
    {
        qint64 compared;
        qint64 total;
        std::chrono::steady_clock::time_point at;
        std::thread::id thread;
    };
    std::vector<Call> calls;
    ImageVerifier::Options options;
    options.progress = [&calls](qint64 compared, qint64 total) {
        calls.push_back(
            {compared, total, std::chrono::steady_clock::now(), std::this_thread::get_id()});
    };
    ImageVerifier::Report report;
    std::thread::id worker;
    std::thread thread([&] {
        worker = std::this_thread::get_id();
        report = verifyImage(m_image, m_folder, options);
    });
    thread.join();

    QVERIFY2(report.ok, qPrintable(describe(report)));
    QVERIFY(calls.size() >= 2);
    QCOMPARE(calls.front().compared, 0);
    QCOMPARE(calls.back().compared, total);
    for (size_t i = 0; i < calls.size(); ++i) {
        QCOMPARE(calls[i].total, total);
        QVERIFY(calls[i].thread == worker);
        if (i > 0)
            QVERIFY(calls[i].compared >= calls[i - 1].compared);
        // Only the closing call may follow the previous one closely.
        if (i > 0 && i + 1 < calls.size())
            QVERIFY(calls[i].at - calls[i - 1].at >= std::chrono::milliseconds(50));
    }
}

// A file or folder that cannot be read now is reported with the reason, and the rest is still
// compared.
void TestImageVerifier::unreadableEntries()
{
    RUN_UNPRIVILEGED_WHEN_ROOT();
    UnreadableEntries closed(m_folder, {"secret.txt", "locked/"});
    TestSupport::writeFile(m_folder + QStringLiteral("/open.txt"), "open");
    QVERIFY(IsoFixture::buildImage(m_folder, m_image));
    QVERIFY(closed.close());

    const ImageVerifier::Report report = verifyImage(m_image, m_folder);
    // Folders come before the files' bytes.
    QCOMPARE(report.differences, QStringList({"Unreadable folder: locked (Permission denied)",
                                              "Unreadable: secret.txt (Permission denied)"}));
    QCOMPARE(report.filesCompared, 1);
}

// genisoimage takes a file past 4 GiB only with -allow-limited-size, and then records it as
// one extent whose size is cut to 32 bits: the verification must not pass such an image.
void TestImageVerifier::fileLargerThan4GiB()
{
    const qint64 size = (qint64(4) << 30) + SectorSize;
    if (QStorageInfo(m_dir->path()).bytesAvailable() < size * 2)
        QSKIP("not enough free space for an image past 4 GiB");
    TestSupport::writeSparseFile(m_folder + QStringLiteral("/huge.bin"), size);
    QVERIFY(IsoFixture::buildImage(m_folder, m_image, QStringLiteral("UTF-8"),
                                   {QStringLiteral("-allow-limited-size")}));

    IsoImageReader reader;
    QVERIFY(reader.open(m_image));
    const IsoImageReader::Listing listing =
        reader.list(reader.root(IsoImageReader::Tree::Primary), IsoImageReader::Tree::Primary);
    QVERIFY2(listing.ok(), qPrintable(listing.error));
    QCOMPARE(listing.entries.size(), size_t(1));
    const ImageVerifier::Report report = verifyImage(m_image, m_folder);
    if (listing.extentCount(listing.entries.front()) > 1) {
        QVERIFY2(report.ok, qPrintable(describe(report)));
        return;
    }
    QCOMPARE(report.differences,
             QStringList({"Different size: huge.bin (folder: 4294969344 bytes, image: 2048 "
                          "bytes)"}));
    QFile::remove(m_image);
    QSKIP("genisoimage writes no file in several extents; the reader's handling of them is "
          "tested on edited images in tst_isoimagereader, and on xorriso's in tst_fileover4gib");
}

void TestImageVerifier::growingImage_data()
{
    // Applied to the image before it is written (a null image is never written), and to the
    // folder once the verification has read chunks.bin, the image being written up to its end.
    QTest::addColumn<Fault>("before");
    QTest::addColumn<Fault>("midway");
    // Whether the verification can reach chunks.bin in the image, and whether it reads ahead:
    // the read-ahead looks at the first byte of some files, which the test would take for the
    // comparison, so it is on in one row only.
    QTest::addColumn<bool>("reached");
    QTest::addColumn<bool>("readAhead");
    QTest::addColumn<bool>("ok");
    const Fault none = [](const QByteArray&, QByteArray&) {
    };
    const auto row = [&none](const char* name, const Fault& before, const Fault& midway = {},
                             bool reached = true) {
        QTest::newRow(name) << before << (midway ? midway : none) << reached << false << false;
    };
    QTest::newRow("whole image") << none << none << true << false << true;
    QTest::newRow("whole image, read-ahead") << none << none << true << true << true;
    row("data byte flipped", [](const QByteArray&, QByteArray& image) {
        image[dataOffset(image, "CHUNKS.BIN;1") + 1'500'000] ^= 0x20;
    });
    row("data byte flipped after the pause", [](const QByteArray&, QByteArray& image) {
        image[dataOffset(image, "FILE.TXT;1")] ^= 0x20;
    });
    row("file rewritten in place while written", none, [](const QByteArray& folder, QByteArray&) {
        replaceFile(folder + "/sub/inner.txt", "INNER");
    });
    row("name byte flipped in a record", [](const QByteArray&, QByteArray& image) {
        const qint64 at = recordAt(image, "FILE.TXT;1");
        image[image.indexOf("file.txt", at) + 3] = 'd';
    });
    row(
        "link record broken",
        [](const QByteArray&, QByteArray& image) {
            // The length of the target's first part, past the end of its entry.
            image[image.indexOf("SL", recordAt(image, "LINK.;1")) + 6] = char(0xF0);
        },
        {}, false);
    row("cut in the file data", [](const QByteArray&, QByteArray& image) {
        image.truncate(chunksEnd(image) + 4 * SectorSize);
    });
    row("cut in the folders", [](const QByteArray&, QByteArray& image) {
        image.truncate(qint64(IsoFixture::rootBlock(image)) * SectorSize + 1000);
    });
    row("cut in the descriptors",
        [](const QByteArray&, QByteArray& image) { image.truncate(17 * SectorSize); });
    row("never written", [](const QByteArray&, QByteArray& image) { image = QByteArray(); });
    row("longer than it says", [](const QByteArray&, QByteArray& image) {
        image.append(QByteArray(4 * SectorSize, '\0'));
    });
    row("volume size changed", [](const QByteArray&, QByteArray& image) {
        IsoFixture::putBothEndian32(image, 16 * SectorSize + 80,
                                    quint32(image.size() / SectorSize - 1));
    });
}

// Followed while it is written, an image gets the report that reading it back once complete
// gives, with chunks.bin compared before the image was complete; but a file's content that
// differs ends the comparison there, the build failed already.
void TestImageVerifier::growingImage()
{
    QFETCH(Fault, before);
    QFETCH(Fault, midway);
    QFETCH(bool, reached);
    QFETCH(bool, readAhead);
    QFETCH(bool, ok);
    QVERIFY(makeFixture());
    const QByteArray folder = QFile::encodeName(m_folder);
    QByteArray image = TestSupport::readFile(m_image);
    const qint64 pauseAt = chunksEnd(image);
    before(folder, image);
    const QString staged = path(QStringLiteral("staged.iso"));

    ReadWatch chunksRead(folder + "/chunks.bin");
    bool followed = false;
    std::atomic<bool> complete = false;
    ImageVerifier::Options options = optionsFor(NameSet::Utf8);
    options.imageComplete = &complete;
    options.readAhead = readAhead;
    ImageVerifier::Report growing;
    {
        ImageStreamer::Plan plan;
        plan.image = image;
        plan.pauseAt = pauseAt;
        plan.atPause = [&] {
            followed = reached && chunksRead.waitForRead(60'000);
            QByteArray unused;
            midway(folder, unused);
            return true;
        };
        const ImageStreamer streamer(staged, plan, complete);
        growing = verifyImage(staged, m_folder, options);
    }
    const ImageVerifier::Report readBack = verifyImage(staged, m_folder, optionsFor(NameSet::Utf8));

    QVERIFY2(growing.ok == ok, qPrintable(describe(growing)));
    QVERIFY(!growing.stopped);
    const qsizetype firstContent =
        readBack.differences.indexOf(QRegularExpression(QStringLiteral("Different content.*")));
    if (firstContent >= 0) {
        QCOMPARE(growing.differences, readBack.differences.first(firstContent + 1));
        QCOMPARE(growing.differenceCount, firstContent + 1);
        QVERIFY(growing.filesCompared <= readBack.filesCompared);
        QVERIFY(growing.bytesCompared <= readBack.bytesCompared);
    } else {
        QCOMPARE(growing.differences, readBack.differences);
        QCOMPARE(growing.differenceCount, readBack.differenceCount);
        QCOMPARE(growing.filesCompared, readBack.filesCompared);
        QCOMPARE(growing.bytesCompared, readBack.bytesCompared);
    }
    if (reached && !readAhead && image.size() > pauseAt)
        QVERIFY2(followed, "chunks.bin was not compared before the image was complete");
}

void TestImageVerifier::stopWhileFollowing_data()
{
    // The writer stops at this point of the image (-1: before creating it), and the stop
    // flag is raised there; chunks: once the verification has read chunks.bin.
    QTest::addColumn<qint64>("cutAt");
    QTest::addColumn<bool>("chunks");
    QTest::newRow("before the file appears") << qint64(-1) << false;
    QTest::newRow("in the descriptors") << 17 * SectorSize << false;
    QTest::newRow("in the folders") << qint64(-2) << false;
    QTest::newRow("in the file data") << qint64(-3) << true;
}

// A stop ends a verification waiting for the image to grow, with no difference reported for
// what it was waiting for; the writer never raises the complete flag.
void TestImageVerifier::stopWhileFollowing()
{
    QFETCH(qint64, cutAt);
    QFETCH(bool, chunks);
    QVERIFY(makeFixture());
    const QByteArray folder = QFile::encodeName(m_folder);
    const QByteArray image = TestSupport::readFile(m_image);
    if (cutAt == -2)
        cutAt = qint64(IsoFixture::rootBlock(image)) * SectorSize + 1000;
    else if (cutAt == -3)
        cutAt = chunksEnd(image);
    const QString staged = path(QStringLiteral("staged.iso"));

    ReadWatch chunksRead(folder + "/chunks.bin");
    bool chunksSeen = false;
    std::atomic<bool> complete = false;
    std::atomic<bool> stop = false;
    ImageVerifier::Options options = optionsFor(NameSet::Utf8);
    options.imageComplete = &complete;
    options.stop = &stop;
    // Its look at chunks.bin would pass for the comparison's.
    options.readAhead = false;
    ImageStreamer::Plan plan;
    plan.image = cutAt < 0 ? QByteArray() : image;
    plan.pauseAt = std::max<qint64>(cutAt, 0);
    plan.atPause = [&] {
        if (chunks)
            chunksSeen = chunksRead.waitForRead(60'000);
        stop = true;
        return false;
    };
    plan.complete = false;
    const ImageStreamer streamer(staged, plan, complete);
    auto verification =
        std::async(std::launch::async, [&] { return verifyImage(staged, m_folder, options); });
    // Only a verification that ignores the stop gets here: the flag lets it end.
    const bool ended = verification.wait_for(std::chrono::minutes(2)) == std::future_status::ready;
    complete = true;
    const ImageVerifier::Report report = verification.get();
    QVERIFY2(ended, "the verification went on waiting after the stop");
    QVERIFY(report.stopped);
    QVERIFY(!report.ok);
    QVERIFY2(report.differences.isEmpty(), qPrintable(describe(report)));
    if (chunks) {
        QVERIFY(chunksSeen);
        QVERIFY(report.filesCompared > 0); // block.bin's data comes before chunks.bin's
    }
}

void TestImageVerifier::followsTheBuilder_data()
{
    // How the run ends, as the build job tells it to the verification.
    QTest::addColumn<QString>("ending");
    QTest::newRow("builder succeeds") << QStringLiteral("complete");
    QTest::newRow("builder killed, build stopped") << QStringLiteral("stop");
    QTest::newRow("builder killed, short image") << QStringLiteral("short");
}

// genisoimage writes the image while the verification follows it: as the build job runs them.
void TestImageVerifier::followsTheBuilder()
{
    QFETCH(QString, ending);
    m_entries = IsoFixture::makeAwkwardFolder(QFile::encodeName(m_folder));
    // Enough data that the builder is still writing when it is killed; sparse, so the disk
    // does not slow the test.
    TestSupport::writeSparseFile(m_folder + QStringLiteral("/zzz/large.bin"), 256 * MiB);
    const QString builder = QStandardPaths::findExecutable(QStringLiteral("genisoimage"));
    QVERIFY(!builder.isEmpty());
    QStringList arguments;
    BuildRequest request;
    request.folder = m_folder;
    request.charset = Charset(QStringLiteral("UTF-8"));
    request.label = "L";
    for (const QByteArray& argument : genisoimageArguments(request, m_image))
        arguments.append(QFile::decodeName(argument));

    std::atomic<bool> complete = false;
    std::atomic<bool> stop = false;
    ImageVerifier::Options options = optionsFor(NameSet::Utf8);
    options.imageComplete = &complete;
    options.stop = &stop;
    auto verification =
        std::async(std::launch::async, [&] { return verifyImage(m_image, m_folder, options); });
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(builder, arguments);
    QVERIFY(process.waitForStarted());
    if (ending != QStringLiteral("complete")) {
        // Killed once it is writing file data, past the folders' records.
        while (QFileInfo(m_image).size() < 8 * MiB && process.state() == QProcess::Running)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ::kill(pid_t(process.processId()), SIGKILL);
    }
    QVERIFY(process.waitForFinished(600'000));
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (ending == QStringLiteral("stop"))
        stop = true;
    else
        complete = true;
    const ImageVerifier::Report report = verification.get();
    const ImageVerifier::Report readBack =
        verifyImage(m_image, m_folder, optionsFor(NameSet::Utf8));

    if (ending == QStringLiteral("complete")) {
        QVERIFY2(succeeded, process.readAll().constData());
        QVERIFY2(report.ok, qPrintable(describe(report)));
    } else {
        QVERIFY2(!succeeded, "the builder ended before it could be killed");
        QVERIFY(!report.ok);
    }
    if (ending == QStringLiteral("stop")) {
        QVERIFY(report.stopped);
        QVERIFY2(report.differences.isEmpty(), qPrintable(describe(report)));
        return;
    }
    QVERIFY(!report.stopped);
    QCOMPARE(report.differences, readBack.differences);
    QCOMPARE(report.filesCompared, readBack.filesCompared);
    QCOMPARE(report.bytesCompared, readBack.bytesCompared);
}

QTEST_GUILESS_MAIN(TestImageVerifier)
#include "tst_imageverifier.moc"
