/*
 * Carries out --check. The stored entries are loaded without ever creating a settings file, and
 * the command line's replacements are laid over them. checkrun then reads what the conversion
 * would. A run that cannot even start prints its message on err and returns 2 or 1. Otherwise each
 * problem line and the summary go to out, and the problem counts pick the exit status.
 */
#include "app/cli/checkcommand.h"

#include "app/choicewords.h"
#include "app/cli/terminaltext.h"
#include "convert/checkrun.h"
#include "convert/storedentries.h"
#include "files/filestamp.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/failure.h"

namespace folimar::cli {

int checkCommand(const CommandLine& command, std::ostream& out, std::ostream& err) {
  RunRequest request;
  // A check makes no file: a missing settings file stays missing, and its values are those the
  // conversion would create it with.
  request.stored = loadStoredSettings(MissingSettings::Assume);
  request.entries = request.stored.entries();
  // This comes after loading, so a value given on the command line wins over the stored one for
  // this check only.
  replaceEntries(command, request.entries);

  CheckReport report = checkrun(request);
  switch (report.outcome.kind) {
    case Outcome::Kind::Done: break;
    case Outcome::Kind::SettingsError:
      err << "folimar: 設定エラー: " << terminalText(app::inFaceWords(report.outcome.message)) << std::endl;
      return kExitUsage;
    case Outcome::Kind::Failed:
    case Outcome::Kind::Busy:
    case Outcome::Kind::Stopped:
      err << "folimar: " << terminalText(app::inFaceWords(report.outcome.message)) << std::endl;
      return kExitFailure;
  }
  for (const std::string& line : report.problems.lines()) out << terminalText(app::inFaceWords(line)) << '\n';
  out << checkSummary(report) << std::endl;
  // Errors always fail; warnings fail only with --strict. For example, 0 errors and 2 warnings
  // give 3 without --strict and 1 with it.
  if (report.problems.errors() > 0 || (command.strict && report.problems.warnings() > 0)) return kExitFailure;
  return report.problems.warnings() > 0 ? kExitWarnings : kExitSuccess;
}

}  // namespace folimar::cli
