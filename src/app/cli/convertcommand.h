// --convert: a conversion without windows, ending with the program's exit status.
#pragma once

#include <ostream>

#include "app/cli/commandline.h"

namespace folimar::cli {

// Converts as 変換開始 would, from the entries stored in the settings file of the working folder
// with those the command line replaces; saves them as 変換開始 does only when --save asks for it.
int convertCommand(const CommandLine& command, std::ostream& out, std::ostream& err, bool showProgress);

}  // namespace folimar::cli
