#include "common/TestSupport.h"
#include "iso/ReadAhead.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fcntl.h>
#include <mutex>
#include <set>

namespace {

constexpr qint64 MiB = qint64(1) << 20;

// The files a read-ahead opened, as its threads report them.
class OpenedFiles
{
public:
    void add(qsizetype index)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_opened.insert(index);
            m_last = std::max(m_last, index);
        }
        m_changed.notify_all();
    }

    // False when the files did not all come in a minute, which only a hung read-ahead takes.
    bool waitFor(const std::set<qsizetype>& wanted)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] {
            return std::includes(m_opened.begin(), m_opened.end(), wanted.begin(), wanted.end());
        });
    }

    // The same, until a file at least this far down the list is opened.
    bool waitForIndex(qsizetype index)
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::minutes(1), [&] { return m_last >= index; });
    }

    std::set<qsizetype> opened()
    {
        const std::lock_guard lock(m_mutex);
        return m_opened;
    }
    qsizetype last()
    {
        const std::lock_guard lock(m_mutex);
        return m_last;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::set<qsizetype> m_opened;
    qsizetype m_last = 0;
};

std::set<qsizetype> range(qsizetype first, qsizetype end)
{
    std::set<qsizetype> indexes;
    for (qsizetype i = first; i < end; ++i)
        indexes.insert(i);
    return indexes;
}

} // namespace

class TestReadAhead : public QObject
{
    Q_OBJECT

private slots:
    void windowFollowsThePosition_data();
    void windowFollowsThePosition();
    void cachedFilesAreSampled();
};

void TestReadAhead::windowFollowsThePosition_data()
{
    QTest::addColumn<qint64>("fileSize");
    QTest::addColumn<int>("windowFiles"); // the files a window holds with these limits
    // Limits: 8 files, 4 MiB, of which 1 MiB of a larger file.
    QTest::newRow("bounded by bytes") << MiB << 4;
    QTest::newRow("bounded by files") << qint64(1024) << 8;
    QTest::newRow("large files, by their start") << 16 * MiB << 4;
}

// Only the files of the window are opened: from the reader's position on, within the limits;
// those the reader has passed are left.
void TestReadAhead::windowFollowsThePosition()
{
    QFETCH(qint64, fileSize);
    QFETCH(int, windowFiles);
    OpenedFiles files;
    std::atomic<qsizetype> position = 0;
    ReadAhead::Source source;
    source.count = 100;
    source.makeOpener = [&files] {
        return [&files](qsizetype index) {
            files.add(index);
            return -1;
        };
    };
    source.size = [fileSize](qsizetype) {
        return fileSize;
    };
    source.position = [&position] {
        return position.load();
    };
    {
        const ReadAhead readAhead(source, nullptr, {2, 8, 4 * MiB, MiB});
        QVERIFY(files.waitFor(range(0, windowFiles)));
        position = 10;
        QVERIFY(files.waitFor(range(10, 10 + windowFiles)));
    }
    std::set<qsizetype> expected = range(0, windowFiles);
    expected.merge(range(10, 10 + windowFiles));
    QCOMPARE(files.opened(), expected);
}

// Files found in the cache make the read-ahead look at only one in several: on a warm tree it
// costs little.
void TestReadAhead::cachedFilesAreSampled()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("cached.bin"));
    TestSupport::writeFile(path, QByteArray(4096, 'c')); // just written: in the cache
    const QByteArray encoded = QFile::encodeName(path);
    constexpr qsizetype Count = 4000;

    OpenedFiles files;
    ReadAhead::Source source;
    source.count = Count;
    source.makeOpener = [&files, encoded] {
        return [&files, encoded](qsizetype index) {
            files.add(index);
            return ::open(encoded.constData(), O_RDONLY | O_CLOEXEC);
        };
    };
    source.size = [](qsizetype) {
        return qint64(4096);
    };
    // The reader is wherever the read-ahead got to, so that it runs through the whole list.
    source.position = [&files] {
        return files.last();
    };
    qint64 foundCached = 0;
    qint64 hinted = 0;
    {
        const ReadAhead readAhead(source, nullptr, {});
        QVERIFY(files.waitForIndex(Count - 32));
        foundCached = readAhead.foundCached();
        hinted = readAhead.hinted();
    }
    const qsizetype opened = qsizetype(files.opened().size());
    QVERIFY2(opened < Count / 4, qPrintable(QString::number(opened)));
    QVERIFY(foundCached > 0);
    QVERIFY2(hinted < Count / 8, qPrintable(QString::number(hinted)));
}

QTEST_GUILESS_MAIN(TestReadAhead)
#include "tst_readahead.moc"
