#include "convert/pagegen.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "convert/databasepass.h"
#include "convert/encodingcheck.h"
#include "convert/folderlisting.h"
#include "convert/listpages.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "convert/platform.h"
#include "convert/tagplan.h"
#include "convert/templateline.h"
#include "files/filewatch.h"
#include "files/folder.h"
#include "files/keptlines.h"
#include "files/lateclose.h"
#include "files/pagewriter.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/textops.h"

namespace folimar {
namespace {

void logDbLine(TextWriter& log, const std::u16string& line) {
  // The count as a number item: sign position, digits, one space.
  log.bytes("========== DB Line: ").text(line).bytes("  ==========").endLine();
  log.line(u"");
}

// "Title( 1) = " and so on, made once for the run rather than for every item: ASCII, the same in
// either encoding.
std::vector<std::string> itemLabels(std::u16string_view label, double fieldCount) {
  std::vector<std::string> labels(1);
  for (int i = 1; i <= fieldCount && i <= kMaxIndex; ++i)
    labels.push_back(codepage::toUtf8(std::u16string(label) + u"(" + numtext(i) + u") = "));
  return labels;
}

// A template line with its bytes for the log, both made when the line is first met.
struct PreparedLine {
  bool ready = false;
  std::string bytes;
  TemplateLine line;
};

// The page generation as a reader of the records: each record's items and names into the log,
// and its page from its template. What it keeps from one record to the next: the template's lines
// while the file is unchanged, prepared, the replacement-text files and the log's template line
// statements.
class PageRun final : public RecordVisitor {
public:
  PageRun(const RunFiles& run, const Table& fields, TextWriter& log, Platform* platform, FolderListings* pageFolders,
          std::optional<std::uint64_t> databaseSize, ListPages* lists)
      : lists_(lists), encoding_(run.encoding), templateFolder_(patternFolder(run.templatePattern)),
        outputFolder_(patternFolder(run.outputPattern)), pageFolders_(pageFolders), log_(log), platform_(platform),
        templateLines_(watch_, run.encoding), expander_(run.replacements, watch_, run.encoding, run.escape),
        values_(fields, run.encoding), titleLabels_(itemLabels(u"Title", run.fieldCount)),
        fieldLabels_(itemLabels(u"Field", run.fieldCount)), startTime_(currentTime()) {
    progress_.databaseSize = databaseSize;
  }

  bool goOn(RecordWalk&, bool) override {
    log_.line(u"");
    // Between pages, so that a stopped run leaves whole pages and a log that ends with the last.
    if (!platform_ || !platform_->stopRequested()) return true;
    stopped_ = true;
    return false;
  }

  void recordBegins(RecordWalk& walk) override {
    if (walk.record() == 0) {
      logDbLine(log_, walk.line());
      log_.text(u"Title(").text(numtext(0)).text(u") = ").text(walk.titles()[0]).endLine();
      return;
    }
    logDbLine(log_, walk.line());
    values_.forget();
    log_.bytes("Field( 0) = ").text(walk.fields()[0]).endLine();
  }

  // The items go into the log as the database holds them, and so into the encoded values.
  void itemsRead(RecordWalk& walk) override {
    bool titles = walk.record() == 0;
    const std::vector<std::string>& labels = titles ? titleLabels_ : fieldLabels_;
    for (int i = 1; i <= walk.itemsRead(); ++i) {
      if (!titles) values_.store(static_cast<std::size_t>(i), walk.item(i));
      log_.bytes(labels[static_cast<std::size_t>(i)]).bytes(walk.item(i)).endLine();
    }
  }

  void pageNamed(RecordWalk& walk) override {
    log_.bytes("Out file (after exchange) = ").text(walk.pageName()).endLine();
  }
  void templateNamed(RecordWalk& walk) override {
    log_.bytes("Template file (after exchange) = ").text(walk.templateName()).endLine();
  }

  void record(RecordWalk& walk) override {
    FileWatch::Round round(watch_);
    writePage(walk);
    pagesWritten_ = walk.record();
    if (!platform_) return;
    progress_.pagesWritten = pagesWritten_;
    progress_.bytesRead = walk.bytesRead();
    platform_->progress(progress_);
  }

  void end(RecordWalk& walk) override {
    // After every record page, so that a list's links reach pages that are there.
    if (lists_) lists_->write(walk, log_);
    log_.line(u"====================");
    log_.text(u"Start time = ").text(startTime_).endLine();
    log_.text(u"End   time = ").text(currentTime()).endLine();
  }

