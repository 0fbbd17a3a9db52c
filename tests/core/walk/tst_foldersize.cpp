/*
 * Tests the folder walker, the folder size built on it and the text form of a size, against real
 * trees on disk. Helpers create files, links, sockets and very deep chains through system calls
 * and add up the expected totals as they go, so a walk is compared with figures it did not produce
 * itself. Scope guards change the current folder or the descriptor limit and put it back. One
 * shared tree is built before the first test and only read afterwards; tests that need special
 * permissions, widths or depths build temporary trees of their own. Visitors run on the walker's
 * threads, so what they gather is locked or atomic.
 */
#include "common/TestSupport.h"
#include "walk/FolderSize.h"
#include "walk/FolderWalker.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <sched.h>
#include <set>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace {

// The 64-bit type matters before the multiplication: 4 * GiB is 4294967296, which no 32-bit
// integer holds.
constexpr qint64 GiB = qint64(1) << 30;

// The fixtures are made with raw byte paths: names need not be valid UTF-8.
void makeFolder(const QByteArray& path)
{
    // Parents have to exist already, so callers create folders from the top down. A failure ends
    // the whole program, because QVERIFY in a helper would only return from the helper and let the
    // test go on with half a tree.
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot create the folder %s", path.constData());
}

void makeFileAt(int folder, const QByteArray& name, qint64 size)
{
    // The name is resolved from the folder's descriptor, which lets DeepChain create files at
    // depths where a full path would be too long for the system. An existing file is emptied
    // first, so its size is exactly the one asked for.
    const int fd =
        ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot create the file %s", name.constData());
    // Small files get real contents; large ones are sparse and take no disk space.
    const bool written = size <= 65536
                             ? ::write(fd, QByteArray(size, 'x').constData(), size_t(size)) == size
                             : ::ftruncate(fd, size) == 0;
    ::close(fd);
    if (!written)
        qFatal("cannot write the file %s", name.constData());
}

void makeFile(const QByteArray& path, qint64 size)
{
    makeFileAt(AT_FDCWD, path, size);
}

void makeLink(const QByteArray& target, const QByteArray& path)
{
    // The target is stored as given and not looked up. That is why links to missing names and
    // links back to a parent can be made, and why a relative target counts from the link's own
    // folder.
    if (::symlink(target.constData(), path.constData()) != 0)
        qFatal("cannot create the link %s", path.constData());
}

void makeSocket(const QByteArray& folder, const QByteArray& name)
{
    // A socket's path has to fit in sockaddr_un, so it is bound from inside its folder.
    const QString previous = QDir::currentPath();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most the size of the field and ends the name with a zero, so a name that is too
    // long is cut and not written past the structure.
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    // The order of the chain matters: bind creates the socket in the current folder, so it must
    // not run when changing to the target folder has failed.
    const bool bound = fd >= 0 && ::chdir(folder.constData()) == 0 &&
                       ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
    // The current folder belongs to the whole process, so it is restored before a failure is
    // reported and before anything else uses relative paths. Closing the descriptor above leaves
    // the socket's name on disk, which is all the walk needs to see.
    QDir::setCurrent(previous);
    if (!bound)
        qFatal("cannot create the socket %s", name.constData());
}

// A tree whose expected figures are added up while it is made, not read back by the walk.
struct FixtureTree
{
    QByteArray root;
    qint64 total = 0;
    qint64 folders = 0;
    qint64 files = 0;
    // Opens of ancestors needed to reach every folder when no folder is held open.
    qint64 reopensWhenNoneHeld = 0;

    QByteArray path(const QByteArray& relative) const { return root + '/' + relative; }
    // Parents must be added first. The root itself is not added here; each user sets its path and
    // starts the folder count at 1.
    void folder(const QByteArray& relative)
    {
        makeFolder(path(relative));
        ++folders;
        // A folder has as many ancestors as its path has parts, the root included. "sub/d1/d2/d3"
        // has three slashes and adds 4: the root, sub, d1 and d2.
        reopensWhenNoneHeld += relative.count('/') + 1;
    }
    // Sizes are added from the argument, so sparse files count with their full length although
    // they take up almost no disk space.
    void file(const QByteArray& relative, qint64 size)
    {
        makeFile(path(relative), size);
        total += size;
        ++files;
    }
};

// Works in the given folder until it goes out of scope.
class CurrentFolder
{
public:
    // The old folder is read in the initialiser, before the body changes it. The change affects
    // the whole process, relative paths on the walker's threads included.
    explicit CurrentFolder(const QString& folder) : m_previous(QDir::currentPath())
    {
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(m_previous); }

private:
    QString m_previous;
};

// A chain of folders named "d", longer than any path the system takes, with a file every
// thousand levels. It is made and removed level by level through descriptors.
class DeepChain
{
public:
    // The base stays open for the destructor, which starts its way down from it. The loop works on
    // a duplicate, because it closes each level once the next one is open.
    DeepChain(const QByteArray& base, int depth) : m_base(::open(base.constData(), O_RDONLY))
    {
        if (m_base < 0)
            qFatal("cannot open %s", base.constData());
        int level = ::dup(m_base);
        for (int i = 1; i <= depth && level >= 0; ++i) {
            // A failed mkdirat or openat gives -1, which ends the loop and is reported after it.
            // Only the base, the current level and the next one are open at a time, so the depth
            // is not bounded by the descriptor limit.
            const int next = ::mkdirat(level, "d", 0755) == 0 ? ::openat(level, "d", O_RDONLY) : -1;
            ::close(level);
            level = next;
            if (level >= 0 && i % 1000 == 0) {
                // The size is the level's number, so a depth of 10000 gives files of 1000, 2000
                // and so on up to 10000 bytes, 55000 in total. A walk that misses one level's file
                // is off by a recognisable amount.
                makeFileAt(level, "f", i);
                total += i;
            }
        }
        if (level < 0)
            qFatal("cannot make a chain of %d folders", depth);
        ::close(level);
    }
    ~DeepChain()
    {
        // Go down to the bottom, then remove the chain from below, climbing back through "..".
        int level = ::dup(m_base);
        int depth = 0;
        // Goes down until there is no further "d" and counts the levels in the loop's step.
        // Counting here and not trusting the constructor's depth removes exactly what is on disk.
        for (int next; (next = ::openat(level, "d", O_RDONLY | O_NOFOLLOW)) >= 0; ++depth) {
            ::close(level);
            level = next;
        }
        // A folder can only be removed when it is empty, hence from the bottom up: delete the file
        // if this level has one, open the parent, then remove "d" from there. Removing "f" simply
        // fails on levels without a file, and that result is ignored.
        for (; depth > 0 && level >= 0; --depth) {
            ::unlinkat(level, "f", 0);
            const int up = ::openat(level, "..", O_RDONLY);
            ::close(level);
            level = up;
            ::unlinkat(level, "d", AT_REMOVEDIR);
        }
        ::close(level);
        ::close(m_base);
    }

