#include "convert/listpages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "convert/checkrun.h"
#include "convert/startconvert.h"
#include "support/folders.h"
#include "support/logclock.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
#include "support/tempdir.h"
#include "text/codepage.h"

#include <sys/stat.h>

namespace folimar {
namespace {

using test::crlf;
using test::fileExists;
using test::filesIn;
using test::readFile;
using test::RecordingPlatform;
using test::TempDir;
using test::writeFile;

// A shop's 300 products: prices of one to three digits, some repeated, so that a sort by text or
// an unstable sort shows; every seventh product without a category.
struct Product {
  int number;
  std::string name, category;
  int price;
};

std::string crlfLines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::vector<Product> products() {
  std::vector<Product> all;
  for (int i = 1; i <= 300; ++i) {
    std::string category = i % 7 == 0 ? "" : "cat" + std::to_string(i % 4) + ".html";
    all.push_back({i, "p" + std::to_string(i), category, (i * 37) % 150 * (i % 3 == 0 ? 7 : 1)});
  }
  return all;
}

void writeShop() {
  std::vector<std::string> lines{"Name,Category,Price"};
  for (const Product& p : products()) lines.push_back(p.name + "," + p.category + "," + std::to_string(p.price));
  writeFile("shop.csv", crlfLines(lines));
  writeFile("tpl.html", crlf({"<h1><%1></h1>"}));
  writeFile("list.html",
            crlf({"<title><%2> from <%1></title>", "<ul>", "<!--folimar:each-->",
                  "<li><a href=\"pages/<%1>.html\"><%1></a> <&3> <%3></li>", "<!--folimar:end-->", "</ul>"}));
}

Entries shopEntries(std::u16string listPattern, std::u16string sortColumn = u"") {
  Entries entries{u"shop.csv", u"3", u"tpl.html", u"pages/<%1>.html", u""};
  entries.list.lstfilename = u"list.html";
  entries.list.lstoutfilename = std::move(listPattern);
  entries.list.lstsortnum = std::move(sortColumn);
  return entries;
}

// The page a list of these products makes, written out here from the template's own words.
std::string listPage(const std::vector<Product>& list) {
  std::vector<std::string> lines{"<title>" + list.front().category + " from " + list.front().name + "</title>", "<ul>"};
  for (const Product& p : list)
    lines.push_back("<li><a href=\"pages/" + p.name + ".html\">" + p.name + "</a> Price " + std::to_string(p.price) +
                    "</li>");
  lines.push_back("</ul>");
  return crlfLines(lines);
}

TEST(ListPages, OneListOfAllProductsSortedByPriceAsNumbers) {
  for (bool descending : {false, true}) {
    SCOPED_TRACE(descending ? "desc" : "asc");
    TempDir dir;
    writeShop();
    Entries entries = shopEntries(u"index.html", u"3");
    if (descending) entries.list.lstsortorder = u"desc";
    RecordingPlatform platform;
    ASSERT_EQ(test::runConversion(entries, platform).kind, Outcome::Kind::Done);

    std::vector<Product> sorted = products();
    std::stable_sort(sorted.begin(), sorted.end(), [&](const Product& a, const Product& b) {
      return descending ? a.price > b.price : a.price < b.price;
    });
    EXPECT_EQ(readFile("index.html"), listPage(sorted));
    EXPECT_TRUE(fileExists("pages/p300.html"));
  }
}

TEST(ListPages, OnePagePerCategoryHoldingItsRecordsInDatabaseOrder) {
  TempDir dir;
  writeShop();
  RecordingPlatform platform;
  ASSERT_EQ(test::runConversion(shopEntries(u"<%2>"), platform).kind, Outcome::Kind::Done);

  std::map<std::string, std::vector<Product>> byCategory;
  for (const Product& p : products())
    if (!p.category.empty()) byCategory[p.category].push_back(p);
  std::set<std::string> expected{"shop.csv", "tpl.html", "list.html", "folimar.ini", "$$$.log", "pages"};
  for (const auto& [category, list] : byCategory) {
    expected.insert(category);
    EXPECT_EQ(readFile(category), listPage(list)) << category;
  }
  // A product without a category is on no list.
  EXPECT_EQ(filesIn(dir.path()), expected);

  // One log line per list page, after the pages and before the times, in the order first named.
  std::string log = readFile("$$$.log");
  std::string lists = crlf({"List file = cat1.html", "List file = cat2.html", "List file = cat3.html",
                            "List file = cat0.html", "===================="});
  EXPECT_NE(log.find(crlf({"  Line$ out = <h1>p300</h1>", ""}) + lists), std::string::npos);
}

TEST(ListPages, AnUnchangedListPageIsLeftUntouched) {
  TempDir dir;
  writeShop();
  RecordingPlatform platform;
  ASSERT_EQ(test::runConversion(shopEntries(u"index.html", u"3"), platform).kind, Outcome::Kind::Done);
  struct stat before {};
  ASSERT_EQ(::stat("index.html", &before), 0);
  ASSERT_EQ(::chmod("index.html", 0444), 0);
  ASSERT_EQ(test::runConversion(shopEntries(u"index.html", u"3"), platform).kind, Outcome::Kind::Done);
  struct stat after {};
  ASSERT_EQ(::stat("index.html", &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 0777, 0444u);
}

// A list name that would take a file the run writes or reads stops the conversion before any page
// or log is written, and a check tells it.
TEST(ListPages, ListNamesOverTheRunsFilesAreRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* name;
    std::u16string pattern;
    std::string message;
  };
  const Case cases[] = {
      {"page", u"pages/<%1>.html", "一覧ページ「pages/p1.html」 は、この変換が書くページと同じ名前です"},
      {"later page", u"./pages/p300.html", "一覧ページ「./pages/p300.html」 は、この変換が書くページと同じ名前です"},
      {"database", u"shop.csv", "一覧ページ「shop.csv」 は、この変換が読むデータベース「shop.csv」 と同じファイルです"},
      {"log", u"$$$.log", "一覧ページ「$$$.log」 は、この変換が読む変換ログ「$$$.log」 と同じファイルです"},
      {"template", u"tp<%2*1>.html",  // "l", the last letter of a category
       "一覧ページ「tpl.html」 は、この変換が読むテンプレート「tpl.html」 と同じファイルです"},
      {"list template", u"list.html",
       "一覧ページ「list.html」 は、この変換が読む一覧テンプレート「list.html」 と同じファイルです"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeShop();
    std::set<std::string> inputs = filesIn(dir.path());
    // Made before the names are looked at, as for any run.
    inputs.insert("folimar.ini");
    RecordingPlatform platform;
    Outcome outcome = test::runConversion(shopEntries(c.pattern), platform, SaveEntries::No);
    EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
    EXPECT_NE(codepage::toUtf8(outcome.message).find(c.message), std::string::npos)
        << codepage::toUtf8(outcome.message);
    EXPECT_EQ(filesIn(dir.path()), inputs);

    CheckReport report = test::runCheck(shopEntries(c.pattern));
    // A list per record in the first case, each refused.
    EXPECT_GE(report.problems.errors(), 1u);
    std::vector<std::string> lines = report.problems.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_NE(lines[0].find(c.message), std::string::npos) << lines[0];
  }
}

// Which lists a name pattern makes of records with and without a category and a subcategory: a
// record whose every tag comes out empty is on no list, whatever text the pattern holds around
// its tags; padding never comes out empty, and a constant name lists every record.
TEST(ListPages, RecordWhoseListNameTagsAllComeOutEmptyIsOnNoList) {
  struct List {
    std::string name, names;  // the names of its records, in order
  };
  struct Case {
    std::u16string pattern;
    std::vector<List> lists;  // in the order first named, as the log has them
  };
  const Case cases[] = {
      {u"index.html", {{"index.html", "ABCD"}}},
      {u"<%2>.html", {{"x.html", "AC"}}},
      {u"cat/<%2>.html", {{"cat/x.html", "AC"}}},
      {u"<%2><%3>.html", {{"x.html", "A"}, {"xy.html", "C"}, {"y.html", "D"}}},
      {u"<%3>-<%2>.html", {{"-x.html", "A"}, {"y-x.html", "C"}, {"y-.html", "D"}}},
      {u"<%2*3>.html", {{"00x.html", "AC"}, {"000.html", "BD"}}},
      {u"<&2>.html", {{"x.html", "AC"}}},  // in a name a title tag takes the record's value too
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.pattern));
    TempDir dir;
    writeFile("shop.csv", crlf({"Name,Category,Sub", "A,x,", "B,,", "C,x,y", "D,,y"}));
    writeFile("tpl.html", crlf({"<%1>"}));
    writeFile("list.html", crlf({"<ul>", "<!--folimar:each-->", "<li><%1></li>", "<!--folimar:end-->", "</ul>"}));
    RecordingPlatform platform;
    ASSERT_EQ(test::runConversion(shopEntries(c.pattern), platform).kind, Outcome::Kind::Done);

    std::set<std::string> expected{"shop.csv", "tpl.html", "list.html", "folimar.ini", "$$$.log", "pages"};
    std::string logLines;
    for (const List& list : c.lists) {
      expected.insert(list.name.substr(0, list.name.find('/')));
      std::vector<std::string> lines{"<ul>"};
      for (char name : list.names) lines.push_back("<li>" + std::string(1, name) + "</li>");
      lines.push_back("</ul>");
      EXPECT_EQ(readFile(list.name), crlfLines(lines)) << list.name;
      logLines += crlf({"List file = " + list.name});
    }
    EXPECT_EQ(filesIn(dir.path()), expected);
    if (fileExists("cat")) {
      EXPECT_EQ(filesIn(dir.path() / "cat"), std::set<std::string>{"x.html"});
    }
    std::string log = readFile("$$$.log");
    EXPECT_NE(log.find(crlf({"  Line$ out = D", ""}) + logLines + crlf({"===================="})), std::string::npos)
        << log;
  }
}

// A list name whose tags are all empty is no name at all, also where the name left would be a
// file the run reads: neither the look before writing nor a check refuses it.
TEST(ListPages, ListNameOfEmptyTagsIsNeverHeldToTheRunsFiles) {
  TempDir dir;
  writeShop();
  // Every seventh product has no category, so its list name would be the database's.
  Entries entries = shopEntries(u"shop<%2>.csv");
  RecordingPlatform platform;
  ASSERT_EQ(test::runConversion(entries, platform, SaveEntries::No).kind, Outcome::Kind::Done);
  EXPECT_TRUE(fileExists("shopcat1.html.csv"));
  EXPECT_EQ(readFile("shop.csv").substr(0, 19), "Name,Category,Price");

  CheckReport report = test::runCheck(entries);
  EXPECT_EQ(report.outcome.kind, Outcome::Kind::Done);
  EXPECT_EQ(report.problems.lines(), std::vector<std::string>{});
}

TEST(ListPages, TemplateWithoutItsEndMarkerIsAnErrorInCheckAndConversion) {
  TempDir dir;
  writeShop();
  writeFile("list.html", crlf({"<ul>", "<!--folimar:each-->", "<li><%1></li>", "</ul>"}));
  std::set<std::string> inputs = filesIn(dir.path());
  inputs.insert("folimar.ini");
  const std::string message =
      "一覧テンプレート「list.html」 の 2 行目の <!--folimar:each--> に対応する <!--folimar:end--> の行がありません";

  RecordingPlatform platform;
  Outcome outcome = test::runConversion(shopEntries(u"index.html"), platform, SaveEntries::No);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
  EXPECT_NE(codepage::toUtf8(outcome.message).find(message), std::string::npos) << codepage::toUtf8(outcome.message);
  EXPECT_EQ(filesIn(dir.path()), inputs);

  CheckReport report = test::runCheck(shopEntries(u"index.html"));
  EXPECT_EQ(report.outcome.kind, Outcome::Kind::Done);
  ASSERT_EQ(report.problems.lines().size(), 1u);
  EXPECT_NE(report.problems.lines()[0].find(message), std::string::npos) << report.problems.lines()[0];
  // The check goes on past it to the records.
  EXPECT_EQ(report.records, 300u);
}

TEST(ListPages, SortColumnBeyondTheFieldCountIsASettingsError) {
  TempDir dir;
  writeShop();
  RecordingPlatform platform;
  Outcome outcome = test::runConversion(shopEntries(u"index.html", u"4"), platform, SaveEntries::No);
  EXPECT_EQ(outcome.kind, Outcome::Kind::SettingsError);
  EXPECT_EQ(outcome.message,
            u"一覧ページの並べ替えの列「4」がフィールド数 3 を超えています（1～3 の列の番号にしてください）");
  EXPECT_FALSE(fileExists("$$$.log"));
}

// A run stopped among the records writes no list page: the one of the last run stays whole.
TEST(ListPages, StopBeforeTheListsLeavesTheLastRunsListPage) {
  class StoppingPlatform : public RecordingPlatform {
  public:
    void progress(const Progress& progress) override { pages = progress.pagesWritten; }
    bool stopRequested() override { return pages >= 299; }
    std::uint64_t pages = 0;
  };
  TempDir dir;
  writeShop();
  writeFile("index.html", "last run's list\r\n");
  StoppingPlatform platform;
  EXPECT_EQ(test::runConversion(shopEntries(u"index.html"), platform).kind, Outcome::Kind::Stopped);
  EXPECT_EQ(readFile("index.html"), "last run's list\r\n");
  EXPECT_TRUE(fileExists("pages/p299.html"));
  EXPECT_FALSE(fileExists("pages/p300.html"));
}

}  // namespace
}  // namespace folimar
