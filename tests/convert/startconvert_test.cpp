#include "convert/startconvert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <any>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "files/runlock.h"
#include "files/textwriter.h"
#include "support/failuremessage.h"
#include "support/folders.h"
#include "support/logclock.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::crlf;
using test::fileExists;
using test::filesIn;
using test::kBom;
using test::kYen8;
using test::kYoshi8;
using test::maskClockTimes;
using test::readFile;
using test::RecordingPlatform;
using test::TempDir;
using test::writeFile;

// データベースファイル名が設定されていません
const std::u16string kNoDatabase =
    u"\u30c7\u30fc\u30bf\u30d9\u30fc\u30b9\u30d5\u30a1\u30a4\u30eb\u540d\u304c\u8a2d\u5b9a\u3055"
    u"\u308c\u3066\u3044\u307e\u305b\u3093";
// フィールド数の設定が違います
const std::u16string kBadCount =
    u"\u30d5\u30a3\u30fc\u30eb\u30c9\u6570\u306e\u8a2d\u5b9a\u304c\u9055\u3044\u307e\u3059";
// テンプレートファイル名が設定されていません
const std::u16string kNoTemplate =
    u"\u30c6\u30f3\u30d7\u30ec\u30fc\u30c8\u30d5\u30a1\u30a4\u30eb\u540d\u304c\u8a2d\u5b9a\u3055"
    u"\u308c\u3066\u3044\u307e\u305b\u3093";
// 出力ファイル名が設定されていません
const std::u16string kNoOutput =
    u"\u51fa\u529b\u30d5\u30a1\u30a4\u30eb\u540d\u304c\u8a2d\u5b9a\u3055\u308c\u3066\u3044\u307e"
    u"\u305b\u3093";

const std::string kHeader = "'===== FOLIMAR Initial file =====";

// A price list of one record with two fields, and a template that shows a field, a column title
// and a sum.
void writePriceList() {
  writeFile("list.csv", crlf({"Name,Price", "apple,120"}));
  writeFile("tpl.html", crlf({"<h1><%1></h1>", "<p><&2>: <%2+10></p>"}));
}

Entries priceListEntries() { return {u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u""}; }

TEST(StartConvert, FirstRunWritesPageLogAndNewSettingsFile) {
  TempDir dir;
  writePriceList();
  RecordingPlatform platform;
  Outcome outcome = test::runConversion(priceListEntries(), platform);

  EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
  EXPECT_EQ(outcome.pagesWritten, 1u);
  EXPECT_EQ(outcome.message, u"");
  EXPECT_EQ(readFile("out01.html"), crlf({"<h1>apple</h1>", "<p>Price: 130</p>"}));
  EXPECT_EQ(maskClockTimes(readFile("$$$.log")), crlf({"extextfile( 1 ) =",
                                                       "extextfile( 2 ) =",
                                                       "extextfile( 3 ) =",
                                                       "extextfile( 4 ) =",
                                                       "extextfile( 5 ) =",
                                                       "DB file       = list.csv",
                                                       "Field number  =  2 ",
                                                       "Template file = tpl.html",
                                                       "Out file      = out<%0*2>.html",
                                                       "EXtext file(1)= ",
                                                       "EXtext src (1)= ",
                                                       "EXtext file(2)= ",
                                                       "EXtext src (2)= ",
                                                       "EXtext file(3)= ",
                                                       "EXtext src (3)= ",
                                                       "EXtext file(4)= ",
                                                       "EXtext src (4)= ",
                                                       "EXtext file(5)= ",
                                                       "EXtext src (5)= ",
                                                       "",
                                                       "========== DB Line: 1  ==========",
                                                       "",
                                                       "Title( 0) = list.csv",
                                                       "Title( 1) = Name",
                                                       "Title( 2) = Price",
                                                       "",
                                                       "========== DB Line: 2  ==========",
                                                       "",
                                                       "Field( 0) = 1",
                                                       "Field( 1) = apple",
                                                       "Field( 2) = 120",
                                                       "Out file (after exchange) = out01.html",
                                                       "Template file (after exchange) = tpl.html",
                                                       "*** Templete line =  1 ",
                                                       "  Line$ org = <h1><%1></h1>",
                                                       "  Line$ out = <h1>apple</h1>",
                                                       "*** Templete line =  2 ",
                                                       "  Line$ org = <p><&2>: <%2+10></p>",
                                                       "  Line$ out = <p>Price: 130</p>",
                                                       "",
                                                       "====================",
                                                       "Start time = hh:mm:ss",
                                                       "End   time = hh:mm:ss"}));
  // The settings file was missing: created, escaping, then rewritten in its created order with
  // the entries of the run, which did not escape.
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({kHeader, "dbfilename = list.csv", "dbfieldnum =  2 ", "temfilename = tpl.html",
                  "outfilename = out<%0*2>.html", "logfilename = $$$.log", "exfilename(1) = ", "exfilename(2) = ",
                  "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = ", "escape = none"}));
  EXPECT_TRUE(platform.warnings.empty());
  EXPECT_EQ(filesIn(dir.path()),
            (std::set<std::string>{"list.csv", "tpl.html", "out01.html", "$$$.log", "folimar.ini"}));
}

