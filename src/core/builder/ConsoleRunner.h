#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <functional>

class StopRequest;

// A console program to run. Arguments are bytes, handed to the program exactly as given:
// no shell, no quoting, no re-encoding (a volume label may be in a legacy charset).
struct ConsoleCommand
{
    QString program;
    QList<QByteArray> arguments;
    QString workingDirectory;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // When set and requested, the program is killed (or, if asked before, never started).
    const StopRequest* stop = nullptr;
};

struct ConsoleRunResult
{
    bool started = false;
    QProcess::ExitStatus exitStatus = QProcess::NormalExit;
    int exitCode = 0;
    QString startError;
    QByteArray output;    // standard output and error merged, when captured
    bool stopped = false; // the stop request ended it, or kept it from starting

    bool succeeded() const
    {
        return started && !stopped && exitStatus == QProcess::NormalExit && exitCode == 0;
    }
};

// Called with each line of a command's output, without its line break.
using ConsoleLineHandler = std::function<void(QByteArrayView line)>;

// Runs the command to its end while the caller's event loop stays live. The program never
// outlives this one: it is killed when this process ends, however it ends.
// With hideOutput, standard output and error are merged and kept in the result, and each
// line ended by LF or CR goes to the handler as it arrives (an unfinished last line when
// the command ends); otherwise they go to this program's own standard output and error and
// the handler is not called.
ConsoleRunResult runConsoleCommand(const ConsoleCommand& command,
                                   const ConsoleLineHandler& lineHandler, bool hideOutput);
