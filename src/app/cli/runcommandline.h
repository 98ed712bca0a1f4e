// The command line's work: a conversion or a check without windows, help, version and refusals,
// each ending with the program's exit status.
#pragma once

#include "app/cli/commandline.h"

namespace folimar::cli {

// Carries out a command line that opens no window, on the standard streams; the progress line
// is drawn only while standard error is a terminal. Standard output or error that could not be
// written fails a command that would otherwise have succeeded.
int runCommandLine(const CommandLine& command);

}  // namespace folimar::cli