    qint64 total = 0;

private:
    int m_base;
};

// Lowers the soft limit of open descriptors until it goes out of scope.
class DescriptorLimit
{
public:
    // Only the soft limit changes. The hard limit is kept from the saved values, because an
    // unprivileged process could not raise it again and the destructor could then not restore it.
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        // The outcome is stored and not checked here, so that the test itself can fail with
        // QVERIFY(limit.applied()).
        m_applied = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool applied() const { return m_applied; }

private:
    rlimit m_saved{};
    bool m_applied = false;
};

// Gathers what a walk reports, from whichever threads report it.
class FolderReports
{
public:
    // The returned function holds a pointer to this object, so the object must outlive the walk it
    // is given to.
    FolderWalker::Visitor visitor()
    {
        return [this](WalkedFolder&& folder) {
            const std::lock_guard lock(m_mutex);
            // Counted apart from the map, because a second report of the same path replaces the
            // first in the map but still raises this count. The two numbers then differ, and the
            // tests compare both with the expected number of folders.
            ++reportCount;
            // The path is copied as the key before the folder is moved into the new slot.
            folders[folder.path] = std::move(folder);
        };
    }

    // Each folder once: as many reports as distinct paths.
    int reportCount = 0;
    std::map<QByteArray, WalkedFolder> folders;

private:
    std::mutex m_mutex;
};

// A folder's entries by name; a name reported twice fails the test.
std::map<QByteArray, WalkedEntry> entriesByName(const WalkedFolder& folder)
{
    std::map<QByteArray, WalkedEntry> entries;
    for (const WalkedEntry& entry : folder.entries) {
        if (!entries.emplace(entry.name, entry).second)
            qFatal("%s reported twice in '%s'", entry.name.constData(), folder.path.constData());
    }
    return entries;
}

} // namespace

// The tests that only read share m_tree; those that change permissions or need another shape build
// a QTemporaryDir of their own. Tests must leave m_tree as it is, since later ones compare against
// its figures.
class TestFolderSize : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void walkerTotals_data();
    void walkerTotals();
    void walks_data();
    void walks();
    void folderSizeReturnsItsTotal();
    void chainDeeperThanAnyPath();
    void lowDescriptorLimit();
    void unreadableFoldersAddNothing();
    void wideFolders_data();
    void wideFolders();
    void visitorReportsEveryFolder();
    void visitorReadability_data();
    void visitorReadability();
    void unopenedRootIsReported_data();
    void unopenedRootIsReported();
    void slowWorkersLeaveTheReserveWaiting_data();
    void slowWorkersLeaveTheReserveWaiting();
    void workersRunAtBackgroundPriority_data();
    void workersRunAtBackgroundPriority();
    void stopFlagEndsTheWalk_data();
    void stopFlagEndsTheWalk();
    void sizeText_data();
    void sizeText();

private:
    // Created in initTestCase and deleted with the test object, so after cleanupTestCase has
    // removed the names that Qt cannot.
    std::unique_ptr<QTemporaryDir> m_work;
    QByteArray m_base;
    FixtureTree m_tree;
    qint64 m_outsideTotal = 0;
    QList<QByteArray> m_rawNames; // in removal order
};

