/*
 * Runs a conversion from the command line: the stored settings are loaded, creating the file when
 * it is missing, the command line replaces some of their entries, and startconvert carries out the
 * request on a console platform that draws progress on err when showProgress is set. The outcome's
 * kind chooses both the message and the exit status. A stop, whether it comes while the settings
 * load or during the run, reports the pages written and ends with a signal-style status.
 */
#include "app/cli/convertcommand.h"

#include <cstdint>

#include "app/choicewords.h"
#include "app/cli/consoleplatform.h"
#include "app/cli/stopsignals.h"
#include "app/cli/terminaltext.h"
#include "convert/startconvert.h"
#include "convert/storedentries.h"
#include "files/stopwait.h"
#include "settings/inifile.h"

namespace folimar::cli {

namespace {

// With SIGINT, signal 2 on Linux, the status is 130.
int reportStopped(std::ostream& err, std::uint64_t pagesWritten) {
  err << "folimar: 変換を中止しました（書き出したページ: " << pagesWritten << "）" << std::endl;
  // As a shell reports a program the signal ended.
  return 128 + stopSignal();
}

}  // namespace

int convertCommand(const CommandLine& command, std::ostream& out, std::ostream& err, bool showProgress) {
  RunRequest request;
  try {
    request.stored = loadStoredSettings(MissingSettings::Create);
  } catch (const Stopped&) {
    // A settings file that is a FIFO nobody writes.
    return reportStopped(err, 0);
  }
  request.entries = request.stored.entries();
  // The command line's entries replace the stored ones before the run, and are saved only when
  // --save asks.
  replaceEntries(command, request.entries);
  request.save = command.save ? SaveEntries::Yes : SaveEntries::No;

  ConsolePlatform console(err, showProgress);
  Outcome outcome = startconvert(request, console);
  // Comes before every message below, so that a message is written after the progress and not into
  // it.
  console.finishProgress();
  switch (outcome.kind) {
    case Outcome::Kind::Done: out << "変換出力が終了しました。" << std::endl; return kExitSuccess;
    case Outcome::Kind::SettingsError:
      err << "folimar: 設定エラー: " << terminalText(app::inFaceWords(outcome.message)) << std::endl;
      return kExitUsage;
    case Outcome::Kind::Failed:
      err << "folimar: " << terminalText(app::inFaceWords(outcome.message)) << std::endl;
      return kExitFailure;
    case Outcome::Kind::Busy:
      // The message of a busy run is shown as it is, without the inFaceWords wording the other
      // failures get.
      err << "folimar: 変換中: " << terminalText(outcome.message) << std::endl;
      return kExitFailure;
    // Falls through to the stop report after the switch, with the pages the run wrote before it
    // stopped.
    case Outcome::Kind::Stopped: break;
  }
  return reportStopped(err, outcome.pagesWritten);
}

}  // namespace folimar::cli
