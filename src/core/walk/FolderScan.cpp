/*
 * Runs each folder walk on a thread of its own and brings the result back by a queued call. start
 * makes a Run that holds the flag and counters shared with the thread, a timer polls the running
 * total, and runEnded joins the thread and frees the Run. Only the run in m_current is heard; a
 * stopped one stays in m_runs until its thread ends, so start need not wait for it.
 */
#include "walk/FolderScan.h"

#include "support/ThreadPriority.h"

#include <QFile>
#include <QMetaObject>

#include <algorithm>
#include <atomic>
#include <exception>
#include <thread>

struct FolderScan::Run
{
    std::atomic<bool> stop{false};
    std::atomic<qint64> runningTotal{0};
    qint64 total = 0; // written by the thread, read after it has been joined
    std::thread thread;
};

FolderScan::FolderScan(QObject* parent) : QObject(parent)
{
    m_reportTimer.setInterval(ReportInterval);
    m_reportTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_reportTimer, &QTimer::timeout, this, &FolderScan::reportRunningTotal);
}

FolderScan::~FolderScan()
{
    // All are told first, so that they wind down together rather than one after another.
    for (const std::unique_ptr<Run>& run : m_runs)
        run->stop = true;
    for (const std::unique_ptr<Run>& run : m_runs)
        run->thread.join();
    // The end notices that the threads posted are dropped with this object.
}

void FolderScan::start(const QString& folder, FolderWalker::Options options)
{
    stop();
    m_runs.push_back(std::make_unique<Run>());
    Run* const run = m_runs.back().get();
    options.stop = &run->stop;
    options.runningTotal = &run->runningTotal;
    try {
        run->thread = std::thread(
            [this, run, path = QFile::encodeName(folder), options = std::move(options)] {
                runAtBackgroundPriority();
                try {
                    run->total = FolderWalker(options).totalSize(path);
                } catch (const std::exception&) {
                    run->total = run->runningTotal; // out of memory: what was counted
                }
                // This object outlives the thread: its destructor joins it.
                QMetaObject::invokeMethod(
                    this, [this, run] { runEnded(run); }, Qt::QueuedConnection);
            });
    } catch (...) {
        // No thread was started, so nothing would ever end this run, and joining it in the
        // destructor would throw.
        m_runs.pop_back();
        throw;
    }
    m_current = run;
    // A first total of 0 differs from -1 and is sent too.
    m_reported = -1;
    m_reportTimer.start();
}

void FolderScan::stop()
{
    if (!m_current)
        return;
    m_current->stop = true;
    m_current = nullptr;
    m_reportTimer.stop();
}

void FolderScan::runEnded(Run* run)
{
    const auto owned =
        std::find_if(m_runs.begin(), m_runs.end(),
                     [run](const std::unique_ptr<Run>& held) { return held.get() == run; });
    run->thread.join(); // it has posted its last act: this returns at once
    // Copied out because the erase below frees the run.
    const qint64 total = run->total;
    const bool current = run == m_current;
    m_runs.erase(owned);
    if (!current)
        return;
    // Idle before the signal goes out, so a receiver may call start at once.
    m_current = nullptr;
    m_reportTimer.stop();
    emit finished(total);
}

void FolderScan::reportRunningTotal()
{
    if (!m_current)
        return;
    const qint64 total = m_current->runningTotal;
    if (total == m_reported)
        return;
    m_reported = total;
    emit runningTotalChanged(total);
}
