#pragma once

#include <QString>

#include <exception>
#include <functional>

class QMessageBox;
class QWidget;

// The program's message boxes: modal, with an OK button, captioned with the application's
// title, the details (if any) behind the box's details button. Each call shows its box and
// returns at once, the event loop going on underneath; what follows the box runs once it is
// gone.
class MessageBox
{
public:
    using Closed = std::function<void()>;
    using Answered = std::function<void(bool yes)>;

    // `closed` runs once the box is gone, or at once when the box is dropped.
    static void information(QWidget* parent, const QString& text, const QString& details = {},
                            Closed closed = {});
    static void critical(QWidget* parent, const QString& text, const QString& details = {},
                         Closed closed = {});
    // An information box with a button of its own beside OK, named `actionText`: when the
    // user closes the box with it, `action` runs once the box is gone, then `closed` runs
    // however the box was closed. Tests find the button by its name, "actionButton".
    static void informationWithAction(QWidget* parent, const QString& text, const QString& details,
                                      const QString& actionText, Closed action, Closed closed = {});
    // Yes and No, No being the default; `answered` gets true for Yes. A dropped box answers No.
    static void question(QWidget* parent, const QString& text, const QString& details,
                         Answered answered);

    // Shows an error that no handler caught: an error box captioned like the others, its text
    // ending in a period.
    static void showUnhandledError(const std::exception& error);

    // While set, the program is closing: information boxes are dropped, since nobody waits
    // for them, and error boxes are written to standard error as well as shown, so that a
    // failure is never silent.
    static void setClosing(bool closing);
    static bool isClosing();

    // For tests: the handler gets each box, fully set up, instead of the user; nothing is
    // shown, a question is answered by the button the handler clicks, and what follows the
    // box runs before the call returns. An empty handler shows boxes again.
    using TestHandler = std::function<void(QMessageBox& box)>;
    static void setTestHandler(TestHandler handler);
};
