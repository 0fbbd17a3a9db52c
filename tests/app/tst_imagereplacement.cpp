#include "app/FileChooser.h"
#include "app/MainWindow.h"
#include "app/TavrenixApplication.h"
#include "common/TestSupport.h"
#include "common/WindowTestSupport.h"
#include "support/DeferredRemoval.h"
#include "support/PrivateDirectory.h"

#include <QDir>
#include <QDirIterator>
#include <QFileDialog>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <csignal>
#include <future>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::writeFile;
using WindowTestSupport::BoxRecorder;
using WindowTestSupport::control;

namespace {

constexpr qint64 EarlierImageSize = qint64(64) << 20;

// Keeps the removal thread busy until released: whatever is handed to it meanwhile waits, so a
// test sees what the window's thread did, and did not do, before it went on.
class RemovalHold
{
public:
    RemovalHold()
    {
        DeferredRemoval::post([released = m_released.get_future().share()] { released.wait(); });
    }
    ~RemovalHold() { release(); }
    RemovalHold(const RemovalHold&) = delete;
    RemovalHold& operator=(const RemovalHold&) = delete;

    void release()
    {
        if (!m_done.exchange(true))
            m_released.set_value();
    }

private:
    std::promise<void> m_released;
    std::atomic<bool> m_done{false};
};

void answer(FileChooser::Kind kind, const QString& path)
{
    FileChooser::setNextAnswer(kind, [path](QFileDialog& dialog) {
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept(); // QFileDialog::accept is protected
    });
}

// Real bytes all through, so that the file holds real blocks for the kernel to free.
void writeRealFile(const QString& path, qint64 size)
{
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (qsizetype i = 0; i < block.size(); ++i)
        block[i] = char((i * 7919) >> 3);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (qint64 written = 0; written < size; written += block.size())
        QCOMPARE(file.write(block), block.size());
}

struct stat statusOf(const QString& path)
{
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        status.st_ino = 0;
    return status;
}

// The paths below the folder, hidden ones included, whose file is that inode. Read without
// TestSupport::entriesOf, which would wait for the held removal thread.
QStringList linksTo(const QString& folder, ino_t inode)
{
    QStringList links;
    QDirIterator entries(folder,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext()) {
        const QString entry = entries.next();
        if (statusOf(entry).st_ino == inode)
            links.append(QDir(folder).relativeFilePath(entry));
    }
    return links;
}

// Descriptors of this process still open on a file removed from the folder: such a file keeps
// its blocks until they are closed.
QStringList openRemovedFiles(const QString& folder)
{
    QStringList open;
    for (const QString& descriptor :
         QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::System)) {
        const QString target = QFile::symLinkTarget(QStringLiteral("/proc/self/fd/") + descriptor);
        if (target.startsWith(folder) && target.endsWith(QLatin1String(" (deleted)")))
            open.append(target);
    }
    return open;
}

} // namespace

// An image built over an earlier one, through the window: the earlier image leaves its name
// at once and its blocks are freed later, on the removal thread, never on the window's.
class TestImageReplacement : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void earlierImageFreedAfterTheBuild_data();
    void earlierImageFreedAfterTheBuild();
    // Last: the signal leaves the message boxes closing for the rest of the process.
    void exitWaitsForRemovalsAndHearsASignal();
    void signalOnceTheLoopEndedWithNothingToWaitFor();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_work;
};

void TestImageReplacement::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    QDir().mkpath(path("out"));
}

void TestImageReplacement::cleanup()
{
    DeferredRemoval::waitForAll();
    FileChooser::setNextAnswer(FileChooser::Kind::Folder, {});
    FileChooser::setNextAnswer(FileChooser::Kind::SaveFile, {});
    m_work.reset();
}

void TestImageReplacement::earlierImageFreedAfterTheBuild_data()
{
    QTest::addColumn<bool>("stopped");

    QTest::newRow("replaced by a successful build") << false;
    QTest::newRow("kept by a stopped build") << true;
}

