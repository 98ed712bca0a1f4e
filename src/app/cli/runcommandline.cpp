#include "app/cli/runcommandline.h"

#include <unistd.h>

#include <csignal>
#include <iostream>

#include "app/cli/checkcommand.h"
#include "app/cli/convertcommand.h"
#include "app/cli/stopsignals.h"
#include "app/cli/terminaltext.h"

namespace folimar::cli {

namespace {

int carryOut(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Convert:
      catchStopSignals();
      return convertCommand(command, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    case CommandLine::Action::Check: return checkCommand(command, std::cout, std::cerr);
    case CommandLine::Action::ShowHelp: std::cout << helpText() << std::flush; return kExitSuccess;
    case CommandLine::Action::ShowVersion: std::cout << versionText() << std::flush; return kExitSuccess;
    case CommandLine::Action::Refuse:
    case CommandLine::Action::OpenWindows: break;
  }
  std::cerr << "folimar: " << terminalText(command.refusal) << "\n"
            << "使い方は「folimar --help」で確かめてください。" << std::endl;
  return kExitUsage;
}

}  // namespace

int runCommandLine(const CommandLine& command) {
  // A reader that went away (| head) is lost output like a full disk: a failed write says so,
  // where the signal would end the program without a word.
  std::signal(SIGPIPE, SIG_IGN);
  int status = carryOut(command);
  // A script reads the exit status, not the text: output lost to a full disk or a closed stream
  // must not pass for success. A command that failed already keeps the status that says why.
  bool lost = !std::cout.flush();
  if (lost) std::cerr << "folimar: 標準出力に書き込めません" << std::endl;
  lost = !std::cerr.flush() || lost;
  return lost && status == kExitSuccess ? kExitFailure : status;
}

}  // namespace folimar::cli
