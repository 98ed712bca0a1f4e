/*
 * Turns failures into Japanese text for the user. systemReason maps an errno to a short reason and
 * falls back to the number itself. failureText rethrows the exception being handled so that a
 * Failure's own message can be told from any other fault.
 */
#include "text/failure.h"

#include <cerrno>
#include <exception>

#include "text/utf8.h"

namespace folimar {

std::string systemReason(int error) {
  switch (error) {
    case ENOENT: return "ファイルまたはフォルダーがありません";
    case EACCES:
    case EPERM: return "アクセスが許可されていません";
    case EEXIST: return "同じ名前のファイルが既にあります";
    case EISDIR: return "フォルダーです";
    case ENOSPC: return "ディスクに空きがありません";
    case EDQUOT: return "ディスクの使用量の上限を超えます";
    case EROFS: return "読み取り専用のファイルシステムです";
    case ENAMETOOLONG: return "名前が長すぎます";
    case ENOTDIR: return "途中の名前がフォルダーではありません";
    case EFBIG: return "ファイルの大きさの上限を超えます";
    case EIO: return "入出力エラーです";
    case EBUSY:
    case ETXTBSY: return "使用中です";
    case EMFILE:
    case ENFILE: return "開いているファイルが多すぎます";
    case ELOOP: return "シンボリックリンクが循環しています";
    case EXDEV: return "別のファイルシステムへは移せません";
    case EPIPE: return "パイプの読み手がいません";
    // An errno not listed above is shown as its number, so 9999 gives "システムのエラー番号 9999".
    default: return "システムのエラー番号 " + std::to_string(error);
  }
}

std::u16string failureText() {
  try {
    // Rethrowing lets the catch clauses below sort the current exception; with none being handled,
    // throw; calls std::terminate.
    throw;
  } catch (const Failure& failure) {
    return u"処理を中止しました。\n" + utf8::decode(failure.what());
  } catch (const std::exception& error) {
    return u"予期しない障害で処理を中止しました。\n" + utf8::decode(error.what());
  } catch (...) {
    return u"予期しない障害で処理を中止しました。";
  }
}

}  // namespace folimar
