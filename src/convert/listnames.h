// The list pages' names as the look before a conversion or a check sees them: each record's list
// name is held to the guard by the walk, and at the end every list name is held to the run's other
// files, so that no list page takes a page of the run, the database, the log, a template or a
// replacement-text file.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "convert/listlines.h"
#include "convert/recordwalk.h"
#include "files/folder.h"

namespace folimar {

// The name as the working folder resolves it without looking at the disk: "./" parts and doubled
// "/" left out, so that "./index.html" and "index.html" are one name.
std::u16string tidyName(std::u16string_view name);

class ListNames final : public RecordVisitor {
public:
  // The log is held to the list names by its name too, as for a check it may not be made yet.
  ListNames(const RunFiles& run, std::u16string_view logName, WalkFailures& failures);

  bool readsFields() const override { return false; }
  void record(RecordWalk& walk) override;
  void end(RecordWalk& walk) override;

private:
  void refuse(RecordWalk& walk, const std::u16string& name);

  const RunFiles& run_;
  std::u16string logName_;
  WalkFailures& failures_;
  Folder folder_;
  // The pages' tidy names by hash, 8 bytes a page however long the names: a list name whose hash
  // is among them is refused. Two names of one hash would refuse a list page that takes no page,
  // never let one take a page.
  std::vector<std::uint64_t> pages_;
  std::set<std::u16string> lists_;
};

// A check of the list template's lines with each record of a list: a failing tag or
// replacement-text file is told once, at the first record it fails for.
class ListLinesCheck final : public RecordVisitor {
public:
  // The walk must outlive the object; lines are the template's, split already.
  ListLinesCheck(RecordWalk& walk, ListTemplate lines, WalkFailures& failures);
  ~ListLinesCheck() override;

  void record(RecordWalk& walk) override;

private:
  std::unique_ptr<ListLines> lines_;
  WalkFailures& failures_;
  std::set<std::u16string> lists_;
  std::string scratch_;
  bool failed_ = false;
};

}  // namespace folimar
