// The window's event loop on a busy machine: the longest stall of a 1 ms timer on the main
// thread while the work of choosing a folder or building an image runs beside it, first on
// the machine as it is, then beside two CPU-bound spinner processes, each in a session of its
// own (as a compile started from another terminal). The bench starts the spinners for each
// busy run and kills them after it; they also end on their own after SpinnerLimit.
//
//   - scan:    FolderScan of 1,000,000 files (the tree bench_folder_size makes)
//   - check:   the pre-build check (walk and FolderCheck) of the same tree, on a worker
//              thread as the build job runs it
//   - build:   what a build of 200,000 small files does besides its builder: the folder's
//              scan, then the check; the whole job's run is to be added in runWholeJob()
//   - builder: genisoimage on the 200,000 files, plain and under `nice -n 10`: its time
//              (interleaved pairs, so that a neighbour's load falls on both) and the stall
//
// Goal: no stall over 50 ms. The loop alone, with no work beside it, shows the share of the
// stalls that the machine itself causes. Each figure is printed with the load average at its start:
// the machine may be shared, and others' load adds to the spinners'.
//
//   bench_busy_machine [--runs N] [--only scan|check|build|builder] [--idle-only|--busy-only]
//                      [work-folder]

#include "RandomTree.h"
#include "SmallFileTree.h"
#include "check/PrebuildCheck.h"
#include "request/BuildRequest.h"
#include "walk/FolderScan.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr double StallGoalMs = 50;
constexpr int SpinnerCount = 2;
// A spinner left behind by a bench that died ends by itself after this.
constexpr unsigned SpinnerLimitSeconds = 600;

QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    if (!file.open(QIODevice::ReadOnly))
        return "?";
    const QList<QByteArray> fields = file.readAll().split(' ');
    return fields.size() >= 3 ? fields[0] + ' ' + fields[1] + ' ' + fields[2] : "?";
}

// Two processes that only compute, each in a session of its own, so that the scheduler
// gives each a share of its own, as it would a compile started from another terminal.
class Spinners
{
public:
    explicit Spinners(int count)
    {
        for (int i = 0; i < count; ++i) {
            const pid_t pid = ::fork();
            if (pid < 0)
                qFatal("cannot start a spinner");
            if (pid == 0)
                spin();
            m_pids.push_back(pid);
        }
        // Let them reach full speed before the measure starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    ~Spinners()
    {
        for (const pid_t pid : m_pids)
            ::kill(pid, SIGKILL);
        for (const pid_t pid : m_pids)
            ::waitpid(pid, nullptr, 0);
    }
    Spinners(const Spinners&) = delete;
    Spinners& operator=(const Spinners&) = delete;

private:
    [[noreturn]] static void spin()
    {
        ::setsid();
        ::prctl(PR_SET_PDEATHSIG, SIGKILL); // dies with the bench
        ::alarm(SpinnerLimitSeconds);
        std::atomic<unsigned> counter{0};
        for (;;)
            counter.fetch_add(1, std::memory_order_relaxed);
    }

    std::vector<pid_t> m_pids;
};

// The longest gap between the ticks of a 1 ms timer on this thread, from start() to stop().
class StallMeter
{
public:
    StallMeter()
    {
        m_ticker.setTimerType(Qt::PreciseTimer);
        m_ticker.setInterval(1);
        QObject::connect(&m_ticker, &QTimer::timeout, [this] { tick(); });
    }
    void start()
    {
        m_clock.start();
        m_lastTick = 0;
        m_longest = 0;
        m_ticker.start();
    }
    double stop()
    {
        tick();
        m_ticker.stop();
        return m_longest / 1e6;
    }
    double elapsedMs() const { return m_clock.nsecsElapsed() / 1e6; }

private:
    void tick()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_lastTick);
        m_lastTick = now;
    }

    QTimer m_ticker;
    QElapsedTimer m_clock;
    qint64 m_lastTick = 0;
    qint64 m_longest = 0;
};

struct Run
{
    double ms = 0;
    double stallMs = 0;
};

// Runs work started by begin(loop), which quits the loop when done, and measures the stall.
Run measure(const std::function<void(QEventLoop&)>& begin)
{
    QEventLoop loop;
    StallMeter meter;
    meter.start();
    begin(loop);
    loop.exec();
    const double ms = meter.elapsedMs();
    return {ms, meter.stop()};
}

Run runScan(const QString& folder, qint64 expected)
{
    FolderScan scan;
    qint64 total = -1;
    const Run run = measure([&](QEventLoop& loop) {
        QObject::connect(&scan, &FolderScan::finished, &loop, [&](qint64 finalTotal) {
            total = finalTotal;
            loop.quit();
        });
        scan.start(folder);
    });
    if (expected >= 0 && total != expected)
        qFatal("MISMATCH in %s: the scan counted %lld bytes, find and awk %lld", qPrintable(folder),
               total, expected);
    return run;
}

