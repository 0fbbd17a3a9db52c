#include "MessageBox.h"

#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace {

bool s_dismissing = false;
MessageBox::TestHandler s_testHandler;

// The standard button the user pressed; NoButton when the box was dropped.
QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    const QString& details,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::Ok)
{
    if (s_dismissing)
        return QMessageBox::NoButton;
    QMessageBox box(icon, applicationTitle(QCoreApplication::applicationFilePath()), text, buttons,
                    parent);
    box.setDefaultButton(defaultButton);
    box.setEscapeButton(defaultButton);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (s_testHandler) {
        // A copy, so the handler may replace itself.
        const MessageBox::TestHandler handler = s_testHandler;
        handler(box);
    } else {
        box.exec();
    }
    return box.standardButton(box.clickedButton());
}

} // namespace

void MessageBox::information(QWidget* parent, const QString& text, const QString& details)
{
    showBox(parent, QMessageBox::Information, text, details);
}

void MessageBox::critical(QWidget* parent, const QString& text, const QString& details)
{
    showBox(parent, QMessageBox::Critical, text, details);
}

bool MessageBox::question(QWidget* parent, const QString& text, const QString& details)
{
    return showBox(parent, QMessageBox::Question, text, details, QMessageBox::Yes | QMessageBox::No,
                   QMessageBox::No) == QMessageBox::Yes;
}

void MessageBox::setDismissing(bool dismissing)
{
    s_dismissing = dismissing;
}

void MessageBox::setTestHandler(TestHandler handler)
{
    s_testHandler = std::move(handler);
}
