#include "convert/entries.h"

#include <utility>

#include "convert/tagtable.h"
#include "settings/encodingkey.h"
#include "settings/escapekey.h"
#include "settings/inifile.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"

namespace folimar {

namespace {

using namespace keys;

// The message of the first check the entries fail, or empty when they pass.
std::u16string failedCheck(const Entries& entries, double fieldCount) {
  if (entries.dbfilename.empty()) return u"データベースファイル名が設定されていません";
  // Below one item per record the run could never reach the end of the database; above 100 the
  // tables have no room. Either way it is refused before it can be stored.
  if (!(fieldCount >= 1 && fieldCount <= kMaxIndex)) return u"フィールド数の設定が違います";
  if (entries.templatePattern.empty()) return u"テンプレートファイル名が設定されていません";
  if (entries.outputPattern.empty()) return u"出力ファイル名が設定されていません";
  return {};
}

// The first entry that the settings file could not hold, as the message for it; empty when all can.
std::u16string unstorableEntry(const Entries& entries, const std::u16string& logName, Encoding encoding) {
  const std::pair<std::u16string_view, const std::u16string&> stored[] = {
      {u"データベースファイル名", entries.dbfilename},
      {u"テンプレートファイル名", entries.templatePattern},
      {u"出力ファイル名", entries.outputPattern},
      {u"変換ログファイル名", logName},
  };
  for (const auto& [entry, value] : stored) {
    std::u16string message = unstorableValue(entry, value, encoding);
    if (!message.empty()) return message;
  }
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    if (!entries.extextfile[k]) continue;
    std::u16string message =
        unstorableValue(u"置換テキストファイル" + numtextTrimmed(k), *entries.extextfile[k], encoding);
    if (!message.empty()) return message;
  }
  return {};
}

}  // namespace

std::array<std::u16string, EXTEXTMAX + 1> extextNames(const Entries& entries, const Settings& stored) {
  std::array<std::u16string, EXTEXTMAX + 1> names = stored.extextfile;
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (entries.extextfile[k]) names[k] = *entries.extextfile[k];
  return names;
}

std::u16string entriesRefusal(const Entries& entries) {
  std::optional<Encoding> encoding = encodingNamed(entries.encoding);
  if (!encoding)
    return u"文字コードの設定「" + shownText(entries.encoding) + u"」が違います（CP932 か UTF-8 にしてください）";
  if (!escapeNamed(entries.escape))
    return u"HTML エスケープの設定「" + shownText(entries.escape) + u"」が違います（html か none にしてください）";
  // A name the settings file could not hold would come back as another name.
  std::u16string refusal = unstorableEntry(entries, logNameOf(entries), *encoding);
  if (refusal.empty()) refusal = failedCheck(entries, valnum(entries.fieldCount));
  return refusal;
}

std::u16string logNameOf(const Entries& entries) {
  return entries.logfilename.empty() ? std::u16string(u"$$$.log") : entries.logfilename;
}

}  // namespace folimar
