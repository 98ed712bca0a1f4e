// The page generation run: one page per database record, from the template, traced into the log.
#pragma once

#include <string>

#include "convert/tables.h"
#include "text/encoding.h"

namespace folimar {

class Platform;
class TextWriter;

// fieldCount must lie between 1 and 100 (a fraction reads its whole part of items).
// Pages finished before a Failure stay on disk. Each page written is reported to the platform
// when one is given. The database, the templates and the replacement-text files are read in the
// encoding, and the pages and the rest of the log are written in it.
void pagegen(const std::u16string& dbfilename, double fieldCount,
             const std::u16string& templatePattern, const std::u16string& outputPattern,
             const ReplacementList& replacements, TextWriter& log, Platform* platform = nullptr,
             Encoding encoding = Encoding::Cp932);

}  // namespace folimar
