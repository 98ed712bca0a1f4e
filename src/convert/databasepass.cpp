#include "convert/databasepass.h"

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "convert/counter.h"
#include "convert/encodingcheck.h"
#include "convert/exchangetag.h"
#include "convert/fieldcount.h"
#include "convert/folderlisting.h"
#include "convert/inputfiles.h"
#include "convert/namepattern.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "convert/platform.h"
#include "files/spoolfile.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/csvitem.h"
#include "text/failure.h"
#include "text/shown.h"

namespace folimar {
namespace {

using FileKey = FolderListings::FileKey;

FileKey keyOf(const FileStamp& stamp) { return {stamp.device, stamp.inode}; }

using UsedFields = std::array<bool, kMaxIndex + 1>;

// Reads a record's items and decodes those the names are made from (all of them when used is
// null): only those are looked at, unless one holds a "<", which may bring in a tag for any other.
void readItems(TextReader& db, double fieldCount, Table& table, std::array<std::string, kMaxIndex + 1>& bytes,
               const UsedFields* used, PassChecks* checks) {
  bool all = used == nullptr;
  for (int i = 1; i <= fieldCount; ++i) {
    ItemEnd end = csvitem(db, bytes[i]);
    if (checks) checks->itemRead(i, end);
    if (!all && (*used)[i] && std::memchr(bytes[i].data(), '<', bytes[i].size()) != nullptr) all = true;
  }
  for (int i = 1; i <= fieldCount; ++i) {
    if (!all && !(*used)[i]) continue;
    table[i].clear();
    decodeAppend(db.encoding(), bytes[i], table[i]);
  }
}

struct Template {
  std::u16string name;
};

// The templates the run reads and the pages that are there already, each by the file it is.
class RunNames {
public:
  RunNames(const RunFiles& run, const LogFile& log, FolderListings& listings, bool checking)
      : run_(run), templateFolder_(patternFolder(run.templatePattern)), outputFolder_(patternFolder(run.outputPattern)),
        log_(log.stamp), logName_(log.name), logMissing_(log.missing), checking_(checking), places_(checking),
        listings_(listings) {}

  void noteTemplate(const std::u16string& name) {
    // Most runs use one template, or a few in turn: its file is asked for when its name changes.
    if (haveTemplate_ && name == lastTemplate_) return;
    std::optional<FileStamp> stamp = templateFolder_.stamp(name);
    int error = errno;
    if (!stamp && error != ENOENT) throw Failure(quotedName(name) + " を開けません（" + systemReason(error) + "）");
    if (!stamp) throw Failure("テンプレート" + quotedName(name) + " がありません");
    if (stamp->directory) throw Failure(quotedName(name) + " を開けません（" + systemReason(EISDIR) + "）");
    if (stamp->regular && stamp->sameFile(log_))
      throw Failure("テンプレート" + quotedName(name) + " は変換ログ" + quotedName(logName_) +
                    " と同じファイルです（テンプレートとして読めません）");
    if (stamp->regular && templates_.try_emplace(keyOf(*stamp), name).second) reads_.add("テンプレート", name, *stamp);
    lastTemplate_ = name;
    haveTemplate_ = true;
  }

  // What the page's name meets: for a check, where it goes and whether it is written in place.
  PagePlaces::Look notePage(const std::u16string& name, std::uint64_t record) {
    // Found here, before a page is written, rather than when the page is opened.
    if (name.empty())
      throw Failure("出力ファイル名が空のため、ファイルを作成できません（パターン" + quotedName(run_.outputPattern) + "）");
    std::optional<FileStamp> listed;
    bool mayExist = listings_.look(outputFolder_, name, listed, record) != Listed::Free;
    PagePlaces::Look look = places_.look(outputFolder_, name, mayExist);
    if (logMissing_ && look.place == logMissing_) refusePageOverLog(name);
    // A page not there yet can be no file the run reads.
    if (!mayExist) return look;
    // A file the listing told by its inode: the listing keeps its record for the templates.
    if (listed) {
      reads_.refuse("出力ファイル", name, *listed);
      return look;
    }
    std::optional<FileStamp> stamp = outputFolder_.stamp(name);
    // A link to nothing at the page's name, leading to where the log is to be made.
    if (!stamp && logMissing_ && placeOfMissing(name) == logMissing_) refusePageOverLog(name);
    // The conversion finds a folder when it opens the page, after the pages before it; a check must
    // find it without opening it.
    if (checking_ && stamp && stamp->directory)
      throw Failure("出力ファイル" + quotedName(name) + " を作成できません（" + systemReason(EISDIR) + "）");
    if (!stamp || !stamp->regular) return look;
    reads_.refuse("出力ファイル", name, *stamp);
    pages_.try_emplace(keyOf(*stamp), Page{record, name});
    return look;
  }

  [[noreturn]] void refusePageOverLog(const std::u16string& name) const {
    throw Failure(sameFileRefusal("出力ファイル", name, "変換ログ", logName_));
  }

  // A page that a later record reads as its template.
  void refusePagesOverTemplates(const std::u16string& dbfilename, PassChecks* checks) const {
    std::set<FileKey> templateFiles;
    for (const auto& entry : templates_) templateFiles.insert(entry.first);
    std::map<FileKey, FolderListings::Named> listed = listings_.named(templateFiles);
    for (const auto& [key, name] : templates_) {
      const Page* page = nullptr;
      if (auto asked = pages_.find(key); asked != pages_.end()) page = &asked->second;
      if (auto found = listed.find(key); found != listed.end() && (!page || found->second.record < page->record))
        page = &found->second;
      if (!page) continue;
      double record = static_cast<double>(page->record);
      Failure failure("出力ファイル" + quotedName(page->name) + " は、この変換が読むテンプレート" +
                      quotedName(name) + " と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）");
      std::string place = recordPlace(dbfilename, numtextTrimmed(record), numtextTrimmed(record + 1));
      if (!checks) rethrowWithPlace(failure, place);
      checks->failed(failure, place);
    }
  }

