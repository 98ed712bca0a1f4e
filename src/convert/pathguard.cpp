#include "convert/pathguard.h"

#include <string>

#include "convert/tagsyntax.h"
#include "text/failure.h"

namespace folimar {
namespace {

using namespace tags;

constexpr char16_t kSeparator = u'/';

// Whether the parts of a relative name, taken in order, ever go above where it starts.
bool climbsAbove(std::u16string_view rest) {
  int depth = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = rest.find(kSeparator, start);
    std::u16string_view part = rest.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (part == u"..") {
      if (--depth < 0) return true;
    } else if (!part.empty() && part != u".") {
      ++depth;
    }
    if (end == std::u16string_view::npos) return false;
    start = end + 1;
  }
}

// The pattern's folder: its text before the first tag, up to and including the last "/".
std::u16string_view folderOf(std::u16string_view pattern, std::size_t tag) {
  std::u16string_view prefix = pattern.substr(0, tag);
  std::size_t slash = prefix.rfind(kSeparator);
  return slash == std::u16string_view::npos ? u"" : prefix.substr(0, slash + 1);
}

std::string folderPhrase(std::u16string_view base) {
  return base.empty() ? "作業フォルダー" : "フォルダー" + quotedName(base);
}

}  // namespace

void checkExpandedName(std::u16string_view pattern, std::u16string_view name) {
  if (name.find(u'\0') != std::u16string_view::npos)
    throw Failure("パターン" + quotedName(pattern) + " から展開したファイル名" + quotedName(name) +
                  " に NUL 文字（␀）があります（ファイル名には使えません）");

  std::size_t tag = firstTag(pattern);
  if (tag == std::u16string_view::npos) return;
  std::u16string_view base = folderOf(pattern, tag);

  if (name.starts_with(base)) {
    std::u16string_view rest = name.substr(base.size());
    if (!rest.starts_with(kSeparator) && !climbsAbove(rest)) return;
  }
  throw Failure("パターン" + quotedName(pattern) + " から展開したファイル名" + quotedName(name) + " が、パターンの示す" +
                folderPhrase(base) + "の外を指しています（データベースの値で絶対パスや「..」は使えません）");
}

Folder patternFolder(std::u16string_view pattern) {
  std::size_t tag = firstTag(pattern);
  if (tag == std::u16string_view::npos) return {};
  std::u16string base(folderOf(pattern, tag));
  return Folder(base, [pattern = std::u16string(pattern), base](std::u16string_view name) {
    return "パターン" + quotedName(pattern) + " から展開したファイル名" + quotedName(name) +
           " が、リンクをたどるとパターンの示す" + folderPhrase(base) +
           "の外を指しています（フォルダーの外へ出るシンボリックリンクや、絶対パスで書かれたリンクはたどれません）";
  });
}

std::optional<FileStamp> stampBeneath(std::u16string_view pattern, std::u16string_view name) {
  checkExpandedName(pattern, name);
  return patternFolder(pattern).stamp(name);
}

}  // namespace folimar