// Everything counted goes through tree.folder and tree.file, or is added by hand where those do
// not fit. Links, the fifo and the socket are made outside them, because they must add nothing to
// the size or to the file count.
void TestFolderSize::initTestCase()
{
    m_work = std::make_unique<QTemporaryDir>();
    QVERIFY(m_work->isValid());
    m_base = QFile::encodeName(m_work->path());

    // Links lead here; nothing of it may count.
    makeFolder(m_base + "/outside");
    makeFile(m_base + "/outside/elsewhere.bin", 300000);
    m_outsideTotal = 300000;

    FixtureTree& tree = m_tree;
    tree.root = m_base + "/tree";
    makeFolder(tree.root);
    tree.folders = 1;
    tree.file("top.bin", 1000);
    tree.file(".hidden", 17);
    tree.file("empty-file", 0);
    tree.folder("sub");
    tree.file("sub/b.bin", 2048);
    tree.folder("sub/.hidden-folder");
    tree.file("sub/.hidden-folder/c.txt", 5);
    tree.folder("sub/d1");
    tree.folder("sub/d1/d2");
    tree.folder("sub/d1/d2/d3");
    tree.file("sub/d1/d2/d3/deep.bin", 123);
    // The order serves the removal: the file inside the odd folder comes before the folder, which
    // has to be empty to be removed. Creation needs the reverse, so entry 2 is made before entry 1
    // below.
    m_rawNames = {"line\nbreak \xff\xfe", "odd\n\xff/inner\xe9", "odd\n\xff"};
    tree.file(m_rawNames[0], 77);
    tree.folder(m_rawNames[2]);
    tree.file(m_rawNames[1], 11);
    tree.folder("empty");
    tree.folder("four-gib");
    tree.file("four-gib/exactly.bin", 4 * GiB);
    tree.folder("over-four-gib");
    tree.file("over-four-gib/a.bin", 3 * GiB);
    tree.folder("over-four-gib/more");
    // Each of the two files is smaller than 4 GiB, but their sum, 6442450943 bytes, is not. A
    // total kept in 32 bits would wrap here even if the single sizes were read correctly.
    tree.file("over-four-gib/more/b.bin", 3 * GiB - 1);
    // Every name of a file counts, a second hard link included.
    QCOMPARE(::link(tree.path("top.bin").constData(), tree.path("sub/top-again.bin").constData()),
             0);
    // The link was made without tree.file, so its 1000 bytes and its name are added by hand. A
    // walker that recognised the shared inode and counted it once would come out 1000 bytes short.
    tree.total += 1000;
    ++tree.files;

    // Following any of these would show: the first two would add the 300000 bytes from outside,
    // "self", "loop" and "up" lead back into the tree and would repeat it, and "link-inside" would
    // count top.bin again. From sub/d1/d2/d3 the four steps up end at the tree's root.
    makeLink("../outside/elsewhere.bin", tree.path("link-to-file"));
    makeLink("../outside", tree.path("link-to-folder"));
    makeLink("top.bin", tree.path("link-inside"));
    makeLink("missing", tree.path("dangling"));
    makeLink(".", tree.path("self"));
    makeLink("..", tree.path("sub/loop"));
    makeLink("../../../..", tree.path("sub/d1/d2/d3/up"));
    // Opening a fifo for reading normally blocks until someone writes to it, so a walker that
    // opened entries without looking at their kind would hang here.
    QCOMPARE(::mkfifo(tree.path("pipe").constData(), 0644), 0);
    makeSocket(tree.root, "socket");

    makeLink("tree", m_base + "/tree-link");
}

void TestFolderSize::cleanupTestCase()
{
    // Qt's own removal goes through QString and cannot name the non-UTF-8 entries.
    for (const QByteArray& name : m_rawNames)
        ::remove(m_tree.path(name).constData());
}

void TestFolderSize::walkerTotals_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<qint64>("expected");

    const QByteArray root = m_tree.root;
    const qint64 total = m_tree.total;
    QTest::newRow("whole tree") << root << total;
    QTest::newRow("trailing slash") << root + '/' << total;
    QTest::newRow("doubled trailing slash") << root + "//" << total;
    // Relative to the work folder, which holds the tree and the outside folder.
    QTest::newRow("relative") << QByteArray("tree") << total;
    QTest::newRow("relative with ./ and trailing slash") << QByteArray("./tree/") << total;
    // The work folder holds the tree, the outside folder and a link to the tree. The link adds
    // nothing when it is met during the walk, so the result is the two totals and not twice the
    // tree.
    QTest::newRow("current folder as .") << QByteArray(".") << total + m_outsideTotal;
    QTest::newRow("current folder as ./") << QByteArray("./") << total + m_outsideTotal;
    // A link is followed when it is the starting point, unlike links found inside a tree.
    QTest::newRow("link given as the folder") << m_base + "/tree-link" << total;
    QTest::newRow("link given as the folder, trailing slash") << m_base + "/tree-link/" << total;

    QTest::newRow("exactly 4 GiB") << root + "/four-gib" << 4 * GiB;
    QTest::newRow("over 4 GiB in smaller files") << root + "/over-four-gib" << 6 * GiB - 1;
    QTest::newRow("newline and non-UTF-8 names") << root + "/odd\n\xff" << qint64(11);
    QTest::newRow("hidden folder") << root + "/sub/.hidden-folder" << qint64(5);
    QTest::newRow("empty folder") << root + "/empty" << qint64(0);
    QTest::newRow("missing folder") << root + "/missing" << qint64(0);
    QTest::newRow("a file given as the folder") << root + "/top.bin" << qint64(0);
    QTest::newRow("a fifo given as the folder") << root + "/pipe" << qint64(0);
    QTest::newRow("empty path") << QByteArray() << qint64(0);
    // The length 6 keeps the zero byte and the x. A path cut at the zero would name the existing
    // "tree" in the work folder and give its total instead of 0.
    QTest::newRow("zero byte in the path") << QByteArray("tree\0x", 6) << qint64(0);
}

void TestFolderSize::walkerTotals()
{
    QFETCH(QByteArray, folder);
    QFETCH(qint64, expected);

    // The relative rows need the work folder as the current one. The guard restores the previous
    // folder even when the comparison fails and returns early.
    const CurrentFolder inWork(m_work->path());
    FolderWalker walker;
    QCOMPARE(walker.totalSize(folder), expected);
}

void TestFolderSize::walks_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("maxOpenFolders");
    QTest::addColumn<qint64>("reopened"); // -1: depends on the order of the walk

    QTest::newRow("one thread") << 1 << -1 << qint64(0);
    QTest::newRow("two threads") << 2 << -1 << qint64(0);
    QTest::newRow("eight threads") << 8 << -1 << qint64(0);
    // With nothing held open, the way to a folder is opened again from the root each time, so the
    // count is the sum of all depths: 18 for this tree. It does not depend on the order or on the
    // number of threads, which is why two threads expect the same.
    QTest::newRow("one thread, no folder held open") << 1 << 0 << m_tree.reopensWhenNoneHeld;
    QTest::newRow("two threads, no folder held open") << 2 << 0 << m_tree.reopensWhenNoneHeld;
    // Which folder happens to be the one held open depends on timing, so only the totals are
    // compared.
    QTest::newRow("two threads, one folder held open") << 2 << 1 << qint64(-1);
}