  InputFiles& reads() { return reads_; }

private:
  using Page = FolderListings::Named;

  const RunFiles& run_;
  // Where the names are opened, as the run opens them: no link leads a value out.
  Folder templateFolder_;
  Folder outputFolder_;
  FileStamp log_;
  std::u16string logName_;
  std::optional<Place> logMissing_;
  bool checking_;
  PagePlaces places_;
  InputFiles reads_;
  FolderListings& listings_;
  std::map<FileKey, std::u16string> templates_;
  std::map<FileKey, Page> pages_;
  std::u16string lastTemplate_;
  bool haveTemplate_ = false;
};

// The pass for a conversion when checks is null, which stops at the first failure; for a check
// otherwise.
DatabasePass walkDatabase(const RunFiles& run, const LogFile& log, Platform* platform, PassChecks* checks) {
  refuseFieldCountBelowOne(run.fieldCount);

  DatabasePass pass;
  TextReader file(run.dbfilename, run.encoding);
  FileStamp dbStamp = file.stamp();
  // A pipe's byte-order mark is seen only here, where its bytes are read.
  refuseByteOrderMark(file, "データベース");
  std::optional<TextReader> spooled;
  if (!dbStamp.regular) {
    pass.spool = spoolRest(file, "データベース");
    spooled.emplace(run.dbfilename, readSpoolAgain(pass.spool), run.encoding);
  }
  TextReader& db = spooled ? *spooled : file;

  if (!checks) pass.pageFolders.removeAbandonedTemporaries();
  RunNames names(run, log, pass.pageFolders, checks != nullptr);
  names.reads().add("データベース", run.dbfilename, dbStamp);
  names.reads().addName("設定ファイル", keys::INIFILENAME);
  for (int k = 1; k <= keys::EXTEXTMAX; ++k)
    names.reads().addName("置換テキストファイル", run.replacements.extextfile[k]);
  names.reads().add("変換ログ", log.name, log.stamp);

  Table titles;
  Table fields;
  std::array<std::string, kMaxIndex + 1> bytes;
  NamePattern output(run.outputPattern);
  NamePattern templ(run.templatePattern);
  // A check looks at every item; a conversion's pass only at what the names are made from.
  UsedFields used{};
  bool allFields = checks != nullptr || !output.markFields(used) || !templ.markFields(used);
  try {
    refuseFieldCountAboveTable(run.fieldCount);
    if (checks) readItems(db, run.fieldCount, titles, bytes, nullptr, checks);
    else for (int i = 1; i <= run.fieldCount; ++i) csvitem(db, bytes[i]);
  } catch (const Failure& failure) {
    if (!checks) rethrowWithPlace(failure, titlePlace(run.dbfilename));
    checks->failed(failure, titlePlace(run.dbfilename));
    return pass;
  }

  Counter lineCounter(1);
  Counter recordCounter(0);
  while (!db.eof()) {
    if (platform && platform->stopRequested()) {
      pass.stopped = true;
      return pass;
    }
    lineCounter.next();
    recordCounter.next();
    fields[0] = recordCounter.text();
    try {
      readItems(db, run.fieldCount, fields, bytes, allFields ? nullptr : &used, checks);
    } catch (const Failure& failure) {
      if (!checks) rethrowWithPlace(failure, recordPlace(run.dbfilename, fields[0], lineCounter.text()));
      // The database ends within this record: no further record can be read.
      checks->failed(failure, recordPlace(run.dbfilename, fields[0], lineCounter.text()));
      break;
    }
    try {
      std::u16string outputName = output.expand(fields);
      checkExpandedName(run.outputPattern, outputName);
      std::u16string templateName = templ.expand(fields);
      // The same name for every record passes or fails at the first, and is the same file.
      if (!templ.constant() || recordCounter.value() == 1) {
        checkExpandedName(run.templatePattern, templateName);
        names.noteTemplate(templateName);
      }
      PagePlaces::Look page = names.notePage(outputName, static_cast<std::uint64_t>(recordCounter.value()));
      if (checks && page.inPlaceFolder) {
        checks->warned("in-place", inPlaceWarning(*page.inPlaceFolder, outputName, page.why),
                       recordPlace(run.dbfilename, fields[0], lineCounter.text()));
      }
      if (checks) checks->record(titles, fields, lineCounter.text(), outputName, templateName);
    } catch (const Failure& failure) {
      if (!checks) rethrowWithPlace(failure, recordPlace(run.dbfilename, fields[0], lineCounter.text()));
      checks->failed(failure, recordPlace(run.dbfilename, fields[0], lineCounter.text()));
    }
  }
  names.refusePagesOverTemplates(run.dbfilename, checks);
  return pass;
}

}  // namespace

DatabasePass passOverDatabase(const RunFiles& run, const TextWriter& log, Platform* platform) {
  return walkDatabase(run, LogFile{log.name(), log.stamp()}, platform, nullptr);
}

void passOverDatabase(const RunFiles& run, const LogFile& log, PassChecks& checks) {
  walkDatabase(run, log, nullptr, &checks);
}

}  // namespace folimar
