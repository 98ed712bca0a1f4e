// Before a conversion writes anything, one pass over the database expands every record's page
// and template names as the page generation will, so that a name the guard refuses, a missing
// template, a page or the log over a file the run reads, or a page that its name or its folder
// keeps from being written, stops the run before its first byte.
#pragma once

#include <optional>
#include <string>

#include "convert/folderlisting.h"
#include "convert/recordwalk.h"
#include "convert/writeplaces.h"
#include "files/descriptor.h"
#include "files/textwriter.h"
#include "text/csvitem.h"
#include "text/encoding.h"
#include "text/htmlescape.h"

namespace folimar {

class Platform;
class TextWriter;

// What the look before a conversion leaves for it.
struct DatabasePass {
  // The database's bytes when it cannot be read a second time, such as a pipe's, in a spool file
  // (spoolfile.h): the run reads these instead. Holds nothing for a regular file.
  Descriptor spool;
  // The folders of the pages as they were before the run: a page they did not hold needs no look
  // at its name before it is written.
  FolderListings pageFolders;
};

// What a check of a run hears from the pass, so that it goes on past a failure and looks at what
// the pass itself does not: it reads every record as one more reader of the pass's walk, after
// the pass has looked at the record's names, and hears of every failure and of the pass's own
// warnings.
class PassChecks : public WalkFailures, public RecordVisitor {
public:
  // A warning of the pass itself, such as pages written in place; place says where.
  virtual void warned(const std::string& kind, const std::string& text, const std::string& place) = 0;
};

// The log as the pass sees it: its name and, when it is there, the file it is.
struct LogFile {
  std::u16string name;
  FileStamp stamp;
  // For a check, a log not made yet: where the conversion would make it, which no page may take.
  std::optional<Place> missing = {};
};

// The pass for a check: nothing is opened for writing, and every failure goes to checks instead
// of stopping the pass, except those after which no further record can be read.
void passOverDatabase(const RunFiles& run, const LogFile& log, PassChecks& checks);

// Reads the database and nothing else, and keeps only the distinct templates and the pages that
// already exist, by device and inode. The log, opened but not emptied yet, counts as a file the
// run reads: no page and no template may be it. Failures name the record, as the run's would. A
// stop the platform asks for before the pass is over is Stopped, with nothing written.
DatabasePass passOverDatabase(const RunFiles& run, const TextWriter& log, Platform* platform);

}  // namespace folimar