void TestFolderSize::walks()
{
    QFETCH(int, threads);
    QFETCH(int, maxOpenFolders);
    QFETCH(qint64, reopened);

    std::atomic<qint64> runningTotal = 0;
    // No stop flag is passed. The running total belongs to the caller and starts at 0, so after
    // the walk it must equal the returned total.
    FolderWalker walker({threads, maxOpenFolders, nullptr, &runningTotal});
    QCOMPARE(walker.totalSize(m_tree.root), m_tree.total);
    QCOMPARE(runningTotal.load(), m_tree.total); // every byte counted is published
    QCOMPARE(walker.stats().folders, m_tree.folders);
    QCOMPARE(walker.stats().files, m_tree.files);
    QCOMPARE(walker.stats().unreadableFolders, qint64(0));
    if (reopened >= 0)
        QCOMPARE(walker.stats().reopenedFolders, reopened);
}

void TestFolderSize::folderSizeReturnsItsTotal()
{
    const QString root = QFile::decodeName(m_tree.root);
    const qint64 total = m_tree.total;

    // Each scan counts afresh: the same folder gives the same figure every time.
    QCOMPARE(folderSize(root), total);
    QCOMPARE(folderSize(root + QLatin1Char('/')), total);
    QCOMPARE(folderSize(root + QStringLiteral("/missing")), qint64(0));
}

void TestFolderSize::chainDeeperThanAnyPath()
{
    QTemporaryDir work;
    QVERIFY(work.isValid());
    // Declared after the temporary folder and so destroyed before it: the chain removes itself
    // through descriptors first, and Qt's removal by path then has nothing too deep left to
    // handle.
    const DeepChain chain(QFile::encodeName(work.path()), 10000);

    FolderWalker walker;
    QCOMPARE(walker.totalSize(QFile::encodeName(work.path())), chain.total);
    // The chain's 10000 folders and the starting folder.
    QCOMPARE(walker.stats().folders, qint64(10001));
    QCOMPARE(walker.stats().unreadableFolders, qint64(0));
}

void TestFolderSize::lowDescriptorLimit()
{
    // A comb: each level holds the next level and three leaves with one file each. Whatever
    // the listing order, most levels wait for a leaf while the walk goes deeper.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    FixtureTree comb;
    comb.root = QFile::encodeName(work.path());
    comb.folders = 1;
    QByteArray level;
    for (int i = 0; i < 300; ++i) {
        for (const char* leaf : {"a", "b", "c"}) {
            // The prefix is empty at first and later ends with a slash, so the leaves are "a",
            // then "s/a", then "s/s/a". In the end there are 1201 folders: 300 levels of four, and
            // the root.
            comb.folder(level + leaf);
            comb.file(level + leaf + "/f", 1 + i);
        }
        level += "s";
        comb.folder(level);
        level += '/';
    }

    // Room for the program's own descriptors and a few more, far fewer than the levels.
    const rlim_t open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).count());
    const DescriptorLimit limit(open + 40);
    QVERIFY(limit.applied());
    // Built after the limit is lowered, so that its own choice of open folders falls under that
    // limit. The next check confirms that the walk really has fewer folders to hold than the comb
    // has levels.
    FolderWalker walker({2, -1});
    QVERIFY(walker.maxOpenFolders() < 300);
    QCOMPARE(walker.totalSize(comb.root), comb.total);
    QCOMPARE(walker.stats().folders, comb.folders);
    // A folder that could not be opened for want of descriptors would be skipped, so this count
    // has to stay at zero as well as the total being right.
    QCOMPARE(walker.stats().unreadableFolders, qint64(0));
}

void TestFolderSize::unreadableFoldersAddNothing()
{
    // Permission bits do not stop root, so the modes set below would have no effect for it.
    RUN_UNPRIVILEGED_WHEN_ROOT();
    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QByteArray base = QFile::encodeName(work.path());
    makeFile(base + "/readable.bin", 10);
    makeFolder(base + "/open");
    makeFile(base + "/open/inner.bin", 20);
    makeFolder(base + "/locked");
    makeFile(base + "/locked/hidden.bin", 1000);
    // Listed but not searchable: names are read, yet neither measured nor entered.
    makeFolder(base + "/list-only");
    makeFile(base + "/list-only/unmeasured.bin", 100);
    makeFolder(base + "/list-only/unentered");
    makeFile(base + "/list-only/unentered/x.bin", 300);
    // Searchable but not listed.
    makeFolder(base + "/enter-only");
    makeFile(base + "/enter-only/unlisted.bin", 200);
    const QList<QByteArray> restricted = {"/locked", "/list-only", "/enter-only"};
    const QList<mode_t> modes = {0, 0444, 0111};
    // The two lists go together by index. Modes are set only after the contents exist, because
    // files could not be created in these folders afterwards.
    for (qsizetype i = 0; i < restricted.size(); ++i)
        QCOMPARE(::chmod((base + restricted[i]).constData(), modes[i]), 0);

    FolderWalker walker;
    const qint64 total = walker.totalSize(base);
    // Copied before the same walker is used again for the locked folder.
    const FolderWalker::Stats stats = walker.stats();
    const qint64 lockedTotal = walker.totalSize(base + "/locked");
    // Permissions come back before any result is compared. A failed QCOMPARE returns at once, and
    // the temporary folder could then not be cleaned up.
    for (const QByteArray& folder : restricted)
        ::chmod((base + folder).constData(), 0755);

    // The 10 bytes at the top and the 20 in "open"; the 1000, 100, 300 and 200 bytes elsewhere are
    // out of reach.
    QCOMPARE(total, qint64(30));
    QCOMPARE(stats.unreadableFolders, qint64(3)); // locked, enter-only, list-only/unentered
    QCOMPARE(lockedTotal, qint64(0));
}

