/*
 * Holds list page names up to the run's other files, and tries the list template's lines on every
 * record of a list. ListNames keeps each record's page name as a hash of its tidy form, and the
 * distinct list names. At the end it sorts the hashes and tests each list name against the pages,
 * the log, the database and any file on disk that the run reads. ListLinesCheck expands into a
 * scratch buffer it never uses, so only a Failure counts.
 */
#include "convert/listnames.h"

#include <algorithm>
#include <utility>

#include "convert/inputfiles.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "text/failure.h"

namespace folimar {
namespace {

// FNV-1a over the name's UTF-16 units.
std::uint64_t nameHash(std::u16string_view name) {
  std::uint64_t hash = 14695981039346656037ull;
  for (char16_t unit : name) {
    hash ^= unit;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

// Keeps each part between slashes that is neither empty nor ".", joined by single slashes, with a
// leading one if the name had it: "./a//b" gives "a/b", "/x/./y" gives "/x/y". The loop runs up to
// at == size, so the part after the last slash is taken.
std::u16string tidyName(std::u16string_view name) {
  std::u16string tidy;
  std::size_t at = 0;
  bool absolute = !name.empty() && name.front() == u'/';
  while (at <= name.size()) {
    std::size_t slash = name.find(u'/', at);
    if (slash == std::u16string_view::npos) slash = name.size();
    std::u16string_view part = name.substr(at, slash - at);
    if (!part.empty() && part != u".") {
      if (!tidy.empty() || absolute) tidy += u'/';
      tidy += part;
    }
    at = slash + 1;
  }
  return tidy;
}

ListNames::ListNames(const RunFiles& run, std::u16string_view logName, WalkFailures& failures)
    : run_(run), logName_(logName), failures_(failures), folder_(patternFolder(run.list->outputPattern)) {}

void ListNames::record(RecordWalk& walk) {
  pages_.push_back(nameHash(tidyName(walk.pageName())));
  if (!walk.listName().empty()) lists_.insert(walk.listName());
}

void ListNames::end(RecordWalk& walk) {
  // refuse looks hashes up by binary search, so pages_ is sorted here, once every record has been
  // seen.
  std::sort(pages_.begin(), pages_.end());
  for (const std::u16string& name : lists_) {
    try {
      refuse(walk, name);
    } catch (const Failure& failure) {
      failures_.failed(failure, "データベース" + quotedName(run_.dbfilename));
    }
  }
}

void ListNames::refuse(RecordWalk& walk, const std::u16string& name) {
  std::u16string tidy = tidyName(name);
  // A page of the run that is not there yet has no file to tell it by: its name does.
  if (std::binary_search(pages_.begin(), pages_.end(), nameHash(tidy)))
    throw Failure("一覧ページ" + quotedName(name) +
                  " は、この変換が書くページと同じ名前です（ページが失われるため、書き込みませんでした）");
  // The log and the database by name too, for a log not made yet.
  if (tidy == tidyName(logName_)) throw Failure(sameFileRefusal("一覧ページ", name, "変換ログ", logName_));
  if (tidy == tidyName(run_.dbfilename))
    throw Failure(sameFileRefusal("一覧ページ", name, "データベース", run_.dbfilename));
  std::optional<FileStamp> stamp = folder_.stamp(name);
  if (stamp) walk.reads().refuse("一覧ページ", name, *stamp);
}

ListLinesCheck::ListLinesCheck(RecordWalk& walk, ListTemplate lines, WalkFailures& failures)
    : lines_(std::make_unique<ListLines>(std::move(lines), walk.run().list->templateName, walk.run().replacements,
                                         walk.titles(), walk.run().encoding, walk.run().escape)),
      failures_(failures) {}

ListLinesCheck::~ListLinesCheck() = default;

void ListLinesCheck::record(RecordWalk& walk) {
  if (failed_ || walk.listName().empty()) return;
  const Table& fields = walk.fields();
  try {
    // The expanded bytes are thrown away; only whether the expansion throws matters.
    scratch_.clear();
    // The head and tail are written with a list's first record only.
    if (lists_.insert(walk.listName()).second) {
      lines_->appendHead(fields, scratch_);
      lines_->appendTail(fields, scratch_);
    }
    lines_->appendBlock(fields, scratch_);
  } catch (const Failure& failure) {
    failed_ = true;
    failures_.failed(failure, walk.place());
  }
}

}  // namespace folimar
