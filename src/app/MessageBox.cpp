#include "MessageBox.h"

#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <utility>

namespace {

bool s_dismissing = false;
MessageBox::TestHandler s_testHandler;

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& details)
{
    if (s_dismissing)
        return;
    QMessageBox box(icon, applicationTitle(QCoreApplication::applicationFilePath()), text,
                    QMessageBox::Ok, parent);
    if (!details.isEmpty())
        box.setDetailedText(details);
    if (s_testHandler) {
        // A copy, so the handler may replace itself.
        const MessageBox::TestHandler handler = s_testHandler;
        handler(box);
        return;
    }
    box.exec();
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

void MessageBox::setDismissing(bool dismissing)
{
    s_dismissing = dismissing;
}

void MessageBox::setTestHandler(TestHandler handler)
{
    s_testHandler = std::move(handler);
}
