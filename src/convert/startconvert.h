// The start of a conversion: the checks of the user's entries, the locks, the replacement
// markers, the log, saving the entries, the page generation, and how it all ended.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "convert/listentries.h"
#include "settings/keys.h"
#include "settings/settings.h"
#include "text/encoding.h"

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
  // The HTML エスケープ: "html" or "none" in either case, empty for none; any other value is a
  // settings error that names it.
  std::u16string escape = {};
  // Replacement-text file names that stand in for the stored ones in this run, by slot (1 to
  // EXTEXTMAX; 0 is never used); an empty name empties the slot. A slot without one keeps the
  // name the settings file gives.
  std::array<std::optional<std::u16string>, keys::EXTEXTMAX + 1> extextfile = {};
  // The list page's entries that stand in for the stored ones in this run.
  ListEntries list = {};
};

// The replacement-text file names of a run: the stored ones, with those the entries replace.
std::array<std::u16string, keys::EXTEXTMAX + 1> extextNames(const Entries& entries, const Settings& stored);

// Whether a run stores the entries it used in the settings file. 変換開始 always does; a run from
// the command line only when asked to, so that its options hold for that run alone.
enum class SaveEntries { Yes, No };

// How a conversion ended, for the window or the command line to tell the user.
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

// Nothing is written before the entries pass their checks, the locks are held and a pass over
// the database found every name and template in order. Nothing escapes as an exception: a
// failure is an outcome too.
Outcome startconvert(const Entries& entries, Platform& platform, SaveEntries save = SaveEntries::Yes);

// The message of the first check the entries fail, or empty when they pass.
std::u16string entriesRefusal(const Entries& entries);

// The log's name, the default one when the entry is empty.
std::u16string logNameOf(const Entries& entries);

// A Failure when the log is a file the run reads, which opening it would empty.
void refuseLogOverInput(const Entries& entries, const std::u16string& logName);

// The marker of a replacement-text file, its first line. Failures: a file that cannot be read, an
// empty file or first line, a first line holding a LF.
std::u16string readMarker(const std::u16string& fileName, Encoding encoding = Encoding::Cp932);

}  // namespace folimar
