#include "convert/extextblock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "files/textwriter.h"
#include "support/cp932.h"
#include "support/folders.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::crlf;
using test::fileExists;
using test::filesIn;
using test::kSo;
using test::readFile;
using test::TempDir;
using test::writeFile;

// [[表]] — 0x5C is the trail byte of «表».
constexpr char kKanjiMarker[] = "[[\x95\x5C]]";

struct Slot {
  int k;
  std::string file;
  std::string bytes;  // written to file before the run; empty: no file
  std::string marker;
};

struct BlockResult {
  bool written = false;
  std::string page;
  std::string log;
};

Table makeTitles() {
  Table t;
  t[1] = u"T1";
  t[2] = u"T2";
  return t;
}

Table makeFields() {
  Table f;
  f[0] = u"7";
  f[1] = u"F1";
  f[2] = u"F2";
  f[3] = u"[[m]]";
  return f;
}

ReplacementList writeSlots(const std::vector<Slot>& slots) {
  ReplacementList list;
  for (const Slot& s : slots) {
    if (!s.bytes.empty()) writeFile(s.file, s.bytes);
    list.extextfile[s.k] = codepage::decode(s.file);
    list.extextsrc[s.k] = codepage::decode(s.marker);
  }
  return list;
}

// The page and log are closed before they are read back; on a Failure whatever reached them
// stays, as it would for the user.
BlockResult runBlock(const std::string& line, const ReplacementList& list) {
  BlockResult result;
  {
    TextWriter page(u"page.html");
    TextWriter log(u"log.txt");
    result.written = extextblock(codepage::decode(line), list, makeTitles(), makeFields(), page, log);
    page.close();
    log.close();
  }
  result.page = readFile("page.html");
  result.log = readFile("log.txt");
  return result;
}

