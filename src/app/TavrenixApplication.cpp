#include "TavrenixApplication.h"

#include "BuildError.h"
#include "DesktopIdentity.h"
#include "HintTimingStyle.h"
#include "MessageBox.h"

#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

TavrenixApplication::TavrenixApplication(int& argc, char** argv) : QApplication(argc, argv)
{
    setStyle(new HintTimingStyle);
    // Window systems match the window to the installed desktop entry through this name.
    setDesktopFileName(QLatin1String(DesktopIdentity::DesktopFileName));

    auto* qtTranslator = new QTranslator(this);
    if (qtTranslator->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                           QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        installTranslator(qtTranslator);
}

bool TavrenixApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showUnhandledError(error);
        return false;
    }
}

void TavrenixApplication::showUnhandledError(const std::exception& error)
{
    if (const auto* buildError = dynamic_cast<const BuildError*>(&error)) {
        MessageBox::critical(activeWindow(), withClosingPeriod(buildError->text()),
                             buildError->details());
        return;
    }
    MessageBox::critical(activeWindow(), withClosingPeriod(QString::fromUtf8(error.what())));
}
