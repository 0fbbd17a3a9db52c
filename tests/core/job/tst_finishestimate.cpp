#include "builders/genisoimage/GenisoimageOutput.h"
#include "builders/xorriso/XorrisoOutput.h"
#include "job/FinishEstimate.h"

#include <QFile>
#include <QTest>

#include <cstdlib>

namespace {

// One progress report of a timed transcript and the estimate after it.
struct Shown
{
    qint64 elapsedMs = 0;
    int percentHundredths = 0;
    std::optional<qint64> finishMs;
};

struct Replay
{
    QList<Shown> shown;
    qint64 endMs = 0; // the builder's last line
};

// Feeds the estimate with a transcript's progress lines, each preceded by its milliseconds since
// the builder started (see record-timed.sh).
Replay replay(const QString& name, bool xorriso)
{
    QFile file(QStringLiteral(":/builder-output/%1").arg(name));
    if (!file.open(QIODevice::ReadOnly))
        qFatal("missing transcript %s", qPrintable(name));
    Replay result;
    FinishEstimate estimate;
    const QByteArray folderPrefix = builderFolderPrefix(QStringLiteral("/tmp/tavrenix-recording"));
    for (const QByteArray& stamped : file.readAll().split('\n')) {
        const qsizetype space = stamped.indexOf(' ');
        if (space <= 0)
            continue;
        const qint64 elapsedMs = stamped.left(space).toLongLong();
        const QByteArray line = stamped.mid(space + 1);
        result.endMs = elapsedMs;
        const BuilderLine read =
            xorriso ? classifyXorrisoLine(line) : classifyGenisoimageLine(line, folderPrefix);
        if (read.kind != BuilderLine::Kind::Progress)
            continue;
        estimate.addProgress(elapsedMs, read.percentHundredths);
        result.shown.append({elapsedMs, read.percentHundredths, estimate.finishMs()});
    }
    return result;
}

} // namespace

class FinishEstimateTest : public QObject
{
    Q_OBJECT

private slots:
    void recordedBuilds_data();
    void recordedBuilds();
};

void FinishEstimateTest::recordedBuilds_data()
{
    QTest::addColumn<QString>("transcript");
    QTest::addColumn<bool>("xorriso");
    QTest::newRow("genisoimage, 3 GiB, a report every few ms")
        << "timed-genisoimage-3gib.txt" << false;
    // 1.4 s: a single report, at 10 %, and nothing to tell a pace from.
    QTest::newRow("xorriso, 1 GiB") << "timed-xorriso-1gib.txt" << true;
    // A report a second, xorriso's own estimate on some only, its pace falling after the start.
    QTest::newRow("xorriso, 5 GiB") << "timed-xorriso-5gib.txt" << true;
}

// What the bar shows: a finish from the first second of reports on, never taken away, close to
// the real end once half the image is written, and moving one way as the pace changes rather
// than back and forth.
void FinishEstimateTest::recordedBuilds()
{
    QFETCH(QString, transcript);
    QFETCH(bool, xorriso);
    const Replay build = replay(transcript, xorriso);
    QVERIFY(!build.shown.isEmpty());
    const qint64 firstReportMs = build.shown.first().elapsedMs;
    const qint64 noticeableMs = build.endMs / 50;
    std::optional<qint64> previous;
    int previousDirection = 0;
    int reversals = 0;
    for (const Shown& shown : build.shown) {
        const QByteArray where = QByteArray::number(shown.elapsedMs) + " ms";
        if (shown.elapsedMs - firstReportMs >= 1000 || previous)
            QVERIFY2(shown.finishMs, where);
        if (!shown.finishMs)
            continue;
        QVERIFY2(*shown.finishMs >= shown.elapsedMs, where);
        if (shown.percentHundredths >= 5000)
            QVERIFY2(std::abs(*shown.finishMs - build.endMs) <= build.endMs / 4, where);
        if (previous && std::abs(*shown.finishMs - *previous) > noticeableMs) {
            const int direction = *shown.finishMs > *previous ? 1 : -1;
            reversals += previousDirection != 0 && direction != previousDirection;
            previousDirection = direction;
        }
        if (!previous || std::abs(*shown.finishMs - *previous) > noticeableMs)
            previous = shown.finishMs;
    }
    QVERIFY2(reversals <= 1, QByteArray::number(reversals));
}

QTEST_GUILESS_MAIN(FinishEstimateTest)
#include "tst_finishestimate.moc"
