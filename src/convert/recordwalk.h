// One walk over the records of a database for every reader of them: the look before a
// conversion, the conversion, a check. The walk reads each record's items, counts the records and
// the database's lines, expands each record's page and template names and holds them to the guard,
// and keeps the set of files the run reads; what a reader does with a record is a RecordVisitor,
// and whether a failure ends the walk is a WalkFailures.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "convert/counter.h"
#include "convert/extextblock.h"
#include "convert/inputfiles.h"
#include "convert/namepattern.h"
#include "convert/tagtable.h"
#include "files/descriptor.h"
#include "files/textreader.h"
#include "files/textwriter.h"
#include "text/csvitem.h"
#include "text/encoding.h"
#include "text/htmlescape.h"

namespace folimar {

class Failure;

// A run's list pages: the template, the pattern each record's list name is expanded from, and
// the column (kNoSortColumn for database order) and order the lists are sorted by.
struct ListRun {
  std::u16string templateName;
  std::u16string outputPattern;
  int sortColumn = -1;
  bool descending = false;
};

// What a run reads and how: the database and its item count, the name patterns, the
// replacement-text files with their markers, the encoding and how values are escaped, and the
// list pages when the run makes them.
struct RunFiles {
  std::u16string dbfilename;
  double fieldCount = 0;
  std::u16string templatePattern;
  std::u16string outputPattern;
  ReplacementList replacements;
  Encoding encoding = Encoding::Cp932;
  Escape escape = Escape::None;
  std::optional<ListRun> list = {};
};

// How a walk meets a failure of the database, a name or a reader: the conversion stops at the
// first, a check tells each and goes on.
class WalkFailures {
public:
  virtual ~WalkFailures() = default;
  // A failure at place, which says where in the database in the conversion's words. When this
  // returns, the walk goes on with the next record, or ends where no further record can be read.
  virtual void failed(const Failure& failure, const std::string& place) = 0;
};

// Throws each failure again with its place on a line of its own: the first failure ends the walk.
class StopAtFirstFailure final : public WalkFailures {
public:
  [[noreturn]] void failed(const Failure& failure, const std::string& place) override;
};

class RecordWalk;

// What one reader does as the walk goes. Record 0 is the title record: it is read and its items
// told like any other, but it has no names and no record() call. A Failure that itemsRead(),
// pageNamed(), templateNamed() or record() throws is the walk's failure at that record.
class RecordVisitor {
public:
  virtual ~RecordVisitor() = default;
  // False for a reader that looks at no value but the names: when no reader looks, only the
  // items the names are made from are decoded.
  virtual bool readsFields() const { return true; }
  // Asked after the titles, between records and once after the last (more false then); false
  // ends the walk there, without end().
  virtual bool goOn(RecordWalk& walk, bool more) {
    (void)walk, (void)more;
    return true;
  }
  // A record begins: it is counted, and fields[0] holds its number; none of its items is read.
  virtual void recordBegins(RecordWalk& walk) { (void)walk; }
  // The record's items were read, every one of them or those before a failure, as the database
  // holds them (item, itemEnd) and decoded into the table (titles or fields) as far as asked.
  virtual void itemsRead(RecordWalk& walk) { (void)walk; }
  // A name was expanded for the record, before the guard looks at it: the page's, then the
  // template's.
  virtual void pageNamed(RecordWalk& walk) { (void)walk; }
  virtual void templateNamed(RecordWalk& walk) { (void)walk; }
  // The record and its names, which passed the guard.
  virtual void record(RecordWalk& walk) { (void)walk; }
  // The walk is over: it reached the end of the database, or a failure it went on from ended it
  // (one in the titles or in a record's items).
  virtual void end(RecordWalk& walk) { (void)walk; }
};

class RecordWalk {
public:
  // Opens the database, refusing a byte-order mark and a field count below one. spool, when
  // given, is where a database that cannot be read twice is kept: a spool it holds already is
  // read instead of the database; an empty one is filled when the database is no regular file,
  // and read. The log, by name and by the file it is (none when it is not there), is one of the
  // files the run reads: no page and no template may be it.
  RecordWalk(const RunFiles& run, std::u16string_view logName, const FileStamp& logStamp, Descriptor* spool = nullptr);

