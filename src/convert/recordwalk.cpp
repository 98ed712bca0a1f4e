#include "convert/recordwalk.h"

#include <algorithm>
#include <cstring>

#include "convert/encodingcheck.h"
#include "convert/fieldcount.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "files/spoolfile.h"
#include "settings/keys.h"
#include "text/failure.h"

namespace folimar {

void StopAtFirstFailure::failed(const Failure& failure, const std::string& place) { rethrowWithPlace(failure, place); }

RecordWalk::RecordWalk(const RunFiles& run, std::u16string_view logName, const FileStamp& logStamp, Descriptor* spool)
    : run_(run), logName_(logName), logStamp_(logStamp), page_(run.outputPattern), template_(run.templatePattern) {
  refuseFieldCountBelowOne(run.fieldCount);
  bool spooledBefore = spool && spool->valid();
  if (spooledBefore) file_.emplace(run.dbfilename, readSpoolAgain(*spool), run.encoding);
  else file_.emplace(run.dbfilename, run.encoding);
  FileStamp stamp = file_->stamp();
  // A pipe's byte-order mark is seen only here, where its bytes are read.
  refuseByteOrderMark(*file_, "データベース");
  if (spool && !spooledBefore && !stamp.regular) {
    *spool = spoolRest(*file_, "データベース");
    spooled_.emplace(run.dbfilename, readSpoolAgain(*spool), run.encoding);
  }
  // A spooled pipe's size is known once it is spooled.
  if (FileStamp read = db().stamp(); read.regular) databaseSize_ = static_cast<std::uint64_t>(read.size);

  reads_.add("データベース", run.dbfilename, stamp);
  reads_.addName("設定ファイル", keys::INIFILENAME);
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) reads_.addName("置換テキストファイル", run.replacements.extextfile[k]);
  reads_.add("変換ログ", logName_, logStamp_);
  namesReadAnyField_ = !page_.markFields(nameFields_) || !template_.markFields(nameFields_);
  if (run.list) {
    list_.emplace(run.list->outputPattern);
    if (!list_->markFields(nameFields_)) namesReadAnyField_ = true;
  }
}

std::string RecordWalk::place() const {
  if (record() == 0) return titlePlace(run_.dbfilename);
  return recordPlace(run_.dbfilename, fields_[0], line());
}

void RecordWalk::refuseLogAsTemplate(std::u16string_view name, const FileStamp& stamp) const {
  // The log grows while it is written: read as a template, it would be read as it grows.
  if (!stamp.sameFile(logStamp_)) return;
  throw Failure("テンプレート" + quotedName(name) + " は変換ログ" + quotedName(logName_) +
                " と同じファイルです（テンプレートとして読めません）");
}

void RecordWalk::walk(WalkFailures& failures, Readers readers) {
  titles_[0] = run_.dbfilename;
  for (RecordVisitor* reader : readers) reader->recordBegins(*this);
  bool titlesRead = true;
  try {
    refuseFieldCountAboveTable(run_.fieldCount);
    readItems(titles_, true, readers);
  } catch (const Failure& failure) {
    failures.failed(failure, place());
    titlesRead = false;
  }
  if (titlesRead && !walkRecords(failures, readers)) return;
  for (RecordVisitor* reader : readers) reader->end(*this);
}

bool RecordWalk::walkRecords(WalkFailures& failures, Readers readers) {
  bool allFields = namesReadAnyField_ ||
                   std::ranges::any_of(readers, [](const RecordVisitor* reader) { return reader->readsFields(); });
  for (;;) {
    bool more = !db().eof();
    if (!goOn(readers, more)) return false;
    if (!more) return true;
    lineCounter_.next();
    recordCounter_.next();
    fields_[0] = recordCounter_.text();
    for (RecordVisitor* reader : readers) reader->recordBegins(*this);
    try {
      readItems(fields_, allFields, readers);
    } catch (const Failure& failure) {
      // The database ends within this record: no further record can be read.
      failures.failed(failure, place());
      return true;
    }
    try {
      nameRecord(readers);
    } catch (const Failure& failure) {
      failures.failed(failure, place());
    }
  }
}

bool RecordWalk::goOn(Readers readers, bool more) {
  return std::ranges::all_of(readers, [&](RecordVisitor* reader) { return reader->goOn(*this, more); });
}

void RecordWalk::readItems(Table& table, bool all, Readers readers) {
  auto decodeAndTell = [&] {
    for (int i = 1; i <= itemsRead_; ++i) {
      if (!all && !nameFields_[static_cast<std::size_t>(i)]) continue;
      table[static_cast<std::size_t>(i)].clear();
      decodeAppend(run_.encoding, bytes_[static_cast<std::size_t>(i)], table[static_cast<std::size_t>(i)]);
    }
    for (RecordVisitor* reader : readers) reader->itemsRead(*this);
  };
  itemsRead_ = 0;
  try {
    for (int i = 1; i <= run_.fieldCount; ++i) {
      std::string& bytes = bytes_[static_cast<std::size_t>(i)];
      ends_[static_cast<std::size_t>(i)] = csvitem(db(), bytes);
      itemsRead_ = i;
      // Only a value with a "<" can bring a tag into a name, and so any other field.
      if (!all && nameFields_[static_cast<std::size_t>(i)] && std::memchr(bytes.data(), '<', bytes.size()) != nullptr)
        all = true;
    }
  } catch (const Failure&) {
    decodeAndTell();
    throw;
  }
  decodeAndTell();
}

void RecordWalk::nameRecord(Readers readers) {
  pageName_ = page_.expand(fields_);
  for (RecordVisitor* reader : readers) reader->pageNamed(*this);
  checkExpandedName(run_.outputPattern, pageName_);
  templateName_ = template_.expand(fields_);
  for (RecordVisitor* reader : readers) reader->templateNamed(*this);
  // The same name for every record passes or fails at the first.
  if (templateNamedAfresh()) checkExpandedName(run_.templatePattern, templateName_);
  if (list_) {
    listName_ = list_->expand(fields_);
    // A record whose list name is only the pattern's own text, every tag in it empty, is on no
    // list: "<%2>.html" lists no record without a category on a page named ".html". So is one
    // whose name is empty. The look before a run, the run and a check all learn it here.
    if (list_->tagsCameOutEmpty(listName_)) listName_.clear();
    if (!listName_.empty()) checkExpandedName(run_.list->outputPattern, listName_);
  }
  for (RecordVisitor* reader : readers) reader->record(*this);
}

}  // namespace folimar
