// Runs the whole build job headless (walk and check, builder, verification)
// and the same genisoimage command directly, alternating, on two trees: 1 GiB in 64 large
// files, and 200,000 small files in 2,000 folders. Prints the time of each step, the job's
// overhead beyond the builder, and the longest the calling thread's event loop went without
// turning between the call and the closing box (goal: never over 50 ms).
//
//   bench_build_job [--builder genisoimage|xorriso] [runs] [output-directory]
//                   [large|small|both|5gib|5gib-real] [cold|sha256]
// --builder: the builder the job is forced to use and that runs alone beside it, with the
// same options as the job gives it (genisoimage by default). With xorriso, the goal is the
// whole job at most 1.15× xorriso alone, warm, on each tree.
// --synced: the builder alone is followed by an fsync of its image, timed with it, as the job
// flushes its image before it takes its place. Goal: the job at most 1.15× that, 1 GiB, warm.
// 5gib: a folder holding one file of 5 GiB, which only xorriso stores (in two extents). The
// file is sparse, so it is made at once and takes no room; but its contents are holes, zeros
// the kernel makes up without reading the disk, so that the builder and the verification read
// it at memory speed, cold or warm, whatever the page cache holds. The image's 5 GiB are
// written, and read back as they are written, all the same. 5gib-real: the same with real
// bytes (a random mebibyte over and over), which needs 5 GiB free in the temporary folder
// besides the image's.
// sha256 (in place of cold): the whole job with the image's SHA-256 (--sha256) against the
// same job without it, interleaved pairs, medians; goals 1.3× on 1 GiB and 1.05× on the small
// files, warm.
// cold (root only): the caches are dropped before every run, and medians are printed too;
// the goals there are the whole job at most 0.6× genisoimage alone on the small files and
// 1.0× on the large ones.
//
//   bench_build_job [runs] [output-directory] replace
// Builds 4 GiB in 64 files of real data (no holes: the kernel must free real blocks) into an
// image that exists already and into one that does not, alternating, and prints the medians
// of both and the event loop's longest stall from the call until the old image's blocks are
// freed. Goals: the rebuild takes no longer than the build into a new image, and the loop
// never stalls over 50 ms. Needs about 12 GiB free in the temporary and output folders.
//
//   bench_build_job [--builder genisoimage|xorriso] [runs] [output-directory] little
// 4 GiB in 256 files of real data, caches dropped before each run (root only): the job over an
// existing image against the builder alone; bench/little-memory.sh runs it in a 1 GiB memory
// cgroup. Goal: the job at most 1.1× the builder alone. Needs about 12 GiB free.

#include "PageCache.h"
#include "SmallFileTree.h"
#include "builders/EmbeddedBuilders.h"
#include "builders/ImageBuilder.h"
#include "job/BuildOutcomeText.h"
#include "job/ImageBuildJob.h"
#include "request/BuildRequest.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <random>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LargeFileCount = 64;
constexpr qint64 LargeFileSize = qint64(16) << 20; // 64 × 16 MiB = 1 GiB
constexpr double StallGoalMs = 50.0;
constexpr int ReplacedFileCount = 64;
constexpr qint64 ReplacedFileSize = qint64(64) << 20; // 64 × 64 MiB = 4 GiB
constexpr qint64 HugeFileSize = qint64(5) << 30;
constexpr int LittleMemoryFileCount = 256;
constexpr qint64 LittleMemoryFileSize = qint64(16) << 20; // 256 × 16 MiB = 4 GiB
constexpr double LittleMemoryGoal = 1.1;

double msSince(Clock::time_point start, Clock::time_point at = Clock::now())
{
    return std::chrono::duration<double, std::milli>(at - start).count();
}

void generateLargeFolder(const QString& folder)
{
    QDir().mkpath(folder);
    std::mt19937_64 random(20261214);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < LargeFileCount; ++i) {
        QFile file(QStringLiteral("%1/file-%2.bin").arg(folder).arg(i, 3, 10, QLatin1Char('0')));
        if (file.exists() && file.size() == LargeFileSize)
            continue;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        for (qint64 written = 0; written < LargeFileSize; written += block.size()) {
            auto* words = reinterpret_cast<quint64*>(block.data());
            std::generate(words, words + block.size() / 8, std::ref(random));
            file.write(block);
        }
    }
}

