#pragma once

#include <QApplication>

#include <exception>

// The application object: Qt's own texts in the user's language, the hint timing, and the
// one place where an error that escapes an event handler is shown.
class TavrenixApplication : public QApplication
{
    Q_OBJECT

public:
    TavrenixApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // Shows an error that no handler caught: an error box captioned with the application's
    // title, its text ending in a period. The event loop goes on afterwards.
    static void showUnhandledError(const std::exception& error);

    // Runs an event handler, showing an error that escapes it. Handlers behind widget signals
    // run through this: an exception must not unwind through Qt's widget code, which is built
    // without exception support and would skip its own clean-up.
    template <typename Handler> static void runHandler(Handler&& handler)
    {
        try {
            handler();
        } catch (const std::exception& error) {
            showUnhandledError(error);
        }
    }
};
