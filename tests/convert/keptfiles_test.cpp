// Templates and replacement-text files that a run keeps between records: a kept file must give
// what reading it again would give, whatever anyone else does to it.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "convert/extextblock.h"
#include "convert/pagegen.h"
#include "support/recording_platform.h"
#include "support/tempdir.h"
#include "text/codepage.h"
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
using Reading = KeptLines::Reading;

// Reads the file twice, so that it is kept from then on.
void keep(KeptLines& kept, FileWatch& watch, const std::u16string& name) {
  kept.read(name);
  kept.read(name);
  watch.refresh();
}

// A file is kept from its second reading in a row; until then every reading is afresh. Every
// reading afresh moves the generation on to one that no reading had before, by this KeptLines or
// another; a kept one leaves it.
TEST(KeptLines, KeptFromTheSecondReadingInARow) {
  TempDir dir;
  writeFile("t.html", crlf({"a", "b"}));
  writeFile("u.html", crlf({"c"}));
  FileWatch watch;
  KeptLines kept(watch);
  KeptLines other(watch);
  std::set<std::uint64_t> generations{kept.generation()};
  auto isNew = [&](std::uint64_t generation) { return generations.insert(generation).second; };

  EXPECT_EQ(kept.read(u"t.html"), Reading::Afresh);
  EXPECT_EQ(kept.lines(), (Lines{u"a", u"b"}));
  EXPECT_TRUE(isNew(kept.generation()));
  EXPECT_EQ(kept.read(u"t.html"), Reading::Afresh);
  EXPECT_TRUE(isNew(kept.generation()));
  other.read(u"t.html");
  EXPECT_TRUE(isNew(other.generation())) << "the same file read by another KeptLines";
  watch.refresh();
  std::uint64_t keptGeneration = kept.generation();
  EXPECT_EQ(kept.read(u"t.html"), Reading::Kept);
  EXPECT_EQ(kept.lines(), (Lines{u"a", u"b"}));
  EXPECT_EQ(kept.generation(), keptGeneration);
  EXPECT_EQ(kept.read(u"./t.html"), Reading::Afresh) << "kept under the name it was read by";
  EXPECT_TRUE(isNew(kept.generation()));
  EXPECT_EQ(kept.read(u"u.html"), Reading::Afresh);
  EXPECT_EQ(kept.lines(), (Lines{u"c"}));
  EXPECT_TRUE(isNew(kept.generation()));
}

// A link made to point elsewhere at once, as `ln -sfn` does: a new link renamed over the old one.
void repoint(const char* link, const char* target) {
  std::filesystem::create_symlink(target, "repointed.tmp");
  std::filesystem::rename("repointed.tmp", link);
}

// A folder renamed away and a new one made in its place with a new file of the same name.
void swapFolder(const char* folder, const char* file, const std::string& bytes) {
  std::filesystem::rename(folder, std::string(folder) + ".old");
  std::filesystem::create_directory(folder);
  writeFile(std::string(folder) + "/" + file, bytes);
}

