#pragma once

#include "app/MessageBox.h"
#include "app/Translations.h"

#include <QApplication>

#include <exception>
#include <thread>

class TerminationSignals;

// The application object: the texts in the user's language (Translations), the hint timing,
// the guard that shows an error escaping an event handler (in MessageBox's error box), and the
// program's end: on SIGTERM, SIGHUP or SIGINT, running work stops and the program ends with
// 128 + the signal's number, as soon as no work holds the event loop (QEventLoopLocker: a
// stopped build holds it until it has cleaned up and said so), windows open or not. At start, it
// sweeps what copies of the program killed outright left behind.
class TavrenixApplication : public QApplication
{
    Q_OBJECT

public:
    TavrenixApplication(int& argc, char** argv);
    ~TavrenixApplication() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // Runs the event loop until the program ends, then waits for the removals still under way
    // (DeferredRemoval). Returns the status to end with: the loop's, unless a higher one was
    // raised meanwhile.
    static int run();
    // The program will end with at least this status, however its event loop ends.
    static void raiseExitStatus(int status);

    // Runs an event handler, showing an error that escapes it in an error box; the event loop
    // goes on afterwards. Handlers behind widget signals run through this: an exception must
    // not unwind through Qt's widget code, which is built without exception support and would
    // skip its own clean-up.
    template <typename Handler> static void runHandler(Handler&& handler)
    {
        try {
            handler();
        } catch (const std::exception& error) {
            MessageBox::showUnhandledError(error);
        }
    }

signals:
    // A termination signal arrived: whatever runs must stop now, leaving nothing behind.
    void terminating();

private:
    void endOnSignal(int signalNumber);
    void finishRemovals();

    Translations m_translations;
    TerminationSignals* m_terminationSignals = nullptr;
    int m_exitStatus = 0;
    std::thread m_staleSweep;
};
