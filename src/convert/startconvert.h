// The start of a conversion: the log, the checks of the user's entries, the replacement
// markers, saving the entries, the page generation and the report of its end.
#pragma once

#include <string>

namespace folimar {

class Platform;

struct Entries {
  std::u16string dbfilename;
  std::u16string fieldCount;
  std::u16string templatePattern;
  std::u16string outputPattern;
  std::u16string logfilename;
};

// Whether a run stores the entries it used in the settings file. 変換開始 always does; a run from
// the command line only when asked to, so that its options hold for that run alone.
enum class SaveEntries { Yes, No };

// A failed check shows its warning and asks the platform to end the program; any other
// failure is thrown as a Failure.
void startconvert(const Entries& entries, Platform& platform, SaveEntries save = SaveEntries::Yes);

}  // namespace folimar