// Slots 1 and 3 named in a settings file with a comment and half its keys, a named log, code
// page 932 fields, blocks with tags: every written file compared with its expected copy.
TEST(StartConvert, ConversionWithBlocksMatchesExpectedFiles) {
  TempDir dir;
  const std::filesystem::path in = test::dataDir("convert") / "blocks" / "in";
  const std::filesystem::path out = test::dataDir("convert") / "blocks" / "out";
  for (const auto& entry : std::filesystem::directory_iterator(in))
    std::filesystem::copy_file(entry.path(), entry.path().filename());

  RecordingPlatform platform;
  Outcome outcome = test::runConversion({u"goods.csv", u"2", u"page.html", u"item<%0*2>.html", u"run.log"}, platform);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Done);

  std::set<std::string> expectedFiles = filesIn(in);
  for (const auto& entry : std::filesystem::directory_iterator(out)) {
    std::string name = entry.path().filename().string();
    SCOPED_TRACE(name);
    expectedFiles.insert(name);
    std::string written = fileExists(name) ? readFile(name) : "(missing)";
    if (name == "run.log") written = maskClockTimes(written);
    EXPECT_EQ(written, readFile(entry.path()));
  }
  EXPECT_EQ(filesIn(dir.path()), expectedFiles);
  EXPECT_TRUE(platform.warnings.empty());
}

// A page that would empty a replacement-text file stops the run before its first page.
TEST(StartConvert, PageOverReplacementFileIsRefused) {
  TempDir dir;
  writeFile("list.csv", crlf({"Out,Tpl", "p1.html,t1.html", "s.html,t2.html", "p3.html,t1.html"}));
  writeFile("t1.html", crlf({"a[[m]]b"}));
  writeFile("t2.html", crlf({"[[x]]", "NEW"}));
  writeFile("s.html", crlf({"[[m]]", "OLD"}));
  writeFile("folimar.ini", crlf({"exfilename(1) = s.html"}));
  RecordingPlatform platform;
  std::string message = test::failureMessage(test::runConversion({u"list.csv", u"2", u"<%2>", u"<%1>", u""}, platform));
  EXPECT_NE(message.find("出力ファイル「s.html」"), std::string::npos) << message;
  EXPECT_NE(message.find("置換テキストファイル「s.html」"), std::string::npos) << message;
  EXPECT_FALSE(fileExists("p1.html"));
  EXPECT_EQ(readFile("s.html"), crlf({"[[m]]", "OLD"}));
  EXPECT_FALSE(fileExists("p3.html"));
  EXPECT_TRUE(platform.warnings.empty());
}

