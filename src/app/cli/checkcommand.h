// --check: every problem of the conversion the entries would run, listed without writing a byte.
#pragma once

#include <ostream>

#include "app/cli/commandline.h"

namespace folimar::cli {

// One line per problem and a summary on out; a settings error on err. Exit status 0 with no
// problem, 1 with errors, 3 with warnings only (1 with --strict), 2 for a settings error.
int checkCommand(const CommandLine& command, std::ostream& out, std::ostream& err);

}  // namespace folimar::cli
