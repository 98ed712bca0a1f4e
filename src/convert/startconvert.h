// The start of a conversion: the checks of the user's entries, the locks, the replacement
// markers, the log, saving the entries, the page generation and the report of its end.
#pragma once

#include <cstdint>
#include <string>

namespace folimar {

class Platform;

struct Entries {
  std::u16string dbfilename;
  std::u16string fieldCount;
  std::u16string templatePattern;
  std::u16string outputPattern;
  std::u16string logfilename;
  // The 文字コード: "CP932" or "UTF-8" in either case, empty for CP932; any other value is a
  // settings error that names it. Initialised, so the five entries alone still make Entries.
  std::u16string encoding = {};
};

// Whether a run stores the entries it used in the settings file. 変換開始 always does; a run from
// the command line only when asked to, so that its options hold for that run alone.
enum class SaveEntries { Yes, No };

struct Outcome {
  enum class Kind {
    Done,
    SettingsError,  // an entry failed its check; nothing was touched
    Busy,           // another conversion holds the working folder or the log; nothing was touched
    Stopped         // the platform asked for a stop; the pages written so far are whole
  };
  Kind kind = Kind::Done;
  std::uint64_t pagesWritten = 0;
};

// A failed check shows its warning and asks the platform to end the program; a run refused
// because another one is under way shows its warning and leaves the program running; any other
// failure is thrown as a Failure. Nothing is written before the entries pass their checks, the
// locks are held and a pass over the database found every name and template in order.
Outcome startconvert(const Entries& entries, Platform& platform, SaveEntries save = SaveEntries::Yes);

}  // namespace folimar