TEST(StartConvert, ChecksStopBeforeAnythingIsDone) {
  struct Case {
    const char* name;
    Entries entries;
    std::u16string message;
    std::string log;
  };
  const Case cases[] = {
      {"NoDatabase", {u"", u"2", u"tpl.html", u"out.html", u""}, kNoDatabase, "$$$.log"},
      {"NoDatabaseAndNoTemplate", {u"", u"2", u"", u"out.html", u""}, kNoDatabase, "$$$.log"},
      {"NothingAtAll", {u"", u"", u"", u"", u""}, kNoDatabase, "$$$.log"},
      {"CountZero", {u"list.csv", u"0", u"tpl.html", u"out.html", u""}, kBadCount, "$$$.log"},
      {"CountEmpty", {u"list.csv", u"", u"tpl.html", u"out.html", u""}, kBadCount, "$$$.log"},
      {"CountNotANumber", {u"list.csv", u"abc", u"tpl.html", u"out.html", u""}, kBadCount, "$$$.log"},
      {"CountBelowOne", {u"list.csv", u"0.5", u"tpl.html", u"out.html", u""}, kBadCount, "$$$.log"},
      {"CountNegative", {u"list.csv", u"-2", u"tpl.html", u"out.html", u""}, kBadCount, "$$$.log"},
      {"BadCountAndNoTemplate", {u"list.csv", u"abc", u"", u"", u""}, kBadCount, "$$$.log"},
      {"NoTemplate", {u"list.csv", u"2", u"", u"out.html", u"mine.log"}, kNoTemplate, "mine.log"},
      {"NoTemplateAndNoOutput", {u"list.csv", u"2", u"", u"", u""}, kNoTemplate, "$$$.log"},
      {"NoOutput", {u"list.csv", u"2", u"tpl.html", u"", u"mine.log"}, kNoOutput, "mine.log"},
  };
  const std::string stored = crlf({kHeader, "; mine", "dbfilename = old.csv", "exfilename(1) = m.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writePriceList();
    writeFile("m.txt", crlf({"[[m]]", "X"}));
    writeFile("folimar.ini", stored);
    writeFile(c.log, "last run\r\n");
    std::set<std::string> expectedFiles = filesIn(dir.path());

    RecordingPlatform platform;
    Outcome outcome = test::runConversion(c.entries, platform);

    EXPECT_EQ(outcome.kind, Outcome::Kind::SettingsError);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_TRUE(platform.warnings.empty());
    EXPECT_EQ(readFile(c.log), "last run\r\n");
    EXPECT_EQ(readFile("folimar.ini"), stored);
    EXPECT_EQ(filesIn(dir.path()), expectedFiles);
  }
}

// An encoding or an escape choice the program does not know is named and stops the run before
// the log is made.
TEST(StartConvert, UnknownEncodingOrEscapeIsASettingsErrorNamingIt) {
  const struct {
    std::string line;
    std::u16string Entries::*entry;
    std::u16string value;
    std::u16string message;
  } cases[] = {
      {"encoding = EUC-JP", &Entries::encoding, u"EUC-JP",
       u"文字コードの設定「EUC-JP」が違います（CP932 か UTF-8 にしてください）"},
      {"escape = yes", &Entries::escape, u"yes",
       u"HTML エスケープの設定「yes」が違います（html か none にしてください）"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    TempDir dir;
    writePriceList();
    const std::string stored = crlf({kHeader, c.line});
    writeFile("folimar.ini", stored);
    RecordingPlatform platform;
    Entries entries = priceListEntries();
    entries.*c.entry = c.value;
    Outcome outcome = test::runConversion(entries, platform);

    EXPECT_EQ(outcome.kind, Outcome::Kind::SettingsError);
    EXPECT_EQ(outcome.message, c.message);
    EXPECT_EQ(readFile("folimar.ini"), stored);
    EXPECT_EQ(filesIn(dir.path()), (std::set<std::string>{"list.csv", "tpl.html", "folimar.ini"}));
  }
}

// A shop's list as a new user exports it: HTML, references, comparisons, a script and a tag in
// the values. Escaped, the page and the log's written lines show each as the text typed; with "!"
// on every tag the page is the unescaped one, byte for byte.
TEST(StartConvert, EscapedValuesAreWrittenAsText) {
  const std::string db = crlf({"Name,Note,Price", "<b>bold</b> cup,&copy; 5 < 10 & 3 > 2,500",
                               "<script>alert('xss')</script>,off <%3-100> yen,300"});
  auto convert = [&](const std::string& templ, const std::string& block, const std::u16string& escape) {
    TempDir dir;
    writeFile("list.csv", db);
    writeFile("tpl.html", templ);
    writeFile("m.txt", block);
    writeFile("folimar.ini", crlf({"exfilename(1) = m.txt", "escape = html"}));
    RecordingPlatform platform;
    Entries entries{u"list.csv", u"3", u"tpl.html", u"out<%0*2>.html", u"", u"", escape};
    EXPECT_EQ(test::runConversion(entries, platform).kind, Outcome::Kind::Done);
    std::string log = readFile("$$$.log");
    std::string written;
    for (std::size_t at = log.find("Line$ out"); at != std::string::npos; at = log.find("Line$ out", at + 1))
      written += log.substr(log.find("= ", at) + 2, log.find("\r\n", at) + 2 - log.find("= ", at) - 2);
    EXPECT_EQ(written, readFile("out01.html") + readFile("out02.html")) << "the log's lines are the pages' lines";
    return readFile("out01.html") + "|" + readFile("out02.html");
  };
  const std::string templ = crlf({"<th><&1></th><td><%1>:<%2></td><td><%3*4></td>", "[[m]]"});
  const std::string marked = crlf({"<th><&1!></th><td><%1!>:<%2!></td><td><%3*4!></td>", "[[m]]"});
  const std::string block = crlf({"[[m]]", "<i><%2></i>"});
  const std::string blockMarked = crlf({"[[m]]", "<i><%2!></i>"});

  EXPECT_EQ(convert(templ, block, u"html"),
            crlf({"<th>Name</th><td>&lt;b&gt;bold&lt;/b&gt; cup:&amp;copy; 5 &lt; 10 &amp; 3 &gt; 2</td><td>0500</td>",
                  "<i>&amp;copy; 5 &lt; 10 &amp; 3 &gt; 2</i>"}) +
                "|" +
                crlf({"<th>Name</th><td>&lt;script&gt;alert(&#39;xss&#39;)&lt;/script&gt;:off &lt;%3-100&gt; yen</td>"
                      "<td>0300</td>",
                      "<i>off &lt;%3-100&gt; yen</i>"}));
  const std::string unescaped = convert(templ, block, u"none");
  EXPECT_EQ(unescaped, crlf({"<th>Name</th><td><b>bold</b> cup:&copy; 5 < 10 & 3 > 2</td><td>0500</td>",
                             "<i>&copy; 5 < 10 & 3 > 2</i>"}) +
                           "|" +
                           crlf({"<th>Name</th><td><script>alert('xss')</script>:off 200 yen</td><td>0300</td>",
                                 "<i>off 200 yen</i>"}));
  EXPECT_EQ(convert(marked, block, u"none"), unescaped);
  // The block's own tag escapes until it carries the mark too.
  std::string markedHtml = convert(marked, block, u"html");
  EXPECT_NE(markedHtml.find("<i>&amp;copy;"), std::string::npos) << markedHtml;
  EXPECT_EQ(convert(marked, blockMarked, u"html"), unescaped);
}

// Page and template names are file names: a value goes into them as it is, escaped or not.
TEST(StartConvert, NamesAreNeverEscaped) {
  TempDir dir;
  writeFile("list.csv", crlf({"Name,Template", "a&b'c,t&1.html"}));
  writeFile("t&1.html", crlf({"<p><%1></p>"}));
  RecordingPlatform platform;
  Outcome outcome = test::runConversion({u"list.csv", u"2", u"<%2>", u"<%1>.html", u"", u"", u"html"}, platform);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Done) << codepage::toUtf8(outcome.message);
  EXPECT_EQ(readFile("a&b'c.html"), crlf({"<p>a&amp;b&#39;c</p>"}));
}

// Files as Linux makes them: UTF-8 with LF, a byte-order mark on each, which neither the first
// title nor the marker may get; a database name that code page 932 cannot hold. The pages and
// the log are UTF-8 with LF; the settings file UTF-8 with its mark and CR LF, the encoding added.
TEST(StartConvert, Utf8RunReadsAndWritesUtf8) {
  TempDir dir;
  const std::string db = test::kDonnees8 + ".csv";
  writeFile(db, kBom + "Name,Price\n" + kYoshi8 + ",120\n");
  writeFile("tpl.html", kBom + "<h1><%1*1></h1>\n[[m]]<&2>\r\n");
  writeFile("m.txt", kBom + "[[m]]\n" + kYen8 + "<%2+10>\n");
  writeFile("folimar.ini", crlf({kHeader, "exfilename(1) = m.txt"}));
  RecordingPlatform platform;
  Outcome outcome =
      test::runConversion({u"donn\u00E9es.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"", u"utf-8"}, platform);

  EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
  EXPECT_TRUE(platform.warnings.empty());
  EXPECT_EQ(readFile("out01.html"), "<h1>" + kYoshi8 + "</h1>\n" + kYen8 + "130Price\n");
  const std::string log = maskClockTimes(readFile("$$$.log"));
  EXPECT_TRUE(log.starts_with("extextfile( 1 ) =m.txt\nextextsrc( 1 ) =[[m]]\nextextfile( 2 ) =\n")) << log;
  EXPECT_NE(log.find("\nDB file       = " + db + "\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nTitle( 1) = Name\nTitle( 2) = Price\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\nField( 1) = " + kYoshi8 + "\n"), std::string::npos) << log;
  EXPECT_TRUE(log.ends_with("\nStart time = hh:mm:ss\nEnd   time = hh:mm:ss\n")) << log;
  EXPECT_EQ(log.find('\r'), std::string::npos) << log;
  EXPECT_EQ(
      readFile("folimar.ini"),
      kBom + crlf({kHeader, "exfilename(1) = m.txt", "dbfilename = " + db, "dbfieldnum =  2 ", "temfilename = tpl.html",
                   "outfilename = out<%0*2>.html", "logfilename = $$$.log", "exfilename(2) = ", "exfilename(3) = ",
                   "exfilename(4) = ", "exfilename(5) = ", "encoding = UTF-8"}));
}

// Only the number at the front of the count text counts, and the number is what is saved.
TEST(StartConvert, CountIsReadFromTheFrontOfItsText) {
  struct Case {
    const char* text;
    std::string numberItem;
  };
  const Case cases[] = {{"3abc", " 3 "}, {" 3 ", " 3 "}, {"3.0", " 3 "}, {"3,5", " 3 "}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    TempDir dir;
    writeFile("abc.csv", crlf({"A,B,C", "a,b,c"}));
    writeFile("tpl.html", crlf({"<%1>|<%2>|<%3>"}));
    RecordingPlatform platform;
    std::string text = c.text;
    Outcome outcome = test::runConversion(
        {u"abc.csv", std::u16string(text.begin(), text.end()), u"tpl.html", u"p.html", u""}, platform);

    EXPECT_EQ(outcome.kind, Outcome::Kind::Done);

    EXPECT_EQ(readFile("p.html"), crlf({"a|b|c"}));
    const std::string log = readFile("$$$.log");
    EXPECT_NE(log.find("\r\nField number  = " + c.numberItem + "\r\n"), std::string::npos) << log;
    const std::string ini = readFile("folimar.ini");
    EXPECT_NE(ini.find("\r\ndbfieldnum = " + c.numberItem + "\r\n"), std::string::npos) << ini;
  }
}

// A fractional count passes the checks and is saved and logged as the number it is, « 2.5 »; each
// record reads its whole part of items.
TEST(StartConvert, FractionalCountIsSavedAsTheNumber) {
  TempDir dir;
  writePriceList();
  RecordingPlatform platform;
  EXPECT_EQ(test::runConversion({u"list.csv", u"2.5", u"tpl.html", u"out<%0*2>.html", u""}, platform).kind,
            Outcome::Kind::Done);

  EXPECT_EQ(readFile("out01.html"), crlf({"<h1>apple</h1>", "<p>Price: 130</p>"}));
  EXPECT_NE(readFile("$$$.log").find("\r\nField number  =  2.5 \r\n"), std::string::npos);
  EXPECT_NE(readFile("folimar.ini").find("\r\ndbfieldnum =  2.5 \r\n"), std::string::npos);
}

TEST(StartConvert, EntriesAreSavedAsTypedIntoTheExistingFile) {
  TempDir dir;
  writePriceList();
  writeFile("m.txt", crlf({"[[m]]", "X"}));
  writeFile("folimar.ini", crlf({"; mine", "logfilename = old.log", "DBFILENAME = x", "", "exfilename(2) =   m.txt  ",
                                 "dbfilename = old.csv"}));
  RecordingPlatform platform;
  EXPECT_EQ(test::runConversion({u"list.csv", u"2", u"tpl.html", u"out <%0*2>.html", u"run log.txt"}, platform).kind,
            Outcome::Kind::Done);

  // Saved as typed, spaces inside the names and all; a key of the user's own stays in its place.
  EXPECT_EQ(
      readFile("folimar.ini"),
      crlf({"; mine", "logfilename = run log.txt", "DBFILENAME = x", "", "exfilename(2) = m.txt",
            "dbfilename = list.csv", "dbfieldnum =  2 ", "temfilename = tpl.html", "outfilename = out <%0*2>.html",
            "exfilename(1) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "}));
  EXPECT_TRUE(fileExists("out 01.html"));
  EXPECT_TRUE(fileExists("run log.txt"));
  EXPECT_FALSE(fileExists("$$$.log"));
}

// A run saves the list page's entries it replaced and keeps those it did not, as the file has them
// when the run saves: the list page window may have saved them after the run began.
TEST(StartConvert, SavingKeepsTheListEntriesTheRunDidNotReplace) {
  TempDir dir;
  writePriceList();
  const std::string stored = crlf({"lstfilename = list.html", "lstoutfilename = index.html", "lstsortnum = 2"});
  writeFile("folimar.ini", stored);
  writeFile("list.html", crlf({"<!--folimar:each-->", "<%1>", "<!--folimar:end-->"}));
  RecordingPlatform platform;
  ASSERT_EQ(test::runConversion(priceListEntries(), platform).kind, Outcome::Kind::Done);
  const std::string rest =
      crlf({"dbfilename = list.csv", "dbfieldnum =  2 ", "temfilename = tpl.html", "outfilename = out<%0*2>.html",
            "logfilename = $$$.log",
            "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "});
  EXPECT_EQ(readFile("folimar.ini"), stored + rest);

  Entries replaced = priceListEntries();
  replaced.list.lstsortnum = u"";
  replaced.list.lstsortorder = u"desc";
  ASSERT_EQ(test::runConversion(replaced, platform).kind, Outcome::Kind::Done);
  EXPECT_EQ(readFile("folimar.ini"),
            crlf({"lstfilename = list.html", "lstoutfilename = index.html", "lstsortnum = "}) + rest +
                crlf({"lstsortorder = desc"}));
}

// Pages come after the settings are saved, so a run that fails on its pages keeps them.
TEST(StartConvert, SettingsSurviveAFailingPageGeneration) {
  TempDir dir;
  writeFile("list.csv", crlf({"Name,Price", "apple,120"}));
  writeFile("bad.html", crlf({"<p><%101></p>"}));
  writeFile("folimar.ini", crlf({kHeader, "dbfilename = old.csv"}));
  RecordingPlatform platform;
  Outcome outcome = test::runConversion({u"list.csv", u"2", u"bad.html", u"out.html", u"run.log"}, platform);
  std::string message = test::failureMessage(outcome);
  EXPECT_NE(message.find("<%101>"), std::string::npos) << message;
  EXPECT_EQ(outcome.pagesWritten, 0u);

  EXPECT_EQ(readFile("folimar.ini"),
            crlf({kHeader, "dbfilename = list.csv", "dbfieldnum =  2 ", "temfilename = bad.html",
                  "outfilename = out.html", "logfilename = run.log",
                  "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "}));
  EXPECT_TRUE(platform.warnings.empty());
  // What was logged up to the failure stays.
  EXPECT_NE(readFile("run.log").find("  Line$ org = <p><%101></p>\r\n"), std::string::npos);
}

TEST(StartConvert, FailuresBeforeSavingLeaveSettingsUnchanged) {
  struct Case {
    const char* name;
    bool exists;
    std::string bytes;
    std::string message;
  };
  const Case cases[] = {
      {"ReplacementFileMissing", false, "", "「m.txt」 を開けません（ファイルまたはフォルダーがありません）"},
      // Its marker line is read past its end.
      {"ReplacementFileEmpty", true, "", "置換テキストファイル「m.txt」 が空です（1 行目に目印を書いてください）"},
  };
  const std::string stored = crlf({kHeader, "dbfilename = old.csv", "exfilename(2) = m.txt"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writePriceList();
    writeFile("folimar.ini", stored);
    if (c.exists) writeFile("m.txt", c.bytes);
    RecordingPlatform platform;
    EXPECT_EQ(test::failureMessage(test::runConversion(priceListEntries(), platform)), c.message);
    EXPECT_EQ(readFile("folimar.ini"), stored);
    EXPECT_FALSE(fileExists("out01.html"));
    EXPECT_TRUE(platform.warnings.empty());
  }
}

TEST(StartConvert, MarkerOnlyReplacementFileFailsWhenItsMarkerIsMet) {
  TempDir dir;
  writePriceList();
  writeFile("tpl.html", crlf({"a", "[[m]]"}));
  writeFile("m.txt", crlf({"[[m]]"}));
  writeFile("folimar.ini", crlf({"exfilename(1) = m.txt"}));
  RecordingPlatform platform;
  std::string message = test::failureMessage(test::runConversion(priceListEntries(), platform));
  EXPECT_NE(message.find("置換テキストファイル「m.txt」 にブロックがありません"), std::string::npos) << message;
  EXPECT_NE(message.find("テンプレート「tpl.html」 の 2 行目"), std::string::npos) << message;
  EXPECT_FALSE(fileExists("out01.html"));
  EXPECT_TRUE(platform.warnings.empty());
}

// A run that does not save its entries, as from the command line, meets a "$$$.ini" beside the
// settings file: only a rewrite's leftover (no permission at all) goes; the run's own database
// or log of that name, or a user's file, stays byte for byte, and the user hears of the last.
TEST(StartConvert, RunWithoutSavingRemovesOnlyALeftoverRewrite) {
  const std::string database = crlf({"Name,Price", "apple,120"});
  const struct {
    const char* name;
    Entries entries;
    std::string before;  // the bytes of "$$$.ini"
    mode_t mode;
    bool kept;
    bool told;
  } cases[] = {
      {"Leftover", priceListEntries(), "dbfilename = half\r\n", 0, false, false},
      {"EmptyLeftover", priceListEntries(), "", 0, false, false},
      {"UsersFile", priceListEntries(), "the user's\r\n", 0644, true, true},
      {"Database", {u"$$$.ini", u"2", u"tpl.html", u"out<%0*2>.html", u""}, database, 0644, true, false},
      {"DatabaseWithoutPermission", {u"$$$.ini", u"2", u"tpl.html", u"out<%0*2>.html", u""}, database, 0, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writePriceList();
    writeFile("$$$.ini", c.before);
    ::chmod("$$$.ini", c.mode);
    RecordingPlatform platform;
    Outcome outcome = test::runConversion(c.entries, platform, SaveEntries::No);
    EXPECT_EQ(outcome.kind, Outcome::Kind::Done) << codepage::toUtf8(outcome.message);
    EXPECT_EQ(readFile("out01.html"), crlf({"<h1>apple</h1>", "<p>Price: 130</p>"}));
    EXPECT_EQ(fileExists("$$$.ini"), c.kept);
    if (c.kept) {
      EXPECT_EQ(readFile("$$$.ini"), c.before);
    }
    ASSERT_EQ(platform.warnings.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_NE(codepage::toUtf8(platform.warnings[0].text).find("「$$$.ini」 は設定ファイルの書き換えが残したもの"),
                std::string::npos);
    }
  }
}

// The log named "$$$.ini": written in full, never taken for a leftover, though no one but the
// run may read it.
TEST(StartConvert, LogNamedLikeTheRewriteIsKept) {
  TempDir dir;
  writePriceList();
  writeFile("$$$.ini", "");
  ::chmod("$$$.ini", 0);
  RecordingPlatform platform;
  Entries entries = priceListEntries();
  entries.logfilename = u"$$$.ini";
  Outcome outcome = test::runConversion(entries, platform, SaveEntries::No);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Done) << codepage::toUtf8(outcome.message);
  ASSERT_TRUE(fileExists("$$$.ini"));
  EXPECT_TRUE(readFile("$$$.ini").starts_with("extextfile( 1 ) =\r\n"));
  EXPECT_NE(readFile("$$$.ini").find("  Line$ out = <p>Price: 130</p>\r\n"), std::string::npos);
  EXPECT_TRUE(readFile("$$$.ini").ends_with("\r\n"));
}

// A run that cannot save its entries takes away the log it made, and leaves one it found.
TEST(StartConvert, FailedSaveLeavesNoLogItMade) {
  for (bool earlierLog : {false, true}) {
    SCOPED_TRACE(earlierLog ? "earlier log" : "no log before");
    TempDir dir;
    writePriceList();
    const std::string stored = crlf({kHeader, "dbfilename = old.csv"});
    writeFile("folimar.ini", stored);
    if (earlierLog) writeFile("$$$.log", "the last run's log\r\n");
    writeFile("$$$.ini", "the user's\r\n");
    RecordingPlatform platform;
    Outcome outcome = test::runConversion(priceListEntries(), platform);
    EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(readFile("folimar.ini"), stored);
    EXPECT_EQ(fileExists("$$$.log"), earlierLog);
    if (earlierLog) {
      EXPECT_EQ(readFile("$$$.log"), "the last run's log\r\n");
    }
    EXPECT_EQ(filesIn("."),
              (earlierLog ? std::set<std::string>{"$$$.ini", "$$$.log", "folimar.ini", "list.csv", "tpl.html"}
                          : std::set<std::string>{"$$$.ini", "folimar.ini", "list.csv", "tpl.html"}));
  }
}

// A log that is a device is locked by no run: two runs in unrelated folders may both log to
// /dev/null.
TEST(StartConvert, LogOnADeviceIsSharedByRunsInOtherFolders) {
  TempDir dir;
  writePriceList();
  TextWriter otherRun(u"/dev/null", TextWriter::Open::Locked);
  RecordingPlatform platform;
  Entries entries = priceListEntries();
  entries.logfilename = u"/dev/null";
  Outcome outcome = test::runConversion(entries, platform, SaveEntries::No);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Done) << codepage::toUtf8(outcome.message);
  EXPECT_EQ(readFile("out01.html"), crlf({"<h1>apple</h1>", "<p>Price: 130</p>"}));
}

// The temporary files a killed run left among the pages go with the next run that writes there;
// a live run's, another user's lookalike and a note of the user's stay.
TEST(StartConvert, RunRemovesTemporaryFilesKilledRunsLeft) {
  TempDir dir;
  writePriceList();
  std::filesystem::create_directory("pages");
  pid_t gone = ::fork();
  if (gone == 0) ::_exit(0);
  ::waitpid(gone, nullptr, 0);
  const std::string left = ".folimar-" + std::to_string(gone) + "-4242-abc123";
  const std::string mine = ".folimar-" + std::to_string(::getpid()) + "-1-abc123";  // another start
  const std::string live = ".folimar-1-" + [] {
    std::ifstream stat("/proc/1/stat");
    std::string text;
    std::getline(stat, text);
    std::string rest = text.substr(text.rfind(')') + 2);
    for (int field = 0; field < 19; ++field) rest = rest.substr(rest.find(' ') + 1);
    return rest.substr(0, rest.find(' '));
  }() + "-abc123";
  writeFile("pages/" + left, "half a page");
  writeFile("pages/" + mine, "an earlier run with this pid");
  writeFile("pages/" + live, "init's");
  writeFile("pages/.folimar-notes", "notes");
  RecordingPlatform platform;
  Entries entries = priceListEntries();
  entries.outputPattern = u"pages/out<%0*2>.html";
  Outcome outcome = test::runConversion(entries, platform, SaveEntries::No);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Done) << codepage::toUtf8(outcome.message);
  EXPECT_EQ(filesIn("pages"), (std::set<std::string>{"out01.html", live, ".folimar-notes"}));
}

TEST(StartConvert, SettingsThatCannotBeRewrittenStopTheRunBeforeAnyPage) {
  TempDir dir;
  writePriceList();
  const std::string stored = crlf({kHeader, "dbfilename = old.csv"});
  writeFile("folimar.ini", stored);
  std::filesystem::permissions("folimar.ini", std::filesystem::perms::owner_read);
  RecordingPlatform platform;
  EXPECT_EQ(test::failureMessage(test::runConversion(priceListEntries(), platform)),
            "設定ファイル「folimar.ini」 は読み取り専用のため書き換えられません");
  EXPECT_EQ(readFile("folimar.ini"), stored);
  EXPECT_FALSE(fileExists("out01.html"));
  EXPECT_FALSE(fileExists("$$$.ini"));
  EXPECT_TRUE(platform.warnings.empty());
}

// The entries are checked first; a log that cannot be made fails before anything is written.
TEST(StartConvert, LogThatCannotBeCreatedFailsBeforeAnythingIsWritten) {
  TempDir dir;
  writePriceList();
  const std::string stored = crlf({kHeader, "dbfilename = old.csv"});
  writeFile("folimar.ini", stored);
  RecordingPlatform platform;
  std::string message = test::failureMessage(
      test::runConversion({u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"no-such-folder/run.log"}, platform));
  EXPECT_NE(message.find("「no-such-folder/run.log」 を作成できません"), std::string::npos) << message;
  EXPECT_TRUE(platform.warnings.empty());
  EXPECT_EQ(readFile("folimar.ini"), stored);
  EXPECT_FALSE(fileExists("out01.html"));
}

// Each page is reported once it is written, with the number written so far and the share of the
// database read for it; a record that fails is not, and the failure keeps the count.
TEST(StartConvert, ReportsEachPageWritten) {
  class ProgressPlatform : public RecordingPlatform {
  public:
    void progress(const Progress& progress) override {
      reports.push_back(progress);
      written.push_back(fileExists("p" + std::to_string(progress.pagesWritten) + ".html"));
    }
    std::vector<Progress> reports;
    std::vector<bool> written;
  };
  TempDir dir;
  const std::string db = crlf({"Tpl", "t.html", "t.html", "bad.html", "t.html"});
  writeFile("list.csv", db);
  writeFile("t.html", crlf({"<%0>"}));
  writeFile("bad.html", crlf({"<%101>"}));
  ProgressPlatform platform;
  Outcome outcome = test::runConversion({u"list.csv", u"1", u"<%1>", u"p<%0>.html", u""}, platform);

  EXPECT_NE(test::failureMessage(outcome).find("<%101>"), std::string::npos);
  EXPECT_EQ(outcome.pagesWritten, 2u);
  ASSERT_EQ(platform.reports.size(), 2u);
  // Each record's item is read with its line end: up to the start of the next record.
  const std::uint64_t readFor[] = {db.find("t.html") + 8, db.find("bad.html")};
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(platform.reports[i].pagesWritten, i + 1);
    EXPECT_EQ(platform.reports[i].bytesRead, readFor[i]);
    EXPECT_EQ(platform.reports[i].databaseSize, std::optional<std::uint64_t>(db.size()));
  }
  EXPECT_EQ(platform.written, (std::vector<bool>{true, true}));
}

// A stop asked for during the run ends it after a whole page: the log holds every page written
// and ends at a line end.
TEST(StartConvert, StopEndsTheRunAfterAWholePage) {
  class StoppingPlatform : public RecordingPlatform {
  public:
    void progress(const Progress& progress) override { pages = progress.pagesWritten; }
    bool stopRequested() override { return pages >= 2; }
    std::uint64_t pages = 0;
  };
  TempDir dir;
  writeFile("list.csv", crlf({"Name", "a", "b", "c", "d"}));
  writeFile("tpl.html", crlf({"<p><%1></p>", "<p><%0></p>"}));
  StoppingPlatform platform;
  Outcome outcome = test::runConversion({u"list.csv", u"1", u"tpl.html", u"p<%0>.html", u"run.log"}, platform);

  EXPECT_EQ(outcome.kind, Outcome::Kind::Stopped);
  EXPECT_EQ(outcome.pagesWritten, 2u);
  EXPECT_EQ(readFile("p1.html"), crlf({"<p>a</p>", "<p>1</p>"}));
  EXPECT_EQ(readFile("p2.html"), crlf({"<p>b</p>", "<p>2</p>"}));
  EXPECT_FALSE(fileExists("p3.html"));
  std::string log = readFile("run.log");
  EXPECT_TRUE(log.ends_with("  Line$ out = <p>2</p>\r\n\r\n")) << log;
  EXPECT_EQ(log.find("DB Line: 4"), std::string::npos) << log;
  EXPECT_TRUE(platform.warnings.empty());
}

// A database that cannot be read twice, such as a pipe, is read once before the run and
// converted from memory; the pages' progress is then a share of the bytes in memory.
TEST(StartConvert, DatabaseFromAPipeIsReadOnce) {
  class LastProgress : public RecordingPlatform {
  public:
    void progress(const Progress& progress) override { last = progress; }
    Progress last;
  };
  TempDir dir;
  ASSERT_EQ(::mkfifo("list.fifo", 0600), 0);
  writeFile("tpl.html", crlf({"<p><%1>:<%2></p>"}));
  const std::string db = crlf({"Name,Price", "apple,120", "pear,80"});
  std::thread writer([&] { writeFile("list.fifo", db); });
  LastProgress platform;
  Outcome outcome = test::runConversion({u"list.fifo", u"2", u"tpl.html", u"out<%0*2>.html", u""}, platform);
  writer.join();

  EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
  EXPECT_EQ(outcome.pagesWritten, 2u);
  EXPECT_EQ(readFile("out01.html"), crlf({"<p>apple:120</p>"}));
  EXPECT_EQ(readFile("out02.html"), crlf({"<p>pear:80</p>"}));
  EXPECT_TRUE(platform.warnings.empty());
  EXPECT_EQ(platform.last.pagesWritten, 2u);
  EXPECT_EQ(platform.last.bytesRead, db.size());
  EXPECT_EQ(platform.last.databaseSize, std::optional<std::uint64_t>(db.size()));
}

// While another conversion holds the working folder or the log, a run is refused at once, says
// which, and touches nothing.
TEST(StartConvert, RunIsRefusedWhileAnotherHoldsItsLocks) {
  struct Case {
    const char* name;
    std::function<std::any()> holdLock;
    const char* message;
  };
  const Case cases[] = {
      {"WorkingFolder", [] { return std::any(std::make_shared<FolderLock>()); },
       "この作業フォルダーでは別の変換が実行中です"},
      // Another run, from another folder, writing the same log.
      {"Log", [] { return std::any(std::make_shared<TextWriter>(u"run.log", TextWriter::Open::Locked)); },
       "「run.log」 には別の変換が書き込み中です"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writePriceList();
    writeFile("run.log", "last run\r\n");
    const std::string stored = crlf({kHeader, "dbfilename = old.csv"});
    writeFile("folimar.ini", stored);
    std::any held = c.holdLock();
    RecordingPlatform platform;
    Outcome outcome = test::runConversion({u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"run.log"}, platform);

    EXPECT_EQ(outcome.kind, Outcome::Kind::Busy);
    EXPECT_NE(codepage::toUtf8(outcome.message).find(c.message), std::string::npos)
        << codepage::toUtf8(outcome.message);
    EXPECT_TRUE(platform.warnings.empty());
    EXPECT_EQ(readFile("run.log"), "last run\r\n");
    EXPECT_EQ(readFile("folimar.ini"), stored);
    EXPECT_FALSE(fileExists("out01.html"));
  }
}

}  // namespace
}  // namespace folimar
