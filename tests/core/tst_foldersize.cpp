/*
 * Measures folders with FolderWalker and folderSize() and compares the totals with figures added
 * up while the fixtures were made. One large tree is built in initTestCase() and only read by the
 * tests, in walks that vary the starting path, the thread count and the number of folders held
 * open. Harder shapes get fixtures of their own: a chain deeper than a path can name, a comb
 * walked with few descriptors, and folders with restricted permissions. Helpers that change the
 * working folder, the descriptor limit or the chain on disk undo it in their destructors, so the
 * order of their declarations matters.
 */
#include "FolderSize.h"
#include "FolderWalker.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <limits>
#include <memory>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

constexpr qint64 GiB = qint64(1) << 30;

// The fixtures are made with raw byte paths: names need not be valid UTF-8.
void makeFolder(const QByteArray& path)
{
    if (::mkdir(path.constData(), 0755) != 0)
        qFatal("cannot create the folder %s", path.constData());
}

// Creates a file of the given size relative to an open folder, which reaches places whose full
// path would be too long. A failure ends the test program, since the expected totals would be
// wrong from then on.
void makeFileAt(int folder, const QByteArray& name, qint64 size)
{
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
    qstrncpy(address.sun_path, name.constData(), sizeof address.sun_path);
    // The chain stops at the first failure; a missing descriptor or folder leaves bind() uncalled.
    // The socket's name stays in the folder after the descriptor is closed, which is what the walk
    // has to meet.
    const bool bound = fd >= 0 && ::chdir(folder.constData()) == 0 &&
                       ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    if (fd >= 0)
        ::close(fd);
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
    // Parents must be made first. Without held folders, reaching one takes an open of each
    // ancestor from the root down: sub needs 1, sub/d1 needs 2, which is the number of slashes
    // plus one.
    void folder(const QByteArray& relative)
    {
        makeFolder(path(relative));
        ++folders;
        reopensWhenNoneHeld += relative.count('/') + 1;
    }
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
    // Leaves m_base open for the destructor. At most two levels are open besides it, so the depth
    // is not bounded by the descriptor limit.
    DeepChain(const QByteArray& base, int depth) : m_base(::open(base.constData(), O_RDONLY))
    {
        if (m_base < 0)
            qFatal("cannot open %s", base.constData());
        int level = ::dup(m_base);
        for (int i = 1; i <= depth && level >= 0; ++i) {
            const int next = ::mkdirat(level, "d", 0755) == 0 ? ::openat(level, "d", O_RDONLY) : -1;
            ::close(level);
            level = next;
            if (level >= 0 && i % 1000 == 0) {
                // The size equals the level, so a depth of 10000 gives files of 1000, 2000 and so
                // on to 10000, 55000 bytes in total.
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
        // Ends when there is no further d; depth then holds the number of levels gone down, which
        // is also the number to remove.
        for (int next; (next = ::openat(level, "d", O_RDONLY | O_NOFOLLOW)) >= 0; ++depth) {
            ::close(level);
            level = next;
        }
        // Each round deletes the file of the current level, climbs, and removes the folder just
        // left. The order counts: a folder can be removed only when empty, and by name from its
        // parent. On levels without a file the first unlinkat() fails, which is ignored.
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
    // Only the soft limit changes. The hard one stays, so the destructor can raise the soft limit
    // again without privileges.
    explicit DescriptorLimit(rlim_t soft)
    {
        ::getrlimit(RLIMIT_NOFILE, &m_saved);
        rlimit lowered = m_saved;
        lowered.rlim_cur = soft;
        m_applied = ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &m_saved); }
    bool applied() const { return m_applied; }

private:
    rlimit m_saved{};
    bool m_applied = false;
};

} // namespace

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
    void sizeText_data();
    void sizeText();

private:
    std::unique_ptr<QTemporaryDir> m_work;
    QByteArray m_base;
    FixtureTree m_tree;
    qint64 m_outsideTotal = 0;
    QList<QByteArray> m_rawNames; // in removal order
};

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
    // The root counts as a folder but is made without folder(), as it adds no reopening.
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
    // A folder's content stands before the folder, because cleanupTestCase() goes through the list
    // in order and remove() takes a folder only when empty.
    m_rawNames = {"line\nbreak \xff\xfe", "odd\n\xff/inner\xe9", "odd\n\xff"};
    tree.file(m_rawNames[0], 77);
    tree.folder(m_rawNames[2]);
    tree.file(m_rawNames[1], 11);
    tree.folder("empty");
    tree.folder("four-gib");
    tree.file("four-gib/exactly.bin", 4 * GiB);
    tree.folder("over-four-gib");
    // Together with b.bin this makes 6 GiB - 1, though each file stays below 4 GiB: here the sum,
    // not a single size, has to pass 32 bits.
    tree.file("over-four-gib/a.bin", 3 * GiB);
    tree.folder("over-four-gib/more");
    tree.file("over-four-gib/more/b.bin", 3 * GiB - 1);
    // Every name of a file counts, a second hard link included.
    QCOMPARE(::link(tree.path("top.bin").constData(), tree.path("sub/top-again.bin").constData()),
             0);
    // link() bypasses file(), so the second name of the 1000-byte file is added by hand.
    tree.total += 1000;
    ++tree.files;

    // Nothing from here on is added to the tree's figures: links, the pipe and the socket must
    // count neither as files nor as bytes. self, loop and up lead back to the tree root, so a walk
    // that followed them would go round in circles.
    makeLink("../outside/elsewhere.bin", tree.path("link-to-file"));
    makeLink("../outside", tree.path("link-to-folder"));
    makeLink("top.bin", tree.path("link-inside"));
    makeLink("missing", tree.path("dangling"));
    makeLink(".", tree.path("self"));
    makeLink("..", tree.path("sub/loop"));
    makeLink("../../../..", tree.path("sub/d1/d2/d3/up"));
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
    // The work folder also holds tree-link, which adds nothing when met during a walk, though the
    // rows below expect it to be followed when it is the starting folder.
    QTest::newRow("current folder as .") << QByteArray(".") << total + m_outsideTotal;
    QTest::newRow("current folder as ./") << QByteArray("./") << total + m_outsideTotal;
    QTest::newRow("link given as the folder") << m_base + "/tree-link" << total;
    QTest::newRow("link given as the folder, trailing slash") << m_base + "/tree-link/" << total;

    QTest::newRow("exactly 4 GiB") << root + "/four-gib" << 4 * GiB;
    QTest::newRow("over 4 GiB in smaller files") << root + "/over-four-gib" << 6 * GiB - 1;
    QTest::newRow("newline and non-UTF-8 names") << root + "/odd\n\xff" << qint64(11);
    QTest::newRow("hidden folder") << root + "/sub/.hidden-folder" << qint64(5);
    QTest::newRow("empty folder") << root + "/empty" << qint64(0);
    QTest::newRow("missing folder") << root + "/missing" << qint64(0);
    QTest::newRow("a file given as the folder") << root + "/top.bin" << qint64(0);
    // Opening a fifo for reading normally waits for a writer, so this row also shows that the walk
    // does not hang.
    QTest::newRow("a fifo given as the folder") << root + "/pipe" << qint64(0);
    QTest::newRow("empty path") << QByteArray() << qint64(0);
    // Six bytes with a zero after tree. Cut at the zero, the path would name the tree and give its
    // total; the expected result is 0.
    QTest::newRow("zero byte in the path") << QByteArray("tree\0x", 6) << qint64(0);
}

