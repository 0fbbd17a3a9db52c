#pragma once

#include <QString>

#include <functional>

class QMessageBox;
class QWidget;

// The program's message boxes: modal, with an OK button, captioned with the application's
// title, the details (if any) behind the box's details button.
class MessageBox
{
public:
    static void information(QWidget* parent, const QString& text, const QString& details = {});
    static void critical(QWidget* parent, const QString& text, const QString& details = {});
    // Yes and No, No being the default; true for Yes. A dropped box answers No.
    static bool question(QWidget* parent, const QString& text, const QString& details = {});

    // While set, the program is closing: information boxes are dropped, since nobody waits
    // for them, and error boxes are written to standard error as well as shown, so that a
    // failure is never silent.
    static void setClosing(bool closing);

    // For tests: the handler gets each box, fully set up, instead of the user; nothing is
    // shown, and a question is answered by the button the handler clicks. An empty handler
    // shows boxes again.
    using TestHandler = std::function<void(QMessageBox& box)>;
    static void setTestHandler(TestHandler handler);
};
