#include "CommandLine.h"
#include "MainWindow.h"
#include "StartFolder.h"
#include "TavrenixApplication.h"

#include <QMetaObject>

#include <cstdio>

int main(int argc, char* argv[])
{
    // Before the application object: help, version and mistakes need no display.
    const CommandLine commandLine = parseCommandLine(commandLineArguments(argc, argv));
    if (commandLine.action == CommandLine::Action::Print) {
        std::fputs(commandLine.text.toLocal8Bit().constData(),
                   commandLine.exitCode == 0 ? stdout : stderr);
        return commandLine.exitCode;
    }

    TavrenixApplication application(argc, argv);
    MainWindow mainWindow;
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
