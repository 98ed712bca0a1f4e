// The list pages of a conversion, as one more reader of its records: each record's block goes to
// the list its list name names, and once the record pages are written each list is written whole.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "convert/listcollector.h"
#include "convert/listlines.h"
#include "convert/recordwalk.h"
#include "files/folder.h"

namespace folimar {

class Platform;
class TextWriter;

// The log's line for a list page written, the same in either encoding but for the name.
inline constexpr std::u16string_view kListLogLabel = u"List file = ";

// Reads and splits the walk's list template, in the run's encoding, and counts it among the files
// the run reads; a Failure when it cannot be read, is the log, or its markers make no one block.
ListTemplate readListTemplate(RecordWalk& walk);

class ListPages final : public RecordVisitor {
public:
  // The walk must outlive the object; the template is read here, before any record.
  explicit ListPages(RecordWalk& walk);

  void record(RecordWalk& walk) override;

  // Writes each list page whole, in the order the lists were first named, a line in the log for
  // each; a page whose bytes are those on disk already is left untouched. No list page may be a
  // file the run read.
  void write(RecordWalk& walk, TextWriter& log);

private:
  const ListRun& list_;
  Folder folder_;
  ListLines lines_;
  ListCollector collector_;
  std::string block_;
};

}  // namespace folimar
