// The command line's work: a conversion without windows, help, version and refusals, each
// ending with the program's exit status.
#pragma once

#include <ostream>

#include "app/cli/commandline.h"

namespace folimar::cli {

// Converts as 変換開始 would, from the entries stored in the settings file of the working folder
// with those the command line replaces; saves them as 変換開始 does only when --save asks for it.
int convertCommand(const CommandLine& command, std::ostream& out, std::ostream& err, bool showProgress);

// Carries out a command line that opens no window, on the standard streams; the progress line
// is drawn only while standard error is a terminal. Standard output or error that could not be
// written fails a command that would otherwise have succeeded.
int runCommandLine(const CommandLine& command);

}  // namespace folimar::cli