  // Walks the records with the readers in turn: each is told of each step before the next is.
  void walk(WalkFailures& failures, std::initializer_list<RecordVisitor*> readers);

  const RunFiles& run() const { return run_; }
  // 0 for the title record, then 1 up.
  std::uint64_t record() const { return static_cast<std::uint64_t>(recordCounter_.value()); }
  // The database line the record begins on as the log counts it (DB Line).
  const std::u16string& line() const { return lineCounter_.text(); }
  const Table& titles() const { return titles_; }
  const Table& fields() const { return fields_; }
  // The items of the record read so far, 1 up, as the database holds them and what ended each.
  int itemsRead() const { return itemsRead_; }
  const std::string& item(int index) const { return bytes_[static_cast<std::size_t>(index)]; }
  ItemEnd itemEnd(int index) const { return ends_[static_cast<std::size_t>(index)]; }
  // The record's names, as far as they are expanded.
  const std::u16string& pageName() const { return pageName_; }
  const std::u16string& templateName() const { return templateName_; }
  // The record's list name, expanded and guarded after its page's and template's; empty when the
  // run makes no list or the record is on none: its name came out empty, or as the pattern's text
  // with every tag empty.
  const std::u16string& listName() const { return listName_; }
  // False for every record after the first of a template pattern without tags: its name is the
  // first record's, and was looked at then.
  bool templateNamedAfresh() const { return !template_.constant() || record() == 1; }
  // Where the record is, as failures and warnings name it.
  std::string place() const;

  // The files the run reads: the database, the settings file, the replacement-text files and the
  // log from the start; the readers add the templates they read.
  InputFiles& reads() { return reads_; }
  // A Failure when the template that name opened is the log, which grows while it is written.
  void refuseLogAsTemplate(std::u16string_view name, const FileStamp& stamp) const;

  // How far the walk has read, and the database's size when it has one.
  std::uint64_t bytesRead() const { return db().bytesRead(); }
  std::optional<std::uint64_t> databaseSize() const { return databaseSize_; }

private:
  using Readers = std::initializer_list<RecordVisitor*>;

  TextReader& db() { return spooled_ ? *spooled_ : *file_; }
  const TextReader& db() const { return spooled_ ? *spooled_ : *file_; }
  // The records after the titles; false when a reader ended the walk.
  bool walkRecords(WalkFailures& failures, Readers readers);
  bool goOn(Readers readers, bool more);
  // Reads a record's items into table, decoding every one when all is true and otherwise those
  // the names are made from, then tells the readers, also when an item fails.
  void readItems(Table& table, bool all, Readers readers);
  // Expands and guards the names, telling the readers as it goes, then of the record.
  void nameRecord(Readers readers);

  const RunFiles& run_;
  std::optional<TextReader> file_;
  std::optional<TextReader> spooled_;
  std::optional<std::uint64_t> databaseSize_;
  std::u16string logName_;
  FileStamp logStamp_;
  InputFiles reads_;
  NamePattern page_;
  NamePattern template_;
  std::optional<NamePattern> list_;
  std::array<bool, kMaxIndex + 1> nameFields_{};
  bool namesReadAnyField_ = false;
  Counter lineCounter_{1};
  Counter recordCounter_{0};
  Table titles_;
  Table fields_;
  std::array<std::string, kMaxIndex + 1> bytes_;
  std::array<ItemEnd, kMaxIndex + 1> ends_{};
  int itemsRead_ = 0;
  std::u16string pageName_;
  std::u16string templateName_;
  std::u16string listName_;
};

}  // namespace folimar