void TestFolderSize::wideFolders_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<int>("maxOpenFolders");
    QTest::addColumn<bool>("visit");
    QTest::addColumn<bool>("shared"); // whether batches of the wide folders must be shared

    QTest::newRow("one thread") << 1 << -1 << false << false;
    QTest::newRow("two threads") << 2 << -1 << false << true;
    QTest::newRow("eight threads") << 8 << -1 << false << true;
    QTest::newRow("eight threads, visited") << 8 << -1 << true << true;
    QTest::newRow("one thread, visited") << 1 << -1 << true << false;
    // With no folder held open, no batches are expected to be shared, however many threads there
    // are; one open folder in the next row is enough.
    QTest::newRow("four threads, no folder held open") << 4 << 0 << true << false;
    QTest::newRow("four threads, one folder held open") << 4 << 1 << true << true;
}

void TestFolderSize::wideFolders()
{
    QFETCH(int, threads);
    QFETCH(int, maxOpenFolders);
    QFETCH(bool, visit);
    QFETCH(bool, shared);

    // The root holds only the wide folder, so its lister starts alone and others are idle.
    // Inside: 5000 files of differing sizes, subfolders among them, and a second wide folder.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    FixtureTree tree;
    tree.root = QFile::encodeName(work.path());
    tree.folders = 1;
    tree.folder("wide");
    // Keys are paths relative to the root, and the root's own key is empty. Its single entry is
    // "wide".
    std::map<QByteArray, int> expectedEntries{{"", 1}};
    for (int i = 0; i < 5000; ++i) {
        // Every seventh file is empty and the others differ in size, so a batch that is lost or
        // counted twice changes the sum. The larger ones are sparse, which keeps the tree cheap to
        // make.
        tree.file("wide/file-" + QByteArray::number(i) + ".bin", i % 7 == 0 ? 0 : 1 + i * 37);
        if (i % 250 == 0) {
            tree.folder("wide/sub-" + QByteArray::number(i));
            tree.file("wide/sub-" + QByteArray::number(i) + "/inner.bin", i);
            expectedEntries["wide/sub-" + QByteArray::number(i)] = 1;
        }
    }
    makeLink("file-1.bin", tree.path("wide/link"));
    tree.folder("wide/wide-too");
    for (int i = 0; i < 1000; ++i)
        tree.file("wide/wide-too/f" + QByteArray::number(i), 3 * i);
    // 5000 files, 20 subfolders (one for every 250th file), the link and the second wide folder:
    // 5022 entries that must arrive in one report even if several workers measured them.
    expectedEntries["wide"] = 5000 + 20 + 2;
    expectedEntries["wide/wide-too"] = 1000;

    FolderReports reports;
    FolderWalker::Options options{threads, maxOpenFolders};
    if (visit)
        options.visitor = reports.visitor();
    FolderWalker walker(options);
    QCOMPARE(walker.totalSize(tree.root), tree.total);
    QCOMPARE(walker.stats().files, tree.files);
    QCOMPARE(walker.stats().folders, tree.folders);
    // Batches go to other workers only where more than one may work at once.
    QCOMPARE(walker.stats().sharedBatches > 0,
             shared && std::min(threads, QThread::idealThreadCount()) > 1);
    // Without a visitor nothing was gathered, so the checks below have nothing to look at.
    if (!visit)
        return;

    QCOMPARE(reports.reportCount, int(tree.folders));
    QCOMPARE(int(reports.folders.size()), int(tree.folders));
    for (const auto& [path, count] : expectedEntries) {
        QVERIFY2(reports.folders.count(path), path.constData());
        QCOMPARE(int(entriesByName(reports.folders[path]).size()), count);
    }
    const std::map<QByteArray, WalkedEntry> wide = entriesByName(reports.folders["wide"]);
    // Eleven samples from 0 to 4990. Files 0 and 3493 are multiples of seven and so empty; file
    // 499 should have 18464 bytes. This ties sizes to names, which a correct sum alone would not
    // prove.
    for (int i = 0; i < 5000; i += 499) {
        const WalkedEntry& entry = wide.at("file-" + QByteArray::number(i) + ".bin");
        QCOMPARE(entry.kind, EntryKind::RegularFile);
        QCOMPARE(entry.size, qint64(i % 7 == 0 ? 0 : 1 + i * 37));
    }
    QCOMPARE(wide.at("link").kind, EntryKind::Symlink);
    QCOMPARE(wide.at("wide-too").kind, EntryKind::Folder);
}

