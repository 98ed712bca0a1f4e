#include "convert/pagegen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <set>
#include <source_location>
#include <string>
#include <vector>

#include "files/textwriter.h"
#include "support/cp932.h"
#include "support/failuremessage.h"
#include "support/folders.h"
#include "support/logclock.h"
#include "support/tempdir.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::kSo;
using test::kHyo;
using test::crlf;
using test::failureMessage;
using test::fileExists;
using test::filesIn;
using test::maskClockTimes;
using test::readFile;
using test::TempDir;
using test::writeFile;

// ソ表 as a file name on disk, in UTF-8.
const std::string kSoHyoUtf8 = "\xE3\x82\xBD\xE8\xA1\xA8";

std::filesystem::path dataDir() { return test::dataDir("convert") / "pagegen"; }

class PagegenTest : public ::testing::Test {
protected:
  // Runs pagegen with its log in "run.log"; the log is flushed and closed even on a failure.
  void run(const std::u16string& db, double n, const std::u16string& templatePattern,
           const std::u16string& outputPattern) {
    TextWriter log(u"run.log");
    pagegen(RunFiles{db, n, templatePattern, outputPattern, {}}, log);
    log.close();
  }

  // The failure's message, or a test failure when there was none.
  std::string failureOf(const std::u16string& db, double n, const std::u16string& templatePattern,
                        const std::u16string& outputPattern,
                        std::source_location where = std::source_location::current()) {
    return failureMessage([&] { run(db, n, templatePattern, outputPattern); }, where);
  }

  std::string log() { return maskClockTimes(readFile("run.log")); }

  std::set<std::string> filesHere() const { return filesIn(dir_.path()); }

  TempDir dir_;
};

TEST_F(PagegenTest, TitleRecordOnly) {
  std::filesystem::copy_file(dataDir() / "title-only" / "list.csv", "C:\\db\\list.csv");
  run(u"C:\\db\\list.csv", 2, u"page.tpl", u"page<%0>.html");
  EXPECT_EQ(log(), readFile(dataDir() / "title-only" / "run.log"));
  EXPECT_EQ(filesHere(), (std::set<std::string>{"C:\\db\\list.csv", "run.log"}));
}

// Two records through one template: tags, padding, arithmetic, Japanese text with 0x5C and
// 0x7E trail bytes and a field holding bytes that are no characters, all byte for byte.
TEST_F(PagegenTest, TwoRecordRun) {
  const std::filesystem::path data = dataDir() / "two-records";
  std::filesystem::copy_file(data / "goods.csv", "goods.csv");
  std::filesystem::copy_file(data / "page.tpl", "page.tpl");
  run(u"goods.csv", 3, u"page.tpl", u"page<%0*3>.html");

  EXPECT_EQ(readFile("page001.html"), readFile(data / "page001.html"));
  EXPECT_EQ(readFile("page002.html"), readFile(data / "page002.html"));
  EXPECT_EQ(log(), readFile(data / "run.log"));
  EXPECT_EQ(filesHere(), (std::set<std::string>{"goods.csv", "page.tpl", "page001.html", "page002.html", "run.log"}));
}

// The same in UTF-8, with the files as Linux makes them: a byte-order mark on the database, which
// the first title must not get; LF, CR LF and lone CR line ends; characters beyond U+FFFF, which
// widths count once and never cut in half, in the pages and in their names; and bytes that are no
// UTF-8 (code page 932's 表, trail byte "\"), carried unchanged. Pages and log end lines with LF.
TEST_F(PagegenTest, Utf8Run) {
  const std::filesystem::path data = dataDir() / "utf8";
  std::filesystem::copy_file(data / "goods.csv", "goods.csv");
  std::filesystem::copy_file(data / "page.tpl", "page.tpl");
  TextWriter runLog(u"run.log");
  pagegen(RunFiles{u"goods.csv", 3, u"page.tpl", u"<%0*3>-<%1*2>.html", {}, Encoding::Utf8}, runLog);
  runLog.close();

  const std::string page1 = "001-\xE5\xBC\x81\xE5\xBD\x93.html";  // 001-弁当.html
  const std::string page2 = "002-\xE3\x82\xB9\xE8\xA1\xA8.html";  // 002-ス表.html
  EXPECT_EQ(filesHere(), (std::set<std::string>{"goods.csv", "page.tpl", page1, page2, "run.log"}));
  EXPECT_EQ(readFile(page1), readFile(data / "001.html"));
  EXPECT_EQ(readFile(page2), readFile(data / "002.html"));
  EXPECT_EQ(log(), readFile(data / "run.log"));
}