// Whatever another program does to a kept file, or to the folders and links on the way to it,
// shows at the next reading after a refresh.
TEST(KeptLines, ChangesOnDiskAreReadAfresh) {
  struct Change {
    const char* name;
    const char* file;  // as the reader names it
    void (*change)();
    Lines after;
  };
  const Change changes[] = {
      // The same size and the modification time put back.
      {"RewrittenInPlace", "f.txt",
       [] {
         auto modified = std::filesystem::last_write_time("f.txt");
         writeFile("f.txt", crlf({"LINE"}));
         std::filesystem::last_write_time("f.txt", modified);
       },
       {u"LINE"}},
      {"Appended", "f.txt", [] { std::ofstream("f.txt", std::ios::app | std::ios::binary) << "more\r\n"; },
       {u"line", u"more"}},
      {"Truncated", "f.txt", [] { std::filesystem::resize_file("f.txt", 0); }, {}},
      // As editors save: a new file renamed over the old one.
      {"ReplacedByRename", "f.txt",
       [] {
         writeFile("new.txt", crlf({"new"}));
         std::filesystem::rename("new.txt", "f.txt");
       },
       {u"new"}},
      {"ReplacedByRemoveAndCreate", "f.txt",
       [] {
         std::filesystem::remove("f.txt");
         writeFile("f.txt", crlf({"again"}));
       },
       {u"again"}},
      // The name now reaches another file while the one it reached stays as it was.
      {"LinkRepointed", "link.txt", [] { repoint("link.txt", "other.txt"); }, {u"other"}},
      {"FolderSwapped", "tpl/f.txt", [] { swapFolder("tpl", "f.txt", crlf({"new"})); }, {u"new"}},
      {"FolderAboveSwapped", "deep/tpl/f.txt",
       [] {
         swapFolder("deep", "note.txt", "");
         std::filesystem::create_directory("deep/tpl");
         writeFile("deep/tpl/f.txt", crlf({"deeper"}));
       },
       {u"deeper"}},
      {"FolderLinkRepointed", "cur/f.txt", [] { repoint("cur", "tplB"); }, {u"B"}},
      {"FolderALinkLeadsToSwapped", "cur/f.txt", [] { swapFolder("tpl", "f.txt", crlf({"new"})); }, {u"new"}},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("f.txt", crlf({"line"}));
    writeFile("other.txt", crlf({"other"}));
    std::filesystem::create_symlink("f.txt", "link.txt");
    std::filesystem::create_directories("tpl");
    writeFile("tpl/f.txt", crlf({"line"}));
    std::filesystem::create_directories("deep/tpl");
    writeFile("deep/tpl/f.txt", crlf({"line"}));
    std::filesystem::create_directories("tplB");
    writeFile("tplB/f.txt", crlf({"B"}));
    std::filesystem::create_directory_symlink("tpl", "cur");
    std::u16string name = codepage::fromUtf8(c.file);
    FileWatch watch;
    KeptLines kept(watch);
    keep(kept, watch, name);
    ASSERT_EQ(kept.read(name), Reading::Kept);
    ASSERT_EQ(kept.lines(), (Lines{u"line"}));
    std::uint64_t before = kept.generation();
    c.change();
    watch.refresh();
    EXPECT_EQ(kept.read(name), Reading::Afresh);
    EXPECT_EQ(kept.lines(), c.after);
    EXPECT_NE(kept.generation(), before);
    watch.refresh();
    EXPECT_EQ(kept.read(name), Reading::Kept) << "kept again once read afresh";
  }
}

// Pages written next to a kept file, or next to a folder on its way, change nothing that the name
// reaches: the file stays kept, and the run reads it no more.
TEST(KeptLines, OtherEntriesBesideTheWayDoNotCount) {
  TempDir dir;
  std::filesystem::create_directories("tpl");
  writeFile("tpl/t.html", crlf({"t"}));
  FileWatch watch;
  KeptLines kept(watch);
  keep(kept, watch, u"tpl/t.html");
  for (const char* folder : {".", "tpl"}) {
    std::string page = std::string(folder) + "/page.html";
    writeFile(page + ".tmp", "page");
    std::filesystem::rename(page + ".tmp", page);
    std::filesystem::create_directory(std::string(folder) + "/sub");
    std::filesystem::remove(page);
  }
  watch.refresh();
  EXPECT_EQ(kept.read(u"tpl/t.html"), Reading::Kept);
}

TEST(KeptLines, DeletedFileFailsAsAMissingOne) {
  TempDir dir;
  writeFile("f.txt", crlf({"line"}));
  FileWatch watch;
  KeptLines kept(watch);
  keep(kept, watch, u"f.txt");
  std::uint64_t before = kept.generation();
  std::filesystem::remove("f.txt");
  watch.refresh();
  EXPECT_THROW(kept.read(u"f.txt"), Failure);
  EXPECT_NE(kept.generation(), before) << "what was built from the lost file no longer holds";
}

// A check that refuses the file stops the reading half way: the lines it leaves are not those of
// before, and the next reading reads the file again.
TEST(KeptLines, RefusedReadingLeavesNothingKept) {
  TempDir dir;
  writeFile("f.txt", crlf({"line"}));
  FileWatch watch;
  KeptLines kept(watch);
  keep(kept, watch, u"f.txt");
  std::uint64_t before = kept.generation();
  writeFile("f.txt", crlf({"changed"}));
  watch.refresh();
  auto refuse = [](TextReader&, const FileStamp&) { throw Failure("refused"); };
  EXPECT_THROW(kept.read(u"f.txt", refuse), Failure);
  std::uint64_t refused = kept.generation();
  EXPECT_NE(refused, before);
  EXPECT_EQ(kept.read(u"f.txt"), Reading::Afresh);
  EXPECT_EQ(kept.lines(), (Lines{u"changed"}));
  EXPECT_NE(kept.generation(), refused);
}

