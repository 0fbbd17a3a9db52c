#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <memory>

// A console program to run. Arguments are bytes, handed to the program exactly as given:
// no shell, no quoting, no re-encoding (a volume label may be in a legacy charset).
struct ConsoleCommand
{
    QString program;
    QList<QByteArray> arguments;
    QString workingDirectory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Added to the program's nice value, so that long work leaves the desktop responsive.
    int niceness = 0;
    // With hideOutput, standard output and error are merged, kept in the result and handed
    // out line by line; otherwise they go to this program's own standard output and error.
    bool hideOutput = true;
};

struct ConsoleRunResult
{
    bool started = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    QString startError;
    QByteArray output;    // standard output and error merged, when hidden
    bool stopped = false; // kill() ended it

    bool succeeded() const
    {
        return started && !stopped && exitStatus == QProcess::NormalExit && exitCode == 0;
    }
};

// Runs one console program from the event loop: start() returns at once, each line of its
// output arrives through lineRead() (ended by LF or CR; an unfinished last line when it ends),
// and finished() comes once, after the last line, however it ends. The program never outlives
// this one: it is killed when this process ends, however it ends, and when the object goes.
class ConsoleProcess : public QObject
{
    Q_OBJECT

public:
    explicit ConsoleProcess(QObject* parent = nullptr);
    ~ConsoleProcess() override;

    void start(const ConsoleCommand& command);
    // Ends a running program at once; finished() then reports it as stopped.
    void kill();
    bool isRunning() const;
    qint64 processId() const;

signals:
    void lineRead(const QByteArray& line);
    void finished(const ConsoleRunResult& result);

private:
    void readOutput();
    void queueLines(const QList<QByteArray>& lines);
    void deliverLines();
    void finish(bool started);

    struct Run;
    std::unique_ptr<Run> m_run;
    QList<QByteArray> m_pendingLines;
};

Q_DECLARE_METATYPE(ConsoleRunResult)
