// Runs the whole build job headless on a folder of about 1 GiB and the same genisoimage command
// directly, alternating, and prints the job's overhead beyond the builder and the largest gap
// in the event loop while the builder runs.
//
//   bench_build_job [folder] [runs] [output-directory]

#include "BuildJobView.h"
#include "ImageBuildJob.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <random>

namespace {

constexpr int FileCount = 64;
constexpr qint64 FileSize = qint64(16) << 20; // 64 × 16 MiB = 1 GiB
constexpr double OverheadGoalMs = 50.0;
constexpr double GapGoalMs = 50.0;

void generateFolder(const QString& folder)
{
    QDir().mkpath(folder);
    std::mt19937_64 random(20261214);
    QByteArray block(1 << 20, Qt::Uninitialized);
    for (int i = 0; i < FileCount; ++i) {
        QFile file(QStringLiteral("%1/file-%2.bin").arg(folder).arg(i, 3, 10, QLatin1Char('0')));
        if (file.exists() && file.size() == FileSize)
            continue;
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            qFatal("cannot write %s", qPrintable(file.fileName()));
        for (qint64 written = 0; written < FileSize; written += block.size()) {
            auto* words = reinterpret_cast<quint64*>(block.data());
            std::generate(words, words + block.size() / 8, std::ref(random));
            file.write(block);
        }
    }
}

// A view that answers at once and records when the builder's run starts and ends.
class BenchView : public BuildJobView
{
public:
    QString folder;
    QString output;
    bool failed = false;

    QString folderText() const override { return folder; }
    QString outputText() const override { return output; }
    QString charsetText() const override { return QStringLiteral("UTF-8"); }
    QString labelText() const override { return QStringLiteral("Bench"); }
    bool hideBuilderOutput() const override { return true; }
    void setStartEnabled(bool) override {}
    void setStartCaption(const QString&) override {}
    void setProgressRange(int, int) override {}
    void setProgressText(const QString&) override {}
    bool askQuestion(const QString&, const QString&) override { return false; }
    void setProgressPosition(int) override {}
    void showMessage(const QString&, const QString&) override {}
    void showError(const QString& text, const QString& details) override
    {
        failed = true;
        std::fprintf(stderr, "build failed: %s\n%s\n", qPrintable(text), qPrintable(details));
    }
};

// Each run writes a new image: replacing one in place would reuse pages the previous run
// freed, and the comparison would measure the page cache instead of the job.
double runDirect(const QString& folder, const QString& output)
{
    QFile::remove(output);
    QElapsedTimer timer;
    timer.start();
    QProcess builder;
    builder.setProcessChannelMode(QProcess::MergedChannels);
    builder.start(QStringLiteral("genisoimage"),
                  {QStringLiteral("-J"), QStringLiteral("-joliet-long"),
                   QStringLiteral("-jcharset"), QStringLiteral("UTF-8"), QStringLiteral("-l"),
                   QStringLiteral("-r"), QStringLiteral("-V"), QStringLiteral("Bench"),
                   QStringLiteral("-o"), output, folder + QLatin1Char('/')});
    if (!builder.waitForFinished(-1) || builder.exitCode() != 0)
        qFatal("genisoimage failed: %s", builder.readAll().constData());
    return timer.nsecsElapsed() / 1e6;
}

struct JobRun
{
    double totalMs = 0;
    double largestGapMs = 0;
};

JobRun runJob(const QString& folder, const QString& output)
{
    QFile::remove(output);
    BenchView view;
    view.folder = folder;
    view.output = output;

    // Ticks as often as the loop allows; gaps between ticks are time the loop was busy.
    QElapsedTimer clock;
    QList<qint64> ticks;
    QTimer ticker;
    ticker.setTimerType(Qt::PreciseTimer);
    QObject::connect(&ticker, &QTimer::timeout, [&] { ticks.append(clock.nsecsElapsed()); });
    clock.start();
    ticker.start(1);
    runImageBuildJob(view);
    const qint64 endNs = clock.nsecsElapsed();
    ticker.stop();
    if (view.failed)
        qFatal("the build job failed");

    // The loop only runs while the builder runs, so the first tick marks its start.
    JobRun run;
    run.totalMs = endNs / 1e6;
    for (qsizetype i = 1; i < ticks.size(); ++i)
        run.largestGapMs = std::max(run.largestGapMs, (ticks[i] - ticks[i - 1]) / 1e6);
    return run;
}

double best(const QList<double>& values)
{
    return *std::min_element(values.begin(), values.end());
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    const QString folder =
        arguments.value(1, QDir::tempPath() + QStringLiteral("/tavrenix-bench-1gib"));
    const int runs = std::max(1, arguments.value(2, QStringLiteral("5")).toInt());
    const QString output =
        arguments.value(3, QDir::tempPath()) + QStringLiteral("/tavrenix-bench.iso");

    std::printf("folder: %s (%d files of %lld MiB)\n", qPrintable(folder), FileCount,
                FileSize >> 20);
    generateFolder(folder);
    runDirect(folder, output); // warms the page cache

    QList<double> direct, job, gaps;
    for (int i = 0; i < runs; ++i) {
        direct.append(runDirect(folder, output));
        const JobRun run = runJob(folder, output);
        job.append(run.totalMs);
        gaps.append(run.largestGapMs);
        std::printf("run %d: genisoimage %.0f ms, job %.0f ms, largest loop gap %.1f ms\n", i + 1,
                    direct.last(), run.totalMs, run.largestGapMs);
    }
    QFile::remove(output);

    const double pauseMs = double(ImageBuildSettings::DefaultPayloadSettlePause.count());
    // Best of the runs: on a shared machine the least disturbed run is the most telling.
    const double overhead = best(job) - best(direct);
    const double largestGap = *std::max_element(gaps.begin(), gaps.end());
    std::printf("best: genisoimage %.0f ms, job %.0f ms\n", best(direct), best(job));
    std::printf(
        "job overhead beyond the builder: %.0f ms = %.0f ms pause + %.1f ms (goal: < %.0f ms)\n",
        overhead, pauseMs, overhead - pauseMs, OverheadGoalMs);
    std::printf("largest event-loop gap while the builder runs: %.1f ms (goal: < %.0f ms)\n",
                largestGap, GapGoalMs);
    return 0;
}
