// The page generation run: one page per database record, from the template, traced into the log.
#pragma once

#include <cstdint>
#include <string>

#include "convert/tables.h"

namespace folimar {

class Platform;
class TextWriter;

struct PagegenEnd {
  std::uint64_t pagesWritten = 0;
  // Ended early because the platform asked for a stop; the log ends after the last whole page.
  bool stopped = false;
};

// fieldCount must lie between 1 and 100 (a fraction reads its whole part of items).
// Pages finished before a Failure stay on disk; the page it stopped in is not written, and the
// page of that name from before stays. Each page written is reported to the platform when one is
// given, and the platform's stop request is asked for before each record.
// database, when given, holds the database's bytes, read before from a file that cannot be read
// twice; the name then only names it.
PagegenEnd pagegen(const std::u16string& dbfilename, double fieldCount,
                   const std::u16string& templatePattern, const std::u16string& outputPattern,
                   const ReplacementList& replacements, TextWriter& log, Platform* platform = nullptr,
                   const std::string* database = nullptr);

}  // namespace folimar
