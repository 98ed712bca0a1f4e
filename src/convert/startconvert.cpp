#include "convert/startconvert.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "convert/databasepass.h"
#include "convert/encodingcheck.h"
#include "convert/extextblock.h"
#include "convert/inputfiles.h"
#include "convert/pagegen.h"
#include "convert/platform.h"
#include "convert/runlock.h"
#include "convert/tagsyntax.h"
#include "convert/tagtable.h"
#include "settings/encodingkey.h"
#include "settings/escapekey.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/stopwait.h"
#include "text/textfile.h"

namespace folimar {
namespace {

using namespace keys;
using namespace tags;

constexpr std::u16string_view kDefaultLog = u"$$$.log";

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
    std::u16string message = unstorableValue(u"置換テキストファイル" + numtextTrimmed(k), *entries.extextfile[k], encoding);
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

// Opening the log empties it, so it must not be a file the run reads. A template named by a
// pattern with tags is known only per record; the page generation checks those.
void refuseLogOverInput(const Entries& entries, const std::u16string& logName) {
  InputFiles inputs;
  inputs.addName("データベース", entries.dbfilename);
  Settings stored;
  // Read only when it is there: a missing settings file is made after the checks, as always.
  if (stampOfName(INIFILENAME)) {
    readini(kSettingsFile, stored);
    inputs.addName("設定ファイル", INIFILENAME);
  }
  for (const std::u16string& name : extextNames(entries, stored)) inputs.addName("置換テキストファイル", name);
  if (firstTag(entries.templatePattern) == std::u16string_view::npos) inputs.addName("テンプレート", entries.templatePattern);
  inputs.refuseName("変換ログ", logName);
}

std::u16string readMarker(const std::u16string& fileName, Encoding encoding) {
  TextReader file(fileName, encoding);
  refuseByteOrderMark(file, "置換テキストファイル");
  if (file.eof()) throw Failure("置換テキストファイル" + quotedName(fileName) + " が空です（1 行目に目印を書いてください）");
  std::u16string marker = file.readLine();
  // An empty marker matches no line, so the block would silently never be used.
  if (marker.empty())
    throw Failure("置換テキストファイル" + quotedName(fileName) + " の 1 行目が空です" +
                  "（1 行目は目印です。テンプレートに書いた目印をその行に書いてください）");
  // Lines end at CR: a file saved with LF alone is one line, and its marker would never match.
  if (marker.find(u'\n') != std::u16string::npos)
    throw Failure("置換テキストファイル" + quotedName(fileName) +
                  " の目印に LF があるため、目印が見つかりません（改行を CR LF にして保存してください）");
  return marker;
}

namespace {

// The slot names of the run, and each named file's first line as its marker.
ReplacementList readMarkers(const Entries& entries, Encoding encoding) {
  ReplacementList list;
  Settings stored;
  readini(kSettingsFile, stored);
  list.extextfile = extextNames(entries, stored);
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (!list.extextfile[k].empty()) list.extextsrc[k] = readMarker(list.extextfile[k], encoding);
  return list;
}

void logMarkers(const ReplacementList& list, TextWriter& log) {
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    log.text(u"extextfile(").number(k).text(u") =").text(list.extextfile[k]).endLine();
    if (!list.extextfile[k].empty())
      log.text(u"extextsrc(").number(k).text(u") =").text(list.extextsrc[k]).endLine();
  }
}

// A run refused before it wrote takes away the log it made, so the folder is as it was.
void discardIfMade(const TextWriter& log) {
  if (log.created()) ::unlink(fileSystemName(log.name()).c_str());
}

Outcome convert(const Entries& entries, double fieldCount, const std::u16string& logName, Encoding encoding,
                Escape escape, Platform& platform, SaveEntries save) {
  FolderLock lock;
  checkSettingsEncoding(platform);
  checkInputEncodings(entries.dbfilename, entries.templatePattern, encoding, platform);
  RunFiles run{entries.dbfilename, fieldCount, entries.templatePattern, entries.outputPattern,
               readMarkers(entries, encoding), encoding};
  refuseLogOverInput(entries, logName);
  // Opened without emptying it: a run refused from here on leaves the last run's log as it was.
  TextWriter log(logName, TextWriter::Open::Locked);
  DatabasePass pass;
  try {
    pass = passOverDatabase(run, log, &platform);
  } catch (...) {
    discardIfMade(log);
    throw;
  }
  if (pass.stopped) {
    discardIfMade(log);
    return {Outcome::Kind::Stopped, {}, 0};
  }
  Settings saved;
  saved.dbfilename = entries.dbfilename;
  saved.dbfieldnum = fieldCount;
  saved.temfilename = entries.templatePattern;
  saved.outfilename = entries.outputPattern;
  saved.logfilename = logName;
  saved.extextfile = run.replacements.extextfile;
  saved.encoding = encodingName(encoding);
  saved.escape = escapeName(escape);
  // Read under the lock: the list page window may have saved its entries just before.
  Settings stored;
  readini(kSettingsFile, stored);
  saved.list = listSettingsOf(entries.list, stored.list);
  // Under the lock no other rewrite is under way: a "$$$.ini" may be what a killed one left.
  std::vector<FileStamp> runFiles{log.stamp()};
  for (const std::u16string* name : {&entries.dbfilename, &entries.templatePattern})
    if (std::optional<FileStamp> stamp = stampOfName(*name)) runFiles.push_back(*stamp);
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (std::optional<FileStamp> stamp = stampOfName(run.replacements.extextfile[k])) runFiles.push_back(*stamp);
  auto inUse = [&](const FileStamp& stamp) {
    return std::ranges::any_of(runFiles, [&](const FileStamp& file) { return file.sameFile(stamp); });
  };
  // A run that saves is refused by writeini, which says why; one that does not is told here.
  if (removeStaleRewrite(kSettingsFile, inUse) == StaleRewrite::Kept && save == SaveEntries::No)
    platform.showWarning(u"一時ファイル", keptRewriteWarning(kSettingsFile));
  try {
    if (save == SaveEntries::Yes) writeini(kSettingsFile, saved);
  } catch (const Failure&) {
    discardIfMade(log);
    throw;
  }
  // Emptied only now: a settings file that cannot be rewritten leaves the last run's log.
  log.empty();
  log.setEncoding(encoding);
  logMarkers(run.replacements, log);

  log.text(u"DB file       = ").text(entries.dbfilename).endLine();
  log.text(u"Field number  = ").number(fieldCount).endLine();
  log.text(u"Template file = ").text(entries.templatePattern).endLine();
  log.text(u"Out file      = ").text(entries.outputPattern).endLine();
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    log.text(u"EXtext file(").text(numtextTrimmed(k)).text(u")= ").text(run.replacements.extextfile[k]).endLine();
    log.text(u"EXtext src (").text(numtextTrimmed(k)).text(u")= ").text(run.replacements.extextsrc[k]).endLine();
  }
  log.line(u"");

