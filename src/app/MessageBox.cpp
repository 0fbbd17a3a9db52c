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

// The standard button the user pressed; NoButton when the box was dropped. While the
// program closes, only errors are still shown, and also written to standard error.
QMessageBox::StandardButton showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                                    const QString& details,
                                    QMessageBox::StandardButtons buttons = QMessageBox::Ok,
                                    QMessageBox::StandardButton defaultButton = QMessageBox::Ok)
{
    if (s_closing) {
        if (icon != QMessageBox::Critical)
            return QMessageBox::NoButton;
        writeToStandardError(text, details);
    }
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

void MessageBox::setClosing(bool closing)
{
    s_closing = closing;
}

void MessageBox::setTestHandler(TestHandler handler)
{
    s_testHandler = std::move(handler);
}
