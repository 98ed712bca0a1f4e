// A file read over and over is kept in memory only while it stays as it was: whatever anyone else
// does to it, or to the folders and links on the way to it, shows at the next reading.
#include "files/keptlines.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "files/filewatch.h"
#include "files/textreader.h"
#include "support/folders.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::crlf;
using test::repoint;
using test::swapFolder;
using test::TempDir;
using test::writeFile;

using Lines = std::vector<std::u16string>;
using Reading = KeptLines::Reading;

// Reads the file twice, so that it is kept from then on.
void keep(KeptLines& kept, const std::u16string& name) {
  kept.read(name);
  kept.read(name);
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

// Within a round (one record's page) the kept files are taken as they were at its first reading
// that asked; a change made during the round shows at the first reading after it.
TEST(KeptLines, RoundTakesChangesInOnceAtItsStart) {
  TempDir dir;
  writeFile("t.html", crlf({"a"}));
  writeFile("m.txt", crlf({"m"}));
  FileWatch watch;
  KeptLines page(watch);
  KeptLines menu(watch);
  keep(page, u"t.html");
  keep(menu, u"m.txt");
  {
    FileWatch::Round round(watch);
    EXPECT_EQ(page.read(u"t.html"), Reading::Kept);
    writeFile("m.txt", crlf({"changed"}));
    EXPECT_EQ(menu.read(u"m.txt"), Reading::Kept) << "taken in once, at the round's first reading";
  }
  EXPECT_EQ(menu.read(u"m.txt"), Reading::Afresh);
  EXPECT_EQ(menu.lines(), (Lines{u"changed"}));
  {
    FileWatch::Round round(watch);
    writeFile("t.html", crlf({"b"}));
    EXPECT_EQ(page.read(u"t.html"), Reading::Afresh) << "a change before the round's first reading shows";
    EXPECT_EQ(page.lines(), (Lines{u"b"}));
  }
}

// Whatever another program does to a kept file, or to the folders and links on the way to it,
// shows at the next reading, with nothing asked of the watch in between.
TEST(KeptLines, ChangesOnDiskAreReadAfresh) {
  struct Change {
    const char* name;
    const char* file;  // as the reader names it
    void (*change)();
    Lines after;
  };
  const Change changes[] = {
      // The same size and the modification time put back.
      {"RewrittenInPlace",
       "f.txt",
       [] {
         auto modified = std::filesystem::last_write_time("f.txt");
         writeFile("f.txt", crlf({"LINE"}));
         std::filesystem::last_write_time("f.txt", modified);
       },
       {u"LINE"}},
      {"Appended",
       "f.txt",
       [] { std::ofstream("f.txt", std::ios::app | std::ios::binary) << "more\r\n"; },
       {u"line", u"more"}},
      {"Truncated", "f.txt", [] { std::filesystem::resize_file("f.txt", 0); }, {}},
      // As editors save: a new file renamed over the old one.
      {"ReplacedByRename",
       "f.txt",
       [] {
         writeFile("new.txt", crlf({"new"}));
         std::filesystem::rename("new.txt", "f.txt");
       },
       {u"new"}},
      {"ReplacedByRemoveAndCreate",
       "f.txt",
       [] {
         std::filesystem::remove("f.txt");
         writeFile("f.txt", crlf({"again"}));
       },
       {u"again"}},
      // The name now reaches another file while the one it reached stays as it was.
      {"LinkRepointed", "link.txt", [] { repoint("link.txt", "other.txt"); }, {u"other"}},
      {"FolderSwapped", "tpl/f.txt", [] { swapFolder("tpl", "f.txt", crlf({"new"})); }, {u"new"}},
      {"FolderAboveSwapped",
       "deep/tpl/f.txt",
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
    keep(kept, name);
    ASSERT_EQ(kept.read(name), Reading::Kept);
    ASSERT_EQ(kept.lines(), (Lines{u"line"}));
    std::uint64_t before = kept.generation();
    c.change();
    EXPECT_EQ(kept.read(name), Reading::Afresh);
    EXPECT_EQ(kept.lines(), c.after);
    EXPECT_NE(kept.generation(), before);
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
  keep(kept, u"tpl/t.html");
  for (const char* folder : {".", "tpl"}) {
    std::string page = std::string(folder) + "/page.html";
    writeFile(page + ".tmp", "page");
    std::filesystem::rename(page + ".tmp", page);
    std::filesystem::create_directory(std::string(folder) + "/sub");
    std::filesystem::remove(page);
  }
  EXPECT_EQ(kept.read(u"tpl/t.html"), Reading::Kept);
}

TEST(KeptLines, DeletedFileFailsAsAMissingOne) {
  TempDir dir;
  writeFile("f.txt", crlf({"line"}));
  FileWatch watch;
  KeptLines kept(watch);
  keep(kept, u"f.txt");
  std::uint64_t before = kept.generation();
  std::filesystem::remove("f.txt");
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
  keep(kept, u"f.txt");
  std::uint64_t before = kept.generation();
  writeFile("f.txt", crlf({"changed"}));
  auto refuse = [](TextReader&, const FileStamp&) { throw Failure("refused"); };
  EXPECT_THROW(kept.read(u"f.txt", refuse), Failure);
  std::uint64_t refused = kept.generation();
  EXPECT_NE(refused, before);
  EXPECT_EQ(kept.read(u"f.txt"), Reading::Afresh);
  EXPECT_EQ(kept.lines(), (Lines{u"changed"}));
  EXPECT_NE(kept.generation(), refused);
}

}  // namespace
}  // namespace folimar