void TestFolderSize::visitorReportsEveryFolder()
{
    FolderReports reports;
    FolderWalker::Options options{4, -1};
    options.visitor = reports.visitor();
    FolderWalker walker(options);
    // The trailing slash must not show in the reported paths: the root is still "" and its
    // children have no leading slash.
    QCOMPARE(walker.totalSize(m_tree.root + '/'), m_tree.total);

    QCOMPARE(reports.reportCount, int(m_tree.folders));
    QCOMPARE(int(reports.folders.size()), int(m_tree.folders));
    const QList<std::pair<QByteArray, int>> depths = {
        {"", 0}, {"sub", 1}, {"sub/d1/d2/d3", 4}, {"odd\n\xff", 1}, {"sub/.hidden-folder", 2}};
    // The depth is the number of steps from the root, so it equals the number of path parts. The
    // lookup comes first because operator[] would silently create an empty report for a missing
    // path.
    for (const auto& [path, depth] : depths) {
        QVERIFY2(reports.folders.count(path), path.constData());
        QCOMPARE(reports.folders[path].depth, depth);
        QCOMPARE(reports.folders[path].error, 0);
    }

    struct Expected
    {
        QByteArray folder;
        QByteArray name;
        EntryKind kind;
        qint64 size;
    };
    // Only regular files carry a size; folders, links, the fifo and the socket report 0. The
    // second name of the hard link reports the full 1000 bytes again.
    const QList<Expected> expected = {
        {"", "top.bin", EntryKind::RegularFile, 1000},
        {"", ".hidden", EntryKind::RegularFile, 17},
        {"", "empty-file", EntryKind::RegularFile, 0},
        {"", "sub", EntryKind::Folder, 0},
        {"", "empty", EntryKind::Folder, 0},
        {"", m_rawNames[0], EntryKind::RegularFile, 77},
        {"", "link-to-file", EntryKind::Symlink, 0},
        {"", "link-to-folder", EntryKind::Symlink, 0},
        {"", "self", EntryKind::Symlink, 0},
        {"", "dangling", EntryKind::Symlink, 0},
        {"", "pipe", EntryKind::Fifo, 0},
        {"", "socket", EntryKind::Socket, 0},
        {"sub", "top-again.bin", EntryKind::RegularFile, 1000},
        {"sub", "loop", EntryKind::Symlink, 0},
        {"sub/d1/d2/d3", "deep.bin", EntryKind::RegularFile, 123},
        {"sub/d1/d2/d3", "up", EntryKind::Symlink, 0},
        {"odd\n\xff", "inner\xe9", EntryKind::RegularFile, 11},
        {"over-four-gib", "a.bin", EntryKind::RegularFile, 3 * GiB},
    };
    for (const Expected& entry : expected) {
        const std::map<QByteArray, WalkedEntry> entries =
            entriesByName(reports.folders[entry.folder]);
        const auto found = entries.find(entry.name);
        QVERIFY2(found != entries.end(), (entry.folder + '/' + entry.name).constData());
        QCOMPARE(found->second.kind, entry.kind);
        QCOMPARE(found->second.size, entry.size);
        QVERIFY(found->second.readable);
    }
    // Five folders, four files, five links, the fifo and the socket. An entry for "." or ".."
    // would make the number larger.
    QCOMPARE(entriesByName(reports.folders[""]).size(), size_t(16));
    // Links come with their targets, as the builder reads them.
    const std::map<QByteArray, WalkedEntry> top = entriesByName(reports.folders[""]);
    QCOMPARE(top.at("link-to-file").linkTarget, QByteArray("../outside/elsewhere.bin"));
    QCOMPARE(top.at("dangling").linkTarget, QByteArray("missing"));
    QCOMPARE(top.at("self").linkTarget, QByteArray("."));
    QVERIFY(top.at("top.bin").linkTarget.isEmpty());
    QCOMPARE(entriesByName(reports.folders["sub/d1/d2/d3"]).at("up").linkTarget,
             QByteArray("../../../.."));
    QVERIFY(reports.folders["empty"].entries.isEmpty());
}

void TestFolderSize::visitorReadability_data()
{
    QTest::addColumn<bool>("checked");
    QTest::newRow("checked") << true;
    QTest::newRow("not checked") << false;
}

void TestFolderSize::visitorReadability()
{
    QFETCH(bool, checked);
    // As root, every file would be readable, and both rows would fail in their expectations.
    RUN_UNPRIVILEGED_WHEN_ROOT();

    QTemporaryDir work;
    QVERIFY(work.isValid());
    const QByteArray base = QFile::encodeName(work.path());
    makeFile(base + "/readable.bin", 10);
    makeFile(base + "/secret.bin", 20);
    makeFolder(base + "/open");
    makeFolder(base + "/locked");
    makeFile(base + "/locked/hidden.bin", 1000);
    makeFolder(base + "/list-only");
    makeFile(base + "/list-only/unmeasured.bin", 100);
    makeFolder(base + "/list-only/unentered");
    makeFolder(base + "/enter-only");
    makeFile(base + "/enter-only/unlisted.bin", 200);
    const QList<std::pair<QByteArray, mode_t>> modes = {
        {"/secret.bin", 0}, {"/locked", 0}, {"/list-only", 0444}, {"/enter-only", 0111}};
    for (const auto& [path, mode] : modes)
        QCOMPARE(::chmod((base + path).constData(), mode), 0);

    FolderReports reports;
    FolderWalker::Options options{2, -1};
    options.visitor = reports.visitor();
    options.checkReadability = checked;
    FolderWalker walker(options);
    const qint64 total = walker.totalSize(base);
    // Restored before the comparisons, so that an early return still leaves a tree that can be
    // deleted.
    for (const auto& [path, mode] : modes)
        ::chmod((base + path).constData(), path.endsWith(".bin") ? 0644 : 0755);

    QCOMPARE(total, qint64(30)); // a file that cannot be read is still measured
    // Checked, a folder that can be listed but not entered is reported like one that cannot be
    // opened: the builder keeps it empty.
    QCOMPARE(reports.reportCount, checked ? 5 : 6);

    // Folders that cannot be opened are reported with the reason and nothing inside.
    QByteArrayList unopened = {"locked", "enter-only"};
    // The failure moves one level down without the check: list-only itself opens, but nothing
    // below it can be reached.
    unopened.append(checked ? "list-only" : "list-only/unentered");
    for (const QByteArray& path : std::as_const(unopened)) {
        QVERIFY2(reports.folders.count(path), path.constData());
        QCOMPARE(reports.folders[path].error, EACCES);
        QVERIFY(reports.folders[path].entries.isEmpty());
    }
    QCOMPARE(reports.folders["open"].error, 0);

    struct Expected
    {
        QByteArray folder;
        QByteArray name;
        EntryKind kind;
        qint64 size;
        bool readableWhenChecked;
        bool readableOtherwise; // what is known without the check
    };
    // Without the check, readable stays true for the files and folders that could be looked at,
    // whatever their mode says. The file unmeasured.bin is the exception: its size could not be
    // obtained, so it is known to be out of reach and reports 0 bytes.
    const QList<Expected> expected = {
        {"", "readable.bin", EntryKind::RegularFile, 10, true, true},
        {"", "secret.bin", EntryKind::RegularFile, 20, false, true},
        {"", "open", EntryKind::Folder, 0, true, true},
        {"", "locked", EntryKind::Folder, 0, false, true},
        {"", "list-only", EntryKind::Folder, 0, false, true},
        {"", "enter-only", EntryKind::Folder, 0, false, true},
        // Listed but not searchable: kinds from the listing, nothing measured.
        {"list-only", "unmeasured.bin", EntryKind::RegularFile, 0, false, false},
        {"list-only", "unentered", EntryKind::Folder, 0, false, true},
    };
    for (const Expected& entry : expected) {
        // With the check this folder is reported without entries, as verified above, so its rows
        // have nothing to match.
        if (checked && entry.folder == "list-only")
            continue;
        const std::map<QByteArray, WalkedEntry> entries =
            entriesByName(reports.folders[entry.folder]);
        const auto found = entries.find(entry.name);
        QVERIFY2(found != entries.end(), (entry.folder + '/' + entry.name).constData());
        QCOMPARE(found->second.kind, entry.kind);
        QCOMPARE(found->second.size, entry.size);
        QCOMPARE(found->second.readable,
                 checked ? entry.readableWhenChecked : entry.readableOtherwise);
    }
}

