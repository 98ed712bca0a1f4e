#include "text/failure.h"

#include <algorithm>
#include <cerrno>
#include <exception>

#include "text/codepage.h"

namespace folimar {

namespace {

constexpr char16_t kControlPictures = u'\u2400';
constexpr char16_t kDeletePicture = u'\u2421';

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool isLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Characters that can drive a terminal or turn the text around them without being seen: the C1
// controls (a terminal takes U+009B for ESC [), the marks, embeddings, overrides and isolates of
// the direction of text, and the line and paragraph separators.
bool isHiddenControl(char16_t unit) {
  return (unit >= 0x80 && unit <= 0x9F) || unit == 0x061C || unit == 0x200E || unit == 0x200F ||
         (unit >= 0x202A && unit <= 0x202E) || (unit >= 0x2066 && unit <= 0x2069) || unit == 0x2028 ||
         unit == 0x2029;
}

void appendHex(std::u16string& out, unsigned value, int digits) {
  static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kDigits[(value >> shift) & 0xF];
}

// Appends text with every control as its symbol or code; line feeds stay when keepLineFeeds.
void appendShown(std::u16string_view text, bool keepLineFeeds, std::u16string& out) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char16_t unit = text[i];
    if (isHighSurrogate(unit) && i + 1 < text.size() && isLowSurrogate(text[i + 1])) {
      out += unit;
      out += text[++i];
    } else if (unit == u'\n' && keepLineFeeds) {
      out += unit;
    } else if (unit < 0x20) {
      out += static_cast<char16_t>(kControlPictures + unit);
    } else if (unit == 0x7F) {
      out += kDeletePicture;
    } else if (unit >= codepage::kByteEscape + 0x80 && unit <= codepage::kByteEscape + 0xFF) {
      // A byte that was no character in the name's encoding.
      out += u"<0x";
      appendHex(out, unit - codepage::kByteEscape, 2);
      out += u'>';
    } else if (isHiddenControl(unit) || isHighSurrogate(unit) || isLowSurrogate(unit)) {
      out += u"<U+";
      appendHex(out, unit, 4);
      out += u'>';
    } else {
      out += unit;
    }
  }
}

}  // namespace

std::u16string shownText(std::u16string_view text) {
  std::size_t kept = std::min(text.size(), kShownLength);
  if (kept < text.size() && kept > 0 && isHighSurrogate(text[kept - 1])) --kept;
  std::u16string shown;
  shown.reserve(kept + 1);
  appendShown(text.substr(0, kept), false, shown);
  if (kept < text.size()) shown += u'…';
  return shown;
}

std::u16string shownMessage(std::u16string_view message) {
  std::u16string shown;
  shown.reserve(message.size());
  appendShown(message, true, shown);
  return shown;
}

std::string quotedName(std::u16string_view name) { return "「" + codepage::toUtf8(shownText(name)) + "」"; }

std::string systemReason(int error) {
  switch (error) {
    case ENOENT: return "ファイルまたはフォルダーがありません";
    case EACCES: case EPERM: return "アクセスが許可されていません";
    case EEXIST: return "同じ名前のファイルが既にあります";
    case EISDIR: return "フォルダーです";
    case ENOSPC: return "ディスクに空きがありません";
    case EDQUOT: return "ディスクの使用量の上限を超えます";
    case EROFS: return "読み取り専用のファイルシステムです";
    case ENAMETOOLONG: return "名前が長すぎます";
    case ENOTDIR: return "途中の名前がフォルダーではありません";
    case EFBIG: return "ファイルの大きさの上限を超えます";
    case EIO: return "入出力エラーです";
    case EBUSY: case ETXTBSY: return "使用中です";
    case EMFILE: case ENFILE: return "開いているファイルが多すぎます";
    case ELOOP: return "シンボリックリンクが循環しています";
    case EXDEV: return "別のファイルシステムへは移せません";
    case EPIPE: return "パイプの読み手がいません";
    default: return "システムのエラー番号 " + std::to_string(error);
  }
}

std::u16string failureText() {
  try {
    throw;
  } catch (const Failure& failure) {
    return u"処理を中止しました。\n" + codepage::fromUtf8(failure.what());
  } catch (const std::exception& error) {
    return u"予期しない障害で処理を中止しました。\n" + codepage::fromUtf8(error.what());
  } catch (...) {
    return u"予期しない障害で処理を中止しました。";
  }
}

}  // namespace folimar
