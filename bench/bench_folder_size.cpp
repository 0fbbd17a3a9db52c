// Times the folder scan against `du -sb` on the same tree, both warm, best of several runs
// each, and checks the scan's total against an independent sum made by find and awk. The tree
// (about 200,000 files in 10,000 folders, with hidden names, links, a loop and hard links) is
// generated from a fixed seed when the given folder does not exist or is empty.
//
//   bench_folder_size [tree-dir] [runs]

#include "FolderWalker.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FolderCount = 10'000;
constexpr int FileCount = 200'000;
constexpr double GoalRatio = 0.55;
// Written last, so a tree without it is one whose generation broke off.
constexpr const char* CompleteMark = ".tavrenix-bench-complete";

void check(bool ok, const char* what, const QByteArray& path)
{
    if (!ok)
        qFatal("cannot %s %s: %s", what, path.constData(), strerror(errno));
}

qint64 fileSize(std::mt19937_64& random)
{
    const unsigned kind = random() % 1000;
    if (kind < 700)
        return qint64(random() % 4096);
    if (kind < 950)
        return 4096 + qint64(random() % (1 << 20));
    if (kind < 999)
        return (1 << 20) + qint64(random() % (64 << 20));
    return qint64(random() % (qint64(8) << 30)); // now and then a file past 4 GiB
}

// Every file is sparse: only its length matters to a size scan, and no data is written.
void generateTree(const QByteArray& root)
{
    std::mt19937_64 random(20261214);
    check(QDir().mkpath(QFile::decodeName(root)), "create", root);
    const int top = ::open(root.constData(), O_RDONLY | O_DIRECTORY);
    check(top >= 0, "open", root);

    // Each folder hangs below a random earlier one, mostly a recent one: some branches run
    // deep, others stay shallow. Every tenth name is hidden.
    std::vector<QByteArray> folders{"."};
    std::vector<int> depths{0};
    for (int i = 1; i < FolderCount; ++i) {
        const size_t count = folders.size();
        const size_t parent = random() % 3 == 0 ? random() % count
                                                : count - 1 - random() % std::min<size_t>(count, 8);
        const QByteArray name = (random() % 10 == 0 ? ".d" : "d") + QByteArray::number(i);
        folders.push_back(folders[parent] + '/' + name);
        depths.push_back(depths[parent] + 1);
        check(::mkdirat(top, folders.back().constData(), 0755) == 0, "create", folders.back());
    }

    for (int i = 0; i < FileCount; ++i) {
        const QByteArray& folder = folders[random() % folders.size()];
        const QByteArray path =
            folder + (random() % 10 == 0 ? "/.f" : "/f") + QByteArray::number(i) + ".bin";
        const int fd = ::openat(top, path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        check(fd >= 0 && ::ftruncate(fd, fileSize(random)) == 0, "create", path);
        ::close(fd);
        const unsigned link = random() % 200;
        if (link == 0) // a second name: counted again, as find counts it
            check(::linkat(top, path.constData(), top, (path + ".hard").constData(), 0) == 0,
                  "link", path);
        else if (link < 3)
            check(::symlinkat((root + '/' + path).constData(), top, (path + ".link").constData()) ==
                      0,
                  "link", path);
    }

    for (int i = 0; i < 300; ++i) {
        const QByteArray& folder = folders[random() % folders.size()];
        const QByteArray target = root + '/' + folders[random() % folders.size()];
        const QByteArray path = folder + "/folder-link" + QByteArray::number(i);
        check(::symlinkat(target.constData(), top, path.constData()) == 0, "link", path);
    }
    const QByteArray& deepest =
        folders[size_t(std::max_element(depths.begin(), depths.end()) - depths.begin())];
    for (const auto& [target, name] :
         {std::pair<const char*, QByteArray>{"..", "/loop"}, {".", "/self"}, {"/usr", "/outside"}})
        check(::symlinkat(target, top, (deepest + name).constData()) == 0, "link", name);
    for (int i = 0; i < 10; ++i) {
        const QByteArray path =
            folders[random() % folders.size()] + "/fifo" + QByteArray::number(i);
        check(::mkfifoat(top, path.constData(), 0644) == 0, "create", path);
    }

    const int mark = ::openat(top, CompleteMark, O_WRONLY | O_CREAT, 0644);
    check(mark >= 0, "create", CompleteMark);
    ::close(mark);
    ::close(top);
    std::printf("generated: %d folders up to %d deep, %d files\n", FolderCount,
                *std::max_element(depths.begin(), depths.end()), FileCount);
}

QByteArray run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(program), process.readAllStandardError().constData());
    return process.readAllStandardOutput();
}

