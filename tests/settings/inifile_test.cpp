#include "settings/inifile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "settings/escapekey.h"
#include "settings/keys.h"
#include "support/folders.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"

// The tables name only the values that matter to a case; the rest stay at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace folimar {
namespace {

using test::crlf;
using test::dataDir;
using test::fileExists;
using test::kBom;
using test::kDonnees8;
using test::kYen8;
using test::kYoshi8;
using test::readFile;
using test::TempDir;
using test::writeFile;

const std::u16string kIni = u"folimar.ini";

// C:\データ\表.csv — the trail bytes 0x5C of «表» must not be taken for a folder separator.
constexpr char kDataPath[] = "C:\\\x83\x66\x81\x5B\x83\x5E\\\x95\x5C.csv";
// ソース.txt
constexpr char kSourceName[] = "\x83\x5C\x81\x5B\x83\x58.txt";

const std::string kHeader = "'===== FOLIMAR Initial file =====";

// ソ表 in code page 932 and in UTF-8.
const std::string kSoHyo = "\x83\x5C\x95\x5C";
const std::string kSoHyo8 = "\xE3\x82\xBD\xE8\xA1\xA8";

// One line per value, so a failed comparison shows which value differs.
std::string describe(const Settings& s) {
  std::string out = "dbfilename=" + codepage::toUtf8(s.dbfilename) + "\n";
  out += "dbfieldnum=" + (s.dbfieldnum ? codepage::toUtf8(numtext(*s.dbfieldnum)) : "absent") + "\n";
  out += "temfilename=" + codepage::toUtf8(s.temfilename) + "\n";
  out += "outfilename=" + codepage::toUtf8(s.outfilename) + "\n";
  out += "logfilename=" + codepage::toUtf8(s.logfilename) + "\n";
  for (int k = 1; k <= keys::EXTEXTMAX; ++k)
    out += "exfilename(" + std::to_string(k) + ")=" + codepage::toUtf8(s.extextfile[k]) + "\n";
  out += "encoding=" + codepage::toUtf8(s.encoding) + "\n";
  out += "escape=" + codepage::toUtf8(s.escape) + "\n";
  return out;
}

Settings readBack() {
  Settings s;
  readini(kIni, s);
  return s;
}

std::filesystem::perms modeOf(const std::filesystem::path& name) { return std::filesystem::status(name).permissions(); }

// ---- readini ----

// A new folder's pages escape their values: the file made for it says so.
TEST(ReadIni, MissingFileIsCreatedWithEmptyValues) {
  TempDir dir;
  Settings s;
  readini(kIni, s);

  EXPECT_EQ(readFile("folimar.ini"),
            crlf({kHeader, "dbfilename = ", "dbfieldnum = ", "temfilename = ", "outfilename = ", "logfilename = ",
                  "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = ",
                  "escape = html"}));
  EXPECT_EQ(describe(s), describe(Settings{.escape = u"html"}));
}

TEST(ReadIni, MissingFileIsCreatedWithCallerValuesButEmptySlots) {
  TempDir dir;
  Settings s;
  s.dbfilename = codepage::decode(kDataPath);
  s.dbfieldnum = 3;
  s.logfilename = u"run.log";
  s.extextfile[2] = u"passed.txt";  // cleared before anything else happens
  readini(kIni, s);

  EXPECT_EQ(readFile("folimar.ini"),
            crlf({kHeader, std::string("dbfilename = ") + kDataPath, "dbfieldnum =  3 ",
                  "temfilename = ", "outfilename = ", "logfilename = run.log", "exfilename(1) = ", "exfilename(2) = ",
                  "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = ", "escape = html"}));
  EXPECT_EQ(s.extextfile[2], u"");
}

TEST(ReadIni, LineRules) {
  struct Case {
    const char* name;
    std::string file;
    Settings expected;
  };
  const Case cases[] = {
      {"TrimsKeyAndValue", crlf({"  dbfilename   =   C:\\data\\x.csv  "}), {.dbfilename = u"C:\\data\\x.csv"}},
      {"SplitsAtFirstEquals", crlf({"dbfilename = a=b"}), {.dbfilename = u"a=b"}},
      {"NoSpacesAroundEquals", crlf({"temfilename=t<%1>.html"}), {.temfilename = u"t<%1>.html"}},
      {"KeysAreCaseSensitive", crlf({"DBFILENAME = x"}), {}},
      {"CommentCharacters", crlf({"#dbfilename = x", "'dbfilename = y", ";dbfilename = z", "; note"}), {}},
      {"SpaceBeforeCommentCharMakesAnEntry", crlf({" #dbfilename = y", " dbfilename = v"}), {.dbfilename = u"v"}},
      {"LineWithoutEqualsIgnored", crlf({"dbfilename", "[dbfilename]"}), {}},
      {"CountAsNumberItem", crlf({"dbfieldnum =  3 "}), {.dbfieldnum = 3}},
      {"CountWithFraction", crlf({"dbfieldnum = 2.5"}), {.dbfieldnum = 2.5}},
      {"CountReadFromFront", crlf({"dbfieldnum = 3abc"}), {.dbfieldnum = 3}},
      {"EmptyCountIsZeroNotAbsent", crlf({"dbfieldnum = "}), {.dbfieldnum = 0}},
      {"AllPlainKeys",
       crlf({"outfilename = out<%0*2>.html", "logfilename = a.log", "temfilename = t.html", "dbfilename = d.csv"}),
       {.dbfilename = u"d.csv", .temfilename = u"t.html", .outfilename = u"out<%0*2>.html", .logfilename = u"a.log"}},
      {"SlotKeys",
       crlf({"exfilename(5) = e.txt", "exfilename(1) = a.txt"}),
       {.extextfile = {u"", u"a.txt", u"", u"", u"", u"e.txt"}}},
      {"SlotKeysOutsideOneToFive", crlf({"exfilename(0) = z", "exfilename(6) = z", "exfilename( 1) = z"}), {}},
      {"LastOfRepeatedKeysWins",
       crlf({"dbfilename = a", "dbfilename = b", "exfilename(2) = x", "exfilename(2) = "}),
       {.dbfilename = u"b"}},
      {"LastLineWithoutLineEnd", "dbfieldnum = 1\r\ndbfilename = last", {.dbfilename = u"last", .dbfieldnum = 1}},
      {"CodePageValue", crlf({std::string("dbfilename = ") + kDataPath}), {.dbfilename = codepage::decode(kDataPath)}},
      // As a Linux editor saves it: a lone LF ends a line too.
      {"LoneLfEndsALine",
       "dbfilename = a\nlogfilename = b\n\ndbfieldnum = 2\n",
       {.dbfilename = u"a", .dbfieldnum = 2, .logfilename = u"b"}},
      {"MixedLineEnds",
       "dbfilename = a\r\nlogfilename = b\ntemfilename = c",
       {.dbfilename = u"a", .temfilename = u"c", .logfilename = u"b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", c.file);
    EXPECT_EQ(describe(readBack()), describe(c.expected));
    EXPECT_EQ(readFile("folimar.ini"), c.file);
  }
}

// The mark alone decides: with it the file is UTF-8 (LF line ends and all), whatever its entry
// says; without it, code page 932, even where its bytes would be valid UTF-8.
TEST(ReadIni, ByteOrderMarkAloneDecidesHowTheFileIsRead) {
  struct Case {
    const char* name;
    std::string bytes;
    std::u16string dbfilename;
    std::u16string encoding;
  };
  const Case cases[] = {
      {"Utf8", kBom + crlf({"dbfilename = " + kDonnees8 + ".csv", "encoding = UTF-8"}), u"donn\u00E9es.csv", u"UTF-8"},
      // Saved so by an editor: the first line is an entry, not a key with the mark in front.
      {"Utf8FirstLineAnEntry", kBom + "dbfilename = " + kSoHyo8 + ".csv\n", u"\u30BD\u8868.csv", u""},
      {"Utf8WhateverTheEntrySays", kBom + "encoding = CP932\ndbfilename = " + kYoshi8 + "\n", u"\U00020BB7", u"CP932"},
      {"Cp932WithoutTheMark", crlf({"dbfilename = " + kSoHyo + ".csv", "encoding = utf-8"}), u"\u30BD\u8868.csv",
       u"utf-8"},
      // é in UTF-8 is two half-width katakana in code page 932: without the mark, that is what it is.
      {"Utf8BytesWithoutTheMark", crlf({"dbfilename = " + kDonnees8}), codepage::decode(kDonnees8), u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", c.bytes);
    Settings s = readBack();
    EXPECT_EQ(codepage::toUtf8(s.dbfilename), codepage::toUtf8(c.dbfilename));
    EXPECT_EQ(s.encoding, c.encoding);
  }
}

TEST(ReadIni, UnsetValuesKeepWhatTheCallerPassedExceptSlots) {
  TempDir dir;
  writeFile("folimar.ini", crlf({"temfilename = t.html", "exfilename(3) = c.txt"}));
  Settings s;
  s.dbfilename = u"caller.csv";
  s.dbfieldnum = 7;
  s.temfilename = u"caller.html";
  s.extextfile[1] = u"caller.txt";
  readini(kIni, s);

  Settings expected;
  expected.dbfilename = u"caller.csv";
  expected.dbfieldnum = 7;
  expected.temfilename = u"t.html";
  expected.extextfile[3] = u"c.txt";
  EXPECT_EQ(describe(s), describe(expected));
}

TEST(ReadIni, NeverFails) {
  TempDir dir;
  Settings s;
  s.dbfilename = u"caller.csv";
  // Neither readable nor creatable.
  EXPECT_NO_THROW(readini(u"no-such-folder/folimar.ini", s));
  EXPECT_FALSE(fileExists("no-such-folder"));
  std::filesystem::create_directory("folimar.ini");
  EXPECT_NO_THROW(readini(kIni, s));
  EXPECT_EQ(s.dbfilename, u"caller.csv");
}

[[noreturn]] void readAsAnotherUser() {
  if (::geteuid() == 0 && ::setuid(65534) != 0) std::_Exit(2);
  if (::access("folimar.ini", R_OK) == 0) std::_Exit(3);
  Settings s;
  s.dbfilename = u"caller.csv";
  readini(kIni, s);
  std::_Exit(s.dbfilename == u"caller.csv" ? 0 : 1);
}

// Root reads any file, so the reading is done by a child that gives up root first. The file
// can be written but not read: a reader that recreated it whenever opening failed would wipe it.
TEST(ReadIniDeathTest, FileThatCannotBeReadIsNeverOverwritten) {
  TempDir dir;
  const std::string stored = crlf({"; keep me", "dbfilename = mine.csv"});
  writeFile("folimar.ini", stored);
  std::filesystem::permissions(dir.path(), std::filesystem::perms::all);
  std::filesystem::permissions("folimar.ini", std::filesystem::perms::owner_write |
                                                  std::filesystem::perms::group_write |
                                                  std::filesystem::perms::others_write);
  EXPECT_EXIT(readAsAnotherUser(), ::testing::ExitedWithCode(0), "");
  std::filesystem::permissions("folimar.ini", std::filesystem::perms::owner_all);
  EXPECT_EQ(readFile("folimar.ini"), stored);
}

// ---- writeini ----

TEST(WriteIni, KeepsCommentsUnknownKeysAndOrderAppendsMissing) {
  TempDir dir;
  std::filesystem::copy_file(dataDir("settings") / "rewrite.ini", "folimar.ini");
  Settings s;
  s.dbfilename = codepage::decode(kDataPath);
  s.dbfieldnum = 12;
  s.temfilename = u"tpl<%0>.html";
  s.outfilename = u"out<%0*3>.html";
  s.logfilename = u"run.log";
  s.extextfile = {u"", u"a.txt", codepage::decode(kSourceName), u"", u"", u"e.txt"};
  writeini(kIni, s);

  EXPECT_EQ(readFile("folimar.ini"), readFile(dataDir("settings") / "rewrite.ref"));
  EXPECT_FALSE(fileExists("$$$.ini"));
}

TEST(WriteIni, Rewrites) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    Settings values;
    std::vector<std::string> after;
  };
  const std::vector<std::string> appendedAfterDbfilename = {
      "dbfieldnum = ",    "temfilename = ",   "outfilename = ",   "logfilename = ",  "exfilename(1) = ",
      "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "};
  auto withAppended = [&](std::vector<std::string> lines) {
    lines.insert(lines.end(), appendedAfterDbfilename.begin(), appendedAfterDbfilename.end());
    return lines;
  };
  const std::vector<std::string> slots = {
      "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "};
  auto withSlots = [&](std::vector<std::string> lines) {
    lines.insert(lines.end(), slots.begin(), slots.end());
    return lines;
  };
  const Case cases[] = {
      {"HeaderAndOneKey", {kHeader, "dbfilename = a"}, {.dbfilename = u"b"}, withAppended({kHeader, "dbfilename = b"})},
      {"EmptyFileGetsEveryKey", {}, {.dbfilename = u"b"}, withAppended({"dbfilename = b"})},
      {"CountAsNumberItem",
       {"dbfieldnum = 1"},
       {.dbfieldnum = 3},
       withSlots({"dbfieldnum =  3 ", "dbfilename = ", "temfilename = ", "outfilename = ", "logfilename = "})},
      {"NegativeAndFractionalCount",
       {"dbfieldnum = 1", "dbfieldnum = 1"},
       {.dbfieldnum = -2.5},
       withSlots({"dbfieldnum = -2.5 ", "dbfieldnum = -2.5 ",
                  "dbfilename = ", "temfilename = ", "outfilename = ", "logfilename = "})},
      {"AbsentCountWritesNothingAfterEquals",
       {"dbfieldnum =  3 "},
       {},
       withSlots({"dbfieldnum = ", "dbfilename = ", "temfilename = ", "outfilename = ", "logfilename = "})},
      {"KeyOrderOfTheFileKept",
       {"exfilename(5) = x", "logfilename = x", "outfilename = x", "temfilename = x", "dbfieldnum = 1",
        "dbfilename = x", "exfilename(3) = x"},
       {.dbfilename = u"d",
        .dbfieldnum = 1,
        .temfilename = u"t",
        .outfilename = u"o",
        .logfilename = u"l",
        .extextfile = {u"", u"1", u"2", u"3", u"4", u"5"}},
       {"exfilename(5) = 5", "logfilename = l", "outfilename = o", "temfilename = t", "dbfieldnum =  1 ",
        "dbfilename = d", "exfilename(3) = 3", "exfilename(1) = 1", "exfilename(2) = 2", "exfilename(4) = 4"}},
      {"RepeatedKeyGetsTheNewValueEachTime",
       {"dbfilename = a", "; x", "dbfilename = b"},
       {.dbfilename = u"n"},
       withAppended({"dbfilename = n", "; x", "dbfilename = n"})},
      // Keys a user or a newer version added stay where they are, byte for byte.
      {"UnknownKeysKeptInPlace",
       {"dbfilename = a", "DBFILENAME = x", "  color  =  blue  ", " #x = y", "exfilename(6) = z", "dbfieldnum = 1",
        "exfilename( 1) = q"},
       {.dbfilename = u"b", .dbfieldnum = 2},
       withSlots({"dbfilename = b", "DBFILENAME = x", "  color  =  blue  ", " #x = y", "exfilename(6) = z",
                  "dbfieldnum =  2 ", "exfilename( 1) = q", "temfilename = ", "outfilename = ", "logfilename = "})},
      {"CommentsEmptyAndOtherLinesCopied",
       {"#dbfilename = x", "", "; note", "'q", "[section]", "   "},
       {.dbfilename = u"b"},
       withAppended({"#dbfilename = x", "", "; note", "'q", "[section]", "   ", "dbfilename = b"})},
      // A byte that is no character, and a pair that code page 932 maps to the same character as
      // another pair (0xEEEF and 0xFA40 are both «ⅰ»): the comment goes back byte for byte.
      {"CommentBytesKeptExactly",
       {"; \xFF\x81 \xEE\xEF\xFA\x40"},
       {.dbfilename = u"b"},
       withAppended({"; \xFF\x81 \xEE\xEF\xFA\x40", "dbfilename = b"})},
      // The value is written as given; only the reader trims.
      {"ValueWrittenWithItsSpaces",
       {"dbfilename = a"},
       {.dbfilename = u" spaced "},
       withAppended({"dbfilename =  spaced "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string before;
    for (const std::string& line : c.before) before += line + "\r\n";
    writeFile("folimar.ini", before);
    writeini(kIni, c.values);
    std::string after;
    for (const std::string& line : c.after) after += line + "\r\n";
    EXPECT_EQ(readFile("folimar.ini"), after);
    EXPECT_FALSE(fileExists("$$$.ini"));
  }
}

// The 文字コード entry is written only where the file has it, or when it is not code page 932, so
// that a code page 932 run leaves every older settings file as it was. The file is UTF-8 with a
// byte-order mark and CR LF when the entry says UTF-8 or the file was UTF-8 already, code page
// 932 otherwise.
TEST(WriteIni, EncodingEntry) {
  struct Case {
    const char* name;
    std::string before;
    std::u16string encoding;
    std::string after;
  };
  const std::string rest =
      crlf({"dbfieldnum = ", "temfilename = ", "outfilename = ", "logfilename = ", "exfilename(1) = ",
            "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "});
  const Case cases[] = {
      {"Cp932WithoutTheKeyAddsNone", crlf({"dbfilename = a"}), u"CP932", crlf({"dbfilename = " + kSoHyo}) + rest},
      {"NoneStoredAddsNone", crlf({"dbfilename = a"}), u"", crlf({"dbfilename = " + kSoHyo}) + rest},
      {"Cp932WhereTheKeyStands", crlf({"encoding = UTF-8", "dbfilename = a"}), u"CP932",
       crlf({"encoding = CP932", "dbfilename = " + kSoHyo}) + rest},
      {"Utf8Appended", crlf({"dbfilename = a"}), u"UTF-8",
       kBom + crlf({"dbfilename = " + kSoHyo8}) + rest + crlf({"encoding = UTF-8"})},
      {"Utf8WhereTheKeyStands", crlf({"; mine", "encoding = CP932", "dbfilename = a"}), u"UTF-8",
       kBom + crlf({"; mine", "encoding = UTF-8", "dbfilename = " + kSoHyo8}) + rest},
      // A UTF-8 file stays UTF-8 when code page 932 is chosen: it may hold what code page 932
      // cannot, and its mark still says how to read it.
      {"Utf8FileStaysUtf8ForCp932", kBom + crlf({"; " + kSoHyo8 + " \xC3\xA9", "encoding = UTF-8"}), u"CP932",
       kBom + crlf({"; " + kSoHyo8 + " \xC3\xA9", "encoding = CP932", "dbfilename = " + kSoHyo8}) + rest},
      // The replacement-text window writes back what it read, a value the program does not know
      // included, so that the next conversion can name it.
      {"UnknownValueKept", crlf({"encoding = EUC-JP"}), u"EUC-JP",
       crlf({"encoding = EUC-JP", "dbfilename = " + kSoHyo}) + rest},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", c.before);
    writeini(kIni, Settings{.dbfilename = u"\u30BD\u8868", .encoding = c.encoding});
    EXPECT_EQ(readFile("folimar.ini"), c.after);
  }
}

// The escape entry is written where the file has it, and appended only when it escapes: a folder
// whose file never had it converts as it always did, and keeps its file as it was.
TEST(WriteIni, EscapeEntry) {
  struct Case {
    const char* name;
    std::vector<std::string> before;
    std::u16string escape;
    std::vector<std::string> after;
  };
  const std::vector<std::string> rest = {
      "dbfieldnum = ",    "temfilename = ",   "outfilename = ",   "logfilename = ",  "exfilename(1) = ",
      "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "};
  auto with = [&](std::vector<std::string> head, std::vector<std::string> tail = {}) {
    head.insert(head.end(), rest.begin(), rest.end());
    head.insert(head.end(), tail.begin(), tail.end());
    return head;
  };
  const Case cases[] = {
      {"NoneWithoutTheKeyAddsNone", {"dbfilename = a"}, u"none", with({"dbfilename = b"})},
      {"EmptyWithoutTheKeyAddsNone", {"dbfilename = a"}, u"", with({"dbfilename = b"})},
      {"HtmlAppended", {"dbfilename = a"}, u"html", with({"dbfilename = b"}, {"escape = html"})},
      {"HtmlWhereTheKeyStands",
       {"escape = none", "; mine", "dbfilename = a"},
       u"html",
       with({"escape = html", "; mine", "dbfilename = b"})},
      {"NoneWhereTheKeyStands",
       {"escape = html", "dbfilename = a"},
       u"none",
       with({"escape = none", "dbfilename = b"})},
      {"KeyWithoutSpacesRewritten",
       {"escape=HTML", "dbfilename = a"},
       u"HTML",
       with({"escape = HTML", "dbfilename = b"})},
  };
  auto lines = [](const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& line : list) text += line + "\r\n";
    return text;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", lines(c.before));
    writeini(kIni, Settings{.dbfilename = u"b", .escape = c.escape});
    EXPECT_EQ(readFile("folimar.ini"), lines(c.after));
    EXPECT_EQ(escapeNamed(readBack().escape), escapeNamed(c.escape));
  }
}

// The list page's entries are read where the file has them, rewritten in place, and appended
// only once they hold a value: a file without them reads and rewrites to the same bytes.
TEST(WriteIni, ListEntries) {
  const std::string plain = crlf({kHeader, "dbfilename = a", "dbfieldnum =  3 ", "temfilename = t.html",
                                  "outfilename = <%1>.html", "logfilename = ", "exfilename(1) = ", "exfilename(2) = ",
                                  "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "});
  struct Case {
    const char* name;
    std::string before;
    ListSettings list;
    std::string after;
  };
  const Case cases[] = {
      {"NoneAddsNone", plain, {}, plain},
      {"AppendedInKeyOrderOnlyWithValues",
       plain,
       {.lstfilename = u"list.html", .lstsortorder = u"desc"},
       plain + crlf({"lstfilename = list.html", "lstsortorder = desc"})},
      {"RewrittenWhereTheyStand",
       crlf({"lstsortnum = 2", "; mine", "lstoutfilename=<%2>.html"}) + plain,
       {.lstoutfilename = u"index.html", .lstsortnum = u"4"},
       crlf({"lstsortnum = 4", "; mine", "lstoutfilename = index.html"}) + plain},
      // Emptied, a key the file has stays with no value.
      {"EmptiedWhereTheyStand", plain + crlf({"lstfilename = list.html"}), {}, plain + crlf({"lstfilename = "})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", c.before);
    Settings settings = readBack();
    settings.list = c.list;
    writeini(kIni, settings);
    EXPECT_EQ(readFile("folimar.ini"), c.after);
    Settings back = readBack();
    std::vector<std::u16string> got = {back.list.lstfilename, back.list.lstoutfilename, back.list.lstsortnum,
                                       back.list.lstsortorder};
    EXPECT_EQ(got, (std::vector<std::u16string>{c.list.lstfilename, c.list.lstoutfilename, c.list.lstsortnum,
                                                c.list.lstsortorder}));
  }
  // A file the program creates has none of them.
  TempDir dir;
  Settings created;
  readini(kIni, created);
  EXPECT_EQ(readFile("folimar.ini").find("lst"), std::string::npos);
}

// Stored in UTF-8, names that code page 932 cannot hold come back as they were.
TEST(WriteIni, Utf8FileKeepsNamesCodePage932CannotHold) {
  TempDir dir;
  writeFile("folimar.ini", crlf({kHeader}));
  Settings values{.dbfilename = u"donn\u00E9es.csv",
                  .dbfieldnum = 2,
                  .temfilename = u"\U00020BB7<%1>.html",
                  .outfilename = u"p<%0>.html",
                  .logfilename = u"run.log",
                  .extextfile = {u"", u"\u00A5.txt", u"", u"", u"", u""},
                  .encoding = u"UTF-8"};
  EXPECT_NE(unstorableValue(u"データベースファイル名", values.dbfilename), u"");
  EXPECT_EQ(unstorableValue(u"データベースファイル名", values.dbfilename, Encoding::Utf8), u"");
  writeini(kIni, values);

  EXPECT_EQ(readFile("folimar.ini"),
            kBom + crlf({kHeader, "dbfilename = " + kDonnees8 + ".csv", "dbfieldnum =  2 ",
                         "temfilename = " + kYoshi8 + "<%1>.html", "outfilename = p<%0>.html", "logfilename = run.log",
                         "exfilename(1) = " + kYen8 + ".txt", "exfilename(2) = ", "exfilename(3) = ",
                         "exfilename(4) = ", "exfilename(5) = ", "encoding = UTF-8"}));
  EXPECT_EQ(describe(readBack()), describe(values));
}

TEST(WriteIni, LastLineWithoutLineEndGetsOne) {
  TempDir dir;
  writeFile("folimar.ini", "; a\r\n; b");
  writeini(kIni, Settings{.dbfilename = u"x"});
  const std::string written = readFile("folimar.ini");
  EXPECT_TRUE(written.starts_with("; a\r\n; b\r\ndbfilename = x\r\n")) << written;
}

// A file saved by a Linux editor keeps its lines and entries; the rewrite ends them with CR LF.
TEST(WriteIni, LfOnlyFileKeepsItsEntries) {
  TempDir dir;
  writeFile("folimar.ini", "; mine\ndbfilename = old.csv\nexfilename(2) = m.txt\n\nlogfilename = a.log\n");
  Settings values{.dbfilename = u"new.csv", .logfilename = u"b.log"};
  values.extextfile[2] = u"m.txt";
  writeini(kIni, values);
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({"; mine", "dbfilename = new.csv", "exfilename(2) = m.txt", "", "logfilename = b.log",
                  "dbfieldnum = ", "temfilename = ", "outfilename = ", "exfilename(1) = ", "exfilename(3) = ",
                  "exfilename(4) = ", "exfilename(5) = "}));
}

TEST(WriteIni, WhatIsWrittenIsReadBack) {
  TempDir dir;
  writeFile("folimar.ini", "");
  Settings values{.dbfilename = codepage::decode(kDataPath),
                  .dbfieldnum = 3,
                  .temfilename = u"t<%1>.html",
                  .outfilename = u"o<%0*2>.html",
                  .logfilename = u"$$$.log",
                  .extextfile = {u"", u"", codepage::decode(kSourceName), u"", u"", u"e.txt"}};
  writeini(kIni, values);
  EXPECT_EQ(describe(readBack()), describe(values));
}

TEST(WriteIni, KeepsThePermissionBits) {
  TempDir dir;
  writeFile("folimar.ini", crlf({"dbfilename = a"}));
  const auto mode =
      std::filesystem::perms::owner_read | std::filesystem::perms::owner_write | std::filesystem::perms::group_read;
  std::filesystem::permissions("folimar.ini", mode);
  writeini(kIni, Settings{.dbfilename = u"b"});
  EXPECT_EQ(modeOf("folimar.ini"), mode);
  const std::string written = readFile("folimar.ini");
  EXPECT_TRUE(written.starts_with("dbfilename = b\r\n")) << written;
}

TEST(WriteIni, RefusesAndLeavesBothFilesAsTheyWere) {
  struct Case {
    const char* name;
    bool iniExists;
    std::filesystem::perms iniMode;
    bool tempExists;
  };
  using std::filesystem::perms;
  const perms readOnly = perms::owner_read | perms::group_read | perms::others_read;
  const perms normal = readOnly | perms::owner_write;
  const Case cases[] = {
      {"MissingFile", false, normal, false},
      // Root may write anything; the bits are what the user set.
      {"ReadOnlyFile", true, readOnly, false},
      {"TempFileExists", true, normal, true},
  };
  const std::string stored = crlf({kHeader, "; mine", "dbfilename = old.csv"});
  const std::string usersTemp = crlf({"not ours"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.iniExists) {
      writeFile("folimar.ini", stored);
      std::filesystem::permissions("folimar.ini", c.iniMode);
    }
    if (c.tempExists) writeFile("$$$.ini", usersTemp);

    EXPECT_THROW(writeini(kIni, Settings{.dbfilename = u"new.csv"}), Failure);

    EXPECT_EQ(fileExists("folimar.ini"), c.iniExists);
    if (c.iniExists) {
      EXPECT_EQ(readFile("folimar.ini"), stored);
      EXPECT_EQ(modeOf("folimar.ini"), c.iniMode);
    }
    EXPECT_EQ(fileExists("$$$.ini"), c.tempExists);
    if (c.tempExists) {
      EXPECT_EQ(readFile("$$$.ini"), usersTemp);
    }
  }
}

// Only a "$$$.ini" as a rewrite makes it (a regular file of the user with no permission and no
// other name) is removed; whatever else has the name stays as it was.
TEST(RemoveStaleRewrite, RemovesOnlyWhatAKilledRewriteLeaves) {
  const struct {
    const char* name;
    std::function<void()> make;
    StaleRewrite found;
  } cases[] = {
      {"None", [] {}, StaleRewrite::None},
      {"Leftover",
       [] {
         writeFile("$$$.ini", "dbfilename = half\r\n");
         ::chmod("$$$.ini", 0);
       },
       StaleRewrite::Removed},
      {"UsersFile", [] { writeFile("$$$.ini", "mine"); }, StaleRewrite::Kept},
      {"ReadOnlyUsersFile",
       [] {
         writeFile("$$$.ini", "mine");
         ::chmod("$$$.ini", 0400);
       },
       StaleRewrite::Kept},
      {"SecondName",
       [] {
         writeFile("keep.txt", "mine");
         ::chmod("keep.txt", 0);
         ::link("keep.txt", "$$$.ini");
       },
       StaleRewrite::Kept},
      {"Link",
       [] {
         writeFile("keep.txt", "mine");
         ::chmod("keep.txt", 0);
         ::symlink("keep.txt", "$$$.ini");
       },
       StaleRewrite::Kept},
      {"Folder", [] { ::mkdir("$$$.ini", 0); }, StaleRewrite::Kept},
      {"CallersFile",
       [] {
         writeFile("$$$.ini", "a,b\r\n");
         ::chmod("$$$.ini", 0);
       },
       StaleRewrite::InUse},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", "dbfilename = a.csv\r\n");
    c.make();
    std::optional<FileStamp> before = stampOfName(u"$$$.ini");
    auto inUse = [&](const FileStamp& stamp) {
      return c.found == StaleRewrite::InUse && before && stamp.sameFile(*before);
    };
    EXPECT_EQ(removeStaleRewrite(kIni, inUse), c.found);
    bool there = std::filesystem::symlink_status("$$$.ini").type() != std::filesystem::file_type::not_found;
    EXPECT_EQ(there, c.found != StaleRewrite::None && c.found != StaleRewrite::Removed);
    if (fileExists("keep.txt")) {
      ::chmod("keep.txt", 0600);
      EXPECT_EQ(readFile("keep.txt"), "mine");
    }
    EXPECT_EQ(readFile("folimar.ini"), "dbfilename = a.csv\r\n");
  }
}

TEST(WriteIni, TempFileThatIsADanglingLinkIsRefused) {
  TempDir dir;
  const std::string stored = crlf({"dbfilename = old.csv"});
  writeFile("folimar.ini", stored);
  std::filesystem::create_symlink("nowhere", "$$$.ini");
  EXPECT_THROW(writeini(kIni, Settings{}), Failure);
  EXPECT_EQ(readFile("folimar.ini"), stored);
  EXPECT_TRUE(std::filesystem::is_symlink("$$$.ini"));
  EXPECT_FALSE(fileExists("nowhere"));
}

// A name is refused exactly when the file would give back another name: each value is written,
// read back and compared, so a rule that refuses too much or too little shows here.
TEST(UnstorableValue, RefusesExactlyTheNamesThatWouldNotComeBack) {
  struct Case {
    const char* name;
    std::u16string value;
    // What the refusal must say besides the entry; empty when the value is stored.
    std::string reason;
  };
  const Case cases[] = {
      {"Plain", u"list.csv", ""},
      {"Empty", u"", ""},
      {"SpaceInside", u"my list.csv", ""},
      {"TabsAtTheEnds", u"\tlist.csv\t", ""},
      {"EqualsSign", u"a=b.csv", ""},
      {"EscapeSequence", u"\x1b[1mlist.csv", ""},
      {"FullWidthSpaceAtTheEnd", u"list.csv\u3000", ""},
      {"LeadingSpace", u" list.csv", "「 list.csv」の先頭か末尾に空白があります"},
      {"TrailingSpace", u"list.csv ", "「list.csv 」の先頭か末尾に空白があります"},
      {"OnlySpaces", u"   ", "空白"},
      {"Lf", u"list\n.csv", "「list␊.csv」に改行（CR または LF）があります"},
      {"Cr", u"list.csv\r", "「list.csv␍」に改行"},
      {"CrLfAndSpace", u" a\r\nb", "改行"},
      {"NotInCodePage932", u"donn\u00e9es.csv", "「données.csv」の「é」は"},
      {"SurrogatePair", u"\U0001F600.csv", "の「\U0001F600」は"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", "");
    writeini(kIni, Settings{.dbfilename = c.value});
    const bool comesBack = readBack().dbfilename == c.value;

    std::string message = codepage::toUtf8(unstorableValue(u"データベースファイル名", c.value));
    EXPECT_EQ(message.empty(), comesBack) << message;
    if (c.reason.empty()) {
      EXPECT_EQ(message, "");
      continue;
    }
    EXPECT_TRUE(message.starts_with("データベースファイル名「")) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

// Rewrites with a new text larger than a file size limit lets through. Ignored, the signal for
// the write past the limit makes that write fail; left to end the process, it kills the rewrite
// half way.
[[noreturn]] void writeWithSizeLimit(bool killed = false) {
  std::signal(SIGXFSZ, killed ? SIG_DFL : SIG_IGN);
  rlimit limit{256, 256};
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) std::_Exit(2);
  Settings s;
  s.dbfilename = std::u16string(4000, u'x');
  try {
    writeini(kIni, s);
  } catch (const Failure&) {
    std::_Exit(0);
  }
  std::_Exit(1);
}

// The write of the new text is made to fail half-way by a file size limit, in a child process
// so that the limit ends with it.
TEST(WriteIniDeathTest, FailureWhileWritingLeavesTheFileUnchanged) {
  TempDir dir;
  const std::string stored = crlf({kHeader, "; mine", "dbfilename = old.csv", "dbfieldnum =  2 "});
  writeFile("folimar.ini", stored);
  EXPECT_EXIT(writeWithSizeLimit(), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(readFile("folimar.ini"), stored);
  EXPECT_FALSE(fileExists("$$$.ini"));
}

// What a rewrite killed half way really leaves is known for it by the next one, and removed.
TEST(WriteIniDeathTest, RewriteKilledHalfWayLeavesWhatTheNextOneRemoves) {
  TempDir dir;
  const std::string stored = crlf({kHeader, "; mine", "dbfilename = old.csv"});
  writeFile("folimar.ini", stored);
  EXPECT_EXIT(writeWithSizeLimit(true), ::testing::KilledBySignal(SIGXFSZ), "");
  ASSERT_TRUE(fileExists("$$$.ini"));
  EXPECT_EQ(removeStaleRewrite(kIni), StaleRewrite::Removed);
  EXPECT_FALSE(fileExists("$$$.ini"));
  writeini(kIni, Settings{.dbfilename = u"new.csv"});
  EXPECT_NE(readFile("folimar.ini").find("dbfilename = new.csv\r\n"), std::string::npos);
}

}  // namespace
}  // namespace folimar
