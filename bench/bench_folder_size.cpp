// Times the folder scan against `du -sb` on the same trees, and checks each scan's total
// against an independent sum made by find and awk (a mismatch fails the run):
//
//   - warm, on a generated tree (about 200,000 files in 10,000 folders, with hidden names,
//     links, a loop and hard links) and on one flat folder of 100,000 files;
//   - cold, after dropping the page cache (root only), on the generated tree;
//   - the longest stall of an event loop (a 1 ms timer's largest gap between ticks) while a
//     FolderScan measures a tree of 1,000,000 files, warm and cold.
//
// Ratios are medians over interleaved pairs (du, then the scan), so that a neighbour's load
// falls on both sides. The trees are generated from a fixed seed under the work folder when
// missing, and kept for the next run.
//
//   bench_folder_size [--pairs N] [--sweep] [--no-cold] [--no-stall] [work-folder]
//
// --sweep also times the scan on 1 to 32 threads, warm and cold (the million-file tree too),
// to choose the default count.

#include "PageCache.h"
#include "RandomTree.h"
#include "walk/FolderScan.h"
#include "walk/FolderWalker.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double WarmGoal = 0.45;
constexpr double ColdGoal = 0.5;
constexpr double StallGoalMs = 50;

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

// The sum that the scan must match, by other means. It also warms the cache.
qint64 findAndAwkSum(const QString& tree)
{
    const QByteArray sum =
        run(QStringLiteral("sh"), {QStringLiteral("-c"),
                                   QStringLiteral("find \"$1\" -type f -printf '%s\\n' | "
                                                  "awk '{s += $1} END {printf \"%.0f\\n\", s}'"),
                                   QStringLiteral("sh"), tree});
    return sum.trimmed().toLongLong();
}

double timeDu(const QString& tree)
{
    QElapsedTimer timer;
    timer.start();
    run(QStringLiteral("du"), {QStringLiteral("-sb"), tree});
    return timer.nsecsElapsed() / 1e6;
}

// activeThreads, if given, receives how many workers took part, the reserve included.
double timeScan(const QString& tree, int threads, qint64 expected, int* activeThreads = nullptr)
{
    FolderWalker walker({threads, -1});
    QElapsedTimer timer;
    timer.start();
    const qint64 total = walker.totalSize(QFile::encodeName(tree));
    const double elapsed = timer.nsecsElapsed() / 1e6;
    if (total != expected)
        qFatal("MISMATCH in %s: the scan counted %lld bytes, find and awk %lld", qPrintable(tree),
               total, expected);
    if (activeThreads)
        *activeThreads = walker.stats().activeThreads;
    return elapsed;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

double peakRssMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

const char* verdict(bool met)
{
    return met ? "met" : "MISSED";
}

// Interleaved pairs, each run cold when asked; returns whether the goal was met.
bool compareWithDu(const char* title, const QString& tree, qint64 expected, int pairs, bool cold,
                   double goal)
{
    std::vector<double> du, scan, ratios;
    int reserveCalls = 0;
    for (int i = 0; i < pairs; ++i) {
        if (cold)
            PageCache::drop();
        du.push_back(timeDu(tree));
        if (cold)
            PageCache::drop();
        int activeThreads = 0;
        scan.push_back(timeScan(tree, 0, expected, &activeThreads));
        ratios.push_back(scan.back() / du.back());
        reserveCalls += activeThreads == FolderWalker::DefaultThreads ? 1 : 0;
    }
    const double ratio = median(ratios);
    std::printf("%-5s %-6s du -sb %7.0f ms, scan %7.0f ms (medians of %d pairs), scan / du %.2f "
                "[%.2f .. %.2f] (goal: at most %.2f) %s\n",
                cold ? "cold" : "warm", title, median(du), median(scan), pairs, ratio,
                *std::min_element(ratios.begin(), ratios.end()),
                *std::max_element(ratios.begin(), ratios.end()), goal, verdict(ratio <= goal));
    // The reserve should join on a cold cache only (with more cores than the default
    // count, there is no reserve).
    std::printf("      the reserve joined in %d of %d scans\n", reserveCalls, pairs);
    return ratio <= goal;
}

void sweepThreads(const QString& tree, qint64 expected, int pairs, bool cold)
{
    std::printf("%s scan of %s by thread count (medians of %d):", cold ? "cold" : "warm",
                qPrintable(tree), pairs);
    for (const int threads : {1, 2, 4, 8, 16, 32}) {
        std::vector<double> times;
        for (int i = 0; i < pairs; ++i) {
            if (cold)
                PageCache::drop();
            times.push_back(timeScan(tree, threads, expected));
        }
        std::printf(" %d: %.0f ms;", threads, median(times));
        std::fflush(stdout);
    }
    std::printf("\n");
}

// The largest gap between the ticks of a 1 ms timer while nothing else runs in the process:
// what the machine itself adds to the stalls measured during scans.
void measureIdleStall(std::chrono::milliseconds duration)
{
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
    });
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    clock.start();
    ticker.start();
    loop.exec();
    std::printf("idle  stall  no scan, %lld ms: longest gap %.1f ms (the machine's own share)\n",
                qint64(duration.count()), longestGap / 1e6);
}

