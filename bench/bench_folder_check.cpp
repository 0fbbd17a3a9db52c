// The checks made before a build, measured two ways.
//
// 1. Their own cost: 1,000,000 entries in 10,000 folders (some names changed in the Joliet
//    tree, some not valid, some clashing) fed to one FolderCheck from several threads, as the
//    walk will. Goals: at most 1 µs per entry on top of the walk, and memory that follows the
//    problems kept, not the entries.
// 2. Why the size is estimated rather than asked of the builder: on a generated tree of many
//    small files, `genisoimage -print-size` against a full build to a file, and the estimate's
//    error against the exact figure.
//
//   bench_folder_check [runs]

#include "builder/BuilderPayload.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "check/FolderCheck.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int FolderCount = 10'000;
constexpr int EntriesPerFolder = 100;
// The figure held against this goal is elapsed time over all entries, whatever the number of
// threads; 0.5 s for the 1,000,000 entries is 0.5 µs each.
constexpr double GoalMicrosecondsPerEntry = 1.0;
constexpr qint64 GoalMemoryGrowthMiB = 128;
constexpr int SmallFileFolders = 100;
constexpr int SmallFilesPerFolder = 200;

// The kernel keeps this as a high-water mark that never falls, so the difference of two calls
// shows only growth past the earlier peak, and memory freed in between does not lower it.
qint64 peakResidentMiB()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    // Linux reports ru_maxrss in KiB; the division rounds down to whole MiB.
    return usage.ru_maxrss / 1024;
}

QList<WalkedFolder> syntheticFolders()
{
    QList<WalkedFolder> folders;
    folders.reserve(FolderCount);
    for (int f = 0; f < FolderCount; ++f) {
        WalkedFolder folder{"top/folder-" + QByteArray::number(f), 2, {}};
        folder.entries.reserve(EntriesPerFolder);
        for (int e = 0; e < EntriesPerFolder; ++e) {
            QByteArray name = "file-" + QByteArray::number(e) + ".bin";
            // With 100 entries a folder, this picks entries 1 and 51 and the next case 2 and 52,
            // so each folder has two names with a colon and two with accented letters in valid
            // UTF-8. Entry 3 alone gets the byte that is not valid UTF-8.
            if (e % 50 == 1)
                name = "notes: " + QByteArray::number(e) + ".txt"; // changed in the Joliet tree
            else if (e % 50 == 2)
                name = "r\xc3\xa9sum\xc3\xa9-" + QByteArray::number(e) + ".doc";
            else if (e == 3)
                name = "caf\xe9.txt"; // not valid UTF-8
            folder.entries.append({name, EntryKind::RegularFile, qint64(e) * 1000});
        }
        folders.append(folder);
    }
    return folders;
}

// Takes its own copy, so sorting leaves the caller's order alone. An even count gives the upper of
// the two middle values (the third smallest of four), and the list must not be empty.
double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The root must exist and hold none of these folders yet, since mkdir fails on an existing one and
// ends the bench. The result is 20,000 files of 1,000 bytes.
void generateSmallFiles(const QByteArray& root)
{
    const QByteArray contents(1000, 'x');
    for (int f = 0; f < SmallFileFolders; ++f) {
        const QByteArray folder = root + "/folder-" + QByteArray::number(f);
        if (::mkdir(folder.constData(), 0755) != 0)
            qFatal("cannot create %s", folder.constData());
        for (int i = 0; i < SmallFilesPerFolder; ++i) {
            const QByteArray path = folder + "/file-" + QByteArray::number(i) + ".bin";
            const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            // A short write counts as a failure too, so that every file has its full size when the
            // estimate is compared with the builder's figure.
            if (fd < 0 || ::write(fd, contents.constData(), size_t(contents.size())) !=
                              qsizetype(contents.size()))
                qFatal("cannot write %s", path.constData());
            ::close(fd);
        }
    }
}

