// Times a build whose verification follows the builder as it writes, against the builder alone:
// genisoimage writing a fresh staged image, and the same with the verification started beside
// it (the image followed as it grows, complete once the builder exits 0; the time ends when
// the verification does). Runs are interleaved, their order turning from round to round;
// each figure is a median with its spread and the load average seen during its runs.
//
//   large: 1 GiB in 64 files;  small: 200,000 small files in 2,000 folders;
//   huge:  4 GiB in 256 files (run only when named), meant for a memory limit of 1 GiB so
//          that neither the folder nor the image stays cached; as root, with cgroup v1:
//            G=/sys/fs/cgroup/memory/bench; mkdir $G; echo 1G >$G/memory.limit_in_bytes
//            sh -c "echo \$$ >$G/cgroup.procs; exec bench_follow_verify --sets huge --cold"
//   warm:  caches filled by a first run of each kind.
//   cold:  caches dropped before every run (root only).
// The verification runs with and without its read-ahead.
// Goals, whole job with its check against the builder alone: warm at most 1.15×; cold, with
// read-ahead, at most 0.6× on the small files, 1.0× on the large ones and 1.1× on the huge.
//
// --memory [files]: the peak resident set of one followed build over that many files (default
// 1,000,000, in 1,000 folders), measured in a child process; goal: under 150 MiB.
//
//   bench_follow_verify [--runs N] [--work DIR] [--sets large,small] [--warm] [--cold]
//                       [--memory [files]]
// With neither --warm nor --cold, both are run. The generated folders are kept in DIR
// (default: the temporary folder) for later runs.

#include "PageCache.h"
#include "SmallFileTree.h"
#include "builders/genisoimage/GenisoimageArguments.h"
#include "check/JolietName.h"
#include "iso/ImageVerifier.h"
#include "request/BuildRequest.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int LargeFileCount = 64;
constexpr int HugeFileCount = 256;
constexpr qint64 LargeFileSize = qint64(16) << 20;
constexpr double WarmGoal = 1.15;
constexpr double ColdSmallGoal = 0.6;
constexpr double ColdLargeGoal = 1.0;
constexpr double ColdHugeGoal = 1.1;
constexpr long MemoryGoalKiB = 150 * 1024;

double msSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

double loadAverage()
{
    double load = -1;
    if (FILE* file = std::fopen("/proc/loadavg", "r")) {
        if (std::fscanf(file, "%lf", &load) != 1)
            load = -1;
        std::fclose(file);
    }
    return load;
}

void writeWhole(const QByteArray& path, const char* data, qint64 size)
{
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        qFatal("cannot create %s", path.constData());
    for (qint64 done = 0; done < size;) {
        const ssize_t n = ::write(fd, data + done, size_t(size - done));
        if (n <= 0)
            qFatal("cannot write %s", path.constData());
        done += n;
    }
    ::close(fd);
}

void ensureLarge(const QByteArray& folder, int fileCount)
{
    QDir().mkpath(QFile::decodeName(folder));
    std::mt19937_64 random(20261214);
    std::vector<quint64> words(size_t(LargeFileSize / 8));
    for (int i = 0; i < fileCount; ++i) {
        const QByteArray path = folder + "/part-" + QByteArray::number(i) + ".bin";
        struct stat status
        {};
        if (::stat(path.constData(), &status) == 0 && status.st_size == LargeFileSize)
            continue;
        std::generate(words.begin(), words.end(), std::ref(random));
        writeWhole(path, reinterpret_cast<const char*>(words.data()), LargeFileSize);
    }
}

// Files of 1 to 64 bytes, 1,000 to a folder; the last file tells a complete tree.
void ensureMillion(const QByteArray& root, int files)
{
    const int folders = (files + 999) / 1000;
    const auto filePath = [&root](int folder, int index) {
        return root + "/folder-" + QByteArray::number(folder) + "/f-" + QByteArray::number(index);
    };
    struct stat status
    {};
    if (::stat(filePath(folders - 1, files - 1).constData(), &status) == 0)
        return;
    std::printf("generating %d files in %s...\n", files, root.constData());
    std::fflush(stdout);
    QDir().mkpath(QFile::decodeName(root));
    const QByteArray contents(64, 'm');
    for (int i = 0; i < files; ++i) {
        if (i % 1000 == 0)
            ::mkdir((root + "/folder-" + QByteArray::number(i / 1000)).constData(), 0755);
        writeWhole(filePath(i / 1000, i), contents.constData(), 1 + i % 64);
    }
}

