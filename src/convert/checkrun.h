// A look at everything a conversion would read, before it is run: every problem it would stop
// at and every one it would carry out without a word, listed at once. Nothing is written.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "convert/outcome.h"
#include "convert/problems.h"
#include "convert/runrequest.h"

namespace folimar {

struct CheckReport {
  // Done once every file was looked at, whatever problems were found; a settings error when the
  // entries failed their check, and nothing else was looked at; a failure for a fault the check
  // could not list as a problem.
  Outcome outcome;
  Problems problems;
  std::uint64_t records = 0;
  // Records whose page the conversion would write: those whose names and template pass.
  std::uint64_t pages = 0;
};

// The advice that ends the warning about values a browser reads as HTML: the choice the user
// makes. How it is made depends on where the check was started, so each face adds that.
inline constexpr std::string_view kChooseHtmlEscape = "HTML エスケープを html にしてください";

// Page names kept for the duplicate warning; past this many the rest are not compared.
inline constexpr std::size_t kCheckedPageNames = 1'000'000;

// Reads the database, every record's template and the replacement-text files, through the
// conversion's own readers and expanders; the stored settings are those of the request (a face
// reading for a check makes no settings file). Nothing escapes as an exception.
CheckReport checkrun(const RunRequest& request, std::size_t pageNames = kCheckedPageNames);

// The last line of a check: records, pages, errors, warnings.
std::string checkSummary(const CheckReport& report);

}  // namespace folimar
