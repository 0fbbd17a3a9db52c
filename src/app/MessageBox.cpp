/*
 * Builds the program's message boxes and runs what follows them. The functions that ask for a box
 * all go through showBox, which drops the box, hands it to the test handler, or shows it and
 * returns. On the first two routes the caller's callback runs before the call returns, on the
 * third later from the event loop, so a caller must have its own state ready before it asks for a
 * box. The closing flag and the test handler are shared by the whole process.
 */
#include "app/MessageBox.h"

#include "app/ApplicationTitle.h"
#include "app/ModalDialog.h"
#include "support/BuildError.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// showBox reads this on entry, so a box already on screen stays there when it changes.
bool s_closing = false;
MessageBox::TestHandler s_testHandler;

// The box's own button, beside the standard ones; tests find it by this name.
const QString ActionButtonName = QStringLiteral("actionButton");

// The button that closed the box: a standard one, or its own action (NoButton for either when
// the box was dropped).
struct PressedButton
{
    QMessageBox::StandardButton standard = QMessageBox::NoButton;
    bool action = false;
};

using Pressed = std::function<void(PressedButton button)>;

// The action button is not a standard one, so it gives NoButton with action true. A box that no
// button closed gives NoButton with action false.
PressedButton pressedIn(const QMessageBox& box)
{
    QAbstractButton* clicked = box.clickedButton();
    return {box.standardButton(clicked), clicked && clicked->objectName() == ActionButtonName};
}

// Writes the application's name, a colon and the text, then the details from a new line. A final
// newline is added only where the message lacks one.
void writeToStandardError(const QString& text, const QString& details)
{
    QString message = QCoreApplication::applicationName() + QStringLiteral(": ") + text;
    if (!details.isEmpty())
        message += QLatin1Char('\n') + details;
    if (!message.endsWith(QLatin1Char('\n')))
        message += QLatin1Char('\n');
    const QByteArray bytes = message.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, bytes.size(), stderr);
    std::fflush(stderr);
}

// Hands the standard button the user pressed to `pressed` once the box is gone; NoButton when
// the box was dropped. While the program closes, only errors are still shown, and also written
// to standard error.
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& details,
             QMessageBox::StandardButtons buttons, QMessageBox::StandardButton defaultButton,
             Pressed pressed, const QString& actionText = {})
{
    // Tested before the test handler, so a dropped box reaches neither the handler nor the screen.
    if (s_closing) {
        if (icon != QMessageBox::Critical) {
            pressed({});
            return;
        }
        writeToStandardError(text, details);
    }
    auto box = std::make_unique<QMessageBox>(
        icon, applicationTitle(QCoreApplication::applicationFilePath()), text, buttons, parent);
    box->setDefaultButton(defaultButton);
    // Escape or the window's close button then counts as the default button: No for a question, OK
    // for the others.
    box->setEscapeButton(defaultButton);
    if (!details.isEmpty())
        box->setDetailedText(details);
    if (!actionText.isEmpty())
        box->addButton(actionText, QMessageBox::ActionRole)->setObjectName(ActionButtonName);
    if (s_testHandler) {
        // A copy, so the handler may replace itself.
        const MessageBox::TestHandler handler = s_testHandler;
        handler(*box);
        // Nothing is caught on this route: what the callback throws reaches the code that asked
        // for the box.
        pressed(pressedIn(*box));
        return;
    }
    // showModal takes the box over and deletes it after it has finished. If the parent goes first,
    // as when MainWindow's destructor disconnects and deletes its dialogs, `pressed` never runs.
    showModal<QMessageBox>(std::move(box), [pressed = std::move(pressed)](QMessageBox& closed) {
        // What follows the box must not unwind into the box's own code.
        try {
            pressed(pressedIn(closed));
        } catch (const std::exception& error) {
            // This second box has no callback of its own, so closing it cannot throw its way back
            // here.
            MessageBox::showUnhandledError(error);
        }
    });
}

// Ignores which button was pressed and lets callers leave the callback out: calling an empty
// std::function would throw.
Pressed closedBy(MessageBox::Closed closed)
{
    return [closed = std::move(closed)](PressedButton) {
        if (closed)
            closed();
    };
}

} // namespace

void MessageBox::information(QWidget* parent, const QString& text, const QString& details,
                             Closed closed)
{
    showBox(parent, QMessageBox::Information, text, details, QMessageBox::Ok, QMessageBox::Ok,
            closedBy(std::move(closed)));
}

void MessageBox::critical(QWidget* parent, const QString& text, const QString& details,
                          Closed closed)
{
    showBox(parent, QMessageBox::Critical, text, details, QMessageBox::Ok, QMessageBox::Ok,
            closedBy(std::move(closed)));
}

void MessageBox::question(QWidget* parent, const QString& text, const QString& details,
                          Answered answered)
{
    showBox(parent, QMessageBox::Question, text, details, QMessageBox::Yes | QMessageBox::No,
            QMessageBox::No, [answered = std::move(answered)](PressedButton button) {
                // NoButton, from a dropped box, is not Yes either and so gives false.
                answered(button.standard == QMessageBox::Yes);
            });
}

void MessageBox::showUnhandledError(const std::exception& error)
{
    // Null when none of the program's windows is active; the box then has no parent.
    QWidget* parent = QApplication::activeWindow();
    if (const auto* buildError = dynamic_cast<const BuildError*>(&error)) {
        critical(parent, withClosingPeriod(buildError->text()), buildError->details());
        return;
    }
    critical(parent, withClosingPeriod(QString::fromUtf8(error.what())));
}

void MessageBox::informationWithAction(QWidget* parent, const QString& text, const QString& details,
                                       const QString& actionText, Closed action, Closed closed)
{
    showBox(
        parent, QMessageBox::Information, text, details, QMessageBox::Ok, QMessageBox::Ok,
        [action = std::move(action), closed = std::move(closed)](PressedButton button) {
            // A dropped box arrives with action false, so only `closed` runs.
            if (button.action && action)
                action();
            if (closed)
                closed();
        },
        actionText);
}

void MessageBox::setClosing(bool closing)
{
    s_closing = closing;
}

bool MessageBox::isClosing()
{
    return s_closing;
}

void MessageBox::setTestHandler(TestHandler handler)
{
    s_testHandler = std::move(handler);
}
