// Templates and replacement-text files that a run keeps between records: a kept file must give
// what reading it again would give, whatever the run itself or anyone else does to it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "convert/pagegen.h"
#include "convert/tables.h"
#include "support/tempdir.h"
#include "text/textfile.h"

namespace folimar {
namespace {

using test::crlf;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Only files last changed more than two seconds before a run are kept, so the files of these
// tests are written first and then left to age.
void letFilesAge() { std::this_thread::sleep_for(std::chrono::milliseconds(2100)); }

void readAll(KeptLines& kept, const std::u16string& name) {
  TextReader reader(name);
  kept.restart(reader);
  while (!reader.eof()) kept.add(reader.readLine());
  kept.finish();
}

TEST(KeptLines, FileChangedJustNowIsNotKept) {
  TempDir dir;
  writeFile("t.html", crlf({"a", "b"}));
  KeptLines kept;
  readAll(kept, u"t.html");
  EXPECT_EQ(kept.lines(), (std::vector<std::u16string>{u"a", u"b"}));
  EXPECT_FALSE(kept.current(u"t.html"));
}

TEST(KeptLines, OldFileIsKeptUntilItChanges) {
  TempDir dir;
  for (const char* name : {"same.txt", "rewritten.txt", "replaced.txt", "deleted.txt", "other.txt"})
    writeFile(name, crlf({"line"}));
  letFilesAge();

  KeptLines kept;
  readAll(kept, u"same.txt");
  EXPECT_TRUE(kept.current(u"same.txt"));
  EXPECT_FALSE(kept.current(u"./same.txt")) << "kept under the name it was read by";

  // The same size and the modification time put back: the change time still tells.
  readAll(kept, u"rewritten.txt");
  auto modified = std::filesystem::last_write_time("rewritten.txt");
  writeFile("rewritten.txt", crlf({"LINE"}));
  std::filesystem::last_write_time("rewritten.txt", modified);
  EXPECT_FALSE(kept.current(u"rewritten.txt"));

  readAll(kept, u"replaced.txt");
  std::filesystem::rename("other.txt", "replaced.txt");
  EXPECT_FALSE(kept.current(u"replaced.txt"));

  readAll(kept, u"deleted.txt");
  std::filesystem::remove("deleted.txt");
  EXPECT_FALSE(kept.current(u"deleted.txt"));
}

struct Run {
  std::u16string database, templatePattern, outputPattern;
  ReplacementList replacements;
};

void runPagegen(const Run& run, const std::u16string& logName) {
  TextWriter log(logName);
  pagegen(run.database, 2, run.templatePattern, run.outputPattern, run.replacements, log);
  log.close();
}

ReplacementList slotOne(const std::u16string& file, const std::u16string& marker) {
  ReplacementList list;
  list.extextfile[1] = file;
  list.extextsrc[1] = marker;
  return list;
}

TEST(PagegenKeptFiles, PagesAreThoseOfReadingEveryFileAgain) {
  TempDir dir;
  for (const char* folder : {"b", "d"}) std::filesystem::create_directory(folder);

  // The template's name changes from record to record.
  writeFile("b/db.csv", crlf({"Out,Tpl", "b/p1.html,b/t1.html", "b/p2.html,b/t2.html", "b/p3.html,b/t1.html"}));
  writeFile("b/t1.html", crlf({"one <%1>"}));
  writeFile("b/t2.html", crlf({"two <%1>"}));
  // A block kept for its line takes every record's own fields.
  writeFile("d/db.csv", crlf({"Out,V", "d/p1.html,one", "d/p2.html,two"}));
  writeFile("d/t.html", crlf({"<%1>:[[m]]!"}));
  writeFile("d/m.txt", crlf({"[[m]]", "<%2>", "x"}));
  letFilesAge();

  runPagegen({u"b/db.csv", u"<%2>", u"<%1>", {}}, u"b.log");
  EXPECT_EQ(readFile("b/p1.html"), crlf({"one b/p1.html"}));
  EXPECT_EQ(readFile("b/p2.html"), crlf({"two b/p2.html"}));
  EXPECT_EQ(readFile("b/p3.html"), crlf({"one b/p3.html"}));

  runPagegen({u"d/db.csv", u"d/t.html", u"<%1>", slotOne(u"d/m.txt", u"[[m]]")}, u"d.log");
  EXPECT_EQ(readFile("d/p1.html"), crlf({"d/p1.html:one", "x!"}));
  EXPECT_EQ(readFile("d/p2.html"), crlf({"d/p2.html:two", "x!"}));
}

}  // namespace
}  // namespace folimar
