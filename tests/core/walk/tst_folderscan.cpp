#include "common/HeldWalk.h"
#include "common/TestSupport.h"
#include "walk/FolderScan.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Folders of one file each, and the sum of their sizes.
qint64 makeTree(const QString& root, int folders, qint64 fileSize)
{
    for (int i = 0; i < folders; ++i)
        TestSupport::writeFile(QStringLiteral("%1/d%2/f.bin").arg(root).arg(i),
                               QByteArray(fileSize, 'x'));
    return folders * fileSize;
}

// A walk on one thread in which each folder takes at least the given time, so that a scan of
// a few hundred folders outlasts several report intervals.
FolderWalker::Options slowWalk(std::chrono::milliseconds perFolder)
{
    FolderWalker::Options options{1, -1};
    options.visitor = [perFolder](WalkedFolder&&) {
        std::this_thread::sleep_for(perFolder);
    };
    return options;
}

} // namespace

class TestFolderScan : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void finalTotal_data();
    void finalTotal();
    void runningTotals();
    void newStartDuringAScan();
    void stopDuringAScan();
    void destroyedDuringAScan();

private:
    QTemporaryDir m_work;
    QString m_slow; // 200 folders of 1000 bytes
    QString m_small;
    qint64 m_slowTotal = 0;
    qint64 m_smallTotal = 0;
};

void TestFolderScan::initTestCase()
{
    QVERIFY(m_work.isValid());
    m_slow = m_work.filePath(QStringLiteral("slow"));
    m_slowTotal = makeTree(m_slow, 200, 1000);
    m_small = m_work.filePath(QStringLiteral("small"));
    m_smallTotal = makeTree(m_small, 3, 7);
    TestSupport::writeFile(m_work.filePath(QStringLiteral("été/é.bin")), "12345");
}

void TestFolderScan::finalTotal_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<qint64>("expected");

    QTest::newRow("tree") << m_slow << m_slowTotal;
    QTest::newRow("trailing slash") << m_small + QLatin1Char('/') << m_smallTotal;
    QTest::newRow("missing") << m_work.filePath(QStringLiteral("missing")) << qint64(0);
    QTest::newRow("non-Latin name") << m_work.filePath(QStringLiteral("été")) << qint64(5);
}

void TestFolderScan::finalTotal()
{
    QFETCH(QString, folder);
    QFETCH(qint64, expected);

    FolderScan scan;
    QSignalSpy finished(&scan, &FolderScan::finished);
    scan.start(folder);
    // The total comes through the event loop, never from inside start().
    QVERIFY(scan.isRunning());
    QCOMPARE(finished.size(), 0);
    QVERIFY(finished.wait(60'000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toLongLong(), expected);
    QVERIFY(!scan.isRunning());
}

void TestFolderScan::runningTotals()
{
    FolderScan scan;
    QSignalSpy running(&scan, &FolderScan::runningTotalChanged);
    QSignalSpy finished(&scan, &FolderScan::finished);
    QElapsedTimer clock;
    clock.start();
    scan.start(m_slow, slowWalk(3ms));
    QVERIFY(finished.wait(60'000));
    const qint64 elapsed = clock.elapsed();

    // Several figures on the way, each new and growing, none past the final one, and no more
    // than one per report interval.
    QVERIFY2(running.size() >= 2, qPrintable(QString::number(running.size())));
    QVERIFY2(running.size() <= elapsed / FolderScan::ReportInterval.count() + 1,
             qPrintable(QStringLiteral("%1 in %2 ms").arg(running.size()).arg(elapsed)));
    qint64 previous = -1;
    for (const QList<QVariant>& arguments : running) {
        const qint64 total = arguments.first().toLongLong();
        QVERIFY(total > previous);
        QVERIFY(total <= m_slowTotal);
        previous = total;
    }
    QCOMPARE(finished.first().first().toLongLong(), m_slowTotal);
}

void TestFolderScan::newStartDuringAScan()
{
    FolderScan scan;
    WalkGate gate; // goes first, open: the scan's destructor waits for its walks
    QSignalSpy running(&scan, &FolderScan::runningTotalChanged);
    QSignalSpy finished(&scan, &FolderScan::finished);
    std::weak_ptr<void> slowWalkAlive;
    scan.start(m_slow, gate.heldWalk(&slowWalkAlive));
    gate.waitUntilReached(); // inside the first scan

    scan.start(m_small);
    QVERIFY(finished.wait(60'000));
    QCOMPARE(finished.size(), 1);
    QCOMPARE(finished.first().first().toLongLong(), m_smallTotal);
    for (const QList<QVariant>& arguments : running)
        QVERIFY(arguments.first().toLongLong() <= m_smallTotal);

    // The first scan, let go, ends without a word: no late total overwrites the second one.
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(slowWalkAlive.expired(), 60'000);
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.size(), 1);
    QVERIFY(gate.visits() < 200);
}

void TestFolderScan::stopDuringAScan()
{
    FolderScan scan;
    WalkGate gate; // goes first, open: the scan's destructor waits for its walks
    QSignalSpy running(&scan, &FolderScan::runningTotalChanged);
    QSignalSpy finished(&scan, &FolderScan::finished);
    std::weak_ptr<void> walkAlive;
    scan.start(m_slow, gate.heldWalk(&walkAlive));
    gate.waitUntilReached();
    scan.stop();
    QVERIFY(!scan.isRunning());
    running.clear();
    // Let go, the stopped scan ends without a word.
    gate.open();
    QTRY_VERIFY_WITH_TIMEOUT(walkAlive.expired(), 60'000);
    QCoreApplication::sendPostedEvents();
    QVERIFY(finished.isEmpty());
    QVERIFY(running.isEmpty());
    const int visitsAfterStop = gate.visits();
    QVERIFY(visitsAfterStop < 200);

    // It can start again afterwards.
    scan.start(m_small);
    QVERIFY(finished.wait(60'000));
    QCOMPARE(finished.first().first().toLongLong(), m_smallTotal);
    QCOMPARE(gate.visits(), visitsAfterStop);
}

void TestFolderScan::destroyedDuringAScan()
{
    auto scan = std::make_unique<FolderScan>();
    WalkGate first;
    WalkGate second;
    std::weak_ptr<void> firstAlive;
    std::weak_ptr<void> secondAlive;
    scan->start(m_slow, first.heldWalk(&firstAlive));
    first.waitUntilReached();
    // Two scans end together: the first one stopped, the second one under way.
    scan->start(m_slow, second.heldWalk(&secondAlive));
    second.waitUntilReached();
    first.open();
    second.open();
    scan.reset();
    // Its workers are gone: nothing of either walk is left to run after the destructor.
    QVERIFY(firstAlive.expired());
    QVERIFY(secondAlive.expired());
    const int visitsAtDestruction = first.visits() + second.visits();
    QCoreApplication::sendPostedEvents();
    QCOMPARE(first.visits() + second.visits(), visitsAtDestruction);
}

QTEST_GUILESS_MAIN(TestFolderScan)
#include "tst_folderscan.moc"
