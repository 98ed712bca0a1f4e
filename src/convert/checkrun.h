// A look at everything a conversion would read, before it is run: every problem it would stop
// at and every one it would carry out without a word, listed at once. Nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "convert/problems.h"
#include "convert/startconvert.h"

namespace folimar {

struct CheckReport {
  // The entries failed their check; nothing else was looked at.
  std::u16string settingsError;
  Problems problems;
  std::uint64_t records = 0;
  // Records whose page the conversion would write: those whose names and template pass.
  std::uint64_t pages = 0;
};

// Page names kept for the duplicate warning; past this many the rest are not compared.
inline constexpr std::size_t kCheckedPageNames = 1'000'000;

// Reads folimar.ini when it is there (a missing one is not made), the database, every record's
// template and the replacement-text files, through the conversion's own readers and expanders.
CheckReport checkrun(const Entries& entries, std::size_t pageNames = kCheckedPageNames);

// The last line of a check: records, pages, errors, warnings.
std::string checkSummary(const CheckReport& report);

}  // namespace folimar
