#include "convert/startconvert.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include "convert/databasepass.h"
#include "convert/encodingcheck.h"
#include "convert/extextblock.h"
#include "convert/pagegen.h"
#include "convert/platform.h"
#include "convert/replacementmarker.h"
#include "convert/runlog.h"
#include "convert/settingsstore.h"
#include "convert/tagsyntax.h"
#include "convert/tagtable.h"
#include "files/runlock.h"
#include "files/stopwait.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "settings/encodingkey.h"
#include "settings/escapekey.h"
#include "settings/inifile.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"

namespace folimar {
namespace {

using namespace keys;

// The slot names of the run, and each named file's first line as its marker.
ReplacementList readMarkers(const Entries& entries, const Settings& stored, Encoding encoding) {
  ReplacementList list;
  list.extextfile = extextNames(entries, stored);
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (!list.extextfile[k].empty()) list.extextsrc[k] = readMarker(list.extextfile[k], encoding);
  return list;
}

void logMarkers(const ReplacementList& list, TextWriter& log) {
  for (int k = 1; k <= EXTEXTMAX; ++k) {
    log.text(u"extextfile(").number(k).text(u") =").text(list.extextfile[k]).endLine();
    if (!list.extextfile[k].empty()) log.text(u"extextsrc(").number(k).text(u") =").text(list.extextsrc[k]).endLine();
  }
}

// A run refused before it wrote takes away the log it made, so the folder is as it was.
void discardIfMade(const TextWriter& log) {
  if (log.created()) ::unlink(fileSystemName(log.name()).c_str());
}

Outcome convert(const RunRequest& request, double fieldCount, const std::u16string& logName, Encoding encoding,
                Escape escape, Platform& platform) {
  const Entries& entries = request.entries;
  SettingsStore settings(request.stored);
  checkSettingsEncoding(platform);
  checkInputEncodings(entries.dbfilename, entries.templatePattern, encoding, platform);
  const StoredSettings& stored = settings.current();
  ListSettings list = listSettingsOf(entries.list, stored.values.list);
  std::optional<ListRun> listRun;
  if (std::u16string refusal = listRefusal(list, encoding); !refusal.empty())
    return {Outcome::Kind::SettingsError, refusal, 0};
  if (std::u16string refusal = sortColumnRefusal(list, fieldCount); !refusal.empty())
    return {Outcome::Kind::SettingsError, refusal, 0};
  if (!list.lstfilename.empty())
    listRun = ListRun{list.lstfilename, list.lstoutfilename, *sortColumnNamed(list.lstsortnum),
                      listOrderNamed(list.lstsortorder) == ListOrder::Descending};
  RunFiles run{entries.dbfilename,
               fieldCount,
               entries.templatePattern,
               entries.outputPattern,
               readMarkers(entries, stored.values, encoding),
               encoding,
               escape,
               listRun};
  refuseLogOverInput(entries, logName, stored);
  // Opened without emptying it: a run refused from here on leaves the last run's log as it was.
  TextWriter log(logName, TextWriter::Open::Locked);
  DatabasePass pass;
  try {
    pass = passOverDatabase(run, log, &platform);
  } catch (...) {
    discardIfMade(log);
    throw;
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
  // What the list page window saved is kept where this run's entries do not replace it.
  saved.list = list;
  // A "$$$.ini" that is one of these is kept whatever it looks like.
  std::vector<FileStamp> runFiles{log.stamp()};
  for (const std::u16string* name : {&entries.dbfilename, &entries.templatePattern})
    if (std::optional<FileStamp> stamp = stampOfName(*name)) runFiles.push_back(*stamp);
  for (int k = 1; k <= EXTEXTMAX; ++k)
    if (std::optional<FileStamp> stamp = stampOfName(run.replacements.extextfile[k])) runFiles.push_back(*stamp);
  auto inUse = [&](const FileStamp& stamp) {
    return std::ranges::any_of(runFiles, [&](const FileStamp& file) { return file.sameFile(stamp); });
  };
  // A run that saves is refused by writeini, which says why; one that does not is told here.
  if (request.save == SaveEntries::No && settings.clearStaleRewrite(inUse) == StaleRewrite::Kept)
    platform.showWarning(u"一時ファイル", keptRewriteWarning(kSettingsFile));
  try {
    if (request.save == SaveEntries::Yes) settings.save(saved, inUse);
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

  Outcome end = pagegen(run, log, &platform, &pass);
  log.close();
  return end;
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

Outcome startconvert(const RunRequest& request, Platform& platform) {
  PageCount counted(platform);
  const Entries& entries = request.entries;
  try {
    // Every check of the entries comes before a file is touched, so a refused run leaves the log
    // and pages of the last good one as they were.
    std::u16string refusal = entriesRefusal(entries);
    if (!refusal.empty()) return {Outcome::Kind::SettingsError, refusal, 0};
    // The encoding's and the escape's names passed the checks.
    return convert(request, valnum(entries.fieldCount), logNameOf(entries), *encodingNamed(entries.encoding),
                   *escapeNamed(entries.escape), counted);
  } catch (const Busy& busy) {
    return {Outcome::Kind::Busy, codepage::fromUtf8(busy.what()), 0};
  } catch (const Stopped&) {
    return {Outcome::Kind::Stopped, {}, counted.pages};
  } catch (...) {
    return {Outcome::Kind::Failed, failureText(), counted.pages};
  }
}

}  // namespace folimar
