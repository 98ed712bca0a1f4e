#include "convert/startconvert.h"

#include <optional>
#include <utility>

#include "convert/encodingcheck.h"
#include "convert/inputfiles.h"
#include "convert/pagegen.h"
#include "convert/platform.h"
#include "convert/tables.h"
#include "convert/tagsyntax.h"
#include "settings/encodingkey.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/textfile.h"

namespace folimar {
namespace {

using namespace keys;
using namespace tags;

constexpr std::u16string_view kDefaultLog = u"$$$.log";
constexpr std::u16string_view kCheckTitle = u"設定エラー";

// The message of the first check the entries fail, or empty when they pass.
std::u16string failedCheck(const Entries& entries, double fieldCount) {
  if (entries.dbfilename.empty()) return u"データベースファイル名が設定されていません";
  // Below one item per record the run could never reach the end of the database.
  if (!(fieldCount >= 1)) return u"フィールド数の設定が違います";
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
  return {};
}

// Opening the log empties it, so it must not be a file the run reads. A template named by a
// pattern with tags is known only per record; the page generation checks those.
void refuseLogOverInput(const Entries& entries, const std::u16string& logName) {
  InputFiles inputs;
  inputs.addName("データベース", entries.dbfilename);
  // Read only when it is there: a missing settings file is made after the checks, as always.
  if (stampOfName(INIFILENAME)) {
    Settings stored;
    readini(std::u16string(INIFILENAME), stored);
    inputs.addName("設定ファイル", INIFILENAME);
    for (int k = 1; k <= EXTEXTMAX; ++k) inputs.addName("置換テキストファイル", stored.extextfile[k]);
  }
  if (firstTag(entries.templatePattern) == std::u16string_view::npos) inputs.addName("テンプレート", entries.templatePattern);
  inputs.refuseName("変換ログ", logName);
}

void loadMarkers(ReplacementList& list, TextWriter& log, Encoding encoding) {
  Settings stored;
  readini(std::u16string(INIFILENAME), stored);
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    list.extextfile[k] = stored.extextfile[k];
    log.text(u"extextfile(").number(k).text(u") =").text(list.extextfile[k]).endLine();
    if (list.extextfile[k].empty()) continue;
    TextReader file(list.extextfile[k], encoding);
    if (file.eof())
      throw Failure("置換テキストファイル" + quotedName(list.extextfile[k]) +
                    " が空です（1 行目に目印を書いてください）");
    list.extextsrc[k] = file.readLine();
    // Lines end at CR: a file saved with LF alone is one line, and its marker would never match.
    if (list.extextsrc[k].find(u'\n') != std::u16string::npos)
      throw Failure("置換テキストファイル" + quotedName(list.extextfile[k]) +
                    " の目印に LF があるため、目印が見つかりません（改行を CR LF にして保存してください）");
    log.text(u"extextsrc(").number(k).text(u") =").text(list.extextsrc[k]).endLine();
  }
}

}  // namespace

void startconvert(const Entries& entries, Platform& platform) {
  double fieldCount = valnum(entries.fieldCount);
  std::u16string logName = entries.logfilename.empty() ? std::u16string(kDefaultLog) : entries.logfilename;
  std::optional<Encoding> encoding = encodingNamed(entries.encoding);

  // Refused before anything is written: an encoding the program does not know, and a name that,
  // saved, would come back as another name.
  std::u16string unstorable = encoding ? unstorableEntry(entries, logName, *encoding)
                                       : u"文字コードの設定「" + entries.encoding + u"」が違います（CP932 か UTF-8 にしてください）";
  if (!unstorable.empty()) {
    platform.showWarning(std::u16string(kCheckTitle), unstorable);
    platform.endProgram();
    return;
  }

  refuseLogOverInput(entries, logName);
  TextWriter log(logName);
  log.setEncoding(*encoding);

  std::u16string check = failedCheck(entries, fieldCount);
  if (!check.empty()) {
    log.close();
    platform.showWarning(std::u16string(kCheckTitle), check);
    platform.endProgram();
    return;
  }

  checkInputEncodings(entries.dbfilename, entries.templatePattern, *encoding, platform);
  ReplacementList list;
  loadMarkers(list, log, *encoding);

  Settings saved;
  saved.dbfilename = entries.dbfilename;
  saved.dbfieldnum = fieldCount;
  saved.temfilename_set = entries.templatePattern;
  saved.outfilename_set = entries.outputPattern;
  saved.logfilename = logName;
  saved.extextfile = list.extextfile;
  saved.encoding = encodingName(*encoding);
  writeini(std::u16string(INIFILENAME), saved);

  log.text(u"DB file       = ").text(entries.dbfilename).endLine();
  log.text(u"Field number  = ").number(fieldCount).endLine();
  log.text(u"Template file = ").text(entries.templatePattern).endLine();
  log.text(u"Out file      = ").text(entries.outputPattern).endLine();
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    log.text(u"EXtext file(").text(numtextUnsigned(k)).text(u")= ").text(list.extextfile[k]).endLine();
    log.text(u"EXtext src (").text(numtextUnsigned(k)).text(u")= ").text(list.extextsrc[k]).endLine();
  }
  log.line(u"");

  pagegen(entries.dbfilename, fieldCount, entries.templatePattern, entries.outputPattern, list, log,
          &platform, *encoding);
  log.close();
  platform.showMessage(u"変換終了確認", u"変換出力が終了しました。");
}

}  // namespace folimar
