#include "convert/databasepass.h"

#include <cerrno>
#include <cstdint>
#include <map>
#include <set>
#include <utility>

#include "convert/inputfiles.h"
#include "convert/listnames.h"
#include "convert/listpages.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "convert/platform.h"
#include "files/stopwait.h"
#include "text/failure.h"
#include "text/number.h"

namespace folimar {
namespace {

using FileKey = FolderListings::FileKey;

FileKey keyOf(const FileStamp& stamp) { return {stamp.device, stamp.inode}; }

// What the pass looks at in each record's names: the templates the run reads and the pages that
// are there already, each by the file it is. A conversion's pass and a check's differ in what they
// look at beyond what stops the run.
class PassNames : public RecordVisitor {
public:
  bool readsFields() const override { return false; }

  void record(RecordWalk& walk) override {
    if (walk.templateNamedAfresh()) noteTemplate(walk);
    PagePlaces::Look look = notePage(walk);
    if (look.inPlaceFolder) writtenInPlace(walk, look);
  }

  void end(RecordWalk& walk) override { refusePagesOverTemplates(walk); }

protected:
  PassNames(const RunFiles& run, const LogFile& log, FolderListings& listings, PagePlaces places,
            WalkFailures& failures)
      : run_(run), templateFolder_(patternFolder(run.templatePattern)), outputFolder_(patternFolder(run.outputPattern)),
        logName_(log.name), logMissing_(log.missing), places_(std::move(places)), listings_(listings),
        failures_(failures) {}

  // A page's name that reaches a folder, at the page's name.
  virtual void pageIsFolder(const std::u16string& name) = 0;
  // A page that can only be written in place.
  virtual void writtenInPlace(RecordWalk& walk, const PagePlaces::Look& look) = 0;

private:
  using Page = FolderListings::Named;

  void noteTemplate(RecordWalk& walk) {
    const std::u16string& name = walk.templateName();
    // Most runs use one template, or a few in turn: its file is asked for when its name changes.
    if (haveTemplate_ && name == lastTemplate_) return;
    std::optional<FileStamp> stamp = templateFolder_.stamp(name);
    int error = errno;
    if (!stamp && error != ENOENT) throw Failure(quotedName(name) + " を開けません（" + systemReason(error) + "）");
    if (!stamp) throw Failure("テンプレート" + quotedName(name) + " がありません");
    if (stamp->directory) throw Failure(quotedName(name) + " を開けません（" + systemReason(EISDIR) + "）");
    walk.refuseLogAsTemplate(name, *stamp);
    if (stamp->regular && templates_.try_emplace(keyOf(*stamp), name).second)
      walk.reads().add("テンプレート", name, *stamp);
    lastTemplate_ = name;
    haveTemplate_ = true;
  }

  // What the page's name meets: for a check, where it goes and whether it is written in place.
  PagePlaces::Look notePage(RecordWalk& walk) {
    const std::u16string& name = walk.pageName();
    std::uint64_t record = walk.record();
    // Found here, before a page is written, rather than when the page is opened.
    if (name.empty())
      throw Failure("出力ファイル名が空のため、ファイルを作成できません（パターン" + quotedName(run_.outputPattern) +
                    "）");
    std::optional<FileStamp> listed;
    bool mayExist = listings_.look(outputFolder_, name, listed, record) != Listed::Free;
    PagePlaces::Look look = places_.look(outputFolder_, name, mayExist);
    if (logMissing_ && look.place == logMissing_) refusePageOverLog(name);
    // A page not there yet can be no file the run reads.
    if (!mayExist) return look;
    // A file the listing told by its inode: the listing keeps its record for the templates.
    if (listed) {
      walk.reads().refuse("出力ファイル", name, *listed);
      return look;
    }
    std::optional<FileStamp> stamp = outputFolder_.stamp(name);
    // A link to nothing at the page's name, leading to where the log is to be made.
    if (!stamp && logMissing_ && placeOfMissing(name) == logMissing_) refusePageOverLog(name);
    if (stamp && stamp->directory) pageIsFolder(name);
    if (!stamp || !stamp->regular) return look;
    walk.reads().refuse("出力ファイル", name, *stamp);
    pages_.try_emplace(keyOf(*stamp), Page{record, name});
    return look;
  }