  PagegenEnd end = pagegen(entries.dbfilename, fieldCount, entries.templatePattern, entries.outputPattern,
                           run.replacements, log, &platform, encoding, &pass, escape);
  log.close();
  return {end.stopped ? Outcome::Kind::Stopped : Outcome::Kind::Done, {}, end.pagesWritten};
}

// Passes everything on, and keeps the count of pages written, which a failure would take with it.
class PageCount final : public Platform {
public:
  explicit PageCount(Platform& platform) : platform_(platform) {}
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    platform_.showWarning(title, text);
  }
  void progress(const Progress& progress) override {
    pages = progress.pagesWritten;
    platform_.progress(progress);
  }
  bool stopRequested() override { return platform_.stopRequested(); }

  std::uint64_t pages = 0;

private:
  Platform& platform_;
};

}  // namespace

std::u16string logNameOf(const Entries& entries) {
  return entries.logfilename.empty() ? std::u16string(kDefaultLog) : entries.logfilename;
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

Outcome startconvert(const Entries& entries, Platform& platform, SaveEntries save) {
  PageCount counted(platform);
  try {
    // Every check of the entries comes before a file is touched, so a refused run leaves the log
    // and pages of the last good one as they were.
    std::u16string refusal = entriesRefusal(entries);
    if (!refusal.empty()) return {Outcome::Kind::SettingsError, refusal, 0};
    // The encoding's and the escape's names passed the checks.
    return convert(entries, valnum(entries.fieldCount), logNameOf(entries), *encodingNamed(entries.encoding),
                   *escapeNamed(entries.escape), counted, save);
  } catch (const Busy& busy) {
    return {Outcome::Kind::Busy, codepage::fromUtf8(busy.what()), 0};
  } catch (const Stopped&) {
    return {Outcome::Kind::Stopped, {}, counted.pages};
  } catch (...) {
    return {Outcome::Kind::Failed, failureText(), counted.pages};
  }
}

}  // namespace folimar
