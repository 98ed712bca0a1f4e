/*
 * Keeps, for each folder that earlier page names pass through, the first record whose page is in
 * it. A new page name is checked against these folders and against earlier pages.
 */
#include "convert/pagefolders.h"

#include <cerrno>

#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

std::uint64_t keyOf(std::u16string_view name) { return std::hash<std::u16string_view>{}(name); }

std::string fixPattern() { return "。出力ファイル名のパターンを直してください"; }

}  // namespace

std::string PageFolders::clash(std::u16string_view name, const PageRecord& pageRecord) const {
  // First the name itself as a folder of an earlier page, then each part before a slash as an
  // earlier page: "a/b/c.html" tests "a" and "a/b".
  if (auto folder = folders_.find(keyOf(name)); folder != folders_.end())
    return quotedName(name) + " を作成できません（" + systemReason(EISDIR) + "）：レコード " +
           std::to_string(folder->second) + " のページがこの名前のフォルダーに入ります" + fixPattern();
  for (std::size_t slash = name.find(u'/'); slash != std::u16string_view::npos; slash = name.find(u'/', slash + 1)) {
    std::u16string_view way = name.substr(0, slash);
    if (std::optional<std::uint64_t> record = pageRecord(way))
      return quotedName(name) + " を作成できません（" + systemReason(ENOTDIR) + "）：途中の" + quotedName(way) +
             " はレコード " + std::to_string(*record) + " のページです" + fixPattern();
  }
  return {};
}

void PageFolders::note(std::u16string_view name, std::uint64_t record) {
  for (std::size_t slash = name.find(u'/'); slash != std::u16string_view::npos; slash = name.find(u'/', slash + 1)) {
    if (folders_.size() >= bound_) return;
    // try_emplace keeps a folder's first record.
    folders_.try_emplace(keyOf(name.substr(0, slash)), record);
  }
}

}  // namespace folimar