// The log grows while it is written: a template name that reaches it is refused before the page.
TEST_F(PagegenTest, TemplateThatIsTheLogIsRefused) {
  writeFile("db.csv", crlf({"A", "run.log"}));
  EXPECT_EQ(failureOf(u"db.csv", 1, u"<%1>", u"p.html"),
            "テンプレート「run.log」 は変換ログ「run.log」 と同じファイルです（テンプレートとして読めません）\n"
            "（データベース「db.csv」 のレコード 1、ログの DB Line: 2）");
  EXPECT_FALSE(fileExists("p.html"));
}

TEST_F(PagegenTest, OutputPatternWithoutTagsKeepsTheLastPage) {
  writeFile("db.csv", crlf({"A", "first", "second"}));
  writeFile("t.txt", "<%1>");
  run(u"db.csv", 1, u"t.txt", u"same.html");
  EXPECT_EQ(readFile("same.html"), crlf({"second"}));
}

TEST_F(PagegenTest, NamePatternsTakeFieldValuesForBothTagKinds) {
  writeFile("db.csv", crlf({"Name,Kind", "apple,a", kSo + kHyo + ",b"}));
  writeFile("a.tpl", "A <&1> <%1>");
  writeFile("b.tpl", "B <&1> <%1>");
  run(u"db.csv", 2, u"<%2>.tpl", u"<&1>.html");
  // Title tags in the template take titles; in the names they take fields.
  EXPECT_EQ(readFile("apple.html"), crlf({"A Name apple"}));
  EXPECT_EQ(readFile(kSoHyoUtf8 + ".html"), crlf({"B Name " + kSo + kHyo}));
}

TEST_F(PagegenTest, FieldsAreTakenInSequenceAcrossLines) {
  writeFile("db.csv", crlf({"a,b,c", "d,e,f"}));
  writeFile("t.txt", "<&1>,<&2>:<%1>|<%2>");
  run(u"db.csv", 2, u"t.txt", u"p<%0>.txt");
  EXPECT_EQ(readFile("p1.txt"), crlf({"a,b:c|d"}));
  EXPECT_EQ(readFile("p2.txt"), crlf({"a,b:e|f"}));
  EXPECT_FALSE(fileExists("p3.txt"));
}

TEST_F(PagegenTest, FractionalFieldCountReadsItsWholePart) {
  writeFile("db.csv", crlf({"A,B", "1,2", "3,4"}));
  writeFile("t.txt", "<%1>|<%2>|<%3>");
  run(u"db.csv", 2.5, u"t.txt", u"p<%0>.txt");
  EXPECT_EQ(readFile("p1.txt"), crlf({"1|2|"}));
  EXPECT_EQ(readFile("p2.txt"), crlf({"3|4|"}));
}

TEST_F(PagegenTest, DatabaseWithLfLineEnds) {
  writeFile("db.csv", "A,B\n1,2\n3,4\n");
  writeFile("t.txt", "<%1>+<%2>");
  run(u"db.csv", 2, u"t.txt", u"p<%0>.txt");
  EXPECT_EQ(readFile("p1.txt"), crlf({"1+2"}));
  EXPECT_EQ(readFile("p2.txt"), crlf({"3+4"}));
}

// Record numbers and DB Line numbers count past 9, 99 and 999, where each gains a digit. The
// expected names, pages and log are written out from a plain loop counter.
TEST_F(PagegenTest, NumbersCountOnPastEachNewDigit) {
  constexpr int kRecords = 1005;
  std::string db = "Name\r\n";
  for (int i = 1; i <= kRecords; ++i) db += "n" + std::to_string(i) + "\r\n";
  writeFile("db.csv", db);
  writeFile("t.txt", "<%0*4>|<%1>");
  run(u"db.csv", 1, u"t.txt", u"p<%0>.html");

  std::vector<std::string> expectedLog = {"========== DB Line: 1  ==========", "", "Title( 0) = db.csv",
                                          "Title( 1) = Name", ""};
  for (int i = 1; i <= kRecords; ++i) {
    const std::string number = std::to_string(i);
    const std::string padded = std::string(4 - number.size(), '0') + number;
    const std::string page = "p" + number + ".html";
    ASSERT_TRUE(fileExists(page)) << page;
    ASSERT_EQ(readFile(page), crlf({padded + "|n" + number})) << page;
    expectedLog.insert(
        expectedLog.end(),
        {"========== DB Line: " + std::to_string(i + 1) + "  ==========", "", "Field( 0) = " + number,
         "Field( 1) = n" + number, "Out file (after exchange) = " + page, "Template file (after exchange) = t.txt",
         "*** Templete line =  1 ", "  Line$ org = <%0*4>|<%1>", "  Line$ out = " + padded + "|n" + number, ""});
  }
  expectedLog.insert(expectedLog.end(), {"====================", "Start time = hh:mm:ss", "End   time = hh:mm:ss"});
  // db.csv, t.txt and run.log besides the pages.
  EXPECT_EQ(filesHere().size(), kRecords + 3u);

  // Line by line, so a mismatch shows the first line that differs rather than the whole log.
  std::vector<std::string> logLines;
  const std::string written = log();
  for (std::size_t start = 0, end; start < written.size(); start = end + 2) {
    end = written.find("\r\n", start);
    if (end == std::string::npos) end = written.size();
    logLines.push_back(written.substr(start, end - start));
  }
  for (std::size_t n = 0; n < std::min(logLines.size(), expectedLog.size()); ++n)
    ASSERT_EQ(logLines[n], expectedLog[n]) << "log line " << n + 1;
  EXPECT_EQ(logLines.size(), expectedLog.size());
  EXPECT_TRUE(written.ends_with("\r\n"));
}

