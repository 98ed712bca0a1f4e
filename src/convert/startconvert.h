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
  // The 文字コード: "CP932" or "UTF-8" in either case, empty for CP932; any other value is a
  // settings error that names it. Initialised, so the five entries alone still make Entries.
  std::u16string encoding = {};
};

// A failed check shows its warning and asks the platform to end the program; any other
// failure is thrown as a Failure.
void startconvert(const Entries& entries, Platform& platform);

}  // namespace folimar
