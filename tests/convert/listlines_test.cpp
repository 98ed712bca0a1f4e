// A list template's lines expanded with one record's values, as a page's are: tags and modifiers,
// escaping, replacement-text blocks, and failures that name the list template's line.
#include "convert/listlines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/cp932.h"
#include "support/failuremessage.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

using test::TempDir;
using test::writeFile;

Table titlesOf(std::vector<std::u16string> values) {
  Table table;
  for (std::size_t i = 0; i < values.size(); ++i) table[i] = values[i];
  return table;
}

ListTemplate threeParts() {
  return splitListTemplate(
      {u"<h1><&2>: <%2></h1>", u"<ul>", u"<!--folimar:each-->",
       u"<li><a href=\"pages/<%1>.html\"><%3!></a> <%4*5></li>", u"<!--folimar:end-->", u"</ul><%0>"},
      u"list.html");
}

TEST(ListLinesTest, ExpandsEachPartWithTheRecordsValues) {
  TempDir dir;
  ReplacementList none;
  Table titles = titlesOf({u"db.csv", u"Code", u"Group", u"Name", u"Price"});
  Table fields = titlesOf({u"7", u"a1", u"Fish & Chips", u"<b>Cod</b>", u"12"});
  struct Case {
    Escape escape;
    Encoding encoding;
    std::string head, block, tail;
  };
  const Case cases[] = {
      {Escape::Html, Encoding::Utf8, "<h1>Group: Fish &amp; Chips</h1>\n<ul>\n",
       "<li><a href=\"pages/a1.html\"><b>Cod</b></a> 00012</li>\n", "</ul>7\n"},
      {Escape::None, Encoding::Cp932, "<h1>Group: Fish & Chips</h1>\r\n<ul>\r\n",
       "<li><a href=\"pages/a1.html\"><b>Cod</b></a> 00012</li>\r\n", "</ul>7\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    ListLines lines(threeParts(), u"list.html", none, titles, c.encoding, c.escape);
    std::string head, block, tail;
    lines.appendHead(fields, head);
    lines.appendBlock(fields, block);
    lines.appendTail(fields, tail);
    EXPECT_EQ(head, c.head);
    EXPECT_EQ(block, c.block);
    EXPECT_EQ(tail, c.tail);
    // Each record's own values, with the lines prepared once.
    Table second = titlesOf({u"8", u"b2", u"Veg", u"Pea", u"3"});
    block.clear();
    lines.appendBlock(second, block);
    EXPECT_EQ(block, "<li><a href=\"pages/b2.html\">Pea</a> 00003</li>" + std::string(lineEndOf(c.encoding)));
  }
}

// A marker pulls its block in wherever it stands, in the page's encoding: the trail byte 0x5C of
// «ソ» stays what it is.
TEST(ListLinesTest, ReplacementMarkersPullInTheirBlocks) {
  TempDir dir;
  writeFile("ext.txt", "[[m]]\r\n<%1>" + test::kSo + "\r\n<&1>\r\n");
  ReplacementList replacements;
  replacements.extextfile[2] = u"ext.txt";
  replacements.extextsrc[2] = u"[[m]]";
  Table titles = titlesOf({u"db.csv", u"T"});
  ListLines lines(splitListTemplate({u"<!--folimar:each-->", u"a[[m]]b", u"<%1>", u"<!--folimar:end-->"}, u"l.html"),
                  u"l.html", replacements, titles, Encoding::Cp932, Escape::None);
  std::string out;
  lines.appendBlock(titlesOf({u"1", u"x"}), out);
  lines.appendBlock(titlesOf({u"2", u"y"}), out);
  EXPECT_EQ(out, "ax" + test::kSo + "\r\nTb\r\nx\r\nay" + test::kSo + "\r\nTb\r\ny\r\n");
}

TEST(ListLinesTest, FailuresNameTheListTemplateLine) {
  TempDir dir;
  ReplacementList replacements;
  replacements.extextfile[1] = u"missing.txt";
  replacements.extextsrc[1] = u"[[gone]]";
  Table titles = titlesOf({u"db.csv", u"T"});
  ListLines lines(
      splitListTemplate({u"<h1>", u"<!--folimar:each-->", u"<%1>", u"<%101>", u"<!--folimar:end-->", u"[[gone]]"},
                        u"l.html"),
      u"l.html", replacements, titles, Encoding::Utf8, Escape::None);
  std::string out;
  std::string block = test::failureMessage([&] { lines.appendBlock(titles, out); });
  EXPECT_TRUE(block.ends_with("\n（一覧テンプレート「l.html」 の 4 行目）")) << block;
  std::string tail = test::failureMessage([&] { lines.appendTail(titles, out); });
  EXPECT_TRUE(tail.starts_with("「missing.txt」")) << tail;
  EXPECT_TRUE(tail.ends_with("\n（一覧テンプレート「l.html」 の 6 行目）")) << tail;
  // What failed half way leaves nothing behind for the lines that follow.
  out.clear();
  lines.appendHead(titles, out);
  EXPECT_EQ(out, "<h1>\n");
}

}  // namespace
}  // namespace folimar
