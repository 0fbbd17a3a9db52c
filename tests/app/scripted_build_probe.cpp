// The program's build without the window, with a stand-in builder from tests/data/EXEFILE: for
// the tests that need a builder to fail or to take its time. The shipped program has no way to
// take another builder; this probe runs the same command line and build with one.
//
//   scripted_build_probe RESOURCE [tavrenix's arguments...]

#include "app/CommandLine.h"
#include "app/cli/ScriptedBuildMain.h"

#include <vector>

int main(int argc, char* argv[])
{
    if (argc < 2)
        return 2;
    ImageBuildSettings settings;
    settings.builderResource = QString::fromLatin1(argv[1]);
    // The program's own arguments, its name first.
    std::vector<char*> arguments{argv[0]};
    arguments.insert(arguments.end(), argv + 2, argv + argc);
    int count = int(arguments.size());
    const CommandLine commandLine = parseCommandLine(commandLineArguments(count, arguments.data()));
    if (commandLine.action != CommandLine::Action::Build)
        return 2;
    return runScriptedBuild(count, arguments.data(), commandLine.build, settings);
}