  Outcome outcome() const { return {stopped_ ? Outcome::Kind::Stopped : Outcome::Kind::Done, {}, pagesWritten_}; }

private:
  // "*** Templete line = " and the count as a number item: ASCII, the same in either encoding.
  const std::string& lineStatement(std::size_t count) {
    while (lineStatements_.size() <= count) {
      std::u16string text = u"*** Templete line = " + numtext(static_cast<double>(lineStatements_.size())) + u" ";
      lineStatements_.push_back(codepage::toUtf8(text));
    }
    return lineStatements_[count];
  }

  // The template as it is now; a file read afresh is one the pages may not be written over.
  const std::vector<std::u16string>& templateLines(RecordWalk& walk) {
    const std::u16string& name = walk.templateName();
    auto check = [&](TextReader& file, const FileStamp& stamp) {
      walk.refuseLogAsTemplate(name, stamp);
      refuseByteOrderMark(file, "テンプレート");
    };
    if (templateLines_.read(templateFolder_, name, check) == KeptLines::Reading::Afresh)
      walk.reads().add("テンプレート", name, templateLines_.stamp());
    return templateLines_.lines();
  }

  void writePage(RecordWalk& walk) {
    const std::u16string& templateName = walk.templateName();
    const std::u16string& outputName = walk.pageName();
    const std::vector<std::u16string>& lines = templateLines(walk);
    std::vector<PreparedLine>& preparedLines = prepared_.of(templateLines_);
    auto notAnInput = [&](const FileStamp& stamp) { walk.reads().refuse("出力ファイル", outputName, stamp); };
    Listed listed = pageFolders_ ? pageFolders_->look(outputFolder_, outputName) : Listed::Unknown;
    PageWriter writer(outputFolder_, outputName, notAnInput, listed);
    TextWriter& page = writer.text();
    page.setEncoding(encoding_);

    for (std::size_t index = 0; index < lines.size(); ++index) {
      const std::u16string& line = lines[index];
      PreparedLine& prepared = preparedLines[index];
      if (!prepared.ready) {
        prepared.bytes = encode(encoding_, line);
        prepared.line = expander_.meet(line);
        prepared.ready = true;
      }
      log_.bytes(lineStatement(index + 1)).endLine();
      log_.bytes("  Line$ org = ").bytes(prepared.bytes).endLine();
      try {
        if (expander_.expand(prepared.line, line, walk.titles(), values_, out_, page, log_)) continue;
        // Encoded once for the page and the log.
        page.bytes(out_).endLine();
        log_.bytes("  Line$ out = ").bytes(out_).endLine();
      } catch (const Failure& failure) {
        rethrowWithPlace(failure, "テンプレート" + quotedName(templateName) + " の " +
                                      codepage::toUtf8(numtextTrimmed(static_cast<double>(index + 1))) + " 行目");
      }
    }
    writer.commit();
  }

  ListPages* lists_;
  Encoding encoding_;
  Folder templateFolder_;
  Folder outputFolder_;
  // The page folders as they were before the run, when a look at the database listed them.
  FolderListings* pageFolders_;
  TextWriter& log_;
  Platform* platform_;
  FileWatch watch_;
  KeptLines templateLines_;
  PerLine<PreparedLine> prepared_;
  LineExpander expander_;
  EncodedTable values_;
  std::vector<std::string> titleLabels_;
  std::vector<std::string> fieldLabels_;
  std::vector<std::string> lineStatements_;
  std::string out_;
  std::u16string startTime_;
  Progress progress_;
  std::uint64_t pagesWritten_ = 0;
  bool stopped_ = false;
};

}  // namespace

Outcome pagegen(const RunFiles& run, TextWriter& log, Platform* platform, DatabasePass* before) {
  // The files the run replaced are closed by the time it ends.
  lateclose::DrainAtEnd drain;
  RecordWalk walk(run, log.name(), log.stamp(), before ? &before->spool : nullptr);
  // The items go into the log as the database holds them.
  log.setEncoding(run.encoding);
  std::optional<ListPages> lists;
  if (run.list) lists.emplace(walk);
  PageRun pages(run, walk.fields(), log, platform, before ? &before->pageFolders : nullptr, walk.databaseSize(),
                lists ? &*lists : nullptr);
  StopAtFirstFailure failures;
  if (lists) walk.walk(failures, {&pages, &*lists});
  else walk.walk(failures, {&pages});
  return pages.outcome();
}

}  // namespace folimar
