/*
 * Runs the program without windows. convertCommand reads the stored settings, lays the command
 * line's values over them, runs the conversion through a console platform, and turns the outcome
 * into an exit code.
 */
#include "windows/convertcommand.h"

#include <unistd.h>

#include <iostream>

#include "convert/storedentries.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "windows/consoleplatform.h"
#include "windows/desktop.h"

namespace folimar::windows {

int convertCommand(const CommandLine& command, std::ostream& out, std::ostream& err, bool showProgress) {
  Settings stored;
  // The stored settings come first so that replaceEntries can then override them with the command
  // line's values.
  readini(std::u16string(keys::INIFILENAME), stored);
  Entries entries = storedEntries(stored);
  replaceEntries(command, entries);

  ConsolePlatform console(out, err, showProgress);
  try {
    startconvert(entries, console);
  } catch (...) {
    console.finishProgress();
    // failureText rethrows the exception being handled, so it must be called here inside the
    // handler.
    err << "folimar: " << codepage::toUtf8(failureText()) << std::endl;
    return kExitFailure;
  }
  // The settings checks end the program after their warning.
  return console.endAsked() ? kExitUsage : kExitSuccess;
}

int runCommandLine(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Convert:
      // Progress is shown only when standard error is a terminal.
      return convertCommand(command, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    case CommandLine::Action::ShowHelp:
      std::cout << helpText() << std::flush;
      return kExitSuccess;
    case CommandLine::Action::ShowVersion:
      std::cout << versionText() << std::flush;
      return kExitSuccess;
    case CommandLine::Action::Refuse:
    // main never passes OpenWindows here, so it shares the refusal path.
    case CommandLine::Action::OpenWindows:
      break;
  }
  std::cerr << "folimar: " << codepage::toUtf8(command.refusal) << "\n"
            << "使い方は「folimar --help」で確かめてください。" << std::endl;
  return kExitUsage;
}

}  // namespace folimar::windows
