#include "convert/pagegen.h"

#include <optional>
#include <vector>

#include "convert/counter.h"
#include "convert/databasepass.h"
#include "convert/encodingcheck.h"
#include "convert/exchangetag.h"
#include "convert/extextblock.h"
#include "convert/fieldcount.h"
#include "convert/inputfiles.h"
#include "convert/namepattern.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "convert/platform.h"
#include "convert/tagplan.h"
#include "convert/tagsyntax.h"
#include "files/keptlines.h"
#include "files/pagewriter.h"
#include "files/spoolfile.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/csvitem.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"
#include "text/textops.h"

namespace folimar {
namespace {

void logDbLine(TextWriter& log, const Counter& lineCounter) {
  // The count as a number item: sign position, digits, one space.
  log.bytes("========== DB Line: ").text(lineCounter.text()).bytes("  ==========").endLine();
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

// The items go into the table, and their bytes, as the database holds them, into the log and
// the encoded values; each entry keeps its storage from record to record.
void readItems(TextReader& db, double fieldCount, Table& table, EncodedTable& values,
               const std::vector<std::string>& labels, TextWriter& log, std::string& bytes) {
  for (int i = 1; i <= fieldCount; ++i) {
    csvitem(db, bytes);
    table[i].clear();
    decodeAppend(db.encoding(), bytes, table[i]);
    values.store(static_cast<std::size_t>(i), bytes);
    log.bytes(labels[i]).bytes(bytes).endLine();
  }
}

// A template line and what stays the same for it from record to record: its bytes for the log,
// whether a replacement marker is in it, the line with its title tags expanded, planned for its
// field tags, and the blocks built around its markers; made when first needed, so that a failing
// title tag fails at its own line.
struct PreparedLine {
  bool ready = false;
  std::string bytes;
  bool hasMarker = false;
  std::optional<TagPlan> fields;
  LineBlocks blocks;
};

// What a run keeps from one record to the next: the template's lines while the file is
// unchanged, prepared, the replacement-text files, the log's template line statements, and the
// files it reads, which no page may be.
struct RunState {
  RunState(std::u16string_view templatePattern, std::u16string_view outputPattern, Encoding encoding, Escape escape)
      : encoding(encoding), escape(escape), templateFolder(patternFolder(templatePattern)), outputFolder(patternFolder(outputPattern)),
        templateLines(watch, encoding), replacementFiles(watch, encoding) {}

  Encoding encoding;
  Escape escape;
  Folder templateFolder;
  Folder outputFolder;
  // The page folders as they were before the run, when a look at the database listed them.
  FolderListings* pageFolders = nullptr;
  FileWatch watch;
  KeptLines templateLines;
  PerLine<PreparedLine> prepared;
  ReplacementFiles replacementFiles;
  InputFiles inputs;
  FileStamp logFile;
  std::vector<std::string> lineStatements;
  std::string itemBytes;
  std::string out;

  // "*** Templete line = " and the count as a number item: ASCII, the same in either encoding.
  const std::string& lineStatement(std::size_t count) {
    while (lineStatements.size() <= count) {
      std::u16string text = u"*** Templete line = " + numtext(static_cast<double>(lineStatements.size())) + u" ";
      lineStatements.push_back(codepage::toUtf8(text));
    }
    return lineStatements[count];
  }
};

void prepare(PreparedLine& prepared, const std::u16string& line, const ReplacementList& replacements,
             Encoding encoding) {
  prepared.bytes = encode(encoding, line);
  prepared.hasMarker = false;
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
    const std::u16string& marker = replacements.extextsrc[k];
    if (!marker.empty() && instr(1, line, marker) != 0) prepared.hasMarker = true;
  }
  prepared.ready = true;
}

// The template as it is now; a file read afresh is one the pages may not be written over.
const std::vector<std::u16string>& templateLines(const std::u16string& templateName, const TextWriter& log,
                                                 RunState& run) {
  // The log grows while it is written: read as a template, it would be read as it grows.
  auto check = [&](TextReader& file, const FileStamp& stamp) {
    if (stamp.sameFile(run.logFile)) {
      throw Failure("テンプレート" + quotedName(templateName) + " は変換ログ" + quotedName(log.name()) +
                    " と同じファイルです（テンプレートとして読めません）");
    }
    refuseByteOrderMark(file, "テンプレート");
  };
  if (run.templateLines.read(run.templateFolder, templateName, check) == KeptLines::Reading::Afresh)
    run.inputs.add("テンプレート", templateName, run.templateLines.stamp());
  return run.templateLines.lines();
}

void writePage(const std::u16string& templateName, const std::u16string& outputName,
               const ReplacementList& replacements, const Table& titles, EncodedTable& fieldValues,
               TextWriter& log, RunState& run) {
  const Table& fields = fieldValues.table();
  const std::vector<std::u16string>& lines = templateLines(templateName, log, run);
  std::vector<PreparedLine>& preparedLines = run.prepared.of(run.templateLines);
  auto notAnInput = [&](const FileStamp& stamp) { run.inputs.refuse("出力ファイル", outputName, stamp); };
  Listed listed = run.pageFolders ? run.pageFolders->look(run.outputFolder, outputName) : Listed::Unknown;
  PageWriter writer(run.outputFolder, outputName, notAnInput, listed);
  TextWriter& page = writer.text();
  page.setEncoding(run.encoding);

  for (std::size_t index = 0; index < lines.size(); ++index) {
    const std::u16string& line = lines[index];
    PreparedLine& prepared = preparedLines[index];
    if (!prepared.ready) prepare(prepared, line, replacements, run.encoding);
    log.bytes(run.lineStatement(index + 1)).endLine();
    log.bytes("  Line$ org = ").bytes(prepared.bytes).endLine();
    try {
      if (prepared.hasMarker &&
          extextblock(line, replacements, titles, fields, page, log, run.replacementFiles, prepared.blocks,
                      run.escape))
        continue;
      if (!prepared.fields) {
        prepared.fields.emplace(exchangetag(line, tags::kTitleOpener, tags::TAGOUT, titles, run.escape),
                                tags::kFieldOpener, tags::TAGOUT, run.encoding, run.escape);
      }
      // Encoded once for the page and the log.
      run.out.clear();
      prepared.fields->appendEncoded(fieldValues, run.out);
      page.bytes(run.out).endLine();
      log.bytes("  Line$ out = ").bytes(run.out).endLine();
    } catch (const Failure& failure) {
      rethrowWithPlace(failure, "テンプレート" + quotedName(templateName) + " の " +
                                    codepage::toUtf8(numtextTrimmed(static_cast<double>(index + 1))) + " 行目");
    }
  }
  writer.commit();
}

}  // namespace

PagegenEnd pagegen(const std::u16string& dbfilename, double fieldCount,
                   const std::u16string& templatePattern, const std::u16string& outputPattern,
                   const ReplacementList& replacements, TextWriter& log, Platform* platform,
                   Encoding encoding, DatabasePass* before, Escape escape) {
  refuseFieldCountBelowOne(fieldCount);

  TextReader db = before && before->spool.valid() ? TextReader(dbfilename, readSpoolAgain(before->spool), encoding)
                                                  : TextReader(dbfilename, encoding);
  refuseByteOrderMark(db, "データベース");
  // The items go into the log as the database holds them.
  log.setEncoding(encoding);
  std::u16string startTime = currentTime();
  Counter lineCounter(1);
  Counter recordCounter(0);
  Table titles;
  Table fields;
  EncodedTable titleValues(titles, encoding);
  EncodedTable fieldValues(fields, encoding);
  RunState run(templatePattern, outputPattern, encoding, escape);
  if (before) run.pageFolders = &before->pageFolders;
  run.logFile = log.stamp();
  FileStamp dbStamp = db.stamp();
  run.inputs.add("データベース", dbfilename, dbStamp);
  Progress progress;
  // A spooled pipe's size is known once it is spooled.
  if (dbStamp.regular) progress.databaseSize = static_cast<std::uint64_t>(dbStamp.size);
  run.inputs.add("変換ログ", log.name(), run.logFile);
  run.inputs.addName("設定ファイル", keys::INIFILENAME);
  for (int k = 1; k <= keys::EXTEXTMAX; ++k)
    run.inputs.addName("置換テキストファイル", replacements.extextfile[k]);

  logDbLine(log, lineCounter);
  titles[0] = dbfilename;
  log.text(u"Title(").text(numtext(0)).text(u") = ").text(titles[0]).endLine();
  try {
    refuseFieldCountAboveTable(fieldCount);
    readItems(db, fieldCount, titles, titleValues, itemLabels(u"Title", fieldCount), log, run.itemBytes);
  } catch (const Failure& failure) {
    rethrowWithPlace(failure, titlePlace(dbfilename));
  }

  std::vector<std::string> fieldLabels = itemLabels(u"Field", fieldCount);
  NamePattern output(outputPattern);
  NamePattern templ(templatePattern);
  PagegenEnd end;
  for (;;) {
    log.line(u"");
    // Between pages, so that a stopped run leaves whole pages and a log that ends with the last.
    if (platform && platform->stopRequested()) {
      end.stopped = true;
      return end;
    }
    if (db.eof()) break;
    lineCounter.next();
    recordCounter.next();
    logDbLine(log, lineCounter);
    fieldValues.forget();
    fields[0] = recordCounter.text();
    log.bytes("Field( 0) = ").text(fields[0]).endLine();
    try {
      readItems(db, fieldCount, fields, fieldValues, fieldLabels, log, run.itemBytes);
      std::u16string outputName = output.expand(fields);
      log.bytes("Out file (after exchange) = ").text(outputName).endLine();
      checkExpandedName(outputPattern, outputName);
      std::u16string templateName = templ.expand(fields);
      log.bytes("Template file (after exchange) = ").text(templateName).endLine();
      // The same name for every record passes or fails at the first.
      if (!templ.constant() || recordCounter.value() == 1) checkExpandedName(templatePattern, templateName);
      writePage(templateName, outputName, replacements, titles, fieldValues, log, run);
      end.pagesWritten = static_cast<std::uint64_t>(recordCounter.value());
      if (platform) {
        progress.pagesWritten = end.pagesWritten;
        progress.bytesRead = db.bytesRead();
        platform->progress(progress);
      }
    } catch (const Failure& failure) {
      rethrowWithPlace(failure, recordPlace(dbfilename, fields[0], lineCounter.text()));
    }
  }

  log.line(u"====================");
  log.text(u"Start time = ").text(startTime).endLine();
  log.text(u"End   time = ").text(currentTime()).endLine();
  return end;
}

}  // namespace folimar
