// Templates and replacement-text files that a run keeps between records: a page must be what
// reading every file again would make, whatever anyone else does to the files.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>

#include "convert/extextblock.h"
#include "convert/pagegen.h"
#include "files/textwriter.h"
#include "support/folders.h"
#include "support/recording_platform.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

using test::crlf;
using test::readFile;
using test::repoint;
using test::swapFolder;
using test::TempDir;
using test::writeFile;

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
