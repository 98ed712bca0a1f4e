#include "convert/pagegen.h"

#include "convert/exchangetag.h"
#include "convert/extextblock.h"
#include "convert/pathguard.h"
#include "text/codepage.h"
#include "text/csvitem.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/textfile.h"
#include "text/textops.h"

namespace folimar {
namespace {


// Says where a failure happened, so the user can find the line to mend.
[[noreturn]] void rethrowWithPlace(const Failure& failure, const std::string& place) {
  throw Failure(std::string(failure.what()) + "\n（" + place + "）");
}

void logDbLine(TextWriter& log, double lineCounter) {
  log.text(u"========== DB Line:").number(lineCounter).text(u" ==========").endLine();
  log.line(u"");
}

void readItems(TextReader& db, double fieldCount, Table& table, std::u16string_view label,
               TextWriter& log) {
  for (int i = 1; i <= fieldCount; ++i) {
    table[i] = csvitem(db);
    log.text(label).text(u"(").text(numtext(i)).text(u") = ").text(table[i]).endLine();
  }
}

void writePage(const std::u16string& templateName, const std::u16string& outputName,
               const ReplacementList& replacements, const Table& titles, const Table& fields,
               TextWriter& log) {
  TextReader tpl(templateName);
  TextWriter page(outputName);
  std::u16string line;
  double templateLine = 0;
  while (!tpl.eof()) {
    templateLine += 1;
    log.text(u"*** Templete line = ").number(templateLine).endLine();
    tpl.readLine(line);
    log.text(u"  Line$ org = ").text(line).endLine();
    try {
      if (extextblock(line, replacements, titles, fields, page, log)) continue;
      std::u16string out = expandLine(line, titles, fields);
      page.line(out);
      log.text(u"  Line$ out = ").text(out).endLine();
    } catch (const Failure& failure) {
      rethrowWithPlace(failure, "テンプレート" + quotedName(templateName) + " の " +
                                    codepage::toUtf8(numtextUnsigned(templateLine)) + " 行目");
    }
  }
  page.close();
}

}  // namespace

void pagegen(const std::u16string& dbfilename, double fieldCount,
             const std::u16string& templatePattern, const std::u16string& outputPattern,
             const ReplacementList& replacements, TextWriter& log) {
  // Fewer than one item per record would never reach the end of the database.
  if (!(fieldCount >= 1)) throw Failure("フィールド数は 1 以上にしてください");

  TextReader db(dbfilename);
  std::u16string startTime = currentTime();
  double lineCounter = 1;
  double recordCounter = 0;
  Table titles;
  Table fields;

  logDbLine(log, lineCounter);
  titles[0] = dbfilename;
  log.text(u"Title(").text(numtext(0)).text(u") = ").text(titles[0]).endLine();
  try {
    // Checked before any item is read: found only at item 101, a title record shorter than
    // that would report a database that ends mid-record instead.
    if (fieldCount >= 101) {
      throw Failure("フィールド数 " + codepage::toUtf8(numtextUnsigned(fieldCount)) +
                    " が 100 を超えています（項目は 1～100 まで）");
    }
    readItems(db, fieldCount, titles, u"Title", log);
  } catch (const Failure& failure) {
    rethrowWithPlace(failure, "データベース" + quotedName(dbfilename) + " の見出しレコード");
  }

  for (;;) {
    log.line(u"");
    if (db.eof()) break;
    lineCounter += 1;
    recordCounter += 1;
    logDbLine(log, lineCounter);
    fields[0] = numtextUnsigned(recordCounter);
    log.text(u"Field(").text(numtext(0)).text(u") = ").text(fields[0]).endLine();
    std::string record = "データベース" + quotedName(dbfilename) + " のレコード " +
                         codepage::toUtf8(fields[0]) + "、ログの DB Line: " +
                         codepage::toUtf8(numtextUnsigned(lineCounter));
    try {
      readItems(db, fieldCount, fields, u"Field", log);
      std::u16string outputName = expandLine(outputPattern, fields, fields);
      log.text(u"Out file (after exchange) = ").text(outputName).endLine();
      checkExpandedName(outputPattern, outputName);
      std::u16string templateName = expandLine(templatePattern, fields, fields);
      log.text(u"Template file (after exchange) = ").text(templateName).endLine();
      checkExpandedName(templatePattern, templateName);
      writePage(templateName, outputName, replacements, titles, fields, log);
    } catch (const Failure& failure) {
      rethrowWithPlace(failure, record);
    }
  }

  log.line(u"====================");
  log.text(u"Start time = ").text(startTime).endLine();
  log.text(u"End   time = ").text(currentTime()).endLine();
}

}  // namespace folimar
