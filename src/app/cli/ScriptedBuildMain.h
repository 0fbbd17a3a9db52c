#pragma once

#include "app/cli/ScriptedBuildOptions.h"
#include "job/ImageBuildJob.h"

// The program's run for --build: a core application (no display, no session bus), the texts in
// the user's language, Qt's own messages kept off standard error, then the build. Returns the
// exit status (ScriptedBuildExit).
int runScriptedBuild(int argc, char** argv, const ScriptedBuildOptions& options,
                     const ImageBuildSettings& settings = {});
