// The page generation run: one page per database record, from the template, traced into the log.
#pragma once

#include <string>

#include "convert/tables.h"

namespace folimar {

class Platform;
class TextWriter;

// fieldCount must lie between 1 and 100 (a fraction reads its whole part of items).
// Pages finished before a Failure stay on disk; the page it stopped in is not written, and the
// page of that name from before stays. Each page written is reported to the platform when one is
// given.
void pagegen(const std::u16string& dbfilename, double fieldCount,
             const std::u16string& templatePattern, const std::u16string& outputPattern,
             const ReplacementList& replacements, TextWriter& log, Platform* platform = nullptr);

}  // namespace folimar
