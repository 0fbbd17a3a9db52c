// The check made before each build (one walk of the folder, with the charset, name, size and
// readability checks) against the cheapest thing the builder can do on the same folder,
// `genisoimage -print-size` with the build's options, on 200,000 small files in 2,000 folders.
// Warm cache, interleaved pairs, medians. Goal: the check costs at most 0.3× the builder.
//
//   bench_prebuild_check [runs] [folder]

#include "SmallFileTree.h"
#include "check/PrebuildCheck.h"
#include "request/BuildRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

constexpr double GoalRatio = 0.3;

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

struct CheckRun
{
    double ms = 0;
    qint64 estimatedBlocks = 0;
};

CheckRun runCheck(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    const RequestOrRefusal made =
        makeBuildRequest({folder, QDir::tempPath() + QStringLiteral("/bench.iso"),
                          QStringLiteral("UTF-8"), QStringLiteral("Bench")});
    const PrebuildCheck check = checkFolderBeforeBuild(*made.request);
    const double ms = timer.nsecsElapsed() / 1e6;
    if (check.stopped)
        qFatal("the check stopped");
    return {ms, check.report.estimatedBlocks};
}

struct SizeRun
{
    double ms = 0;
    qint64 blocks = 0;
};

SizeRun runPrintSize(const QString& folder)
{
    QElapsedTimer timer;
    timer.start();
    QProcess builder;
    builder.start(QStringLiteral("genisoimage"),
                  {QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                   QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-r"), QStringLiteral("-V"), QStringLiteral("x"),
                   QStringLiteral("-print-size"), folder + QLatin1Char('/')});
    if (!builder.waitForFinished(-1) || builder.exitCode() != 0)
        qFatal("genisoimage failed: %s", builder.readAllStandardError().constData());
    const double ms = timer.nsecsElapsed() / 1e6;
    // The block count is the only thing on standard output.
    return {ms, builder.readAllStandardOutput().trimmed().toLongLong()};
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const int runs = std::max(1, arguments.value(1, QStringLiteral("5")).toInt());
    const QByteArray root =
        arguments.size() > 2 ? QFile::encodeName(arguments.at(2)) : SmallFileTree::defaultRoot();
    if (arguments.size() <= 2)
        SmallFileTree::ensure(root);
    const QString folder = QFile::decodeName(root);
    std::printf("folder: %s\n", root.constData());

    // One of each first, so that both find the tree's metadata in the cache.
    const CheckRun firstCheck = runCheck(folder);
    const SizeRun firstSize = runPrintSize(folder);
    std::vector<double> checks, sizes;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first spreads what the other helpers' load does to each.
        if (i % 2) {
            sizes.push_back(runPrintSize(folder).ms);
            checks.push_back(runCheck(folder).ms);
        } else {
            checks.push_back(runCheck(folder).ms);
            sizes.push_back(runPrintSize(folder).ms);
        }
        std::printf("pair %d: check %.0f ms, genisoimage -print-size %.0f ms\n", i + 1,
                    checks.back(), sizes.back());
    }
    const double checkMs = median(checks);
    const double sizeMs = median(sizes);
    const double ratio = checkMs / sizeMs;
    std::printf("median: check %.0f ms, genisoimage -print-size %.0f ms\n", checkMs, sizeMs);
    std::printf("check / builder: %.2f (goal: <= %.2f): %s\n", ratio, GoalRatio,
                ratio <= GoalRatio ? "met" : "NOT met");
    std::printf("size: estimated %lld blocks, builder %lld blocks (the estimate never exceeds "
                "it)\n",
                static_cast<long long>(firstCheck.estimatedBlocks),
                static_cast<long long>(firstSize.blocks));
    return 0;
}
