// The page generation run: one page per database record, from the template, traced into the log.
#pragma once

#include "convert/outcome.h"
#include "convert/recordwalk.h"

namespace folimar {

struct DatabasePass;
class Platform;
class TextWriter;

// fieldCount must lie between 1 and kMaxIndex (a fraction reads its whole part of items).
// Pages finished before a Failure stay on disk; the page it stopped in is not written, and the
// page of that name from before stays. Each page written is reported to the platform when one is
// given, and the platform's stop request is asked for before each record: a stopped run ends
// Stopped, its log after the last whole page. The database, the templates and the
// replacement-text files are read in the run's encoding, and the pages and the rest of the log are
// written in it.
// before, when given, is what the look at the database before the run found: the database's
// bytes when the file cannot be read twice (the name then only names it), and the page folders.
// The run's escape is how the values of tags in template lines and blocks are written; names
// never are.
Outcome pagegen(const RunFiles& run, TextWriter& log, Platform* platform = nullptr, DatabasePass* before = nullptr);

}  // namespace folimar
