/*
 * Keeps names expanded from a tagged pattern inside the pattern's folder, which is the pattern's
 * text before its first tag, up to its last "/". checkExpandedName refuses a name with a NUL in
 * it. It also refuses one that no longer starts with that folder, or whose rest is absolute or
 * climbs above it through "..". patternFolder hands back a Folder whose link failures use the same
 * wording, and stampBeneath runs the check and then the Folder lookup, in that order. A pattern
 * with no tag passes every check and gets a default Folder.
 */
#include "convert/pathguard.h"

#include <string>

#include "convert/tagsyntax.h"
#include "text/failure.h"
#include "text/shown.h"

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
    // Passing npos as the length takes the last part through to the end of the view.
    std::u16string_view part = rest.substr(start, end == std::u16string_view::npos ? end : end - start);
    if (part == u"..") {
      // For "a/../..", depth goes 1, 0, then -1, so the name climbs; "a/.." ends at 0 and passes,
      // and "." or empty parts leave depth alone.
      if (--depth < 0) return true;
    } else if (!part.empty() && part != u".") {
      ++depth;
    }
    if (end == std::u16string_view::npos) return false;
    start = end + 1;
  }
}

// The pattern's folder: its text before its first tag, up to and including its last "/".
std::u16string_view folderOf(std::u16string_view pattern) {
  std::u16string_view prefix = pattern.substr(0, firstTag(pattern));
  std::size_t slash = prefix.rfind(kSeparator);
  // For "out/<%1>/p.html", the prefix "out/" is the folder; for "<%1>.html", no slash gives the
  // empty folder.
  return slash == std::u16string_view::npos ? u"" : prefix.substr(0, slash + 1);
}

std::string folderPhrase(std::u16string_view base) {
  return base.empty() ? "作業フォルダー" : "フォルダー" + quotedName(base);
}

// Why a name that leaves its folder does so, for the user to mend the right item.
std::string reasonOf(std::u16string_view base, std::u16string_view name) {
  std::u16string_view rest = name.starts_with(base) ? name.substr(base.size()) : name;
  // Checked before the absolute case: with base "out/", a rest opening with "/" means the folder's
  // tag came out empty, while with an empty base it is an absolute name.
  if (name.starts_with(base) && rest.starts_with(kSeparator) && !base.empty())
    return "名前の部分が空です（" + quotedName(base) +
           "の直後が「/」）。フォルダー名になるデータベースの項目が空でないか確かめてください";
  if (rest.starts_with(kSeparator)) return "「/」で始まる絶対パスです。データベースの値で絶対パスは使えません";
  return "「..」でフォルダーの上に出ます。データベースの値で「..」は使えません";
}

}  // namespace

bool hasEmptyPart(std::u16string_view pattern, std::u16string_view name) {
  if (firstTag(pattern) == std::u16string_view::npos) return false;
  std::u16string_view base = folderOf(pattern);
  std::u16string_view rest = name.starts_with(base) ? name.substr(base.size()) : name;
  return rest.find(u"//") != std::u16string_view::npos || rest.ends_with(kSeparator);
}

void checkExpandedName(std::u16string_view pattern, std::u16string_view name) {
  if (name.find(u'\0') != std::u16string_view::npos)
    throw Failure("パターン" + quotedName(pattern) + " から展開したファイル名" + quotedName(name) +
                  " に NUL 文字（␀）があります（ファイル名には使えません）");

  if (firstTag(pattern) == std::u16string_view::npos) return;
  std::u16string_view base = folderOf(pattern);

  if (name.starts_with(base)) {
    std::u16string_view rest = name.substr(base.size());
    // A rest opening with "/" is refused here even though climbsAbove would pass over the empty
    // part.
    if (!rest.starts_with(kSeparator) && !climbsAbove(rest)) return;
  }
  throw Failure("パターン" + quotedName(pattern) + " から展開したファイル名" + quotedName(name) +
                " が、パターンの示す" + folderPhrase(base) + "の外を指しています：" + reasonOf(base, name));
}

Folder patternFolder(std::u16string_view pattern) {
  if (firstTag(pattern) == std::u16string_view::npos) return {};
  std::u16string base(folderOf(pattern));
  // The pattern is copied into the closure so the message can still name it after this call
  // returns.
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