// Real bytes, a random mebibyte over and over: quick to write, and every block allocated.
void generateRealFolder(const QString& folder, int fileCount, qint64 fileSize)
{
    QDir().mkpath(folder);
    std::mt19937_64 random(20261215);
    QByteArray block(1 << 20, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint64*>(block.data());
    std::generate(words, words + block.size() / 8, std::ref(random));
    for (int i = 0; i < fileCount; ++i) {
        QFile file(QStringLiteral("%1/file-%2.bin").arg(folder).arg(i, 3, 10, QLatin1Char('0')));
        if (file.exists() && file.size() == fileSize)
            continue;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        // Each file starts elsewhere in the block, so that no two are alike.
        const qint64 shift = i % 256 * 4096;
        file.write(block.sliced(shift));
        for (qint64 written = block.size() - shift; written < fileSize; written += block.size())
            file.write(block.first(std::min<qint64>(block.size(), fileSize - written)));
    }
}

// One file of 5 GiB: sparse, or real bytes made as for the replaced folder.
void generateHugeFolder(const QString& folder, bool real)
{
    QDir().mkpath(folder);
    QFile file(folder + QStringLiteral("/five.bin"));
    if (file.exists() && file.size() == HugeFileSize)
        return;
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(file.fileName()));
    if (!real) {
        if (!file.resize(HugeFileSize))
            qFatal("cannot size %s", qPrintable(file.fileName()));
        return;
    }
    std::mt19937_64 random(20270102);
    QByteArray block(1 << 20, Qt::Uninitialized);
    auto* words = reinterpret_cast<quint64*>(block.data());
    std::generate(words, words + block.size() / 8, std::ref(random));
    for (qint64 written = 0; written < HugeFileSize; written += block.size()) {
        if (file.write(block) != block.size())
            qFatal("cannot write %s", qPrintable(file.fileName()));
    }
}

// What the job left beside the image: its private directories, until their removal is done.
bool hasStagingLeft(const QString& output)
{
    const QDir folder = QFileInfo(output).absoluteDir();
    return !folder.entryList({QStringLiteral(".tavrenix-*")}, QDir::AllEntries | QDir::Hidden)
                .isEmpty();
}

// Tells when the builder runs: a thread that looks for child processes of any of ours. The
// job gives no other sign of the builder's start; a thread of its own keeps the event loop
// being measured undisturbed.
class ChildWatcher
{
public:
    explicit ChildWatcher(Clock::time_point start) : m_start(start)
    {
        m_thread = std::thread([this] { watch(); });
    }
    ~ChildWatcher()
    {
        m_done.store(true);
        m_thread.join();
    }
    ChildWatcher(const ChildWatcher&) = delete;
    ChildWatcher& operator=(const ChildWatcher&) = delete;

    double firstSeenMs() const { return m_firstMs; }
    double lastSeenMs() const { return m_lastMs; }

private:
    static bool hasChild()
    {
        DIR* tasks = ::opendir("/proc/self/task");
        if (!tasks)
            return false;
        bool found = false;
        while (const dirent* task = ::readdir(tasks)) {
            if (task->d_name[0] == '.')
                continue;
            const QByteArray path = "/proc/self/task/" + QByteArray(task->d_name) + "/children";
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                continue;
            char byte = 0;
            found = ::read(fd, &byte, 1) > 0;
            ::close(fd);
            if (found)
                break;
        }
        ::closedir(tasks);
        return found;
    }

