#include "app/CommandLine.h"
#include "app/MainWindow.h"
#include "app/ProcessLocale.h"
#include "app/StartFolder.h"
#include "app/TavrenixApplication.h"
#include "app/Translations.h"
#include "app/cli/ScriptedBuildMain.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cstdio>
#include <cstdlib>

namespace {

// As a usage error: the window was asked for where it cannot be.
constexpr int NoDisplayExitCode = 2;

bool isSet(const char* name)
{
    const char* value = std::getenv(name);
    return value && *value;
}

// Qt aborts when it finds no display to open the window on; a platform named outright (such as
// offscreen) is Qt's to judge.
bool hasDisplay()
{
    return isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
}

} // namespace

int main(int argc, char* argv[])
{
    // Before either application object, which would switch a script's C locale to UTF-8 aloud.
    const ProcessLocale processLocale;
    // Before the window's application object: help, version and mistakes need no display.
    const QStringList arguments = commandLineArguments(argc, argv);
    const CommandLine commandLine = parseCommandLine(arguments);
    if (commandLine.action == CommandLine::Action::Print) {
        // Their texts, translated, need only a core application object.
        const QCoreApplication textApplication(argc, argv);
        const Translations translations(userTextLanguage());
        const CommandLine printed = parseCommandLine(arguments);
        std::fputs(printed.text.toLocal8Bit().constData(), printed.exitCode == 0 ? stdout : stderr);
        return printed.exitCode;
    }
    // A build from a script: no window, no display.
    if (commandLine.action == CommandLine::Action::Build) {
        // Its option values, such as an unknown charset's message, were read in English; the
        // build itself speaks the user's language.
        return runScriptedBuild(argc, argv, commandLine.build);
    }

    if (!hasDisplay()) {
        const QCoreApplication textApplication(argc, argv);
        const Translations translations(userTextLanguage());
        std::fputs(CommandLine::tr("tavrenix: no display to open the window on (neither DISPLAY "
                                   "nor WAYLAND_DISPLAY is set); tavrenix --build builds an "
                                   "image without one.\n")
                       .toLocal8Bit()
                       .constData(),
                   stderr);
        return NoDisplayExitCode;
    }
    TavrenixApplication application(argc, argv);
    MainWindow mainWindow;
    mainWindow.setBuilder(commandLine.builder);
    mainWindow.show();
    if (commandLine.folder) {
        QMetaObject::invokeMethod(
            &mainWindow,
            [&mainWindow, folder = *commandLine.folder] {
                TavrenixApplication::runHandler(
                    [&mainWindow, &folder] { openStartFolder(mainWindow, folder); });
            },
            Qt::QueuedConnection);
    }
    return TavrenixApplication::run();
}
