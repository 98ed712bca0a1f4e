#include "app/cli/checkcommand.h"

#include "app/cli/terminaltext.h"
#include "convert/checkrun.h"
#include "convert/storedentries.h"
#include "files/filestamp.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/failure.h"

namespace folimar::cli {

int checkCommand(const CommandLine& command, std::ostream& out, std::ostream& err) {
  Settings stored;
  // A check makes no file: a missing settings file stays missing, and its values are those the
  // conversion would create it with.
  if (stampOfName(keys::INIFILENAME)) readini(kSettingsFile, stored);
  else startNewFolder(stored);
  Entries entries = storedEntries(stored);
  replaceEntries(command, entries);

  CheckReport report;
  try {
    report = checkrun(entries);
  } catch (...) {
    err << "folimar: " << terminalText(failureText()) << std::endl;
    return kExitFailure;
  }
  if (!report.settingsError.empty()) {
    err << "folimar: 設定エラー: " << terminalText(report.settingsError) << std::endl;
    return kExitUsage;
  }
  for (const std::string& line : report.problems.lines()) out << terminalText(line) << '\n';
  out << checkSummary(report) << std::endl;
  if (report.problems.errors() > 0 || (command.strict && report.problems.warnings() > 0)) return kExitFailure;
  return report.problems.warnings() > 0 ? kExitWarnings : kExitSuccess;
}

}  // namespace folimar::cli
