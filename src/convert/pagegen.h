// The page generation run: one page per database record, from the template, traced into the log.
#pragma once

#include <cstdint>
#include <string>

#include "convert/extextblock.h"
#include "convert/tagtable.h"
#include "text/encoding.h"
#include "text/htmlescape.h"

namespace folimar {

struct DatabasePass;
class Platform;
class TextWriter;

struct PagegenEnd {
  std::uint64_t pagesWritten = 0;
  // Ended early because the platform asked for a stop; the log ends after the last whole page.
  bool stopped = false;
};

// fieldCount must lie between 1 and kMaxIndex (a fraction reads its whole part of items).
// Pages finished before a Failure stay on disk; the page it stopped in is not written, and the
// page of that name from before stays. Each page written is reported to the platform when one is
// given, and the platform's stop request is asked for before each record. The database, the
// templates and the replacement-text files are read in the encoding, and the pages and the rest
// of the log are written in it.
// before, when given, is what the look at the database before the run found: the database's
// bytes when the file cannot be read twice (the name then only names it), and the page folders.
// escape is how the values of tags in template lines and blocks are written; names never are.
PagegenEnd pagegen(const std::u16string& dbfilename, double fieldCount,
                   const std::u16string& templatePattern, const std::u16string& outputPattern,
                   const ReplacementList& replacements, TextWriter& log, Platform* platform = nullptr,
                   Encoding encoding = Encoding::Cp932, DatabasePass* before = nullptr,
                   Escape escape = Escape::None);

}  // namespace folimar
