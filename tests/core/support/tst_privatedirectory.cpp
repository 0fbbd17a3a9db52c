/*
 * Checks the life of a locked, owner-only directory made under a given parent: its creation, its
 * removal with everything inside, and the sweep that clears what killed processes left behind. Qt
 * Test gives each case and data row a fresh temporary folder through init() and cleanup(), so a
 * test can compare the whole listing of that folder. The executable has a second role: started
 * with --hold it goes to holdPrivateDirectory() instead of the tests, and
 * directoryOfAKilledCopyIsSwept() starts it that way to get a process it can kill.
 */
#include "common/TestSupport.h"
#include "support/PrivateDirectory.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <memory>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::writeFile;

namespace {

// The test data and the name pattern in the first test spell this prefix out again, so a change
// here has to be made there as well.
const QString Prefix = QStringLiteral("tavrenix-");
constexpr char HoldOption[] = "--hold";

// Run as this executable with --hold PARENT: makes a private directory there, prints its path
// and waits to be killed, as a copy of the program busy with a build.
int holdPrivateDirectory(const char* parent)
{
    // The loop below does not end, so the destructor is not reached: the directory and its lock
    // last until the process is killed.
    const PrivateDirectory directory(QFile::decodeName(parent), Prefix);
    if (!directory.isValid())
        return 1;
    // Written before the path is printed, so the file is there by the time the parent process
    // reads the line and looks for it.
    TestSupport::writeFile(directory.filePath(QStringLiteral("mkisofs")), "payload");
    std::printf("%s\n", QFile::encodeName(directory.path()).constData());
    // Standard output is a pipe here and so fully buffered. Without the flush the path would stay
    // in the buffer, and the waiting test would run into its timeout.
    std::fflush(stdout);
    for (;;)
        ::pause();
}

// Probes the lock through a descriptor of its own. An flock lock belongs to one open of the file,
// so this conflicts with a lock held elsewhere in the same process too. A lock file that cannot be
// opened counts as not free.
bool lockIsFree(const QString& directory)
{
    const int lock =
        ::open(QFile::encodeName(directory + "/.tavrenix.lock").constData(), O_RDONLY | O_CLOEXEC);
    if (lock < 0)
        return false;
    // LOCK_NB makes a held lock fail at once instead of blocking the test. If the probe does get
    // the lock, closing the descriptor gives it up again.
    const bool free = ::flock(lock, LOCK_EX | LOCK_NB) == 0;
    ::close(lock);
    return free;
}

} // namespace

class TestPrivateDirectory : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void privateLockedAndRemovedWithAllItHolds();
    void creationFailures_data();
    void creationFailures();
    void removeStale_data();
    void removeStale();
    void directoryOfAKilledCopyIsSwept();

private:
    QString path(const QString& relative) const { return m_work->filePath(relative); }

    std::unique_ptr<QTemporaryDir> m_work;
};

void TestPrivateDirectory::init()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
}

void TestPrivateDirectory::cleanup()
{
    m_work.reset();
}

void TestPrivateDirectory::privateLockedAndRemovedWithAllItHolds()
{
    // A link inside points out of the directory: removal must not follow it.
    writeFile(path("outside/kept.txt"), "kept");
    QString first;
    {
        const PrivateDirectory one(m_work->path(), Prefix);
        const PrivateDirectory two(m_work->path(), Prefix);
        QVERIFY(one.isValid() && two.isValid());
        QCOMPARE(one.error(), 0);
        first = one.path();
        QVERIFY(first != two.path());
        QVERIFY2(
            QFileInfo(first).fileName().contains(QRegularExpression("^tavrenix-[A-Za-z0-9]{6}$")),
            qPrintable(first));
        struct stat status
        {};
        QCOMPARE(::stat(QFile::encodeName(first).constData(), &status), 0);
        // The mask drops the file type and keeps the permission bits with setuid, setgid and
        // sticky, so the mode has to be 0700 exactly.
        QCOMPARE(status.st_mode & 07777, mode_t(0700));
        QVERIFY(!lockIsFree(first));

        writeFile(one.filePath("image.iso"), "partial");
        writeFile(one.filePath("inner/deeper/file"), "x");
        QVERIFY(QFile::link(path("outside"), one.filePath("link")));
        // Both directories fit the naming pattern but are locked by live objects, so the sweep
        // must count none.
        QCOMPARE(PrivateDirectory::removeStale(m_work->path(), Prefix), 0);
    }
    QVERIFY(!QFileInfo::exists(first));
    QCOMPARE(TestSupport::entriesOf(m_work->path()), QStringList{"outside"});
    QCOMPARE(TestSupport::readFile(path("outside/kept.txt")), QByteArray("kept"));
}

void TestPrivateDirectory::creationFailures_data()
{
    QTest::addColumn<QString>("parent");
    QTest::addColumn<int>("error");

    QTest::newRow("missing parent") << "absent" << ENOENT;
    QTest::newRow("parent is a file") << "file" << ENOTDIR;
}

void TestPrivateDirectory::creationFailures()
{
    QFETCH(QString, parent);
    QFETCH(int, error);

    // Written for both rows: it is the parent in the second one, and in both the listing at the
    // end must show it alone, with nothing left by the failed creation.
    writeFile(path("file"), "f");
    const PrivateDirectory directory(path(parent), Prefix);
    QVERIFY(!directory.isValid());
    QCOMPARE(directory.error(), error);
    QCOMPARE(directory.path(), QString());
    QCOMPARE(TestSupport::entriesOf(m_work->path()), QStringList{"file"});
}