void TestFolderSize::unopenedRootIsReported_data()
{
    QTest::addColumn<QByteArray>("folder");
    QTest::addColumn<int>("error");

    QTest::newRow("missing") << m_tree.root + "/missing" << ENOENT;
    QTest::newRow("a file") << m_tree.root + "/top.bin" << ENOTDIR;
    // The zero byte is reported as an invalid path and not cut off, which would give the result of
    // a different, shorter path.
    QTest::newRow("zero byte in the path") << QByteArray("tree\0x", 6) << EINVAL;
}

void TestFolderSize::unopenedRootIsReported()
{
    QFETCH(QByteArray, folder);
    QFETCH(int, error);

    FolderReports reports;
    FolderWalker::Options options;
    options.visitor = reports.visitor();
    FolderWalker walker(options);
    QCOMPARE(walker.totalSize(folder), qint64(0));
    QCOMPARE(reports.reportCount, 1);
    // Even a root that cannot be opened is reported once, under the empty path. The total alone
    // could not tell it from an empty folder, since both give 0; the error in the report can.
    const WalkedFolder& root = reports.folders[QByteArray()];
    QCOMPARE(root.depth, 0);
    QCOMPARE(root.error, error);
    QVERIFY(root.entries.isEmpty());
}

void TestFolderSize::slowWorkersLeaveTheReserveWaiting_data()
{
    QTest::addColumn<bool>("onProcessor"); // the visitor computes, or it sleeps

    // A busy machine makes every task slow; so does a visitor that waits on a lock.
    QTest::newRow("visitor computing") << true;
    QTest::newRow("visitor sleeping") << false;
}

void TestFolderSize::slowWorkersLeaveTheReserveWaiting()
{
    QFETCH(bool, onProcessor);

    // Forty folders, each a slow task: slowness outside the file system calls is no sign of
    // slow storage, and more threads would only take turns on the cores.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    FixtureTree tree;
    tree.root = QFile::encodeName(work.path());
    tree.folders = 1;
    for (int i = 0; i < 40; ++i) {
        tree.folder("d" + QByteArray::number(i));
        tree.file("d" + QByteArray::number(i) + "/f", i);
    }
    std::mutex mutex;
    std::set<std::thread::id> visitingThreads;
    FolderWalker::Options options{8, -1};
    options.visitor = [&](WalkedFolder&&) {
        // Both kinds of visitor last five milliseconds per folder, about 200 in total for the 41
        // folders, so the tasks are equally slow and differ only in whether they use the
        // processor.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(5);
        if (onProcessor) {
            while (std::chrono::steady_clock::now() < end) {
            }
        } else {
            std::this_thread::sleep_until(end);
        }
        // Locked only after the delay. Holding the lock during it would make the visitors run one
        // after another and hide how many threads work at once.
        const std::lock_guard lock(mutex);
        visitingThreads.insert(std::this_thread::get_id());
    };
    FolderWalker walker(options);
    QCOMPARE(walker.totalSize(tree.root), tree.total);
    QCOMPARE(walker.stats().folders, tree.folders);
    // One thread per core, but no more than the eight asked for: 4 cores give 4 and 16 cores give
    // 8. The lower bound covers a core count that cannot be determined.
    const int perCore = std::clamp(QThread::idealThreadCount(), 1, 8);
    QCOMPARE(walker.stats().activeThreads, perCore);
    // Compared with "at most", because a thread may be active and still find no folder left to
    // visit.
    QVERIFY2(int(visitingThreads.size()) <= perCore,
             qPrintable(QString::number(visitingThreads.size())));
}

void TestFolderSize::workersRunAtBackgroundPriority_data()
{
    QTest::addColumn<int>("threads");

    QTest::newRow("one thread") << 1;
    QTest::newRow("eight threads") << 8;
}

