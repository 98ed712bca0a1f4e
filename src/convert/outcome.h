// How a conversion ended, for the window or the command line to tell the user: the one result
// every step of a conversion gives.
#pragma once

#include <cstdint>
#include <string>

namespace folimar {

struct Outcome {
  enum class Kind {
    Done,
    SettingsError,  // an entry failed its check; nothing was touched
    Failed,         // a Failure or an unexpected fault stopped the run
    Busy,           // another conversion holds the working folder or the log; nothing was touched
    Stopped         // the platform asked for a stop; the pages written so far are whole
  };
  Kind kind = Kind::Done;
  // What went wrong, for a settings error, a failure (failureText: the cause, after the line that
  // says the command stopped) and a run refused as busy; empty otherwise.
  std::u16string message;
  // Whole pages: for a failure, those finished before it.
  std::uint64_t pagesWritten = 0;
};

}  // namespace folimar
