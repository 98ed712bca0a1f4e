#include "convert/encodingcheck.h"

#include <cstdint>
#include <optional>
#include <string>

#include "convert/platform.h"
#include "convert/tagsyntax.h"
#include "files/textreader.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/shown.h"
#include "text/utf8.h"

namespace folimar {
namespace {

// A first line longer than this is judged by its start.
constexpr std::size_t kFirstLineLimit = 1 << 16;

// How a file starts: with the byte-order mark or not, and the bytes of its first line up to a
// limit. None when it cannot be opened or read: the run reports that itself, where it reads it;
// and none for a pipe or a device, where what is read here would be missing from the run.
struct FileStart {
  bool byteOrderMark = false;
  std::string firstLine;
};

std::optional<FileStart> startOf(std::u16string_view name) {
  if (name.empty()) return std::nullopt;
  // Not even opened: a pipe opened and closed here would lose what its writer sends.
  std::optional<FileStamp> stamp = stampOfName(name);
  if (!stamp || !stamp->regular) return std::nullopt;
  try {
    TextReader file(name);
    if (!file.stamp().regular) return std::nullopt;
    FileStart start;
    start.byteOrderMark = file.startsWithByteOrderMark();
    for (int c = file.peek(); c >= 0 && c != '\r' && c != '\n' && start.firstLine.size() < kFirstLineLimit;
         c = file.peek()) {
      start.firstLine += static_cast<char>(c);
      file.skip();
    }
    return start;
  } catch (const Failure&) {
    return std::nullopt;
  }
}

[[noreturn]] void throwByteOrderMark(std::string_view what, std::u16string_view name) {
  throw Failure(std::string(what) + quotedName(name) +
                " は UTF-8 の BOM（バイトオーダーマーク）で始まっています。シフト JIS（CP932）として読むと、"
                "BOM が最初の項目や行に入って文字化けします。UTF-8 のファイルなら、" +
                std::string(kChooseUtf8));
}

// A settings file is a few hundred bytes; one beyond this is no settings file to judge.
constexpr std::uint64_t kSettingsLimit = 1 << 20;

}  // namespace

bool startsWithByteOrderMark(std::u16string_view name) {
  std::optional<FileStart> start = startOf(name);
  return start && start->byteOrderMark;
}

std::u16string settingsEncodingWarning() {
  std::optional<FileStamp> stamp = stampOfName(keys::INIFILENAME);
  if (!stamp || !stamp->regular || static_cast<std::uint64_t>(stamp->size) > kSettingsLimit) return {};
  std::string bytes;
  try {
    TextReader file(keys::INIFILENAME);
    if (!file.stamp().regular || file.startsWithByteOrderMark()) return {};
    file.takeRest([&](std::string_view piece) { bytes.append(piece); });
  } catch (const Failure&) {
    return {};
  }
  if (!utf8::isNonAsciiUtf8(bytes)) return {};
  return codepage::fromUtf8(
      "設定ファイル" + quotedName(keys::INIFILENAME) +
      " には BOM（バイトオーダーマーク）がないため、シフト JIS（CP932）として読みましたが、"
      "UTF-8 で書かれているようです。名前が文字化けしていないか確かめてください。"
      "UTF-8 のファイルなら、先頭に BOM を付けて保存してください（BOM があれば UTF-8 として読みます）");
}

void checkSettingsEncoding(Platform& platform) {
  std::u16string warning = settingsEncodingWarning();
  if (!warning.empty()) platform.showWarning(std::u16string(kEncodingWarningTitle), warning);
}

void refuseByteOrderMark(TextReader& file, std::string_view what) {
  if (file.encoding() == Encoding::Cp932 && file.startsWithByteOrderMark()) throwByteOrderMark(what, file.name());
}

void checkInputEncodings(std::u16string_view dbfilename, std::u16string_view templatePattern, Encoding encoding,
                         Platform& platform) {
  if (encoding != Encoding::Cp932) return;
  if (std::optional<FileStart> db = startOf(dbfilename)) {
    if (db->byteOrderMark) throwByteOrderMark("データベース", dbfilename);
    if (utf8::isNonAsciiUtf8(db->firstLine)) {
      platform.showWarning(std::u16string(kEncodingWarningTitle),
                           codepage::fromUtf8("データベース" + quotedName(dbfilename) +
                                              " の 1 行目は UTF-8 で書かれているようです。シフト JIS（CP932）として"
                                              "読むと文字化けします。UTF-8 のファイルなら、" +
                                              std::string(kChooseUtf8)));
    }
  }
  if (tags::firstTag(templatePattern) == std::u16string_view::npos && startsWithByteOrderMark(templatePattern))
    throwByteOrderMark("テンプレート", templatePattern);
}

}  // namespace folimar
