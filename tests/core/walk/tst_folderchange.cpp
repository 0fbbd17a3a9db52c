#include "common/TestSupport.h"
#include "walk/FolderChange.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <functional>
#include <sys/stat.h>
#include <unistd.h>

using TestSupport::writeFile;

namespace {

qint64 changeTime(const QString& path)
{
    struct stat status
    {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        qFatal("cannot look up %s", qPrintable(path));
    return qint64(status.st_ctim.tv_sec) * 1'000'000'000 + status.st_ctim.tv_nsec;
}

// The latest change time of the tree's entries, the tree itself included.
qint64 newestChange(const QString& tree)
{
    qint64 newest = changeTime(tree);
    QDirIterator entries(tree,
                         QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (entries.hasNext())
        newest = std::max(newest, changeTime(entries.next()));
    return newest;
}

// Whether any folder of the tree has a time in whole milliseconds, which the check reads as a
// coarse file system's.
bool looksCoarse(const QString& tree)
{
    const auto coarse = [](const QString& folder) {
        return changeTime(folder) % 1'000'000 == 0;
    };
    bool found = coarse(tree);
    QDirIterator folders(tree, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    while (folders.hasNext())
        found = coarse(folders.next()) || found;
    return found;
}

} // namespace

// Each row gets a tree of its own, made once and left alone long enough to be older than any
// file system's time step; the row then changes it (or not) and asks.
class TestFolderChange : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void changes_data();
    void changes();
    void whatCannotBeToldIsAChange();

private:
    QString tree(const QString& row) const { return m_root.filePath(row); }
    QTemporaryDir m_root;
    QStringList m_rows;
};

using Change = std::function<void(const QString& tree)>;
Q_DECLARE_METATYPE(Change)

void TestFolderChange::changes_data()
{
    QTest::addColumn<Change>("change");
    QTest::addColumn<bool>("changed");

    const auto encoded = [](const QString& path) {
        return QFile::encodeName(path);
    };
    QTest::newRow("nothing") << Change([](const QString&) {}) << false;
    QTest::newRow("read only") << Change([](const QString& tree) {
        TestSupport::readFile(tree + "/deep/er/file.txt");
    }) << false;
    QTest::newRow("bytes rewritten, same size") << Change([](const QString& tree) {
        QFile file(tree + "/deep/er/file.txt");
        QVERIFY(file.open(QIODevice::ReadWrite));
        QCOMPARE(file.write("X"), 1);
    }) << true;
    QTest::newRow("file added") << Change([](const QString& tree) {
        writeFile(tree + "/deep/new.txt", "n");
    }) << true;
    QTest::newRow("file removed") << Change([](const QString& tree) {
        QVERIFY(QFile::remove(tree + "/top.txt"));
    }) << true;
    QTest::newRow("link replaced") << Change([encoded](const QString& tree) {
        QVERIFY(::unlink(encoded(tree + "/deep/link").constData()) == 0);
        QVERIFY(::symlink("elsewhere", encoded(tree + "/deep/link").constData()) == 0);
    }) << true;
    QTest::newRow("mode of a file") << Change([encoded](const QString& tree) {
        QVERIFY(::chmod(encoded(tree + "/top.txt").constData(), 0600) == 0);
    }) << true;
    QTest::newRow("mode of a folder") << Change([encoded](const QString& tree) {
        QVERIFY(::chmod(encoded(tree + "/deep/er").constData(), 0700) == 0);
    }) << true;
}

void TestFolderChange::initTestCase()
{
    QVERIFY(m_root.isValid());
    const QStringList rows{"nothing",        "read only",        "bytes rewritten, same size",
                           "file added",     "file removed",     "link replaced",
                           "mode of a file", "mode of a folder", "stop"};
    for (const QString& row : rows) {
        const QString folder = tree(row);
        QVERIFY(QDir().mkpath(folder + "/deep/er"));
        writeFile(folder + "/top.txt", "t");
        writeFile(folder + "/deep/er/file.txt", "f");
        QVERIFY(::symlink("er/file.txt", QFile::encodeName(folder + "/deep/link").constData()) ==
                0);
    }
    // Every row's tree older than the moment its row takes, by the margin that the tree's file
    // system needs: up to two seconds where its times look coarse, none where they are fine.
    // The wait ends when the kernel's clock has passed that point, not after a set time.
    const qint64 due =
        newestChange(m_root.path()) + (looksCoarse(m_root.path()) ? 2'000'000'000 : 0);
    QTRY_VERIFY_WITH_TIMEOUT(currentChangeTime() > due, 10'000);
}

void TestFolderChange::changes()
{
    QFETCH(Change, change);
    QFETCH(bool, changed);
    const QString folder = tree(QString::fromLatin1(QTest::currentDataTag()));
    const qint64 since = currentChangeTime();
    change(folder);
    QCOMPARE(folderChangedSince(QFile::encodeName(folder), since), changed);
}

// What cannot be told is a change: a folder gone, a walk stopped.
void TestFolderChange::whatCannotBeToldIsAChange()
{
    const qint64 since = currentChangeTime();
    QVERIFY(folderChangedSince(QFile::encodeName(m_root.filePath("missing")), since));
    const std::atomic<bool> stop = true;
    QVERIFY(!folderChangedSince(QFile::encodeName(tree("stop")), since));
    QVERIFY(folderChangedSince(QFile::encodeName(tree("stop")), since, &stop));
}

QTEST_GUILESS_MAIN(TestFolderChange)
#include "tst_folderchange.moc"