struct Run {
  std::u16string database, templatePattern, outputPattern;
  ReplacementList replacements;
};

void runPagegen(const Run& run, const std::u16string& logName) {
  TextWriter log(logName);
  pagegen(RunFiles{run.database, 2, run.templatePattern, run.outputPattern, run.replacements}, log);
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

// The same marker on two template lines: each line's block is built around that line, and stays
// that line's own for the records after it, once the template and the file are kept.
TEST(PagegenKeptFiles, EachLineWithTheSameMarkerKeepsItsOwnBlock) {
  TempDir dir;
  writeFile("db.csv", crlf({"Out,V", "p1.html,one", "p2.html,two", "p3.html,three"}));
  writeFile("t.html", crlf({"<ul>[[m]]</ul>", "<%2>", "<p>[[m]]</p>"}));
  writeFile("m.txt", crlf({"[[m]]", "<%2>", "x"}));

  runPagegen({u"db.csv", u"t.html", u"<%1>", slotOne(u"m.txt", u"[[m]]")}, u"run.log");
  const std::pair<const char*, const char*> pages[] = {{"p1.html", "one"}, {"p2.html", "two"}, {"p3.html", "three"}};
  for (const auto& [name, value] : pages) {
    EXPECT_EQ(readFile(name), crlf({std::string("<ul>") + value, "x</ul>", value, std::string("<p>") + value, "x</p>"}))
        << name;
  }
}

// Makes a change on disk once a given page is written, as another program would while the run
// goes on.
class ChangingPlatform : public test::RecordingPlatform {
public:
  std::map<std::uint64_t, std::function<void()>> afterPage;
  void progress(const Progress& progress) override {
    auto change = afterPage.find(progress.pagesWritten);
    if (change != afterPage.end()) change->second();
  }
};

// Another program changes the template, the replacement-text file and the folders on the way to
// the template while the run goes on; each change is made once the page before it is written,
// so the pages after it must show it. The template is named through a pattern, so it is read in
// the pattern's folder, which a swap or a repointed link replaces.
TEST(PagegenKeptFiles, ChangesDuringTheRunShowInTheFollowingPages) {
  TempDir dir;
  writeFile("db.csv", crlf({"Name,T", "a,t", "b,t", "c,t", "d,t", "e,t", "f,t", "g,t"}));
  std::filesystem::create_directories("tplA");
  std::filesystem::create_directories("tplB");
  writeFile("tplA/t.html", crlf({"T1 <%1>", "[[m]]"}));
  writeFile("tplB/t.html", crlf({"B <%1>", "[[m]]"}));
  std::filesystem::create_directory_symlink("tplA", "tpl");
  writeFile("m.txt", crlf({"[[m]]", "M1"}));

  ChangingPlatform platform;
  // By the third page both files were read three times in a row, so both are kept.
  platform.afterPage[3] = [] {
    auto modified = std::filesystem::last_write_time("tpl/t.html");
    writeFile("tpl/t.html", crlf({"T2 <%1>", "[[m]]"}));
    std::filesystem::last_write_time("tpl/t.html", modified);
  };
  platform.afterPage[4] = [] {
    writeFile("new.txt", crlf({"[[m]]", "M2"}));
    std::filesystem::rename("new.txt", "m.txt");
  };
  platform.afterPage[5] = [] { repoint("tpl", "tplB"); };
  platform.afterPage[6] = [] { swapFolder("tpl", "t.html", crlf({"T3 <%1>", "[[m]]"})); };

  TextWriter log(u"run.log");
  pagegen(RunFiles{u"db.csv", 2, u"tpl/<%2>.html", u"p<%0>.html", slotOne(u"m.txt", u"[[m]]")}, log, &platform);
  log.close();
  const std::pair<const char*, std::string> pages[] = {
      {"p1.html", crlf({"T1 a", "M1"})}, {"p2.html", crlf({"T1 b", "M1"})}, {"p3.html", crlf({"T1 c", "M1"})},
      {"p4.html", crlf({"T2 d", "M1"})}, {"p5.html", crlf({"T2 e", "M2"})}, {"p6.html", crlf({"B f", "M2"})},
      {"p7.html", crlf({"T3 g", "M2"})},
  };
  for (const auto& [name, bytes] : pages) EXPECT_EQ(readFile(name), bytes) << name;
}

}  // namespace
}  // namespace folimar
