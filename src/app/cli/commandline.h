// The program's command line. Without arguments the program opens its windows; --convert
// converts without them, as 変換開始 would, with options that each replace one stored entry (or
// one replacement-text slot) for that run; --save stores the entries used, as 変換開始 does.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "convert/entries.h"

namespace folimar::cli {

inline constexpr int kExitSuccess = 0;
// The conversion failed.
inline constexpr int kExitFailure = 1;
// A settings error, or a command line that cannot be carried out.
inline constexpr int kExitUsage = 2;
// --check found warnings and no error.
inline constexpr int kExitWarnings = 3;

struct CommandLine {
  enum class Action { OpenWindows, Convert, Check, ShowHelp, ShowVersion, Refuse };
  struct Replacement {
    std::u16string Entries::*entry;
    std::u16string value;
  };

  Action action = Action::OpenWindows;
  // One for each entry an option names, with the option's last value.
  std::vector<Replacement> replacements;
  // --extext K=FILE: replacement-text file names by slot, in the order given (the last for a slot
  // counts); an empty name empties the slot for the run.
  std::vector<std::pair<int, std::u16string>> extexts;
  // --list-template, --list-output, --list-sort, --list-order: the list page's entries for the run.
  ListEntries list;
  // Whether the conversion stores the entries it used in the settings file.
  bool save = false;
  // Whether --check fails (exit status 1) on warnings as on errors.
  bool strict = false;
  // Why the command line is refused, for the user.
  std::u16string refusal;
};

// The arguments after the program's name, as the bytes they came in (UTF-8; other bytes are kept
// as they are, so any file name can be given). An unknown option is refused first; then --help
// and --version win over the other options.
CommandLine parseCommandLine(const std::vector<std::string>& arguments);

// Puts the values of the options in place of the entries they name.
void replaceEntries(const CommandLine& command, Entries& entries);

std::string helpText();
std::string versionText();

}  // namespace folimar::cli