// The loop alone for a while: what the machine itself adds to the stalls measured during the
// work.
Run runNothing(std::chrono::milliseconds duration)
{
    return measure(
        [duration](QEventLoop& loop) { QTimer::singleShot(duration, &loop, &QEventLoop::quit); });
}

// On a thread of its own, as the build job runs the check.
Run runCheck(const QString& folder)
{
    std::thread worker;
    bool stopped = true;
    const Run run = measure([&](QEventLoop& loop) {
        worker = std::thread([&] {
            const RequestOrRefusal made =
                makeBuildRequest({folder, QDir::tempPath() + QStringLiteral("/bench.iso"),
                                  QStringLiteral("UTF-8"), QStringLiteral("Bench")});
            stopped = checkFolderBeforeBuild(*made.request).stopped;
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
    });
    worker.join();
    if (stopped)
        qFatal("the check stopped");
    return run;
}

// The whole build job (check, builder, verification) from the call to its closing box, with
// the stall of this thread's loop. Its interface is being rewritten: until it settles, nothing
// is measured here, and the scan and the check stand for the job's own work.
std::optional<Run> runWholeJob(const QString& /*folder*/)
{
    return std::nullopt;
}

Run runBuilder(const QString& folder, const QString& image, int niceness)
{
    QFile::remove(image);
    QProcess builder;
    builder.setProcessChannelMode(QProcess::MergedChannels);
    const Run run = measure([&](QEventLoop& loop) {
        QObject::connect(&builder, &QProcess::finished, &loop, &QEventLoop::quit);
        QObject::connect(&builder, &QProcess::errorOccurred, &loop, &QEventLoop::quit);
        const QStringList arguments{QStringLiteral("-J"),
                                    QStringLiteral("-joliet-long"),
                                    QStringLiteral("-jcharset"),
                                    QStringLiteral("UTF-8"),
                                    QStringLiteral("-l"),
                                    QStringLiteral("-r"),
                                    QStringLiteral("-V"),
                                    QStringLiteral("Bench"),
                                    QStringLiteral("-quiet"),
                                    QStringLiteral("-o"),
                                    image,
                                    folder + QLatin1Char('/')};
        if (niceness == 0)
            builder.start(QStringLiteral("genisoimage"), arguments);
        else
            builder.start(QStringLiteral("nice"),
                          QStringList{QStringLiteral("-n"), QString::number(niceness),
                                      QStringLiteral("genisoimage")} +
                              arguments);
    });
    if (builder.exitStatus() != QProcess::NormalExit || builder.exitCode() != 0)
        qFatal("genisoimage failed: %s", builder.readAll().constData());
    QFile::remove(image);
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t middle = values.size() / 2;
    return values.size() % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// Every run of one case on one kind of machine.
struct Series
{
    std::vector<double> ms;
    std::vector<double> stallsMs;
};

class Report
{
public:
    void add(const QString& what, bool busy, const Run& run, const QByteArray& load)
    {
        Series& series = m_series[{what, busy}];
        series.ms.push_back(run.ms);
        series.stallsMs.push_back(run.stallMs);
        std::printf("%-4s %-34s %8.0f ms, longest stall %6.1f ms  [load %s]\n",
                    busy ? "busy" : "idle", qPrintable(what), run.ms, run.stallMs,
                    load.constData());
        std::fflush(stdout);
    }

    // Returns whether every busy run met the goal.
    bool print() const
    {
        std::printf("\n%-4s %-34s %10s %10s %12s\n", "", "case", "median ms", "range ms",
                    "worst stall");
        bool met = true;
        for (const auto& [key, series] : m_series) {
            const double worst = *std::max_element(series.stallsMs.begin(), series.stallsMs.end());
            const bool goalMet = worst <= StallGoalMs;
            met = met && goalMet;
            std::printf("%-4s %-34s %10.0f %4.0f..%-5.0f %9.1f ms %s\n",
                        key.second ? "busy" : "idle", qPrintable(key.first), median(series.ms),
                        *std::min_element(series.ms.begin(), series.ms.end()),
                        *std::max_element(series.ms.begin(), series.ms.end()), worst,
                        goalMet ? "met" : "MISSED");
        }
        std::printf("goal: no stall over %.0f ms: %s\n", StallGoalMs, met ? "met" : "MISSED");
        return met;
    }

private:
    std::map<std::pair<QString, bool>, Series> m_series;
};

struct Setup
{
    int runs = 3;
    QString only;
    bool idle = true;
    bool busy = true;
    QString work;
};

// One run on each chosen kind of machine, idle first, so that both meet the same neighbours.
// Work that cannot be measured yet returns nothing.
void runBoth(const Setup& setup, Report& report, const QString& what,
             const std::function<std::optional<Run>()>& work)
{
    if (setup.idle) {
        const QByteArray load = loadAverage();
        if (const std::optional<Run> run = work())
            report.add(what, false, *run, load);
        else
            std::printf("%-4s %-34s not measured yet\n", "idle", qPrintable(what));
    }
    if (setup.busy) {
        const QByteArray load = loadAverage();
        const Spinners spinners(SpinnerCount);
        if (const std::optional<Run> run = work())
            report.add(what, true, *run, load);
        else
            std::printf("%-4s %-34s not measured yet\n", "busy", qPrintable(what));
    }
}

bool wanted(const Setup& setup, const char* name)
{
    return setup.only.isEmpty() || setup.only == QLatin1String(name);
}

Setup parse(const QCoreApplication& application)
{
    QCommandLineParser parser;
    parser.addHelpOption();
    const QCommandLineOption runsOption(QStringLiteral("runs"),
                                        QStringLiteral("Runs of each case on each machine."),
                                        QStringLiteral("N"), QStringLiteral("3"));
    const QCommandLineOption onlyOption(QStringLiteral("only"),
                                        QStringLiteral("scan, check, build or builder."),
                                        QStringLiteral("case"));
    const QCommandLineOption idleOption(QStringLiteral("idle-only"),
                                        QStringLiteral("No spinners."));
    const QCommandLineOption busyOption(QStringLiteral("busy-only"),
                                        QStringLiteral("Only runs beside the spinners."));
    parser.addOptions({runsOption, onlyOption, idleOption, busyOption});
    parser.addPositionalArgument(QStringLiteral("work-folder"),
                                 QStringLiteral("Where the trees are kept."));
    parser.process(application);
    Setup setup;
    setup.runs = std::max(1, parser.value(runsOption).toInt());
    setup.only = parser.value(onlyOption);
    setup.idle = !parser.isSet(busyOption);
    setup.busy = !parser.isSet(idleOption);
    setup.work =
        parser.positionalArguments().value(0, QDir::tempPath() + QStringLiteral("/tavrenix-bench"));
    return setup;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const Setup setup = parse(application);

    const QString million = setup.work + QStringLiteral("/million");
    if ((wanted(setup, "scan") || wanted(setup, "check")) &&
        !RandomTree::prepare(million, [](const QByteArray& root) {
            RandomTree::generate(root, 50'000, 1'000'000, false);
        }))
        return 2;
    const QByteArray small = SmallFileTree::defaultRoot();
    if (wanted(setup, "build") || wanted(setup, "builder"))
        SmallFileTree::ensure(small);
    const QString smallFolder = QFile::decodeName(small);
    std::printf("%d spinners in sessions of their own for the busy runs; %d runs of each; load "
                "average now %s\n\n",
                SpinnerCount, setup.runs, loadAverage().constData());

    Report report;
    // A first walk of each tree warms the cache: every run then meets the same state.
    if (wanted(setup, "scan") || wanted(setup, "check"))
        runScan(million, -1);
    if (wanted(setup, "build") || wanted(setup, "builder"))
        runScan(smallFolder, -1);
    for (int i = 0; i < setup.runs; ++i) {
        runBoth(setup, report, QStringLiteral("nothing: the loop alone, 3 s"),
                [] { return runNothing(std::chrono::seconds(3)); });
        if (wanted(setup, "scan"))
            runBoth(setup, report, QStringLiteral("scan 1,000,000 files"),
                    [&] { return runScan(million, -1); });
        if (wanted(setup, "check"))
            runBoth(setup, report, QStringLiteral("check 1,000,000 files"),
                    [&] { return runCheck(million); });
        if (wanted(setup, "build")) {
            runBoth(setup, report, QStringLiteral("build 200,000: scan"),
                    [&] { return runScan(smallFolder, -1); });
            runBoth(setup, report, QStringLiteral("build 200,000: check"),
                    [&] { return runCheck(smallFolder); });
            runBoth(setup, report, QStringLiteral("build 200,000: whole job"),
                    [&] { return runWholeJob(smallFolder); });
        }
        if (wanted(setup, "builder")) {
            const QString image = setup.work + QStringLiteral("/busy-machine.iso");
            for (const int niceness : {0, 10})
                runBoth(setup, report, QStringLiteral("builder 200,000, nice %1").arg(niceness),
                        [&] { return runBuilder(smallFolder, image, niceness); });
        }
    }
    return report.print() ? 0 : 1;
}