    void watch()
    {
        while (!m_done.load()) {
            if (hasChild()) {
                const double now = msSince(m_start);
                if (m_firstMs < 0)
                    m_firstMs = now;
                m_lastMs = now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    Clock::time_point m_start;
    std::atomic<bool> m_done{false};
    double m_firstMs = -1; // read after the join only
    double m_lastMs = -1;
    std::thread m_thread;
};

// The builder's own arguments, as the job gives them for the same request.
QStringList genisoimageArguments(BuilderKind builder, const QString& folder, const QString& output)
{
    const RequestOrRefusal made =
        makeBuildRequest({folder, output, QStringLiteral("UTF-8"), QStringLiteral("Bench")});
    if (!made.request)
        qFatal("refused: %s", qPrintable(made.refusal));
    QStringList arguments;
    for (const QByteArray& argument : imageBuilder(builder).arguments(*made.request, output))
        arguments.append(QFile::decodeName(argument));
    return arguments;
}

// Each run writes a new image: replacing one in place would reuse pages the previous run
// freed, and the comparison would measure the page cache instead of the job.
bool syncedDirect = false;

void syncFile(const QString& path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0)
        qFatal("cannot flush %s", qPrintable(path));
    ::close(fd);
}

double runDirect(BuilderKind builder, const QString& folder, const QString& output)
{
    QFile::remove(output);
    // As before the job's runs: no earlier run's writing goes on into this one.
    ::sync();
    const Clock::time_point start = Clock::now();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    // Without SOURCE_DATE_EPOCH, as the job runs it when it is not set.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("SOURCE_DATE_EPOCH"));
    process.setProcessEnvironment(environment);
    process.start(builderKindName(builder), genisoimageArguments(builder, folder, output));
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        qFatal("%s failed: %s", qPrintable(builderKindName(builder)),
               process.readAll().constData());
    if (syncedDirect)
        syncFile(output);
    const double elapsed = msSince(start);
    QFile::remove(output);
    return elapsed;
}

// What becomes of the image file around a run: removed before and after it, or built anew
// (removed before, kept), or replaced (kept before and after).
enum class ImageFile
{
    Removed,
    New,
    Replaced,
};

struct JobRun
{
    double totalMs = 0; // from the call to the closing box
    double freedMs = 0; // from the call until nothing of the job is left beside the image
    double checkMs = 0; // walk and check, and writing the builder out
    double builderMs = 0;
    double verificationMs = 0;
    double largestStallMs = 0;
    double stallAtMs = 0;
    double largestStallAfterEndMs = 0; // while what the job left is removed
    int builderLines = 0;              // what the console gets, progress lines included
};

JobRun runJob(const QString& folder, const QString& output,
              ImageFile imageFile = ImageFile::Removed,
              std::optional<BuilderKind> builder = std::nullopt, bool sha256 = false)
{
    if (imageFile != ImageFile::Replaced)
        QFile::remove(output);
    // Neither an earlier run's writing nor its freeing goes on into this one.
    ::sync();
    const Clock::time_point start = Clock::now();
    const RequestOrRefusal made = makeBuildRequest(
        {folder, output, QStringLiteral("UTF-8"), QStringLiteral("Bench"), true, builder});
    if (!made.request)
        qFatal("refused: %s", qPrintable(made.refusal));
    ImageBuildSettings settings;
    settings.imageSha256 = sha256;
    ImageBuildJob job(*made.request, settings);

    // Ticks as often as the loop allows; a gap between ticks is time the loop was busy.
    JobRun run;
    double lastTickMs = 0;
    double buildingMs = -1;
    double verifyingMs = -1;
    double endMs = -1;
    const auto tick = [&](double nowMs) {
        if (endMs >= 0 && lastTickMs >= endMs)
            run.largestStallAfterEndMs = std::max(run.largestStallAfterEndMs, nowMs - lastTickMs);
        if (nowMs - lastTickMs > run.largestStallMs) {
            run.largestStallMs = nowMs - lastTickMs;
            run.stallAtMs = lastTickMs;
        }
        lastTickMs = nowMs;
    };
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { tick(msSince(start)); });
    QObject::connect(&job, &ImageBuildJob::stepChanged, [&](BuildStep step) {
        if (step == BuildStep::Building && buildingMs < 0)
            buildingMs = msSince(start);
        if (step == BuildStep::Verifying && verifyingMs < 0)
            verifyingMs = msSince(start);
    });
    QEventLoop loop;
    QObject::connect(&job, &ImageBuildJob::questionAsked, [&job] { job.answerQuestion(false); });
    QObject::connect(&job, &ImageBuildJob::builderOutput, [&run] { ++run.builderLines; });
    // The loop goes on until the job's private directories are gone: what the job leaves to
    // workers after its end must not stall the loop either.
    double freedMs = -1;
    QTimer leftovers;
    QObject::connect(&leftovers, &QTimer::timeout, [&] {
        if (hasStagingLeft(output))
            return;
        freedMs = msSince(start);
        loop.quit();
    });
    QObject::connect(&job, &ImageBuildJob::finished, [&](const BuildOutcome& outcome) {
        endMs = msSince(start);
        if (!outcome.succeeded()) {
            const OutcomeMessage message = outcomeMessage(outcome);
            qFatal("the build job failed: %s\n%s", qPrintable(message.text),
                   qPrintable(message.details));
        }
        if (sha256 && outcome.sha256.size() != 64)
            qFatal("the build job gave no SHA-256");
        leftovers.start(2);
    });
    {
        const ChildWatcher watcher(start);
        ticker.start(1);
        job.start();
        loop.exec();
        ticker.stop();
        tick(freedMs);
        run.checkMs = buildingMs;
        run.builderMs = watcher.lastSeenMs() - watcher.firstSeenMs();
    }
    run.totalMs = endMs;
    run.freedMs = freedMs;
    run.verificationMs = verifyingMs >= 0 ? endMs - verifyingMs : 0;
    if (imageFile == ImageFile::Removed)
        QFile::remove(output);
    return run;
}

double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

template <typename T, typename Field> double best(const QList<T>& runs, Field field)
{
    double result = field(runs.first());
    for (const T& run : runs)
        result = std::min(result, field(run));
    return result;
}

// xorriso ends its run on a tick of its progress reports, a whole second apart and in step
// with the wall clock: the same build of 1 GiB takes 0.6 to 1.6 s depending on the fraction
// of a second it starts at. Each run, of either side, starts just after a whole second, so
// that this weighs on both alike.
void waitForWholeSecond()
{
    const qint64 intoSecond = QDateTime::currentMSecsSinceEpoch() % 1000;
    std::this_thread::sleep_for(std::chrono::milliseconds(1000 - intoSecond));
}

// Returns the largest stall met.
double benchTree(const char* name, const QString& folder, const QString& output, int runs,
                 bool cold, BuilderKind builder)
{
    const QByteArray alone = builderKindName(builder).toUtf8() + (syncedDirect ? " + fsync" : "");
    std::printf("\n== %s: %s%s, %s\n", name, qPrintable(folder), cold ? ", cold" : "",
                alone.constData());
    if (!cold)
        runDirect(builder, folder, output); // warms the page cache
    QList<double> direct;
    QList<JobRun> jobs;
    for (int i = 0; i < runs; ++i) {
        if (cold)
            PageCache::drop();
        waitForWholeSecond();
        direct.append(runDirect(builder, folder, output));
        if (cold)
            PageCache::drop();
        waitForWholeSecond();
        jobs.append(runJob(folder, output, ImageFile::Removed, builder));
        const JobRun& run = jobs.last();
        std::printf("run %d: %s alone %.0f ms | job %.0f ms = check %.0f + builder %.0f "
                    "+ verification %.0f + rest | largest stall %.1f ms at %.0f ms | %d builder "
                    "lines, %.0f a second\n",
                    i + 1, alone.constData(), direct.last(), run.totalMs, run.checkMs,
                    run.builderMs, run.verificationMs, run.largestStallMs, run.stallAtMs,
                    run.builderLines, run.builderLines * 1000.0 / std::max(run.builderMs, 1.0));
    }
    const double bestDirect = *std::min_element(direct.begin(), direct.end());
    const double bestJob = best(jobs, [](const JobRun& r) { return r.totalMs; });
    // Each step's best, and what the job adds around its own run of the builder.
    const double bestCheck = best(jobs, [](const JobRun& r) { return r.checkMs; });
    const double bestVerification = best(jobs, [](const JobRun& r) { return r.verificationMs; });
    const double bestAround = best(jobs, [](const JobRun& r) { return r.totalMs - r.builderMs; });
    const double bestRest = best(jobs, [](const JobRun& r) {
        return r.totalMs - r.builderMs - r.checkMs - r.verificationMs;
    });
    {
        QList<double> jobTimes;
        for (const JobRun& run : std::as_const(jobs))
            jobTimes.append(run.totalMs);
        std::printf(
            "median: %s alone %.0f ms (%.0f-%.0f), job %.0f ms (%.0f-%.0f), "
            "%.2f×\n",
            alone.constData(), median(direct), *std::min_element(direct.begin(), direct.end()),
            *std::max_element(direct.begin(), direct.end()), median(jobTimes),
            *std::min_element(jobTimes.begin(), jobTimes.end()),
            *std::max_element(jobTimes.begin(), jobTimes.end()), median(jobTimes) / median(direct));
    }
    double largestStall = 0;
    for (const JobRun& run : std::as_const(jobs))
        largestStall = std::max(largestStall, run.largestStallMs);
    // Best of the runs: on a shared machine the least disturbed run is the most telling.
    std::printf("best: %s alone %.0f ms, job %.0f ms (difference %.0f ms)\n", alone.constData(),
                bestDirect, bestJob, bestJob - bestDirect);
    std::printf("job overhead beyond its builder run: %.0f ms (check %.0f, verification %.0f, "
                "rest %.0f)\n",
                bestAround, bestCheck, bestVerification, bestRest);
    std::printf("largest event-loop stall from the call to the box: %.1f ms (goal: <= %.0f ms)\n",
                largestStall, StallGoalMs);
    return largestStall;
}

// The whole job with the image's SHA-256 against without it, in interleaved pairs, each side
// going first in turn. Goal: the median with it at most goal× the median without.
void benchDigest(const char* name, const QString& folder, const QString& output, int runs,
                 BuilderKind builder, double goal)
{
    std::printf("\n== %s: %s, %s, the job with --sha256 against without\n", name,
                qPrintable(folder), qPrintable(builderKindName(builder)));
    runJob(folder, output, ImageFile::Removed, builder); // warms the page cache
    QList<double> without;
    QList<double> with;
    for (int i = 0; i < runs; ++i) {
        for (const bool digest : i % 2 ? QList{true, false} : QList{false, true}) {
            waitForWholeSecond();
            const JobRun run = runJob(folder, output, ImageFile::Removed, builder, digest);
            (digest ? with : without).append(run.totalMs);
            std::printf("run %d, %s: job %.0f ms = check %.0f + builder %.0f + verification "
                        "after it %.0f + rest | largest stall %.1f ms\n",
                        i + 1, digest ? "with SHA-256   " : "without SHA-256", run.totalMs,
                        run.checkMs, run.builderMs, run.verificationMs, run.largestStallMs);
        }
    }
    const double ratio = median(with) / median(without);
    std::printf("median: without %.0f ms (%.0f-%.0f), with %.0f ms (%.0f-%.0f): %.2f× "
                "(goal: <= %.2f×, %s)\n",
                median(without), *std::min_element(without.begin(), without.end()),
                *std::max_element(without.begin(), without.end()), median(with),
                *std::min_element(with.begin(), with.end()),
                *std::max_element(with.begin(), with.end()), ratio, goal,
                ratio <= goal ? "met" : "NOT met");
}

// Returns the largest stall met.
double benchReplacement(const QString& folder, const QString& output, int runs)
{
    std::printf("\n== 4 GiB in 64 files, into a new image and over an existing one\n");
    runJob(folder, output, ImageFile::New); // warms the page cache, and leaves an image
    QList<double> fresh;
    QList<double> replaced;
    double largestStall = 0;
    for (int i = 0; i < runs; ++i) {
        // Alternating which goes first: each kind meets the other's after-effects alike.
        for (const ImageFile kind : i % 2 ? QList{ImageFile::New, ImageFile::Replaced}
                                          : QList{ImageFile::Replaced, ImageFile::New}) {
            const JobRun run = runJob(folder, output, kind);
            (kind == ImageFile::New ? fresh : replaced).append(run.totalMs);
            largestStall = std::max(largestStall, run.largestStallMs);
            std::printf("run %d, %s: job %.0f ms = check %.0f + builder %.0f + verification "
                        "after it %.0f + rest, old image gone at %.0f ms | largest stall %.1f ms "
                        "at %.0f ms, after the job's end %.1f ms\n",
                        i + 1, kind == ImageFile::New ? "new image     " : "existing image",
                        run.totalMs, run.checkMs, run.builderMs, run.verificationMs, run.freedMs,
                        run.largestStallMs, run.stallAtMs, run.largestStallAfterEndMs);
        }
    }
    QFile::remove(output);
    const double ratio = median(replaced) / median(fresh);
    std::printf("median: into a new image %.0f ms (%.0f-%.0f), over an existing one %.0f ms "
                "(%.0f-%.0f): %.2f× (goal: <= 1.0×, %s)\n",
                median(fresh), *std::min_element(fresh.begin(), fresh.end()),
                *std::max_element(fresh.begin(), fresh.end()), median(replaced),
                *std::min_element(replaced.begin(), replaced.end()),
                *std::max_element(replaced.begin(), replaced.end()), ratio,
                ratio <= 1.0 ? "met" : "NOT met");
    std::printf("largest event-loop stall from the call until the old image is freed: %.1f ms "
                "(goal: <= %.0f ms)\n",
                largestStall, StallGoalMs);
    return largestStall;
}

// What this process (the job's verification, not its builder) has read from the disk itself.
qint64 bytesReadFromDisk()
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : io.readAll().split('\n')) {
        if (line.startsWith("read_bytes: "))
            return line.mid(12).toLongLong();
    }
    return -1;
}

