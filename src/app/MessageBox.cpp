#include "MessageBox.h"

#include "ApplicationTitle.h"

#include <QCoreApplication>
#include <QMessageBox>

#include <cstdio>
#include <utility>

namespace {

bool s_closing = false;
MessageBox::TestHandler s_testHandler;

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

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text, const QString& details)
{
    if (s_closing) {
        if (icon != QMessageBox::Critical)
            return;
        writeToStandardError(text, details);
    }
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

void MessageBox::setClosing(bool closing)
{
    s_closing = closing;
}

void MessageBox::setTestHandler(TestHandler handler)
{
    s_testHandler = std::move(handler);
}
