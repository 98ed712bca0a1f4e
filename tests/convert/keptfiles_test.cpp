// Templates and replacement-text files that a run keeps between records: a kept file must give
// what reading it again would give, whatever anyone else does to it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "convert/pagegen.h"
#include "convert/tables.h"
#include "support/tempdir.h"
#include "text/failure.h"
#include "text/filewatch.h"
#include "text/keptlines.h"
#include "text/textfile.h"

namespace folimar {
namespace {

using test::crlf;
using test::readFile;
using test::TempDir;
using test::writeFile;

using Lines = std::vector<std::u16string>;

// Reads the file twice, so that it is kept from then on.
void keep(KeptLines& kept, FileWatch& watch, const std::u16string& name) {
  kept.read(name);
  kept.read(name);
  watch.refresh();
}

// A file is kept from its second reading in a row; until then every reading is afresh.
TEST(KeptLines, KeptFromTheSecondReadingInARow) {
  TempDir dir;
  writeFile("t.html", crlf({"a", "b"}));
  writeFile("u.html", crlf({"c"}));
  FileWatch watch;
  KeptLines kept(watch);
  EXPECT_FALSE(kept.read(u"t.html"));
  EXPECT_EQ(kept.lines(), (Lines{u"a", u"b"}));
  EXPECT_FALSE(kept.read(u"t.html"));
  watch.refresh();
  EXPECT_TRUE(kept.read(u"t.html"));
  EXPECT_EQ(kept.lines(), (Lines{u"a", u"b"}));
  EXPECT_FALSE(kept.read(u"./t.html")) << "kept under the name it was read by";
  EXPECT_FALSE(kept.read(u"u.html"));
  EXPECT_EQ(kept.lines(), (Lines{u"c"}));
}

// Whatever another program does to a kept file shows at the next reading after a refresh.
TEST(KeptLines, ChangesOnDiskAreReadAfresh) {
  struct Change {
    const char* name;
    void (*change)();
    Lines after;
  };
  const Change changes[] = {
      // The same size and the modification time put back.
      {"RewrittenInPlace",
       [] {
         auto modified = std::filesystem::last_write_time("f.txt");
         writeFile("f.txt", crlf({"LINE"}));
         std::filesystem::last_write_time("f.txt", modified);
       },
       {u"LINE"}},
      {"Appended", [] { std::ofstream("f.txt", std::ios::app | std::ios::binary) << "more\r\n"; },
       {u"line", u"more"}},
      {"Truncated", [] { std::filesystem::resize_file("f.txt", 0); }, {}},
      // As editors save: a new file renamed over the old one.
      {"ReplacedByRename",
       [] {
         writeFile("new.txt", crlf({"new"}));
         std::filesystem::rename("new.txt", "f.txt");
       },
       {u"new"}},
      {"ReplacedByRemoveAndCreate",
       [] {
         std::filesystem::remove("f.txt");
         writeFile("f.txt", crlf({"again"}));
       },
       {u"again"}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("f.txt", crlf({"line"}));
    FileWatch watch;
    KeptLines kept(watch);
    keep(kept, watch, u"f.txt");
    ASSERT_TRUE(kept.read(u"f.txt"));
    c.change();
    watch.refresh();
    EXPECT_FALSE(kept.read(u"f.txt"));
    EXPECT_EQ(kept.lines(), c.after);
    watch.refresh();
    EXPECT_TRUE(kept.read(u"f.txt")) << "kept again once read afresh";
  }
}

// A link may later point elsewhere without any change to the file it named: never kept.
TEST(KeptLines, NameThatIsALinkIsReadEveryTime) {
  TempDir dir;
  writeFile("a.txt", crlf({"a"}));
  writeFile("b.txt", crlf({"b"}));
  std::filesystem::create_symlink("a.txt", "link.txt");
  FileWatch watch;
  KeptLines kept(watch);
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(kept.read(u"link.txt"));
  std::filesystem::remove("link.txt");
  std::filesystem::create_symlink("b.txt", "link.txt");
  watch.refresh();
  EXPECT_FALSE(kept.read(u"link.txt"));
  EXPECT_EQ(kept.lines(), (Lines{u"b"}));
}

TEST(KeptLines, DeletedFileFailsAsAMissingOne) {
  TempDir dir;
  writeFile("f.txt", crlf({"line"}));
  FileWatch watch;
  KeptLines kept(watch);
  keep(kept, watch, u"f.txt");
  std::filesystem::remove("f.txt");
  watch.refresh();
  EXPECT_THROW(kept.read(u"f.txt"), Failure);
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

  runPagegen({u"b/db.csv", u"<%2>", u"<%1>", {}}, u"b.log");
  EXPECT_EQ(readFile("b/p1.html"), crlf({"one b/p1.html"}));
  EXPECT_EQ(readFile("b/p2.html"), crlf({"two b/p2.html"}));
  EXPECT_EQ(readFile("b/p3.html"), crlf({"one b/p3.html"}));

  runPagegen({u"d/db.csv", u"d/t.html", u"<%1>", slotOne(u"d/m.txt", u"[[m]]")}, u"d.log");
  EXPECT_EQ(readFile("d/p1.html"), crlf({"d/p1.html:one", "x!"}));
  EXPECT_EQ(readFile("d/p2.html"), crlf({"d/p2.html:two", "x!"}));
}

// Another program changes the template and the replacement-text file while the run goes on: the
// database is a pipe fed a record at a time, and each change is made once the page before it is
// written, so the pages after it must show it.
TEST(PagegenKeptFiles, ChangesDuringTheRunShowInTheFollowingPages) {
  TempDir dir;
  ASSERT_EQ(::mkfifo("db.csv", 0600), 0);
  writeFile("t.html", crlf({"T1 <%1>", "[[m]]"}));
  writeFile("m.txt", crlf({"[[m]]", "M1"}));

  std::string failure;
  std::thread run([&failure] {
    try {
      runPagegen({u"db.csv", u"t.html", u"p<%0>.html", slotOne(u"m.txt", u"[[m]]")}, u"run.log");
    } catch (const Failure& f) {
      failure = f.what();
    }
  });
  std::ofstream db("db.csv", std::ios::binary);
  auto feed = [&](const std::string& record) { db << record << "\r\n" << std::flush; };
  // Waits until the page holds what it must; a run that wrote something else fails at the end.
  auto pageOf = [](const std::string& name, const std::string& expected) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < until) {
      if (test::fileExists(name) && readFile(name) == expected) return expected;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return test::fileExists(name) ? readFile(name) : std::string("(no page)");
  };

  feed("Name,X");
  for (const char* record : {"a,1", "b,2", "c,3"}) feed(record);
  EXPECT_EQ(pageOf("p3.html", crlf({"T1 c", "M1"})), crlf({"T1 c", "M1"}));
  // By now both files were read three times in a row, so both are kept.
  auto modified = std::filesystem::last_write_time("t.html");
  writeFile("t.html", crlf({"T2 <%1>", "[[m]]"}));
  std::filesystem::last_write_time("t.html", modified);
  feed("d,4");
  EXPECT_EQ(pageOf("p4.html", crlf({"T2 d", "M1"})), crlf({"T2 d", "M1"}));
  writeFile("new.txt", crlf({"[[m]]", "M2"}));
  std::filesystem::rename("new.txt", "m.txt");
  feed("e,5");
  EXPECT_EQ(pageOf("p5.html", crlf({"T2 e", "M2"})), crlf({"T2 e", "M2"}));
  db.close();
  run.join();
  EXPECT_EQ(failure, "");
}

}  // namespace
}  // namespace folimar