void TestFolderSize::walkerTotals()
{
    QFETCH(QByteArray, folder);
    QFETCH(qint64, expected);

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
    // With nothing held open the count no longer depends on the order of the walk: it is the sum
    // over the ten folders below the root, 18 here.
    QTest::newRow("one thread, no folder held open") << 1 << 0 << m_tree.reopensWhenNoneHeld;
    QTest::newRow("two threads, no folder held open") << 2 << 0 << m_tree.reopensWhenNoneHeld;
    QTest::newRow("two threads, one folder held open") << 2 << 1 << qint64(-1);
}

void TestFolderSize::walks()
{
    QFETCH(int, threads);
    QFETCH(int, maxOpenFolders);
    QFETCH(qint64, reopened);

    FolderWalker walker({threads, maxOpenFolders});
    QCOMPARE(walker.totalSize(m_tree.root), m_tree.total);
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
    // Declared after work, so it is destroyed first and the temporary folder is empty when its own
    // removal starts.
    const DeepChain chain(QFile::encodeName(work.path()), 10000);

    FolderWalker walker;
    QCOMPARE(walker.totalSize(QFile::encodeName(work.path())), chain.total);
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
        // The three leaves hold files of 1 + i bytes, so a level adds 3 * (1 + i); over 300 levels
        // that makes 1201 folders with the root, and 135450 bytes.
        for (const char* leaf : {"a", "b", "c"}) {
            comb.folder(level + leaf);
            comb.file(level + leaf + "/f", 1 + i);
        }
        level += "s";
        comb.folder(level);
        level += '/';
    }

    // Room for the program's own descriptors and a few more, far fewer than the levels.
    const rlim_t open = rlim_t(QDir(QStringLiteral("/proc/self/fd")).count());
    // Set after the comb is made and lifted before work is removed, so the shortage of descriptors
    // falls on the walk.
    const DescriptorLimit limit(open + 40);
    QVERIFY(limit.applied());
    FolderWalker walker({2, -1});
    // Fewer held folders than levels means that the walk has to close and reopen some; none may be
    // lost as unreadable.
    QVERIFY(walker.maxOpenFolders() < 300);
    QCOMPARE(walker.totalSize(comb.root), comb.total);
    QCOMPARE(walker.stats().folders, comb.folders);
    QCOMPARE(walker.stats().unreadableFolders, qint64(0));
}