// The largest gap between the ticks of a 1 ms timer while a FolderScan runs.
bool measureStall(const QString& tree, qint64 expected, bool cold)
{
    if (cold)
        PageCache::drop();
    QEventLoop loop;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    ticker.setInterval(1);
    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestGap = 0;
    int ticks = 0;
    QObject::connect(&ticker, &QTimer::timeout, &loop, [&] {
        const qint64 now = clock.nsecsElapsed();
        longestGap = std::max(longestGap, now - lastTick);
        lastTick = now;
        ++ticks;
    });
    FolderScan scan;
    int reports = 0;
    qint64 total = -1;
    QObject::connect(&scan, &FolderScan::runningTotalChanged, &loop, [&reports] { ++reports; });
    QObject::connect(&scan, &FolderScan::finished, &loop, [&](qint64 finalTotal) {
        total = finalTotal;
        loop.quit();
    });
    clock.start();
    ticker.start();
    scan.start(tree);
    loop.exec();
    const double elapsed = clock.nsecsElapsed() / 1e6;
    if (total != expected)
        qFatal("MISMATCH in %s: the scan counted %lld bytes, find and awk %lld", qPrintable(tree),
               total, expected);
    const double stall = longestGap / 1e6;
    std::printf("%-5s stall  scan of %.0f ms through FolderScan: %d ticks, %d running totals, "
                "longest gap %.1f ms (goal: at most %.0f ms) %s\n",
                cold ? "cold" : "warm", elapsed, ticks, reports, stall, StallGoalMs,
                verdict(stall <= StallGoalMs));
    return stall <= StallGoalMs;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption pairsOption(QStringLiteral("pairs"),
                                         QStringLiteral("Interleaved pairs per comparison."),
                                         QStringLiteral("N"), QStringLiteral("5"));
    const QCommandLineOption sweepOption(QStringLiteral("sweep"),
                                         QStringLiteral("Time the scan on 1 to 32 threads."));
    const QCommandLineOption noColdOption(QStringLiteral("no-cold"),
                                          QStringLiteral("Skip the cold-cache runs."));
    const QCommandLineOption noStallOption(QStringLiteral("no-stall"),
                                           QStringLiteral("Skip the event loop stall runs."));
    parser.addOptions({pairsOption, sweepOption, noColdOption, noStallOption});
    parser.addPositionalArgument(QStringLiteral("work-folder"),
                                 QStringLiteral("Where the trees are kept."));
    parser.process(application);
    const int pairs = std::max(1, parser.value(pairsOption).toInt());
    const QString work =
        parser.positionalArguments().value(0, QDir::tempPath() + QStringLiteral("/tavrenix-bench"));

    const QString tree = work + QStringLiteral("/tree");
    const QString flat = work + QStringLiteral("/flat");
    const QString million = work + QStringLiteral("/million");
    const bool stall = !parser.isSet(noStallOption);
    if (!RandomTree::prepare(
            tree,
            [](const QByteArray& root) { RandomTree::generate(root, 10'000, 200'000, true); }) ||
        !RandomTree::prepare(
            flat, [](const QByteArray& root) { RandomTree::generateFlat(root, 100'000); }) ||
        (stall && !RandomTree::prepare(million, [](const QByteArray& root) {
             RandomTree::generate(root, 50'000, 1'000'000, false);
         })))
        return 2;

    const qint64 treeTotal = findAndAwkSum(tree);
    const qint64 flatTotal = findAndAwkSum(flat);
    const double rssBefore = peakRssMiB();
    FolderWalker walker;
    walker.totalSize(QFile::encodeName(tree));
    std::printf("scan on %d threads; tree: %lld folders, %lld files, %lld bytes; flat: 100000 "
                "files, %lld bytes\n",
                walker.threadCount(), walker.stats().folders, walker.stats().files, treeTotal,
                flatTotal);
    std::printf("(the machine may be shared: a neighbour's load disturbs single figures, so "
                "each ratio is a median of pairs)\n");

    bool met = compareWithDu("tree", tree, treeTotal, pairs, false, WarmGoal);
    met = compareWithDu("flat", flat, flatTotal, pairs, false, WarmGoal) && met;
    const bool cold = !parser.isSet(noColdOption);
    if (cold && !PageCache::canDrop())
        std::printf("cold runs skipped: dropping the page cache takes root\n");
    else if (cold)
        met = compareWithDu("tree", tree, treeTotal, pairs, true, ColdGoal) && met;

    const qint64 millionTotal = stall ? findAndAwkSum(million) : 0;
    if (parser.isSet(sweepOption)) {
        sweepThreads(tree, treeTotal, pairs, false);
        sweepThreads(flat, flatTotal, pairs, false);
        if (PageCache::canDrop()) {
            sweepThreads(tree, treeTotal, std::min(pairs, 3), true);
            if (stall)
                sweepThreads(million, millionTotal, std::min(pairs, 3), true);
        }
    }

    if (stall) {
        measureIdleStall(std::chrono::seconds(2));
        met = measureStall(million, millionTotal, false) && met;
        if (cold && PageCache::canDrop())
            met = measureStall(million, millionTotal, true) && met;
    }
    std::printf("peak RSS: %.1f MiB before the scans, %.1f MiB after\n", rssBefore, peakRssMiB());
    std::printf("totals match find and awk; %s\n", met ? "all goals met" : "a goal was MISSED");
    return 0;
}
