// Before a conversion writes anything, one pass over the database expands every record's page
// and template names as the page generation will, so that a name the guard refuses, a missing
// template, or a page or the log over a file the run reads stops the run before its first byte.
#pragma once

#include <optional>
#include <string>

#include "convert/folderlisting.h"
#include "convert/tables.h"
#include "text/encoding.h"

namespace folimar {

class Platform;
class TextWriter;

struct RunFiles {
  std::u16string dbfilename;
  double fieldCount = 0;
  std::u16string templatePattern;
  std::u16string outputPattern;
  ReplacementList replacements;
  Encoding encoding = Encoding::Cp932;
};

struct DatabasePass {
  // The database's bytes when it cannot be read a second time, such as a pipe's: the run reads
  // these instead.
  std::optional<std::string> contents;
  // The platform asked for a stop before the pass was over.
  bool stopped = false;
  // The folders of the pages as they were before the run: a page they did not hold needs no look
  // at its name before it is written.
  FolderListings pageFolders;
};

// Reads the database and nothing else, and keeps only the distinct templates and the pages that
// already exist, by device and inode. The log, opened but not emptied yet, counts as a file the
// run reads: no page and no template may be it. Failures name the record, as the run's would.
DatabasePass passOverDatabase(const RunFiles& run, const TextWriter& log, Platform* platform);

}  // namespace folimar
