#pragma once

#include "app/cli/ScriptedBuildOptions.h"
#include "request/BuilderKind.h"

#include <QCoreApplication>
#include <QString>
#include <QStringList>

#include <optional>

// What the command line asks for. It is read before the application object exists, so that
// --help, --version and mistakes are answered without a display.
struct CommandLine
{
    Q_DECLARE_TR_FUNCTIONS(CommandLine)

public:
    enum class Action
    {
        OpenWindow, // with the folder, if one was given
        Print,      // print the text and exit
        Build,      // --build: build without the window, as build says
    };

    Action action = Action::OpenWindow;
    std::optional<QString> folder;
    // --builder: the image builder every build uses; else each build chooses its own.
    std::optional<BuilderKind> builder;
    // For Build; its builder is the one above.
    ScriptedBuildOptions build;
    // For Print: the text, for standard output when the exit code is 0, else standard error.
    QString text;
    int exitCode = 0;
};

// Reads the program's arguments, the program's path first. Qt's own window system options
// (-platform, -style, ...) are let through for the application object.
CommandLine parseCommandLine(const QStringList& arguments);

// The arguments of main() as text, file names decoded as Qt decodes them.
QStringList commandLineArguments(int argc, const char* const* argv);