// Each slot's marker is found where it first stands, counted in characters from 1; an empty
// marker is never found, and two slots may share a line.
TEST(ExtextBlock, FindsEachSlotsMarker) {
  ReplacementList list;
  list.extextsrc[1] = u"@@";
  list.extextsrc[3] = codepage::decode(kKanjiMarker);
  list.extextsrc[5] = u"@";
  struct Case {
    std::string line;
    std::size_t at1, at3, at5;
  };
  const Case cases[] = {
      {"plain <%1>", 0, 0, 0},
      {"x@@y@@", 2, 0, 2},
      {std::string("\x95\x5C") + kKanjiMarker + "@", 0, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    MarkerSpots spots = findMarkers(codepage::decode(c.line), list);
    EXPECT_EQ(spots.at[1], c.at1);
    EXPECT_EQ(spots.at[3], c.at3);
    EXPECT_EQ(spots.at[5], c.at5);
    EXPECT_EQ(spots.any, c.at1 + c.at3 + c.at5 != 0);
    for (std::size_t k : {0u, 2u, 4u}) EXPECT_EQ(spots.at[k], 0u) << k;
  }
}

TEST(ExtextBlock, Blocks) {
  struct Case {
    const char* name;
    std::vector<Slot> slots;
    std::string line;
    std::vector<std::string> page;  // empty: the line is left to the plain step
  };
  const Case cases[] = {
      {"MenuExample",
       {{1, "menu.txt", crlf({"[[menu]]", "<a href=\"a.html\">A</a>", "<a href=\"b.html\">B</a>"}), "[[menu]]"}},
       "<p>[[menu]]</p>",
       {"<p><a href=\"a.html\">A</a>", "<a href=\"b.html\">B</a></p>"}},
      // Slot order, not the order in the line; each block keeps the other marker unreplaced.
      {"MarkersOfSlotsOneAndThree",
       {{1, "one.txt", crlf({"[[m1]]", "A1", "A2"}), "[[m1]]"},
        {2, "two.txt", crlf({"[[m2]]", "never"}), "[[m2]]"},
        {3, "three.txt", crlf({"[[m3]]", "C"}), "[[m3]]"}},
       "<div>[[m3]]|[[m1]]</div>",
       {"<div>[[m3]]|A1", "A2</div>", "<div>C|[[m1]]</div>"}},
      {"MarkerTwiceSplitsAtTheFirst", {{1, "m.txt", crlf({"[[m]]", "X"}), "[[m]]"}}, "a[[m]]b[[m]]c", {"aXb[[m]]c"}},
      {"OneLineBlock", {{1, "m.txt", "[[m]]\r\nX", "[[m]]"}}, "a[[m]]b", {"aXb"}},
      {"BlockEndingWithLineEndGivesNoExtraLine", {{1, "m.txt", crlf({"[[m]]", "X"}), "[[m]]"}}, "a[[m]]b", {"aXb"}},
      {"EmptyLastLineOfBlockCarriesTheAfterPart",
       {{1, "m.txt", crlf({"[[m]]", "X", ""}), "[[m]]"}},
       "a[[m]]b",
       {"aX", "b"}},
      {"EmptyBlockLine", {{1, "m.txt", crlf({"[[m]]", ""}), "[[m]]"}}, "a[[m]]b", {"ab"}},
      {"LoneLfBelongsToTheLine", {{1, "m.txt", "[[m]]\r\nX\nY\r\n", "[[m]]"}}, "a[[m]]b", {"aX\nYb"}},
      {"CrOnlyLineEnds", {{1, "m.txt", "[[m]]\rX\rY", "[[m]]"}}, "a[[m]]b", {"aX", "Yb"}},
      {"MarkerIsTheWholeLine", {{1, "m.txt", crlf({"[[m]]", "X", "Y"}), "[[m]]"}}, "[[m]]", {"X", "Y"}},
      // The marker line of the file is not what is matched: the slot's marker is.
      {"MarkerFromTheSlotNotTheFile", {{1, "m.txt", crlf({"other", "X"}), "[[m]]"}}, "a[[m]]b", {"aXb"}},
      {"CodePageMarkerAndBlock",
       {{1, "k.txt", crlf({kKanjiMarker, kSo}), kKanjiMarker}},
       std::string("a") + kKanjiMarker + "b",
       {std::string("a") + kSo + "b"}},
      // Title tags take titles, field tags fields, in the block and in the parts around it.
      {"TagsInBlockAndAround",
       {{1, "m.txt", crlf({"[[m]]", "<&2>=<%2>", "[<%0*3>]"}), "[[m]]"}},
       "<%1>[[m]]<&1>",
       {"F1T2=F2", "[007]T1"}},
      {"MarkerHoldingATagIsRemovedNotExpanded", {{1, "m.txt", crlf({"[<%1>]", "Z"}), "[<%1>]"}}, "x[<%1>]y", {"xZy"}},
      // Field 3 holds the marker, but only the line as written is searched.
      {"MarkerOnlyInAnExpandedValueDoesNotMatch", {{1, "m.txt", crlf({"[[m]]", "X"}), "[[m]]"}}, "<%3>", {}},
      // An empty text is found at position 1 of any line; the file is never opened.
      {"EmptyMarkerNeverMatches", {{1, "missing.txt", "", ""}}, "a[[m]]b", {}},
      {"NoMarkerInTheLine", {{1, "m.txt", crlf({"[[m]]", "X"}), "[[m]]"}}, "plain", {}},
      {"EmptyLine", {{1, "m.txt", crlf({"[[m]]", "X"}), "[[m]]"}}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    ReplacementList list = writeSlots(c.slots);
    BlockResult result = runBlock(c.line, list);
    std::string page;
    for (const std::string& line : c.page) page += line + "\r\n";
    EXPECT_EQ(result.written, !c.page.empty());
    EXPECT_EQ(result.page, page);
    if (c.page.empty()) {
      EXPECT_EQ(result.log, "");
    }
  }
}

TEST(ExtextBlock, LogsEachBlockLineAsReadAndAsWritten) {
  TempDir dir;
  ReplacementList list = writeSlots(
      {{1, "m.txt", crlf({"[[m]]", "<&2>=<%2>", "[<%0*3>]"}), "[[m]]"}, {2, "n.txt", crlf({"[[n]]", "N"}), "[[n]]"}});
  BlockResult result = runBlock("<%1>[[m]][[n]]", list);
  EXPECT_EQ(result.log, crlf({
                            "    Line$ extext = <%1><&2>=<%2>",
                            "    Line$ out    = F1T2=F2",
                            "    Line$ extext = [<%0*3>][[n]]",
                            "    Line$ out    = [007][[n]]",
                            "    Line$ extext = <%1>[[m]]N",
                            "    Line$ out    = F1[[m]]N",
                        }));
}

TEST(ExtextBlock, FilesThatHoldNoBlockAreFailures) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
  };
  const Case cases[] = {
      {"MarkerLineOnly", true, crlf({"[[m]]"})},
      {"MarkerLineWithoutLineEnd", true, "[[m]]"},
      {"EmptyFile", true, ""},
      {"MissingFile", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.exists) writeFile("m.txt", c.bytes);
    ReplacementList list;
    list.extextfile[1] = u"m.txt";
    list.extextsrc[1] = u"[[m]]";
    EXPECT_THROW(runBlock("a[[m]]b", list), Failure);
    EXPECT_EQ(readFile("page.html"), "");
    EXPECT_EQ(readFile("log.txt"), "");
  }
}

TEST(ExtextBlock, FailureOfALaterSlotKeepsTheBlocksWrittenBefore) {
  TempDir dir;
  ReplacementList list =
      writeSlots({{1, "m.txt", crlf({"[[m]]", "X"}), "[[m]]"}, {2, "n.txt", crlf({"[[n]]"}), "[[n]]"}});
  EXPECT_THROW(runBlock("[[m]][[n]]", list), Failure);
  EXPECT_EQ(readFile("page.html"), crlf({"X[[n]]"}));
}

// No temporary block file: a file of the user's with that name is neither needed nor touched,
// and can even be a replacement file itself.
TEST(ExtextBlock, WritesNoTemporaryFile) {
  TempDir dir;
  const std::string usersFile = crlf({"[[mine]]", "M1", "M2"});
  ReplacementList list = writeSlots(
      {{1, "menu.txt", crlf({"[[menu]]", "A", "B"}), "[[menu]]"}, {2, "folimar.$$$", usersFile, "[[mine]]"}});
  const std::set<std::string> before = filesIn(dir.path());

  BlockResult result = runBlock("<[[menu]]|[[mine]]>", list);

  EXPECT_EQ(result.page, crlf({"<A", "B|[[mine]]>", "<[[menu]]|M1", "M2>"}));
  EXPECT_EQ(readFile("folimar.$$$"), usersFile);
  std::set<std::string> after = filesIn(dir.path());
  after.erase("page.html");
  after.erase("log.txt");
  EXPECT_EQ(after, before);
}

}  // namespace
}  // namespace folimar