  [[noreturn]] void refusePageOverLog(const std::u16string& name) const {
    throw Failure(sameFileRefusal("出力ファイル", name, "変換ログ", logName_));
  }

  // A page that a later record reads as its template.
  void refusePagesOverTemplates(const RecordWalk& walk) const {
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
      Failure failure("出力ファイル" + quotedName(page->name) + " は、この変換が読むテンプレート" + quotedName(name) +
                      " と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）");
      failures_.failed(failure, recordPlace(walk.run().dbfilename, numtextTrimmed(record), numtextTrimmed(record + 1)));
    }
  }

  const RunFiles& run_;
  // Where the names are opened, as the run opens them: no link leads a value out.
  Folder templateFolder_;
  Folder outputFolder_;
  std::u16string logName_;
  std::optional<Place> logMissing_;
  PagePlaces places_;
  FolderListings& listings_;
  WalkFailures& failures_;
  std::map<FileKey, std::u16string> templates_;
  std::map<FileKey, Page> pages_;
  std::u16string lastTemplate_;
  bool haveTemplate_ = false;
};

// The pass before a conversion: what writing the pages finds as it goes is left to it, and a stop
// the platform asks for ends the pass before the next record.
class ConversionNames final : public PassNames {
public:
  ConversionNames(const RunFiles& run, const LogFile& log, FolderListings& listings, Platform* platform,
                  WalkFailures& failures)
      : PassNames(run, log, listings, PagePlaces(false), failures), platform_(platform) {}

  bool goOn(RecordWalk&, bool more) override {
    if (more && platform_ && platform_->stopRequested()) throw Stopped();
    return true;
  }

private:
  // The conversion finds a folder when it opens the page, after the pages before it.
  void pageIsFolder(const std::u16string&) override {}
  void writtenInPlace(RecordWalk&, const PagePlaces::Look&) override {}

  Platform* platform_;
};

// The pass for a check, which must find without writing what the conversion would find as it writes.
class CheckNames final : public PassNames {
public:
  CheckNames(const RunFiles& run, const LogFile& log, FolderListings& listings, PassChecks& checks)
      : PassNames(run, log, listings, PagePlaces(true), checks), checks_(checks) {}

private:
  void pageIsFolder(const std::u16string& name) override {
    throw Failure("出力ファイル" + quotedName(name) + " を作成できません（" + systemReason(EISDIR) + "）");
  }
  void writtenInPlace(RecordWalk& walk, const PagePlaces::Look& look) override {
    checks_.warned("in-place", inPlaceWarning(*look.inPlaceFolder, walk.pageName(), look.why), walk.place());
  }

  PassChecks& checks_;
};

}  // namespace

DatabasePass passOverDatabase(const RunFiles& run, const TextWriter& log, Platform* platform) {
  DatabasePass pass;
  LogFile logFile{log.name(), log.stamp()};
  RecordWalk walk(run, logFile.name, logFile.stamp, &pass.spool);
  pass.pageFolders.removeAbandonedTemporaries();
  StopAtFirstFailure failures;
  ConversionNames names(run, logFile, pass.pageFolders, platform, failures);
  if (!run.list) {
    walk.walk(failures, {&names});
    return pass;
  }
  // A list template that cannot make a list stops the run before a page is written.
  readListTemplate(walk);
  ListNames lists(run, logFile.name, failures);
  walk.walk(failures, {&names, &lists});
  return pass;
}

void passOverDatabase(const RunFiles& run, const LogFile& log, PassChecks& checks) {
  FolderListings pageFolders;
  // A check reads a pipe's bytes as the conversion would: spooled first.
  Descriptor spool;
  RecordWalk walk(run, log.name, log.stamp, &spool);
  CheckNames names(run, log, pageFolders, checks);
  if (!run.list) {
    walk.walk(checks, {&names, &checks});
    return;
  }
  ListNames lists(run, log.name, checks);
  std::optional<ListLinesCheck> lines;
  try {
    lines.emplace(walk, readListTemplate(walk), checks);
  } catch (const Failure& failure) {
    checks.failed(failure, "一覧テンプレートファイル名");
  }
  if (lines) walk.walk(checks, {&names, &checks, &lists, &*lines});
  else walk.walk(checks, {&names, &checks, &lists});
}

}  // namespace folimar