// The folders of a real tree, as the walk reports them (regular files and folders only here).
QList<WalkedFolder> walk(const QByteArray& root, const QByteArray& relative = {}, int depth = 0)
{
    QList<WalkedFolder> folders;
    const QByteArray path = relative.isEmpty() ? root : root + '/' + relative;
    DIR* directory = ::opendir(path.constData());
    if (!directory)
        return folders;
    // The root itself is reported with an empty relative path and depth 0; paths below it never
    // start with a slash.
    WalkedFolder folder{relative, depth, {}};
    while (const dirent* item = ::readdir(directory)) {
        const QByteArray name(item->d_name);
        struct stat status;
        // Without the skip of "." and ".." the recursion below would never end. Symbolic links are
        // not followed, so a link to a folder is not entered either; an entry that cannot be
        // examined is left out.
        if (name == "." || name == ".." ||
            ::fstatat(dirfd(directory), item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        folder.entries.append({name,
                               S_ISDIR(status.st_mode) ? EntryKind::Folder : EntryKind::RegularFile,
                               S_ISDIR(status.st_mode) ? 0 : qint64(status.st_size)});
    }
    ::closedir(directory);
    // A folder comes before its subfolders in the list. Its directory is already closed by now, so
    // the recursion holds no descriptor open per level of depth.
    folders.append(folder);
    for (const WalkedEntry& entry : std::as_const(folder.entries)) {
        if (entry.kind == EntryKind::Folder)
            folders.append(walk(root, relative.isEmpty() ? entry.name : relative + '/' + entry.name,
                                depth + 1));
    }
    return folders;
}

// Runs the builder to its end and returns the elapsed seconds, process start included. A null
// output means that the caller does not need what was printed.
double runBuilder(const BuilderPayload& payload, const QStringList& arguments, QByteArray* output)
{
    QProcess builder;
    builder.setProcessEnvironment(payload.builderEnvironment());
    builder.setWorkingDirectory(payload.directory());
    QElapsedTimer timer;
    timer.start();
    builder.start(payload.builderPath(), arguments);
    // The wait ends after ten minutes, and also returns false when the process cannot start;
    // either ends the bench, so a failed run never enters the medians.
    if (!builder.waitForFinished(600'000) || builder.exitCode() != 0)
        qFatal("the builder failed: %s", builder.readAllStandardError().constData());
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (output)
        *output = builder.readAllStandardOutput();
    return seconds;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    // Text that is not a number reads as 0 and is raised to 1, as median() needs at least one
    // value.
    const int runs = std::max(1, argc > 1 ? atoi(argv[1]) : 5);
    bool met = true;

    // 1. The rules' own cost.
    const QList<WalkedFolder> folders = syntheticFolders();
    const qint64 entries = qint64(FolderCount) * EntriesPerFolder;
    // Read once the synthetic folders are in memory, so that their own size is not counted as
    // growth.
    const qint64 memoryBefore = peakResidentMiB();
    for (const int threads : {1, 2, 4}) {
        std::vector<double> seconds;
        qint64 changes = 0;
        for (int run = 0; run < runs; ++run) {
            // A new check for each run, so that no run starts with the problems kept by the one
            // before.
            FolderCheck check(Charset(QStringLiteral("UTF-8")));
            QElapsedTimer timer;
            timer.start();
            std::vector<std::thread> workers;
            for (int t = 0; t < threads; ++t) {
                workers.emplace_back([&, t] {
                    // Each thread takes every threads-th folder from its own offset: with 4
                    // threads, thread 1 takes 1, 5, 9 and so on. Every folder is added exactly
                    // once, and the threads need no shared counter; the list is only read.
                    for (qsizetype i = t; i < folders.size(); i += threads)
                        check.addFolder(folders.at(i));
                });
            }
            // All folders must be in before the report is made. The timer runs on through the
            // joins and the report, so their cost is part of the figure.
            for (std::thread& worker : workers)
                worker.join();
            const FolderCheckReport report = check.report(QStringLiteral("label"), "label", -1);
            seconds.push_back(double(timer.nsecsElapsed()) / 1e9);
            changes = report.judged().nameChanges.count;
        }
        const double perEntry = median(seconds) * 1e6 / double(entries);
        std::printf("rules, %d thread(s): %.3f s for %lld entries, %.3f µs per entry "
                    "(%lld names changed)\n",
                    threads, median(seconds), entries, perEntry, changes);
        // Each thread count has to meet the goal by itself; one miss fails the bench.
        met = met && perEntry <= GoalMicrosecondsPerEntry;
    }
    // Covers the highest point over all runs and thread counts, not one check's use.
    const qint64 growth = peakResidentMiB() - memoryBefore;
    std::printf("peak memory growth beyond the walked folders: %lld MiB (goal <= %lld)\n", growth,
                GoalMemoryGrowthMiB);
    met = met && growth <= GoalMemoryGrowthMiB;

    // 2. Asking the builder for the size, against building.
    QTemporaryDir work;
    const QByteArray root = QFile::encodeName(work.filePath(QStringLiteral("tree")));
    if (::mkdir(root.constData(), 0755) != 0)
        qFatal("cannot create %s", root.constData());
    generateSmallFiles(root);
    // Made once, outside the timed calls, so preparing the builder adds nothing to either figure.
    const BuilderPayload payload(imageBuilder(BuilderKind::Genisoimage));
    // Shared by the size query and the build, so that both describe the same image.
    const QStringList common{
        QStringLiteral("-quiet"),    QStringLiteral("-J"),    QStringLiteral("-joliet-long"),
        QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
        QStringLiteral("-r"),        QStringLiteral("-V"),    QStringLiteral("label")};
    std::vector<double> sizeSeconds;
    std::vector<double> buildSeconds;
    std::vector<double> estimateSeconds;
    QByteArray printed;
    qint64 estimate = 0;
    for (int run = 0; run < runs; ++run) {
        sizeSeconds.push_back(runBuilder(
            payload, common + QStringList{QStringLiteral("-print-size"), QFile::decodeName(root)},
            &printed));
        // The image lies beside the tree, not in it, or the next run would count it as content.
        buildSeconds.push_back(runBuilder(
            payload,
            common + QStringList{QStringLiteral("-o"), work.filePath(QStringLiteral("image.iso")),
                                 QFile::decodeName(root)},
            nullptr));
        QElapsedTimer timer;
        timer.start();
        FolderCheck check(Charset(QStringLiteral("UTF-8")));
        // The walk is timed with the check, since the builder also has to read the tree to give
        // its size.
        for (const WalkedFolder& folder : walk(root))
            check.addFolder(folder);
        estimate = check.report(QStringLiteral("label"), "label", -1).estimatedBlocks;
        estimateSeconds.push_back(double(timer.nsecsElapsed()) / 1e9);
    }
    // The figure of the last run; the tree does not change between runs. trimmed() drops the line
    // end that the builder prints.
    const qint64 exact = printed.trimmed().toLongLong();
    std::printf("%d small files: -print-size %.3f s, build %.3f s (%.0f%% of a build); "
                "walk and estimate %.3f s\n",
                SmallFileFolders * SmallFilesPerFolder, median(sizeSeconds), median(buildSeconds),
                100 * median(sizeSeconds) / median(buildSeconds), median(estimateSeconds));
    // The percentage is positive when the estimate is below the exact size: 990 against 1,000
    // blocks prints 1.00% low, and an estimate above it prints a negative figure.
    std::printf("estimate %lld blocks, exact %lld blocks (%.2f%% low)\n", estimate, exact,
                100.0 * double(exact - estimate) / double(exact));
    // An estimate above the exact size fails the goal, while one that is too low passes by any
    // margin. The times of this second part are printed but not judged.
    met = met && estimate <= exact;

    std::printf("%s\n", met ? "goals met" : "GOALS MISSED");
    return met ? 0 : 1;
}
