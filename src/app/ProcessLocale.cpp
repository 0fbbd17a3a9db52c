#include "app/ProcessLocale.h"

#include <QString>

#include <clocale>
#include <langinfo.h>

namespace {

QtMessageHandler forwardedHandler = nullptr;

QByteArray& rememberedCodeset()
{
    static QByteArray codeset;
    return codeset;
}

// Qt's text of a switch made: "Detected locale "C" with character encoding "ANSI_X3.4-1968",
// which is not UTF-8.\nQt depends on a UTF-8 locale, and has switched to "C.UTF-8" instead...".
bool isLocaleSwitchNotice(QtMsgType type, const QString& message)
{
    return type == QtWarningMsg && message.startsWith(QLatin1StringView("Detected locale \"")) &&
           message.contains(QLatin1StringView("which is not UTF-8")) &&
           message.contains(QLatin1StringView("has switched to"));
}

void withoutLocaleSwitchNotice(QtMsgType type, const QMessageLogContext& context,
                               const QString& message)
{
    if (isLocaleSwitchNotice(type, message))
        return;
    if (forwardedHandler)
        forwardedHandler(type, context, message);
}

} // namespace

ProcessLocale::ProcessLocale()
{
    std::setlocale(LC_ALL, "");
    rememberedCodeset() = QByteArray(::nl_langinfo(CODESET));
    m_previousHandler = qInstallMessageHandler(withoutLocaleSwitchNotice);
    forwardedHandler = m_previousHandler;
}

ProcessLocale::~ProcessLocale()
{
    qInstallMessageHandler(m_previousHandler);
    forwardedHandler = nullptr;
}

QByteArray ProcessLocale::userCodeset()
{
    return rememberedCodeset();
}