double timeDu(const QString& tree)
{
    QElapsedTimer timer;
    timer.start();
    run(QStringLiteral("du"), {QStringLiteral("-sb"), tree});
    return timer.nsecsElapsed() / 1e6;
}

double timeScan(const QByteArray& tree, int threads, qint64* total)
{
    FolderWalker walker({threads, -1});
    QElapsedTimer timer;
    timer.start();
    *total = walker.totalSize(tree);
    return timer.nsecsElapsed() / 1e6;
}

double peakRssMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString tree =
        arguments.value(1, QDir::tempPath() + QStringLiteral("/tavrenix-bench-tree"));
    const int runs = std::max(1, arguments.value(2, QStringLiteral("7")).toInt());
    const QByteArray treeBytes = QFile::encodeName(tree);

    const QDir treeDir(tree);
    if (!treeDir.exists() || treeDir.isEmpty(QDir::AllEntries | QDir::Hidden | QDir::System)) {
        generateTree(treeBytes);
    } else if (!QFile::exists(treeDir.filePath(QString::fromLatin1(CompleteMark)))) {
        std::fprintf(stderr,
                     "%s is neither empty nor a complete generated tree; give an empty or a "
                     "missing folder, or remove this one\n",
                     qPrintable(tree));
        return 2;
    }

    // Warms the cache for both, and gives the sum that the scan must match.
    const QByteArray sum =
        run(QStringLiteral("sh"), {QStringLiteral("-c"),
                                   QStringLiteral("find \"$1\" -type f -printf '%s\\n' | "
                                                  "awk '{s += $1} END {printf \"%.0f\\n\", s}'"),
                                   QStringLiteral("sh"), tree});
    const qint64 expected = sum.trimmed().toLongLong();
    timeDu(tree);
    const double rssBefore = peakRssMiB();
    qint64 total = 0;
    timeScan(treeBytes, 0, &total);

    FolderWalker walker;
    walker.totalSize(treeBytes);
    const FolderWalker::Stats stats = walker.stats();
    std::printf("tree: %s, %lld folders, %lld files, %lld bytes\n", qPrintable(tree), stats.folders,
                stats.files, total);

    std::vector<double> du, scan, single;
    for (int i = 0; i < runs; ++i) {
        du.push_back(timeDu(tree));
        qint64 runTotal = 0;
        scan.push_back(timeScan(treeBytes, 0, &runTotal));
        if (runTotal != total)
            qFatal("the scan's total changed between runs: %lld, then %lld", total, runTotal);
        single.push_back(timeScan(treeBytes, 1, &runTotal));
    }
    const double bestDu = *std::min_element(du.begin(), du.end());
    const double bestScan = *std::min_element(scan.begin(), scan.end());
    const double bestSingle = *std::min_element(single.begin(), single.end());
    const double ratio = bestScan / bestDu;

    std::printf("best of %d, warm: du -sb %.0f ms, scan on %d threads %.0f ms, "
                "on one thread %.0f ms\n",
                runs, bestDu, walker.threadCount(), bestScan, bestSingle);
    std::printf("scan / du: %.2f (goal: at most %.2f) %s\n", ratio, GoalRatio,
                ratio <= GoalRatio ? "met" : "MISSED");
    std::printf("peak RSS: %.1f MiB before the scans, %.1f MiB after\n", rssBefore, peakRssMiB());
    if (total != expected) {
        std::printf("MISMATCH: the scan counted %lld bytes, find and awk %lld\n", total, expected);
        return 1;
    }
    std::printf("total matches find and awk: %lld bytes\n", expected);
    return 0;
}