struct Run
{
    double ms = 0;
    double builderMs = 0; // when the builder exited
    double load = 0;
    double builderCpuMs = 0;
    double verifierCpuMs = 0; // this process: the verification and its read-ahead
    double scanMs = 0;        // when the image file appeared: the builder's scan was over
};

// Notes when a file appears, looking every few milliseconds until told to end.
class AppearanceWatch
{
public:
    AppearanceWatch(const QString& path, Clock::time_point start)
        : m_thread([this, path = QFile::encodeName(path), start] {
              struct stat status
              {};
              while (!m_end.load() && ::stat(path.constData(), &status) != 0)
                  std::this_thread::sleep_for(std::chrono::milliseconds(5));
              m_ms = msSince(start);
          })
    {}
    ~AppearanceWatch() { finish(); }
    double finish()
    {
        m_end = true;
        if (m_thread.joinable())
            m_thread.join();
        return m_ms;
    }

private:
    std::atomic<bool> m_end = false;
    double m_ms = 0;
    std::thread m_thread;
};

double cpuMs(int who)
{
    rusage usage{};
    ::getrusage(who, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 +
           (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}

class Bench
{
public:
    Bench(QString folder, QString image) : m_folder(std::move(folder)), m_image(std::move(image))
    {
        m_builder = QStandardPaths::findExecutable(QStringLiteral("genisoimage"));
        if (m_builder.isEmpty())
            qFatal("genisoimage is not installed");
        BuildRequest request;
        request.folder = m_folder;
        request.charset = Charset(QStringLiteral("UTF-8"));
        request.label = "BENCH";
        for (const QByteArray& argument : genisoimageArguments(request, m_image))
            m_arguments.append(QFile::decodeName(argument));
    }

    // The builder alone, or with the verification following it.
    Run run(bool follow, bool readAhead, bool cold)
    {
        // A fresh file each time, as the job's staged image: the verification must never
        // see an earlier one.
        QFile::remove(m_image);
        if (cold)
            PageCache::drop();
        Run result;
        std::atomic<bool> complete = false;
        std::atomic<bool> stop = false;
        ImageVerifier::Report report;
        std::thread verifier;
        const double selfCpu = cpuMs(RUSAGE_SELF);
        const double childrenCpu = cpuMs(RUSAGE_CHILDREN);
        const Clock::time_point start = Clock::now();
        AppearanceWatch appearance(m_image, start);
        if (follow) {
            verifier = std::thread([&] {
                report = verifyImage(m_image, m_folder, options(readAhead, complete, stop));
            });
        }
        QProcess builder;
        builder.setStandardOutputFile(QProcess::nullDevice());
        builder.setStandardErrorFile(QProcess::nullDevice());
        builder.start(m_builder, m_arguments);
        const bool succeeded = builder.waitForFinished(-1) &&
                               builder.exitStatus() == QProcess::NormalExit &&
                               builder.exitCode() == 0;
        result.builderMs = msSince(start);
        result.scanMs = appearance.finish();
        (succeeded ? complete : stop) = true;
        if (follow)
            verifier.join();
        result.ms = msSince(start);
        result.load = loadAverage();
        result.builderCpuMs = cpuMs(RUSAGE_CHILDREN) - childrenCpu;
        result.verifierCpuMs = cpuMs(RUSAGE_SELF) - selfCpu;
        if (!succeeded)
            qFatal("genisoimage failed on %s", qPrintable(m_folder));
        if (follow && !report.ok)
            qFatal("the verification failed: %s",
                   qPrintable(report.differences.join(QLatin1Char('\n'))));
        return result;
    }

private:
    ImageVerifier::Options options(bool readAhead, const std::atomic<bool>& complete,
                                   const std::atomic<bool>& stop)
    {
        // As the job runs it: the builder's Joliet names, a progress callback.
        ImageVerifier::Options options;
        auto names = std::make_shared<JolietNameConverter>(Charset(QStringLiteral("UTF-8")));
        options.jolietNameOf = [names](QByteArrayView name, bool) {
            return names->convert(name).name;
        };
        options.progress = [](qint64, qint64) {
        };
        options.imageComplete = &complete;
        options.stop = &stop;
        options.readAhead = readAhead;
        return options;
    }

    QString m_folder;
    QString m_image;
    QString m_builder;
    QStringList m_arguments;
};

struct Series
{
    const char* name;
    bool follow;
    bool readAhead;
    std::vector<Run> runs;

    double median(double Run::*field) const
    {
        std::vector<double> values;
        for (const Run& run : runs)
            values.push_back(run.*field);
        std::sort(values.begin(), values.end());
        const size_t n = values.size();
        return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
    }
    double lowest() const
    {
        return std::min_element(runs.begin(), runs.end(),
                                [](const Run& a, const Run& b) { return a.ms < b.ms; })
            ->ms;
    }
    double highest() const
    {
        return std::max_element(runs.begin(), runs.end(),
                                [](const Run& a, const Run& b) { return a.ms < b.ms; })
            ->ms;
    }
};

// Runs every series once a round, turning the order from round to round; true when the goal
// of the first following series against the builder alone is met.
bool measure(Bench& bench, const char* set, bool cold, int rounds, double goal)
{
    std::vector<Series> series{{"builder alone", false, false, {}},
                               {"with verification", true, true, {}},
                               {"with verification, no read-ahead", true, false, {}}};
    if (!cold) {
        for (const Series& s : series)
            bench.run(s.follow, s.readAhead, false); // fills the caches
    }
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < series.size(); ++i) {
            Series& s = series[(i + size_t(round)) % series.size()];
            s.runs.push_back(bench.run(s.follow, s.readAhead, cold));
            const Run& run = s.runs.back();
            std::printf("  %s %s, round %d: %s %.0f ms (image appears at %.0f ms, builder ends "
                        "at %.0f ms; cpu: builder %.0f ms, verification %.0f ms), load %.1f\n",
                        set, cold ? "cold" : "warm", round + 1, s.name, run.ms, run.scanMs,
                        run.builderMs, run.builderCpuMs, run.verifierCpuMs, run.load);
            std::fflush(stdout);
        }
    }
    const double alone = series[0].median(&Run::ms);
    std::printf("%s, %s cache, median of %d (lowest-highest), load average 1 min:\n", set,
                cold ? "cold" : "warm", rounds);
    bool met = false;
    for (const Series& s : series) {
        const double ratio = s.median(&Run::ms) / alone;
        std::printf("  %-34s %8.0f ms (%.0f-%.0f)  load %.1f  image appears at %.0f ms", s.name,
                    s.median(&Run::ms), s.lowest(), s.highest(), s.median(&Run::load),
                    s.median(&Run::scanMs));
        if (s.follow) {
            // The runs of a round are close in time: their ratio suffers less from the load
            // changing than the ratio of the medians.
            std::vector<double> ratios;
            for (size_t r = 0; r < s.runs.size(); ++r)
                ratios.push_back(s.runs[r].ms / series[0].runs[r].ms);
            std::sort(ratios.begin(), ratios.end());
            std::printf("  %.2f× the builder alone (round by round: median %.2f×, %.2f-%.2f); "
                        "ends %.0f ms after the builder",
                        ratio, ratios[ratios.size() / 2], ratios.front(), ratios.back(),
                        s.median(&Run::ms) - s.median(&Run::builderMs));
            if (&s == &series[1]) {
                met = ratio <= goal;
                std::printf(" (goal at most %.2f×: %s)", goal, met ? "met" : "MISSED");
            }
        }
        std::printf("\n");
    }
    std::fflush(stdout);
    return met;
}