TEST_F(PagegenTest, HundredFields) {
  std::string titles = "T1";
  std::string fields = "F1";
  for (int i = 2; i <= 100; ++i) {
    titles += ",T" + std::to_string(i);
    fields += ",F" + std::to_string(i);
  }
  writeFile("db.csv", crlf({titles, fields}));
  writeFile("t.txt", "<&100>=<%100>");
  run(u"db.csv", 100, u"t.txt", u"p.txt");
  EXPECT_EQ(readFile("p.txt"), crlf({"T100=F100"}));
}

TEST_F(PagegenTest, TemplateLines) {
  writeFile("db.csv", crlf({"A", "x"}));
  const std::pair<std::string, std::string> cases[] = {
      {"", ""},                              // an empty template gives an empty page
      {"a\nb\n", "a\nb\n\r\n"},              // LF line ends: one line
      {"last", crlf({"last"})},              // no line end after the last line
      {"\r\n\r\n", crlf({"", ""})},          // empty lines
      {"<%1>\r<&1>\r\n", crlf({"x", "A"})},  // CR alone ends a line
  };
  for (const auto& [tpl, page] : cases) {
    SCOPED_TRACE(tpl);
    writeFile("t.txt", tpl);
    run(u"db.csv", 1, u"t.txt", u"p.txt");
    EXPECT_EQ(readFile("p.txt"), page);
  }
}

// Every record opens its template anew, so a page written by one record is the template that
// a later record reads, even when it has the same size as before.
// A page written earlier in the run may be a later record's template: it is read as it now is.
TEST_F(PagegenTest, TemplatesAreReadAsTheyAreForEachRecord) {
  writeFile("db.csv", crlf({"Tpl,Out", "a.tpl,b.tpl", "b.tpl,three.txt"}));
  writeFile("a.tpl", "BBBB");
  writeFile("b.tpl", "AAAA");
  run(u"db.csv", 2, u"<%1>", u"<%2>");
  EXPECT_EQ(readFile("b.tpl"), crlf({"BBBB"}));
  EXPECT_EQ(readFile("three.txt"), crlf({"BBBB"}));
}

// Opening the page would empty the template it is made from, so it is refused, naming both.
TEST_F(PagegenTest, PageThatIsItsOwnTemplateIsRefused) {
  writeFile("db.csv", crlf({"A", "x", "y"}));
  writeFile("t.txt", crlf({"line <%1>"}));
  std::string message = failureOf(u"db.csv", 1, u"t.txt", u"t.txt");
  EXPECT_NE(message.find("出力ファイル「t.txt」"), std::string::npos) << message;
  EXPECT_NE(message.find("テンプレート「t.txt」"), std::string::npos) << message;
  EXPECT_EQ(readFile("t.txt"), crlf({"line <%1>"}));
}

TEST_F(PagegenTest, EmptyTemplateLogsNoTemplateLines) {
  writeFile("db.csv", crlf({"A", "x"}));
  writeFile("t.txt", "");
  run(u"db.csv", 1, u"t.txt", u"p.txt");
  EXPECT_EQ(log(), crlf({"========== DB Line: 1  ==========", "", "Title( 0) = db.csv", "Title( 1) = A", "",
                         "========== DB Line: 2  ==========", "", "Field( 0) = 1", "Field( 1) = x",
                         "Out file (after exchange) = p.txt", "Template file (after exchange) = t.txt", "",
                         "====================", "Start time = hh:mm:ss", "End   time = hh:mm:ss"}));
}

