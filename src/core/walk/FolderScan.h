#pragma once

#include "walk/FolderWalker.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <memory>
#include <vector>

// Measures a folder's size on worker threads, so that the thread that started the scan goes on
// answering its events. Signals arrive on that thread: the running total at most once per
// ReportInterval, then the final total once. A new start or a stop ends the scan under way,
// and nothing more is heard from it.
class FolderScan : public QObject
{
    Q_OBJECT

public:
    static constexpr std::chrono::milliseconds ReportInterval{100};

    explicit FolderScan(QObject* parent = nullptr);
    // Stops the scans still running and waits for their workers, which look at the stop flag
    // between entries: this takes at most one file system call per worker.
    ~FolderScan() override;

    // Starts measuring folder, after stopping the scan under way. The options' stop flag and
    // running total are replaced by the scan's own; a visitor is called on the workers.
    void start(const QString& folder, FolderWalker::Options options = {});
    void stop();
    bool isRunning() const { return m_current != nullptr; }

signals:
    void runningTotalChanged(qint64 total);
    void finished(qint64 total);

private:
    struct Run;

    void runEnded(Run* run);
    void reportRunningTotal();

    std::vector<std::unique_ptr<Run>> m_runs; // the current scan, and stopped ones still ending
    Run* m_current = nullptr;
    qint64 m_reported = -1; // the last running total sent, -1 before the first
    QTimer m_reportTimer;
};
