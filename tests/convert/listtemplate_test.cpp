// Splitting a list template into the lines before its repeated block, the block and the lines
// after it, and the templates it refuses.
#include "convert/listtemplate.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/failuremessage.h"
#include "text/codepage.h"

namespace folimar {
namespace {

using Lines = std::vector<std::u16string>;

TEST(ListTemplateTest, SplitsAroundTheMarkerLines) {
  struct Case {
    const char* name;
    Lines lines;
    TemplatePart head, block, tail;
  };
  // In "empty block" the block starts at 3, the line after the each marker, though it holds no
  // lines.
  const Case cases[] = {
      {"plain",
       {u"<ul>", u"<!--folimar:each-->", u"<li><%1></li>", u"<!--folimar:end-->", u"</ul>"},
       {{u"<ul>"}, 1},
       {{u"<li><%1></li>"}, 3},
       {{u"</ul>"}, 5}},
      // A marker line is dropped whole, text around the marker and all.
      {"markers inside lines",
       {u"<&1>", u"  <tr><!--folimar:each--> x", u"<td><%1></td>", u"<td><%2></td>", u"y <!--folimar:end--></tr>"},
       {{u"<&1>"}, 1},
       {{u"<td><%1></td>", u"<td><%2></td>"}, 3},
       {{}, 6}},
      {"nothing around the block",
       {u"<!--folimar:each-->", u"<%1>", u"<!--folimar:end-->"},
       {{}, 1},
       {{u"<%1>"}, 2},
       {{}, 4}},
      {"empty block", {u"a", u"<!--folimar:each-->", u"<!--folimar:end-->", u"b"}, {{u"a"}, 1}, {{}, 3}, {{u"b"}, 4}},
      // Case and spelling count: these are lines like any other.
      {"near misses kept",
       {u"<!--FOLIMAR:EACH-->", u"<!-- folimar:each -->", u"<!--folimar:each-->", u"<!--folimar:ends",
        u"<!--folimar:end-->"},
       {{u"<!--FOLIMAR:EACH-->", u"<!-- folimar:each -->"}, 1},
       {{u"<!--folimar:ends"}, 4},
       {{}, 6}},
  };
  for (const Case& c : cases) {
    // The cases have no numbers, so the trace names the case that failed.
    SCOPED_TRACE(c.name);
    // The file name goes only into refusal messages, and every case here is accepted.
    ListTemplate split = splitListTemplate(c.lines, u"list.html");
    // Lines and first-line numbers are checked apart, so a mismatch shows which of them is off.
    EXPECT_EQ(split.head.lines, c.head.lines);
    EXPECT_EQ(split.head.firstLine, c.head.firstLine);
    EXPECT_EQ(split.block.lines, c.block.lines);
    EXPECT_EQ(split.block.firstLine, c.block.firstLine);
    EXPECT_EQ(split.tail.lines, c.tail.lines);
    EXPECT_EQ(split.tail.firstLine, c.tail.firstLine);
  }
}

// The messages count lines from 1 over the whole template. When a marker turns up twice, the
// message gives the line of the second and the line of the first.
TEST(ListTemplateTest, RefusalsNameTheFileAndLine) {
  struct Case {
    Lines lines;
    std::string message;
  };
  // An empty template gets the same refusal as one that lacks the each marker. An end marker above
  // the only each marker is refused at the end marker's line.
  const Case cases[] = {
      {{},
       "一覧テンプレート「一覧.html」 に <!--folimar:each--> の行がありません（レコードごとに繰り返す行の前に書いてください）"},
      {{u"<ul>", u"<li><%1>"},
       "一覧テンプレート「一覧.html」 に <!--folimar:each--> の行がありません（レコードごとに繰り返す行の前に書いてください）"},
      {{u"<ul>", u"<!--folimar:each-->", u"<li><%1>"},
       "一覧テンプレート「一覧.html」 の 2 行目の <!--folimar:each--> に対応する <!--folimar:end--> の行がありません"
       "（繰り返す行の後に書いてください）"},
      {{u"<ul>", u"<!--folimar:end-->", u"<!--folimar:each-->"},
       "一覧テンプレート「一覧.html」 の 2 行目の <!--folimar:end--> より前に <!--folimar:each--> の行がありません"
       "（繰り返す部分の始めに書いてください）"},
      {{u"<!--folimar:each-->", u"a", u"<!--folimar:end-->", u"<!--folimar:each-->", u"<!--folimar:end-->"},
       "一覧テンプレート「一覧.html」 の 4 行目に 2 つ目の <!--folimar:each--> があります（1 行目にもあります。"
       "繰り返す部分は一つだけです）"},
      {{u"<!--folimar:each-->", u"a", u"<!--folimar:end-->", u"b", u"<!--folimar:end-->"},
       "一覧テンプレート「一覧.html」 の 5 行目に 2 つ目の <!--folimar:end--> があります（3 行目にもあります。"
       "繰り返す部分は一つだけです）"},
      {{u"x", u"<!--folimar:each--><%1><!--folimar:end-->"},
       "一覧テンプレート「一覧.html」 の 2 行目に <!--folimar:each--> と <!--folimar:end--> の両方があります"
       "（繰り返す行を、二つの目印の行の間に書いてください）"},
  };
  for (const Case& c : cases) {
    // The expected message serves as the case's label in the trace.
    SCOPED_TRACE(c.message);
    // failureMessage runs the call and returns what it threw. Only the refusal is checked, so the
    // split's result is dropped.
    EXPECT_EQ(test::failureMessage([&] { splitListTemplate(c.lines, u"一覧.html"); }), c.message);
  }
}

}  // namespace
}  // namespace folimar
