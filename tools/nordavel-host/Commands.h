#pragma once

#include "CommandLine.h"

namespace nordavelhost
{

// Exit codes of the commands.
enum ExitCode
{
    exitOk = 0,
    exitUsage = 1,          // bad command line
    exitFailure = 2,        // the plug-in failed to load or to do what was asked
    exitUnavailable = 3     // the command cannot run here: no display, the window stays empty
};

// Each runs on the message thread and prints "key: value" lines.
int runDescribe (const CommandLine& commandLine);
int runRender (const CommandLine& commandLine);
int runState (const CommandLine& commandLine);
int runLearn (const CommandLine& commandLine);
int runLook (const CommandLine& commandLine);

} // namespace nordavelhost
