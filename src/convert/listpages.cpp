/*
 * Reads the list template once, before any record. For each named record it expands the block and
 * hands it to the collector with the list name, the sort key and a callback that expands head and
 * tail. write then commits each list's pieces through a PageWriter and logs one line per page.
 */
#include "convert/listpages.h"

#include <utility>

#include "convert/encodingcheck.h"
#include "convert/pathguard.h"
#include "convert/tagtable.h"
#include "files/pagewriter.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "text/failure.h"

namespace folimar {
namespace {

std::optional<ListOrder> orderOf(const ListRun& list) {
  // A negative sort column means the lists keep the order their records came in.
  if (list.sortColumn < 0) return std::nullopt;
  return list.descending ? ListOrder::Descending : ListOrder::Ascending;
}

}  // namespace

ListTemplate readListTemplate(RecordWalk& walk) {
  const std::u16string& name = walk.run().list->templateName;
  TextReader file(name, walk.run().encoding);
  FileStamp stamp = file.stamp();
  walk.refuseLogAsTemplate(name, stamp);
  refuseByteOrderMark(file, "一覧テンプレート");
  // No page of the run may be written over it.
  walk.reads().add("一覧テンプレート", name, stamp);
  std::vector<std::u16string> lines;
  while (!file.eof()) file.readLine(lines.emplace_back());
  return splitListTemplate(lines, name);
}

ListPages::ListPages(RecordWalk& walk)
    : list_(*walk.run().list), folder_(patternFolder(list_.outputPattern)),
      lines_(readListTemplate(walk), list_.templateName, walk.run().replacements, walk.titles(), walk.run().encoding,
             walk.run().escape),
      collector_(orderOf(list_)) {}

void ListPages::record(RecordWalk& walk) {
  const std::u16string& name = walk.listName();
  if (name.empty()) return;
  const Table& fields = walk.fields();
  block_.clear();
  lines_.appendBlock(fields, block_);
  std::u16string_view key;
  // Without a sort column the key stays an empty view.
  if (list_.sortColumn >= 0) key = fields[static_cast<std::size_t>(list_.sortColumn)];
  collector_.add(name, key, block_, [&](std::string& head, std::string& tail) {
    lines_.appendHead(fields, head);
    lines_.appendTail(fields, tail);
  });
}

void ListPages::write(RecordWalk& walk, TextWriter& log) {
  collector_.finish([&](const std::u16string& name, const ListCollector::Pieces& pieces) {
    auto notAnInput = [&](const FileStamp& stamp) { walk.reads().refuse("一覧ページ", name, stamp); };
    PageWriter writer(folder_, name, notAnInput);
    writer.commit(pieces);
    // The log line follows the commit, so only a page that is written is logged.
    log.text(kListLogLabel).text(name).endLine();
  });
}

}  // namespace folimar