void TestImageReplacement::earlierImageFreedAfterTheBuild()
{
    QFETCH(bool, stopped);

    // Long enough for the builder to be seen and paused before its end.
    TestSupport::writeSparseFile(path("source/big.bin"), qint64(256) << 20);
    writeFile(path("source/small.txt"), "small");
    const QString image = path("out/image.iso");
    writeRealFile(image, EarlierImageSize);
    QVERIFY(QFile::setPermissions(image, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup));
    const struct stat earlier = statusOf(image);
    QVERIFY(earlier.st_blocks * 512 >= EarlierImageSize);

    BoxRecorder recorder;
    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    answer(FileChooser::Kind::Folder, path("source"));
    QTest::mouseClick(control<QPushButton>(window, "folderButton"), Qt::LeftButton);
    QVERIFY(WindowTestSupport::waitForFolderScan(window));
    answer(FileChooser::Kind::SaveFile, image);
    QTest::mouseClick(control<QPushButton>(window, "imageButton"), Qt::LeftButton);

    RemovalHold hold;
    auto* start = control<QPushButton>(window, "startButton");
    QTRY_VERIFY(start->isEnabled());
    QTest::mouseClick(start, Qt::LeftButton);
    if (stopped) {
        qint64 builder = 0;
        QTRY_VERIFY_WITH_TIMEOUT(
            (builder = TestSupport::childRunningAProgram(QCoreApplication::applicationPid())) != 0,
            60'000);
        QCOMPARE(::kill(pid_t(builder), SIGSTOP), 0); // the build surely ends stopped
        QTest::mouseClick(start, Qt::LeftButton);
    }
    QTRY_VERIFY_WITH_TIMEOUT(!window.isBuilding(), 600'000);

    // The build has ended, and the removal thread has not run since it began: whatever the
    // window's thread did is all that was done.
    const struct stat now = statusOf(image);
    if (stopped) {
        QCOMPARE(now.st_ino, earlier.st_ino);
        QCOMPARE(now.st_size, earlier.st_size);
        QCOMPARE(recorder.boxes.size(), 1);
        QVERIFY2(recorder.boxes.first().text.startsWith(QLatin1String("The build was stopped")),
                 qPrintable(recorder.boxes.first().text));
    } else {
        QCOMPARE(recorder.boxes.size(), 1);
        QCOMPARE(recorder.boxes.first().text.section('\n', 0, 0), QStringLiteral("All Done !"));
        QVERIFY(now.st_ino != earlier.st_ino);
        QCOMPARE(now.st_mode & 0777, mode_t(0640));
        // Still whole, under the private directory's name: not freed on the window's thread.
        const QStringList links = linksTo(path("out"), earlier.st_ino);
        QCOMPARE(links.size(), 1);
        QVERIFY2(links.first().startsWith(QLatin1String(".tavrenix-")), qPrintable(links.first()));
        // Its blocks still held (the file system may count a block more for its extents).
        const struct stat moved = statusOf(path("out/") + links.first());
        QCOMPARE(moved.st_size, earlier.st_size);
        QVERIFY(moved.st_blocks * 512 >= EarlierImageSize);
    }
    // The staged directory waits for the removal thread.
    QCOMPARE(QDir(path("out"))
                 .entryList({QStringLiteral(".tavrenix-*")}, QDir::Dirs | QDir::Hidden)
                 .size(),
             1);

    hold.release();
    DeferredRemoval::waitForAll();
    QCOMPARE(TestSupport::entriesOf(path("out")), QStringList{QStringLiteral("image.iso")});
    QCOMPARE(openRemovedFiles(path("out")), QStringList());
    if (stopped) {
        QCOMPARE(statusOf(image).st_ino, earlier.st_ino);
        return;
    }
    // No name and no descriptor left: the kernel has freed the earlier image's blocks.
    QCOMPARE(linksTo(path("out"), earlier.st_ino), QStringList());
    const QByteArray listing = TestSupport::isoinfo({"-R", "-f", "-i", image});
    QVERIFY2(listing.contains("/big.bin") && listing.contains("/small.txt"), listing.constData());
}

// The program's end waits for the removals under way, and a termination signal that comes
// meanwhile sets its exit status all the same.
void TestImageReplacement::exitWaitsForRemovalsAndHearsASignal()
{
    auto directory = std::make_unique<PrivateDirectory>(path("out"), QStringLiteral(".tavrenix-"));
    QVERIFY(directory->isValid());
    writeRealFile(directory->filePath(QStringLiteral("image.iso")), EarlierImageSize);
    const QString directoryPath = directory->path();

    MainWindow window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    std::promise<void> closed;
    std::atomic<bool> signalSent{false};
    // The signal comes once the window is closed, as the end of a session would send it, and
    // before the removal: the program is then ending, or waiting for it.
    DeferredRemoval::post([windowClosed = closed.get_future().share(), &signalSent] {
        windowClosed.wait();
        signalSent.store(::kill(::getpid(), SIGTERM) == 0);
    });
    DeferredRemoval::remove(std::move(directory));
    QTimer::singleShot(0, &window, [&window, &closed] {
        window.close();
        closed.set_value();
    });
    QTimer watchdog; // only against a hang
    watchdog.setSingleShot(true);
    connect(&watchdog, &QTimer::timeout, this, [] { QCoreApplication::exit(99); });
    watchdog.start(std::chrono::minutes(5));
    const int status = TavrenixApplication::run();
    watchdog.stop();

    QVERIFY(signalSent.load());
    QVERIFY(DeferredRemoval::isIdle());
    QVERIFY(!QFileInfo::exists(directoryPath));
    QCOMPARE(status, 128 + SIGTERM);
    QVERIFY(!window.isVisible());
}

// A termination signal that comes after the event loop has ended, with no removal left to wait
// for, still sets the exit status: no loop is there any more to hear it.
void TestImageReplacement::signalOnceTheLoopEndedWithNothingToWaitFor()
{
    QVERIFY(DeferredRemoval::isIdle());
    QTimer::singleShot(0, this, [] {
        QCoreApplication::exit(0); // the loop returns before it reads the signal's byte
        ::kill(::getpid(), SIGTERM);
    });
    QCOMPARE(TavrenixApplication::run(), 128 + SIGTERM);
}

int main(int argc, char* argv[])
{
    TavrenixApplication application(argc, argv);
    TestImageReplacement test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_imagereplacement.moc"