void TestFolderSize::unreadableFoldersAddNothing()
{
    // Root passes over permission bits, so the modes set below would restrict nothing.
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
    // Matched to restricted by index: no access, read without search, search without read. They
    // are set after the contents are in place, which could not be made otherwise.
    const QList<mode_t> modes = {0, 0444, 0111};
    for (qsizetype i = 0; i < restricted.size(); ++i)
        QCOMPARE(::chmod((base + restricted[i]).constData(), modes[i]), 0);

    FolderWalker walker;
    const qint64 total = walker.totalSize(base);
    // A copy, taken before the same walker is used again.
    const FolderWalker::Stats stats = walker.stats();
    const qint64 lockedTotal = walker.totalSize(base + "/locked");
    // Undone before the checks, because a failed QCOMPARE returns at once and the temporary folder
    // could then not be removed.
    for (const QByteArray& folder : restricted)
        ::chmod((base + folder).constData(), 0755);

    // readable.bin with 10 bytes and open/inner.bin with 20; the files of 100, 200, 300 and 1000
    // stay out.
    QCOMPARE(total, qint64(30));
    QCOMPARE(stats.unreadableFolders, qint64(3)); // locked, enter-only, list-only/unentered
    QCOMPARE(lockedTotal, qint64(0));
}

// Below 10^15 the figure is written out in full without grouping. From there on it takes at most
// 15 significant digits and an exponent, and the locale chooses the decimal separator.
void TestFolderSize::sizeText_data()
{
    QTest::addColumn<qint64>("total");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("expected");

    const QLocale point(QLocale::English, QLocale::UnitedStates);
    const QLocale comma(QLocale::French, QLocale::France);
    QTest::newRow("zero") << qint64(0) << comma << "0";
    QTest::newRow("1536") << qint64(1536) << comma << "1536";
    QTest::newRow("5 GiB, no thousands separator") << 5 * GiB << comma << "5368709120";
    QTest::newRow("10^15 - 1") << qint64(999'999'999'999'999) << point << "999999999999999";
    QTest::newRow("10^15") << qint64(1'000'000'000'000'000) << point << "1E15";
    QTest::newRow("10^15, comma") << qint64(1'000'000'000'000'000) << comma << "1E15";
    // 2^50 is 1125899906842624; its sixteenth digit, 4, is rounded away.
    QTest::newRow("2^50, point") << (qint64(1) << 50) << point << "1.12589990684262E15";
    QTest::newRow("2^50, comma") << (qint64(1) << 50) << comma << "1,12589990684262E15";
    QTest::newRow("trailing zeros dropped") << qint64(1'500'000'000'000'000) << point << "1.5E15";
    QTest::newRow("sixteenth digit rounds up")
        << qint64(1'234'567'890'123'456) << point << "1.23456789012346E15";
    QTest::newRow("exact half rounds up")
        << qint64(12'345'678'901'234'550) << point << "1.23456789012346E16";
    QTest::newRow("below half rounds down")
        << qint64(12'345'678'901'234'549) << point << "1.23456789012345E16";
    // The sixteenth 9 rounds the other fifteen up to a 1 followed by zeros, which raises the
    // exponent from 15 to 16.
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
