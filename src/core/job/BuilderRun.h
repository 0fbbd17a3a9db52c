#pragma once

#include "builder/BuilderReport.h"
#include "builder/ConsoleProcess.h"
#include "job/JobRun.h"

#include <memory>

class ImageBuilder;

// The builder writing the image: its lines go out through lineRead() as they arrive, then its
// report reads them. It ends with the builder's result, and with whether it failed on its own:
// not stopped, not ended by a signal that asked it to stop.
class BuilderRun : public JobRun
{
    Q_OBJECT

public:
    BuilderRun(const ImageBuilder& builder, ConsoleCommand command, const QString& folder,
               const QString& payloadDirectory, QObject* parent = nullptr);
    ~BuilderRun() override;

    void start() override;
    void stop() override;
    void abandon() override;

    bool isRunning() const { return m_process && !hasEnded(); }
    const BuilderReport& report() const { return m_report; }
    const ConsoleRunResult& result() const { return m_result; }
    bool succeeded() const { return m_result.succeeded(); }
    // Ended by stop() or abandon().
    bool stopped() const { return m_stopRequested || m_result.stopped; }
    // Ended by a signal that asked it to stop (SIGINT, SIGTERM, SIGHUP), whether it died of the
    // signal or caught it and shut down: Ctrl+C in a terminal reaches the whole process group,
    // and the builder may end before this program has heard of it. A stopped build, not a
    // failed one.
    bool endedBySignal() const;
    // Ended badly of its own: a non-zero exit, a crash, or a start that failed.
    bool failed() const;

signals:
    void lineRead(const QByteArray& line);
    // The report's percentage moved.
    void progressed();

private:
    void readLine(const QByteArray& line);
    void processFinished(const ConsoleRunResult& result);

    const ImageBuilder& m_imageBuilder;
    ConsoleCommand m_command;
    BuilderReport m_report;
    std::unique_ptr<ConsoleProcess> m_process;
    ConsoleRunResult m_result;
    bool m_stopRequested = false;
};