long statusKiB(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

// The child's side: one followed build; prints the peak resident set and its growth in KiB.
int memoryChild(const QString& folder, const QString& image)
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (!clear.open(QIODevice::WriteOnly) || clear.write("5") != 1)
        qFatal("cannot reset the peak resident set size");
    clear.close();
    const long before = statusKiB("VmRSS");
    Bench bench(folder, image);
    const Run run = bench.run(true, true, false);
    std::printf("%ld %ld %.0f %.0f\n", statusKiB("VmHWM"), statusKiB("VmHWM") - before, run.ms,
                run.builderMs);
    return 0;
}

bool measureMemory(const QString& work, int files)
{
    const QString folder = work + QStringLiteral("/million");
    ensureMillion(QFile::encodeName(folder), files);
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--memory-child"), folder, work + QStringLiteral("/million.iso")});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        qFatal("the memory run failed");
    const QList<QByteArray> fields = child.readAllStandardOutput().trimmed().split(' ');
    if (fields.size() != 4)
        qFatal("the memory run printed nothing usable");
    const long peak = fields[0].toLong();
    const bool met = peak < MemoryGoalKiB;
    std::printf("%d files: peak resident set %ld KiB (grew by %ld KiB during the build), "
                "goal under %ld KiB: %s; build %s ms, builder alone in it %s ms\n",
                files, peak, fields[1].toLong(), MemoryGoalKiB, met ? "met" : "MISSED",
                fields[2].constData(), fields[3].constData());
    QFile::remove(work + QStringLiteral("/million.iso"));
    return met;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    if (arguments.value(1) == QStringLiteral("--memory-child"))
        return memoryChild(arguments.value(2), arguments.value(3));

    int rounds = 5;
    QString work = QDir::tempPath() + QStringLiteral("/tavrenix-bench-follow");
    QStringList sets{QStringLiteral("large"), QStringLiteral("small")};
    bool warm = false;
    bool cold = false;
    int memoryFiles = 0;
    for (int i = 1; i < arguments.size(); ++i) {
        const QString& argument = arguments[i];
        if (argument == QStringLiteral("--runs"))
            rounds = std::max(1, arguments.value(++i).toInt());
        else if (argument == QStringLiteral("--work"))
            work = arguments.value(++i);
        else if (argument == QStringLiteral("--sets"))
            sets = arguments.value(++i).split(QLatin1Char(','));
        else if (argument == QStringLiteral("--warm"))
            warm = true;
        else if (argument == QStringLiteral("--cold"))
            cold = true;
        else if (argument == QStringLiteral("--memory")) {
            memoryFiles = 1'000'000;
            if (i + 1 < arguments.size() && !arguments[i + 1].startsWith(QLatin1Char('-')))
                memoryFiles = arguments[++i].toInt();
        } else {
            std::fprintf(stderr, "unknown argument %s\n", qPrintable(argument));
            return 2;
        }
    }
    if (!warm && !cold && memoryFiles == 0)
        warm = cold = true;
    QDir().mkpath(work);

    bool met = true;
    if (memoryFiles > 0)
        met &= measureMemory(work, memoryFiles);
    for (const QString& set : std::as_const(sets)) {
        const bool large = set == QStringLiteral("large");
        const bool huge = set == QStringLiteral("huge");
        const QString folder = work + QLatin1Char('/') + set;
        if (large || huge)
            ensureLarge(QFile::encodeName(folder), huge ? HugeFileCount : LargeFileCount);
        else
            SmallFileTree::ensure(QFile::encodeName(folder));
        Bench bench(folder, work + QLatin1Char('/') + set + QStringLiteral(".iso"));
        const QByteArray name = set.toUtf8();
        if (warm)
            met &= measure(bench, name.constData(), false, rounds, WarmGoal);
        if (cold)
            met &= measure(bench, name.constData(), true, rounds,
                           huge    ? ColdHugeGoal
                           : large ? ColdLargeGoal
                                   : ColdSmallGoal);
        QFile::remove(work + QLatin1Char('/') + set + QStringLiteral(".iso"));
    }
    std::printf("goals %s\n", met ? "met" : "MISSED");
    return 0;
}