// The whole job over an existing image and the builder alone into a new file beside it (the
// existing image left as it is), alternating, each on dropped caches: meant to run in a small
// memory cgroup (bench/little-memory.sh), where the page cache cannot hold the folder. Returns
// the largest stall met.
double benchLittleMemory(const QString& folder, const QString& output, int runs,
                         BuilderKind builder)
{
    std::printf("\n== 4 GiB in 256 files, caches dropped, over an existing image, %s\n",
                qPrintable(builderKindName(builder)));
    if (!PageCache::canDrop())
        qFatal("dropping the caches needs root");
    const QString beside = output + QStringLiteral(".alone.iso");
    runJob(folder, output, ImageFile::New, builder); // leaves the image to replace
    QList<double> direct;
    QList<double> jobs;
    double largestStall = 0;
    for (int i = 0; i < runs; ++i) {
        PageCache::drop();
        direct.append(runDirect(builder, folder, beside));
        PageCache::drop();
        const qint64 readBefore = bytesReadFromDisk();
        const JobRun run = runJob(folder, output, ImageFile::Replaced, builder);
        const qint64 verificationRead = bytesReadFromDisk() - readBefore;
        jobs.append(run.totalMs);
        largestStall = std::max(largestStall, run.largestStallMs);
        std::printf("run %d: %s alone %.0f ms | job %.0f ms = check %.0f + builder %.0f + "
                    "verification after it %.0f + rest, old image gone at %.0f ms; the "
                    "verification read %.0f MiB from the disk\n",
                    i + 1, qPrintable(builderKindName(builder)), direct.last(), run.totalMs,
                    run.checkMs, run.builderMs, run.verificationMs, run.freedMs,
                    double(verificationRead) / (1 << 20));
    }
    QFile::remove(output);
    const double ratio = median(jobs) / median(direct);
    std::printf("median: %s alone %.0f ms (%.0f-%.0f), job %.0f ms (%.0f-%.0f): %.2f× (goal: "
                "<= %.1f×, %s)\n",
                qPrintable(builderKindName(builder)), median(direct),
                *std::min_element(direct.begin(), direct.end()),
                *std::max_element(direct.begin(), direct.end()), median(jobs),
                *std::min_element(jobs.begin(), jobs.end()),
                *std::max_element(jobs.begin(), jobs.end()), ratio, LittleMemoryGoal,
                ratio <= LittleMemoryGoal ? "met" : "NOT met");
    return largestStall;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments();
    BuilderKind builder = BuilderKind::Genisoimage;
    const qsizetype builderOption = arguments.indexOf(QStringLiteral("--builder"));
    if (builderOption > 0) {
        const std::optional<BuilderKind> named =
            builderKindNamed(arguments.value(builderOption + 1));
        if (!named)
            qFatal("--builder takes genisoimage or xorriso");
        builder = *named;
        arguments.remove(builderOption, 2);
    }
    const qsizetype syncedOption = arguments.indexOf(QStringLiteral("--synced"));
    if (syncedOption > 0) {
        syncedDirect = true;
        arguments.remove(syncedOption);
    }
    const int runs = std::max(1, arguments.value(1, QStringLiteral("2")).toInt());
    const QString output =
        arguments.value(2, QDir::tempPath()) + QStringLiteral("/tavrenix-bench.iso");
    const QString trees = arguments.value(3, QStringLiteral("both"));
    const bool cold = arguments.value(4) == QLatin1String("cold");
    const bool sha256 = arguments.value(4) == QLatin1String("sha256");

    double largestStall = 0;
    if (sha256) {
        if (trees != QLatin1String("small")) {
            const QString folder = QDir::tempPath() + QStringLiteral("/tavrenix-bench-1gib");
            generateLargeFolder(folder);
            benchDigest("1 GiB in 64 files", folder, output, runs, builder, 1.3);
        }
        if (trees == QLatin1String("small") || trees == QLatin1String("both")) {
            const QByteArray folder = SmallFileTree::defaultRoot();
            SmallFileTree::ensure(folder);
            benchDigest("200,000 small files in 2,000 folders", QFile::decodeName(folder), output,
                        runs, builder, 1.05);
        }
        return 0;
    }
    if (trees == QLatin1String("replace")) {
        const QString folder = QDir::tempPath() + QStringLiteral("/tavrenix-bench-4gib");
        generateRealFolder(folder, ReplacedFileCount, ReplacedFileSize);
        // A folder of its own: what the job leaves beside the image is told by its listing.
        const QString outputFolder =
            QFileInfo(output).absolutePath() + QStringLiteral("/tavrenix-bench-replace");
        QDir().mkpath(outputFolder);
        largestStall = benchReplacement(folder, outputFolder + QStringLiteral("/image.iso"), runs);
        QDir().rmdir(outputFolder);
    } else if (trees == QLatin1String("little")) {
        const QString folder = QDir::tempPath() + QStringLiteral("/tavrenix-bench-4gib-256");
        generateRealFolder(folder, LittleMemoryFileCount, LittleMemoryFileSize);
        const QString outputFolder =
            QFileInfo(output).absolutePath() + QStringLiteral("/tavrenix-bench-little");
        QDir().mkpath(outputFolder);
        largestStall =
            benchLittleMemory(folder, outputFolder + QStringLiteral("/image.iso"), runs, builder);
        QDir().rmdir(outputFolder);
    } else if (trees.startsWith(QLatin1String("5gib"))) {
        if (builder != BuilderKind::Xorriso)
            qFatal("only xorriso stores a file of 4 GiB or more: add --builder xorriso");
        const bool real = trees == QLatin1String("5gib-real");
        const QString folder =
            QDir::tempPath() + (real ? QStringLiteral("/tavrenix-bench-5gib-real")
                                     : QStringLiteral("/tavrenix-bench-5gib"));
        generateHugeFolder(folder, real);
        largestStall =
            benchTree(real ? "one file of 5 GiB, real bytes" : "one sparse file of 5 GiB", folder,
                      output, runs, cold, builder);
    } else if (trees != QLatin1String("small")) {
        const QString folder = QDir::tempPath() + QStringLiteral("/tavrenix-bench-1gib");
        generateLargeFolder(folder);
        largestStall = std::max(
            largestStall, benchTree("1 GiB in 64 files", folder, output, runs, cold, builder));
    }
    if (trees == QLatin1String("small") || trees == QLatin1String("both")) {
        const QByteArray folder = SmallFileTree::defaultRoot();
        SmallFileTree::ensure(folder);
        largestStall = std::max(largestStall,
                                benchTree("200,000 small files in 2,000 folders",
                                          QFile::decodeName(folder), output, runs, cold, builder));
    }
    std::printf("\nlargest stall overall: %.1f ms (goal: <= %.0f ms): %s\n", largestStall,
                StallGoalMs, largestStall <= StallGoalMs ? "met" : "NOT met");
    return 0;
}
