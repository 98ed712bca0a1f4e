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

}  // namespace

std::u16string shownText(std::u16string_view text) {
  std::size_t kept = std::min(text.size(), kShownLength);
  if (kept < text.size() && kept > 0 && isHighSurrogate(text[kept - 1])) --kept;
  std::u16string shown(text.substr(0, kept));
  for (char16_t& unit : shown) {
    if (unit < 0x20) unit = static_cast<char16_t>(kControlPictures + unit);
    else if (unit == 0x7F) unit = kDeletePicture;
  }
  if (kept < text.size()) shown += u'…';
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