void TestPrivateDirectory::removeStale_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("removed");

    // "stale" is what a copy killed outright leaves: its directory and an unlocked lock file.
    QTest::newRow("stale") << "tavrenix-Ab12Cd"
                           << "stale" << true;
    QTest::newRow("stale, with a folder inside") << "tavrenix-0aZ9zA"
                                                 << "stale with folder" << true;
    // The name is empty because the directory picks its own; the test body reads it from the
    // object.
    QTest::newRow("in use by this copy") << ""
                                         << "in use" << false;
    QTest::newRow("no lock file") << "tavrenix-Ab12Cd"
                                  << "no lock" << false;
    QTest::newRow("lock file is a link") << "tavrenix-Ab12Cd"
                                         << "linked lock" << false;
    QTest::newRow("a link to a stale directory") << "tavrenix-Ab12Cd"
                                                 << "link" << false;
    QTest::newRow("a file") << "tavrenix-Ab12Cd"
                            << "file" << false;
    QTest::newRow("seven characters after the prefix") << "tavrenix-Ab12Cde"
                                                       << "stale" << false;
    QTest::newRow("not a letter or digit") << "tavrenix-Ab12C-"
                                           << "stale" << false;
    QTest::newRow("a longer prefix") << "tavrenix-test-Ab12Cd"
                                     << "stale" << false;
    QTest::newRow("someone else's") << "tavrenix-Ab12Cd"
                                    << "foreign" << false;
}

void TestPrivateDirectory::removeStale()
{
    QFETCH(QString, name);
    QFETCH(QString, kind);
    QFETCH(bool, removed);

    const auto makeStale = [](const QString& directory) {
        writeFile(directory + "/.tavrenix.lock", {});
        writeFile(directory + "/image.iso", "partial");
    };
    // Declared at function level so the lock stays held while removeStale() runs below.
    std::unique_ptr<PrivateDirectory> inUse;
    QString entry = path(name);
    if (kind == "stale" || kind == "foreign") {
        makeStale(entry);
    } else if (kind == "stale with folder") {
        makeStale(entry);
        writeFile(entry + "/inner/file", "x");
    } else if (kind == "in use") {
        inUse = std::make_unique<PrivateDirectory>(m_work->path(), Prefix);
        entry = inUse->path();
        writeFile(entry + "/image.iso", "partial");
    } else if (kind == "no lock") {
        writeFile(entry + "/image.iso", "partial");
    } else if (kind == "linked lock") {
        // The link's target is an unlocked file, so following the link would make the directory
        // look stale.
        writeFile(path("elsewhere/lock"), {});
        writeFile(entry + "/image.iso", "partial");
        QVERIFY(QFile::link(path("elsewhere/lock"), entry + "/.tavrenix.lock"));
    } else if (kind == "link") {
        makeStale(path("elsewhere"));
        QVERIFY(QFile::link(path("elsewhere"), entry));
    } else if (kind == "file") {
        writeFile(entry, "a file");
    }
    if (kind == "foreign") {
        if (!TestSupport::runningAsRoot())
            QSKIP("only root can give a directory to another user");
        QCOMPARE(::chown(QFile::encodeName(entry).constData(), 65534, 65534), 0);
    }

    QCOMPARE(PrivateDirectory::removeStale(m_work->path(), Prefix), removed ? 1 : 0);
    // exists() follows links, so isSymLink() is asked too: a link left dangling still counts as
    // kept.
    QCOMPARE(QFileInfo::exists(entry) || QFileInfo(entry).isSymLink(), !removed);
    // What is kept is kept whole, and a link's target is never touched.
    if (!removed && kind != "file")
        QVERIFY(QFileInfo::exists(entry + "/image.iso"));
}

void TestPrivateDirectory::directoryOfAKilledCopyIsSwept()
{
    QProcess copy;
    copy.start(QCoreApplication::applicationFilePath(),
               {QString::fromLatin1(HoldOption), m_work->path()});
    QVERIFY(copy.waitForStarted());
    // The printed path is the sign that the directory is made and filled.
    QVERIFY(copy.waitForReadyRead(60'000));
    const QString held = QString::fromLocal8Bit(copy.readLine().trimmed());
    QVERIFY2(QFileInfo(held).isDir(), qPrintable(held));

    // While that copy runs, its directory is in use.
    QCOMPARE(PrivateDirectory::removeStale(m_work->path(), Prefix), 0);
    QVERIFY(QFileInfo::exists(held + "/mkisofs"));

    ::kill(pid_t(copy.processId()), SIGKILL);
    // SIGKILL cannot be caught, so no destructor runs. The kernel drops the lock when the
    // process's descriptors are closed, hence the wait for its end before the next sweep.
    QVERIFY(copy.waitForFinished(60'000));
    QVERIFY(QFileInfo::exists(held + "/mkisofs")); // killed outright: nothing cleaned up
    QCOMPARE(PrivateDirectory::removeStale(m_work->path(), Prefix), 1);
    QCOMPARE(TestSupport::entriesOf(m_work->path()), QStringList());
}

int main(int argc, char* argv[])
{
    // Taken before Qt Test sees the arguments, as it would not know this option.
    if (argc == 3 && qstrcmp(argv[1], HoldOption) == 0)
        return holdPrivateDirectory(argv[2]);
    QCoreApplication application(argc, argv);
    TestPrivateDirectory test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_privatedirectory.moc"
