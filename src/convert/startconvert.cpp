#include "convert/startconvert.h"

#include "convert/pagegen.h"
#include "convert/platform.h"
#include "convert/tables.h"
#include "settings/inifile.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/textfile.h"

namespace folimar {
namespace {

using namespace members;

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

void loadMarkers(ReplacementList& list, TextWriter& log) {
  Settings stored;
  readini(std::u16string(INIFILENAME), stored);
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    list.extextfile[k] = stored.extextfile[k];
    log.text(u"extextfile(").number(k).text(u") =").text(list.extextfile[k]).endLine();
    if (list.extextfile[k].empty()) continue;
    TextReader file(list.extextfile[k]);
    if (file.eof())
      throw Failure("置換テキストファイル" + quotedName(list.extextfile[k]) +
                    " が空です（1 行目に目印を書いてください）");
    list.extextsrc[k] = file.readLine();
    log.text(u"extextsrc(").number(k).text(u") =").text(list.extextsrc[k]).endLine();
  }
}

}  // namespace

void startconvert(const Entries& entries, Platform& platform) {
  double fieldCount = valnum(entries.fieldCount);
  std::u16string logName = entries.logfilename.empty() ? std::u16string(kDefaultLog) : entries.logfilename;
  TextWriter log(logName);

  std::u16string check = failedCheck(entries, fieldCount);
  if (!check.empty()) {
    log.close();
    platform.showWarning(std::u16string(kCheckTitle), check);
    platform.endProgram();
    return;
  }

  ReplacementList list;
  loadMarkers(list, log);

  Settings saved;
  saved.dbfilename = entries.dbfilename;
  saved.dbfieldnum = fieldCount;
  saved.temfilename_set = entries.templatePattern;
  saved.outfilename_set = entries.outputPattern;
  saved.logfilename = logName;
  saved.extextfile = list.extextfile;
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
          &platform);
  log.close();
  platform.showMessage(u"変換終了確認", u"変換出力が終了しました。");
}

}  // namespace folimar