void TestFolderSize::workersRunAtBackgroundPriority()
{
    QFETCH(int, threads);

    std::mutex mutex;
    std::set<std::pair<int, int>> seen; // policy and nice value of each visiting thread
    std::set<std::thread::id> visitingThreads;
    FolderWalker::Options options{threads, -1};
    options.visitor = [&](WalkedFolder&&) {
        const int policy = ::sched_getscheduler(0);
        // On Linux each thread has its own nice value, so the thread's id is asked for and not the
        // process id, which would give the main thread's value.
        const int nice = ::getpriority(PRIO_PROCESS, id_t(::gettid()));
        const std::lock_guard lock(mutex);
        // Equal pairs collapse in the set, so it ends with one element exactly when all visiting
        // threads ran with the same policy and nice value.
        seen.insert({policy, nice});
        visitingThreads.insert(std::this_thread::get_id());
    };
    // Read before the walk, for the comparison at the end.
    const int callerPolicy = ::sched_getscheduler(0);
    FolderWalker walker(options);
    QCOMPARE(walker.totalSize(m_tree.root), m_tree.total);

    const std::pair<int, int> background =
        TestSupport::backgroundPriority(::getpriority(PRIO_PROCESS, id_t(::gettid())));
    QString found;
    for (const auto& [policy, nice] : seen)
        found += QStringLiteral("policy %1 nice %2; ").arg(policy).arg(nice);
    // The whole sets are compared, so a single worker with another priority fails the test, and so
    // does a walk that visited nothing.
    const std::set<std::pair<int, int>> expected{background};
    QVERIFY2(seen == expected, qPrintable(found));
    // The walk ran on threads of its own and left the caller's priority alone.
    QVERIFY(!visitingThreads.count(std::this_thread::get_id()));
    QCOMPARE(::sched_getscheduler(0), callerPolicy);
}

void TestFolderSize::stopFlagEndsTheWalk_data()
{
    QTest::addColumn<int>("threads");
    QTest::addColumn<bool>("stopFirst"); // set before the walk starts

    QTest::newRow("one thread") << 1 << false;
    QTest::newRow("four threads") << 4 << false;
    QTest::newRow("stopped before the start") << 4 << true;
}

void TestFolderSize::stopFlagEndsTheWalk()
{
    QFETCH(int, threads);
    QFETCH(bool, stopFirst);

    // Sixty folders of twenty files, and one wide folder: the stop comes while most wait.
    QTemporaryDir work;
    QVERIFY(work.isValid());
    FixtureTree tree;
    tree.root = QFile::encodeName(work.path());
    tree.folders = 1;
    for (int i = 0; i < 60; ++i) {
        tree.folder("d" + QByteArray::number(i));
        for (int j = 0; j < 20; ++j)
            tree.file("d" + QByteArray::number(i) + "/f" + QByteArray::number(j), 10);
    }
    // These files lie directly in the root, which makes the root the wide folder. Complete, the
    // tree has 61 folders and 14000 bytes.
    for (int i = 0; i < 2000; ++i)
        tree.file("f" + QByteArray::number(i), 1);

    std::atomic<bool> stop = stopFirst;
    std::atomic<int> visits = 0;
    FolderWalker::Options options{threads, -1, &stop};
    // The first folder reported sets the flag from inside the walk, so the stop comes at a
    // definite point and not after a delay that might be too short or too long.
    options.visitor = [&stop, &visits](WalkedFolder&&) {
        ++visits;
        stop = true;
    };
    FolderWalker walker(options);
    const qint64 total = walker.totalSize(tree.root);
    QVERIFY(walker.stats().stopped);
    // A stopped walk returns what it has counted so far, so the total is partial and callers have
    // to look at the stopped flag before they use it.
    QVERIFY(total < tree.total);
    QVERIFY(walker.stats().folders < tree.folders);
    // Workers finishing a folder as the flag is set may still report it, one each at most.
    QVERIFY(visits <= (stopFirst ? 0 : threads));
    // Set beforehand, the flag keeps even the root from being counted.
    if (stopFirst)
        QCOMPARE(walker.stats().folders, qint64(0));
}

void TestFolderSize::sizeText_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    // The two locales differ in the decimal separator, so each shows whether the text follows the
    // locale it was given.
    const QLocale point(QLocale::English, QLocale::UnitedStates);
    const QLocale comma(QLocale::French, QLocale::France);
    QTest::newRow("zero") << qint64(0) << comma << "0";
    QTest::newRow("1536") << qint64(1536) << comma << "1536";
    QTest::newRow("5 GiB, no thousands separator") << 5 * GiB << comma << "5368709120";
    // The last value written in full. From 10^15 on, the text has at most 15 significant digits
    // and an exponent.
    QTest::newRow("10^15 - 1") << qint64(999'999'999'999'999) << point << "999999999999999";
    QTest::newRow("10^15") << qint64(1'000'000'000'000'000) << point << "1E15";
    QTest::newRow("10^15, comma") << qint64(1'000'000'000'000'000) << comma << "1E15";
    // 2^50 is 1125899906842624. Fifteen digits end at ...262, and the dropped 4 rounds down.
    QTest::newRow("2^50, point") << (qint64(1) << 50) << point << "1.12589990684262E15";
    QTest::newRow("2^50, comma") << (qint64(1) << 50) << comma << "1,12589990684262E15";
    QTest::newRow("trailing zeros dropped") << qint64(1'500'000'000'000'000) << point << "1.5E15";
    QTest::newRow("sixteenth digit rounds up")
        << qint64(1'234'567'890'123'456) << point << "1.23456789012346E15";
    // The digits after the fifteenth are exactly 50, so the 5 before them becomes 6. The next row
    // is smaller by one, leaves 49 and keeps the 5.
    QTest::newRow("exact half rounds up")
        << qint64(12'345'678'901'234'550) << point << "1.23456789012346E16";
    QTest::newRow("below half rounds down")
        << qint64(12'345'678'901'234'549) << point << "1.23456789012345E16";
    // Sixteen nines round up through every digit to 10, which must be written as 1 with the
    // exponent raised from 15 to 16, and without trailing zeros.
    QTest::newRow("rounding carries into the exponent")
        << qint64(9'999'999'999'999'999) << point << "1E16";
    QTest::newRow("largest total")
        << std::numeric_limits<qint64>::max() << point << "9.22337203685478E18";
}

void TestFolderSize::sizeText()
{
    QFETCH(qint64, total);
    QFETCH(QLocale, locale);
    QFETCH(QString, expected);

    QCOMPARE(folderSizeText(total, locale), expected);
}

QTEST_GUILESS_MAIN(TestFolderSize)
#include "tst_foldersize.moc"
