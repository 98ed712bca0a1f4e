// Conversions run again over the pages of the last run, as a cron job or a Makefile runs them: a
// page that comes out the same is left as it is, and the pages and the log are those a first run
// into an empty folder writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "convert/startconvert.h"
#include "support/filestate.h"
#include "support/folders.h"
#include "support/logclock.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
#include "support/samplekit.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

namespace fs = std::filesystem;

using test::FileState;
using test::fileStateOf;
using test::readFile;
using test::writeFile;

const std::set<std::string> kPages = {"page001.html", "page002.html", "page003.html", "page004.html"};

// The sample kit's entries, as its settings file holds them.
Entries kitEntries() { return {u"products.csv", u"4", u"template.html", u"page<%0*3>.html", u"convert.log"}; }

void convertHere() {
  test::RecordingPlatform platform;
  Outcome outcome = test::runConversion(kitEntries(), platform);
  ASSERT_EQ(outcome.kind, Outcome::Kind::Done);
  EXPECT_EQ(outcome.pagesWritten, kPages.size());
}

// The pages' times put in the past, then what each page is.
std::map<std::string, FileState> agedPages() {
  std::map<std::string, FileState> states;
  for (const std::string& page : kPages) {
    test::setPastTimes(page);
    states[page] = fileStateOf(page);
  }
  return states;
}

// Record 2's price from 80 to 90 (its page keeps its length) and record 4's from 1500 to 15000.
void changeTwoRecords() {
  std::string database = readFile("products.csv");
  for (auto [from, to] : {std::pair<std::string, std::string>{",80,", ",90,"}, {",1500,", ",15000,"}}) {
    std::size_t at = database.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    database.replace(at, from.size(), to);
  }
  writeFile("products.csv", database);
}

TEST(Rerun, UnchangedRerunTouchesNoPageAndWritesTheSameLog) {
  test::TempDir dir;
  test::copySampleKit();
  convertHere();
  std::map<std::string, FileState> before = agedPages();

  convertHere();

  test::expectSampleKitConverted();
  for (const std::string& page : kPages) {
    SCOPED_TRACE(page);
    EXPECT_TRUE(fileStateOf(page) == before[page]);
  }
}

// The pages of the changed records are replaced, and only they; every file then holds what a
// first run of the changed database writes into an empty folder, the log included.
TEST(Rerun, ChangedRecordsReplaceExactlyTheirPages) {
  test::TempDir dir;
  fs::create_directories("rerun");
  fs::create_directories("first");
  fs::current_path("first");
  test::copySampleKit();
  changeTwoRecords();
  convertHere();

  fs::current_path("../rerun");
  test::copySampleKit();
  convertHere();
  std::map<std::string, FileState> before = agedPages();
  changeTwoRecords();
  convertHere();

  const std::set<std::string> changed = {"page002.html", "page004.html"};
  for (const std::string& page : kPages) {
    SCOPED_TRACE(page);
    FileState after = fileStateOf(page);
    if (changed.contains(page)) {
      EXPECT_NE(after.inode, before[page].inode);
      EXPECT_NE(after.modified.tv_sec, before[page].modified.tv_sec);
    } else {
      EXPECT_TRUE(after == before[page]);
    }
  }
  fs::current_path("..");
  EXPECT_EQ(test::filesIn("rerun"), test::filesIn("first"));
  for (const std::string& name : test::filesIn("first")) {
    SCOPED_TRACE(name);
    std::string expected = readFile(fs::path("first") / name);
    std::string written = readFile(fs::path("rerun") / name);
    if (name == "convert.log") {
      expected = test::maskClockTimes(expected);
      written = test::maskClockTimes(written);
    }
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace folimar
