#include "app/cli/ScriptedBuildMain.h"

#include "app/Translations.h"
#include "app/cli/ScriptedBuild.h"

#include <QCoreApplication>

namespace {

// Standard error carries the build's progress and outcome alone, for scripts that read it:
// the toolkit's warnings stay out of it.
void dropToolkitMessage(QtMsgType, const QMessageLogContext&, const QString&)
{}

} // namespace

int runScriptedBuild(int argc, char** argv, const ScriptedBuildOptions& options,
                     const ImageBuildSettings& settings)
{
    qInstallMessageHandler(&dropToolkitMessage);
    const QCoreApplication application(argc, argv);
    const Translations translations(userTextLanguage());
    ScriptedBuild build(options, settings);
    return build.exec();
}
