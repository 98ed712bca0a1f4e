// The entries of a conversion as the user gives them (the settings window's boxes, or the stored
// ones with the command line's options in their place), and the checks they must pass before a
// file is touched.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "convert/listentries.h"
#include "settings/keys.h"
#include "settings/settings.h"

namespace folimar {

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

// The log's name, the default one when the entry is empty.
std::u16string logNameOf(const Entries& entries);

// The replacement-text file names of a run: the stored ones, with those the entries replace.
std::array<std::u16string, keys::EXTEXTMAX + 1> extextNames(const Entries& entries, const Settings& stored);

// The message of the first check the entries fail, or empty when they pass.
std::u16string entriesRefusal(const Entries& entries);

}  // namespace folimar
