#include "app/cli/convertcommand.h"

#include <unistd.h>

#include <csignal>
#include <cstdint>
#include <iostream>

#include "app/cli/checkcommand.h"
#include "app/cli/consoleplatform.h"
#include "app/cli/stopsignals.h"
#include "app/cli/terminaltext.h"
#include "convert/storedentries.h"
#include "files/stopwait.h"
#include "settings/inifile.h"

namespace folimar::cli {

namespace {

int reportStopped(std::ostream& err, std::uint64_t pagesWritten) {
  err << "folimar: 変換を中止しました（書き出したページ: " << pagesWritten << "）" << std::endl;
  // As a shell reports a program the signal ended.
  return 128 + stopSignal();
}

}  // namespace

int convertCommand(const CommandLine& command, std::ostream& out, std::ostream& err, bool showProgress) {
  Settings stored;
  try {
    readini(kSettingsFile, stored);
  } catch (const Stopped&) {
    // A settings file that is a FIFO nobody writes.
    return reportStopped(err, 0);
  }
  Entries entries = storedEntries(stored);
  replaceEntries(command, entries);

  ConsolePlatform console(err, showProgress);
  Outcome outcome = startconvert(entries, console, command.save ? SaveEntries::Yes : SaveEntries::No);
  console.finishProgress();
  switch (outcome.kind) {
    case Outcome::Kind::Done:
      out << "変換出力が終了しました。" << std::endl;
      return kExitSuccess;
    case Outcome::Kind::SettingsError:
      err << "folimar: 設定エラー: " << terminalText(outcome.message) << std::endl;
      return kExitUsage;
    case Outcome::Kind::Failed:
      err << "folimar: " << terminalText(outcome.message) << std::endl;
      return kExitFailure;
    case Outcome::Kind::Busy:
      err << "folimar: 変換中: " << terminalText(outcome.message) << std::endl;
      return kExitFailure;
    case Outcome::Kind::Stopped:
      break;
  }
  return reportStopped(err, outcome.pagesWritten);
}

namespace {

int carryOut(const CommandLine& command) {
  switch (command.action) {
    case CommandLine::Action::Convert:
      catchStopSignals();
      return convertCommand(command, std::cout, std::cerr, ::isatty(STDERR_FILENO) == 1);
    case CommandLine::Action::Check:
      return checkCommand(command, std::cout, std::cerr);
    case CommandLine::Action::ShowHelp:
      std::cout << helpText() << std::flush;
      return kExitSuccess;
    case CommandLine::Action::ShowVersion:
      std::cout << versionText() << std::flush;
      return kExitSuccess;
    case CommandLine::Action::Refuse:
    case CommandLine::Action::OpenWindows:
      break;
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
