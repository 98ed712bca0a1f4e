#include "convert/pathguard.h"

#include <algorithm>
#include <string>
#include <vector>

#include "text/codepage.h"
#include "text/failure.h"
#include "text/members.h"

namespace folimar {
namespace {

using namespace members;

constexpr char16_t kSeparator = u'/';

// A NUL would end the message text where it stands, so it is shown as the symbol for it.
std::string shown(std::u16string_view name) {
  std::u16string visible(name);
  std::replace(visible.begin(), visible.end(), u'\0', u'\u2400');
  return quotedName(visible);
}

std::size_t firstTag(std::u16string_view pattern, std::size_t from = 0) {
  return std::min(pattern.find(TITLEOPENER, from), pattern.find(FIELDOPENER, from));
}

bool isParent(std::u16string_view component) { return component == u".."; }

int parentSteps(std::u16string_view path) {
  int steps = 0;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = path.find(kSeparator, start);
    if (isParent(path.substr(start, end == std::u16string_view::npos ? end : end - start))) ++steps;
    if (end == std::u16string_view::npos) return steps;
    start = end + 1;
  }
}

// ".." components written in the pattern itself: every character of them lies outside the tags.
// Expansion only replaces tags, so each of them is still a ".." component of the expanded name,
// unless a value opens a tag that the pattern's next ">" closes; that case is not told apart.
int ownParentSteps(std::u16string_view pattern) {
  std::vector<bool> inTag(pattern.size(), false);
  for (std::size_t i = firstTag(pattern); i != std::u16string_view::npos;) {
    std::size_t close = pattern.find(TAGOUT, i + TITLEOPENER.size());
    std::size_t end = close == std::u16string_view::npos ? pattern.size() : close + TAGOUT.size();
    std::fill(inTag.begin() + static_cast<std::ptrdiff_t>(i), inTag.begin() + static_cast<std::ptrdiff_t>(end), true);
    i = firstTag(pattern, end);
  }

  int steps = 0;
  std::size_t start = 0;
  for (std::size_t i = 0; i <= pattern.size(); ++i) {
    if (i < pattern.size() && !(pattern[i] == kSeparator && !inTag[i])) continue;
    bool literal = std::none_of(inTag.begin() + static_cast<std::ptrdiff_t>(start),
                                inTag.begin() + static_cast<std::ptrdiff_t>(i), [](bool t) { return t; });
    if (literal && isParent(pattern.substr(start, i - start))) ++steps;
    start = i + 1;
  }
  return steps;
}

}  // namespace

void checkExpandedName(std::u16string_view pattern, std::u16string_view name) {
  if (name.find(u'\0') != std::u16string_view::npos)
    throw Failure("パターン" + shown(pattern) + " から展開したファイル名" + shown(name) +
                  " に NUL 文字（␀）があります（ファイル名には使えません）");

  std::size_t tag = firstTag(pattern);
  if (tag == std::u16string_view::npos) return;
  std::u16string_view prefix = pattern.substr(0, tag);
  std::size_t slash = prefix.rfind(kSeparator);
  std::u16string_view base = slash == std::u16string_view::npos ? u"" : prefix.substr(0, slash + 1);

  bool inside = name.starts_with(base);
  if (inside) {
    std::u16string_view rest = name.substr(base.size());
    inside = !rest.starts_with(kSeparator) && parentSteps(rest) <= ownParentSteps(pattern.substr(base.size()));
  }
  if (inside) return;
  std::string folder = base.empty() ? "作業フォルダー" : "フォルダー" + shown(base);
  throw Failure("パターン" + shown(pattern) + " から展開したファイル名" + shown(name) + " が、パターンの示す" +
                folder + "の外を指しています（データベースの値で絶対パスや「..」は使えません）");
}

}  // namespace folimar