TEST_F(PagegenTest, FieldCountsOutsideOneToHundredAreRefused) {
  std::string items = "1";
  for (int i = 2; i <= 110; ++i) items += "," + std::to_string(i);
  writeFile("db.csv", crlf({items, items}));
  writeFile("t.txt", "x");
  const double counts[] = {0.5, 0, -1, std::nan(""), 101, 110};
  for (double n : counts) {
    SCOPED_TRACE(n);
    EXPECT_THROW(run(u"db.csv", n, u"t.txt", u"p<%0>.txt"), Failure);
    EXPECT_FALSE(fileExists("p1.txt"));
  }
}

TEST_F(PagegenTest, FieldCountAboveHundredIsNamedWhateverTheRecordLength) {
  writeFile("db.csv", crlf({"A,B", "1,2"}));
  writeFile("t.txt", "x");
  std::string message = failureOf(u"db.csv", 101, u"t.txt", u"p<%0>.txt");
  EXPECT_NE(message.find("101"), std::string::npos) << message;
  EXPECT_NE(message.find("100 を超えています"), std::string::npos) << message;
}

TEST_F(PagegenTest, DatabaseEndingMidRecordKeepsEarlierPages) {
  writeFile("db.csv", crlf({"A,B", "1,2", "3"}));
  writeFile("t.txt", "<%1>-<%2>");
  std::string message = failureOf(u"db.csv", 2, u"t.txt", u"p<%0>.txt");
  EXPECT_NE(message.find("「db.csv」"), std::string::npos) << message;
  EXPECT_NE(message.find("レコード 2"), std::string::npos) << message;
  EXPECT_NE(message.find("DB Line: 3"), std::string::npos) << message;
  EXPECT_EQ(readFile("p1.txt"), crlf({"1-2"}));
  EXPECT_FALSE(fileExists("p2.txt"));
  // The log holds everything up to the item that was missing.
  std::string log = readFile("run.log");
  const std::string last = crlf({"Field( 0) = 2", "Field( 1) = 3"});
  ASSERT_GE(log.size(), last.size());
  EXPECT_EQ(log.substr(log.size() - last.size()), last);
}

TEST_F(PagegenTest, DatabaseEndingInTheTitleRecord) {
  writeFile("db.csv", "A\r\n");
  writeFile("t.txt", "x");
  std::string message = failureOf(u"db.csv", 2, u"t.txt", u"p.txt");
  EXPECT_NE(message.find("「db.csv」"), std::string::npos) << message;
  EXPECT_FALSE(fileExists("p.txt"));
}

// A page is put in place only once it is whole: the lines before the failing one reach the log,
// and the page of that name from before stays as it was, with no temporary file left beside it.
TEST_F(PagegenTest, TagFailureLeavesThePageFromBefore) {
  writeFile("db.csv", crlf({"A", "x", "y"}));
  writeFile("t.txt", crlf({"ok <%1>", "<%0+1>", "bad <%101>", "never"}));
  writeFile("p1.txt", crlf({"from before"}));
  std::string message = failureOf(u"db.csv", 1, u"t.txt", u"p<%0>.txt");
  EXPECT_NE(message.find("<%101>"), std::string::npos) << message;
  EXPECT_NE(message.find("「t.txt」"), std::string::npos) << message;
  EXPECT_NE(message.find("3 行目"), std::string::npos) << message;
  EXPECT_NE(message.find("レコード 1"), std::string::npos) << message;
  EXPECT_EQ(readFile("p1.txt"), crlf({"from before"}));
  EXPECT_NE(log().find(crlf({"  Line$ out = ok x"}) + crlf({"*** Templete line =  2 "}) +
                       crlf({"  Line$ org = <%0+1>", "  Line$ out = 2"})),
            std::string::npos)
      << log();
  EXPECT_EQ(filesHere(), (std::set<std::string>{"db.csv", "t.txt", "p1.txt", "run.log"}));
}

TEST_F(PagegenTest, FilesThatCannotBeOpened) {
  writeFile("db.csv", crlf({"A", "x"}));
  writeFile("t.txt", "x");
  std::filesystem::create_directory("folder");
  const struct {
    std::u16string db, tpl, out;
    std::string named;
  } cases[] = {
      {u"missing.csv", u"t.txt", u"p.txt", "「missing.csv」"},       {u"folder", u"t.txt", u"p.txt", "「folder」"},
      {u"db.csv", u"missing<%1>.txt", u"p.txt", "「missingx.txt」"}, {u"db.csv", u"t.txt", u"folder", "「folder」"},
      {u"db.csv", u"t.txt", u"t.txt/p.txt", "「t.txt/p.txt」"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::string message = failureOf(c.db, 1, c.tpl, c.out);
    EXPECT_NE(message.find(c.named), std::string::npos) << message;
  }
  // The template is opened before the page, so a missing template creates no page.
  EXPECT_FALSE(fileExists("p.txt"));
}

}  // namespace
}  // namespace folimar
