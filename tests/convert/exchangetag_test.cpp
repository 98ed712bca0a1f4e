#include "convert/exchangetag.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/tagoutcome.h"
#include "support/failuremessage.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

constexpr std::u16string_view kField = u"<%";
constexpr std::u16string_view kTitle = u"<&";
constexpr std::u16string_view kClose = u">";

std::u16string expandFields(std::u16string_view text, const Table& fields) {
  return exchangetag(text, kField, kClose, fields);
}

Table sampleFields() {
  Table fields;
  fields[0] = u"7";
  fields[1] = u"abc";
  fields[2] = u"12";
  fields[3] = u"16777217";
  fields[4] = u"\u30BD\u8868\u30DF";  // ソ表ミ: three characters, six bytes in code page 932
  fields[5] = u"-3";
  fields[6] = u"2.5";
  fields[7] = u"1E+39";  // beyond single precision
  fields[8] = u"a";
  fields[9] = u"b";
  fields[100] = u"last";
  return fields;
}

struct TagCase {
  std::u16string text;
  std::u16string expected;
};

void expectExpansions(const Table& fields, std::initializer_list<TagCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    EXPECT_EQ(expandFields(c.text, fields), c.expected);
  }
}

TEST(ExchangetagTest, PlainValues) {
  expectExpansions(sampleFields(),
                   {
                       {u"", u""},
                       {u"no tags here", u"no tags here"},
                       {u"<%1>", u"abc"},
                       {u"<%8><%9>", u"ab"},
                       {u"x<%8>y", u"xay"},
                       {u"<%1>>", u"abc>"},
                       {u"<%>", u"7"},
                       {u"<% 1 >", u"abc"},
                       {u"<%1.9>", u"abc"},
                       {u"<%-0.5>", u"6.5"},  // index 0 once the fraction is dropped; the "-" also subtracts
                       {u"<%100>", u"last"},
                       {u"<%100.9>", u"last"},
                       {u"<%50>", u""},
                       {u"[<%50>]", u"[]"},
                       {u"<%1><", u"abc<"},
                       {u"<<%1>", u"<abc"},
                       {u"<%1<%2>", u"abc"},  // the first closer ends the tag
                       {u"%<%1>%", u"%abc%"},
                       {u"<&1>", u"<&1>"},  // a title tag is left to the title pass
                       {u"a<%2>b<&2>c", u"a12b<&2>c"},
                       {u"\u30BD<%4>\u8868", u"\u30BD\u30BD\u8868\u30DF\u8868"},
                   });
}

TEST(ExchangetagTest, Padding) {
  expectExpansions(sampleFields(), {
                                       {u"<%1*5>", u"00abc"},
                                       {u"<%1*2>", u"bc"},
                                       {u"<%1*0>", u""},
                                       {u"<%1*3>", u"abc"},
                                       {u"<%0*3>", u"007"},
                                       {u"<%50*3>", u"000"},
                                       {u"<%1*2.5>", u"bc"},  // halves go to the even neighbour
                                       {u"<%1*3.5>", u"0abc"},
                                       {u"<%1*2*5>", u"bc"},  // the first of each modifier counts
                                       {u"<%1*-0.4>", u""},
                                       // Widths count characters, not code page 932 bytes.
                                       {u"<%4*5>", u"00\u30BD\u8868\u30DF"},
                                       {u"<%4*2>", u"\u8868\u30DF"},
                                       {u"<%4*3>", u"\u30BD\u8868\u30DF"},
                                   });
}

// A character beyond U+FFFF, which only UTF-8 files bring, is two units: a width counts it once
// and never keeps one half of it. A byte that decoded to no character counts as one.
TEST(ExchangetagTest, PaddingCountsAPairOfUnitsAsOneCharacter) {
  Table fields;
  fields[1] = u"a\U00020BB7b";           // a𠮷b: three characters in four units
  fields[2] = {char16_t(0xDC80), u'x'};  // the byte 0x80, then x
  fields[3] = u"\U00010080";             // its second unit is the unit of the byte 0x80
  expectExpansions(fields, {
                               {u"<%1*3>", u"a\U00020BB7b"},
                               {u"<%1*4>", u"0a\U00020BB7b"},
                               {u"<%1*2>", u"\U00020BB7b"},
                               {u"<%1*1>", u"b"},
                               {u"<%2*2>", {char16_t(0xDC80), u'x'}},
                               {u"<%2*3>", {u'0', char16_t(0xDC80), u'x'}},
                               {u"<%3*1>", u"\U00010080"},
                               {u"<%3*2>", u"0\U00010080"},
                               {u"<%3*0>", u""},
                           });
}

TEST(ExchangetagTest, Arithmetic) {
  expectExpansions(sampleFields(), {
                                       {u"<%2+3>", u"15"},
                                       {u"<%2-5>", u"7"},
                                       {u"<%2-20>", u"-8"},  // the minus sign is kept
                                       {u"<%2-12>", u"0"},
                                       {u"<%2+3-1>", u"11"},  // the subtraction wins
                                       {u"<%2-1+3>", u"11"},
                                       {u"<%2+3*4>", u"0015"},
                                       {u"<%2*4+3>", u"0015"},
                                       {u"<%1+1>", u"1"},  // text counts as 0
                                       {u"<%50+5>", u"5"},
                                       {u"<%3+0>", u"16777217"},  // double precision, not single
                                       {u"<%3+1>", u"16777218"},
                                       {u"<%3-1>", u"16777216"},
                                       {u"<%5+0>", u"-3"},
                                       {u"<%5+3>", u"0"},
                                       {u"<%6+0.25>", u"2.75"},
                                       {u"<%2+0.5>", u"12.5"},
                                       {u"<%2-12.5>", u"-.5"},
                                       {u"<%2+1E1>", u"22"},
                                       {u"<%2+1e1>", u"22"},
                                       {u"<%2+1D1>", u"22"},
                                       {u"<%2+1d1>", u"22"},
                                       {u"<%2+1 0>", u"22"},  // spaces inside a number are dropped
                                       {u"<%2+1+5>", u"13"},
                                       {u"<%2-1-5>", u"11"},
                                       {u"<%7+0>", u"1E+39"},
                                       {u"<%7*3>", u"+39"},
                                       {u"<%2+>", u"12"},
                                       {u"<%2+1E15>", u"1.00000000000001E+15"},  // 15 significant digits
                                       {u"<%50+1E15>", u"1E+15"},
                                       {u"<%50+1234567890123456>", u"1.23456789012346E+15"},
                                       {u"<%50+12345678901234567>", u"1.23456789012346E+16"},
                                       {u"<%0+1*4>", u"0008"},
                                   });
}

TEST(ExchangetagTest, TitleTags) {
  Table titles;
  titles[1] = u"Name";
  titles[2] = u"Price";
  EXPECT_EQ(exchangetag(u"<td><&2></td><td><%2></td>", kTitle, kClose, titles), u"<td>Price</td><td><%2></td>");
  EXPECT_EQ(exchangetag(u"<&1*6>", kTitle, kClose, titles), u"00Name");
}

TEST(ExchangetagTest, InsertedValuesAreExpandedAgain) {
  Table fields = sampleFields();
  fields[10] = u"<%1>";
  fields[11] = u"<%2";  // completed by the closer that follows the tag
  fields[12] = u"[<%10>|<%10>]";
  expectExpansions(fields, {
                               {u"<%10>", u"abc"},
                               {u"<%11>>", u"12"},
                               {u"<%12>", u"[abc|abc]"},
                               {u"<%10*5>", u"0abc"},  // padded first, then the tag it brought in
                           });
}

// The opener and closer are the caller's, and the rules hold for any of them; a plan of the text
// must agree.
TEST(ExchangetagTest, OtherOpenersAndClosers) {
  Table fields = sampleFields();
  fields[10] = u"x2;";
  fields[11] = u"[%2]";
  struct Case {
    std::u16string text, opener, closer;
    std::string outcome;
  };
  const Case cases[] = {
      {u"<%1%", u"<%", u"%", "abc"},      // the closer is looked for after the opener only
      {u"<%1%>x", u"<%", u"%>", "abcx"},  // a closer of two characters goes with its tag
      // One character left from where the last tag began: the search stops before it...
      {u"<50><", u"<", u">", "<"},
      // ...but it goes on with two.
      {u"<50><x", u"<", u">", "failure: 制御タグ「<x」 に閉じる「>」がありません"},
      // The closer's character does not begin a tag after it, though the opener begins with it.
      {u"%<1%<2%", u"%<", u"%", "abc<2%"},
      {u"[%11]", u"[%", u"]", "12"},    // a value that brings in a tag without "<"
      {u"0x10*4;", u"0x", u";", "12"},  // padding zeros can begin a tag too
      {u"a<%1>", u"", u">", "a<%1>"},   // no opener, no tags
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text + u" " + c.opener + u" " + c.closer));
    EXPECT_EQ(test::expandedOutcome(c.text, fields, c.opener, c.closer), c.outcome);
    EXPECT_EQ(test::plannedOutcome(c.text, fields, false, c.opener, c.closer), c.outcome);
    EXPECT_EQ(test::plannedOutcome(c.text, fields, true, c.opener, c.closer), c.outcome);
  }
}

TEST(ExpandLineTest, TitlesFirstThenFields) {
  Table titles;
  Table fields;
  titles[1] = u"Price";
  titles[2] = u"<%1>";  // a title holding a field tag is expanded by the field pass
  fields[1] = u"120";
  fields[2] = u"<&1>";  // a field holding a title tag is not expanded again
  EXPECT_EQ(expandLine(u"<td><&1></td><td><%1></td>", titles, fields), u"<td>Price</td><td>120</td>");
  EXPECT_EQ(expandLine(u"<&2>", titles, fields), u"120");
  EXPECT_EQ(expandLine(u"<%2>", titles, fields), u"<&1>");
}

// Escaped, a value shows as the text it is: the five characters as references after padding and
// cutting, nothing in it expanded; "!" and arithmetic give what they give without escaping.
TEST(ExchangetagTest, EscapedValues) {
  Table fields = sampleFields();
  fields[10] = u"<b>\u592A\u5B57</b>";  // <b>太字</b>
  fields[11] = u"&copy;";
  fields[12] = u"<script>alert('xss')</script>";
  fields[13] = u"\u5272\u5F15 <%14-100> \u5186";  // 割引 <%14-100> 円
  fields[14] = u"500";
  fields[15] = u"a<\"";
  fields[16] = u"%14>";
  fields[17] = u"<%15>";
  fields[18] = u"%1";
  const struct {
    std::u16string text, expected;
  } cases[] = {
      {u"<%10>", u"&lt;b&gt;\u592A\u5B57&lt;/b&gt;"},
      {u"<%11>", u"&amp;copy;"},
      {u"<%12>", u"&lt;script&gt;alert(&#39;xss&#39;)&lt;/script&gt;"},
      {u"<%13>", u"\u5272\u5F15 &lt;%14-100&gt; \u5186"},
      {u"<%1>|<%4>", u"abc|\u30BD\u8868\u30DF"},  // nothing to escape: as without escaping
      // Widths count the value's characters, not those of its references.
      {u"<%15*5>", u"00a&lt;&quot;"},
      {u"<%15*2>", u"&lt;&quot;"},
      {u"<%15*0>", u""},
      // A number made by arithmetic is written as it is.
      {u"<%14+1>|<%15+1*3>", u"501|001"},
      // "!" asks for the value as it is, and its tags are expanded; theirs are escaped.
      {u"<%10!>", u"<b>\u592A\u5B57</b>"},
      {u"<%13!>", u"\u5272\u5F15 400 \u5186"},
      {u"<%17!>", u"a&lt;&quot;"},
      {u"<%10*3!>", u"/b>"},
      {u"<%10!*3>", u"/b>"},
      {u"<%14!+1>", u"501"},
      // After a "<" a value cannot finish an opener for the pass that follows.
      {u"<<%16>", u"<&#37;14&gt;"},
      {u"<<%16*5>", u"<0%14&gt;"},
      {u"<<%18>>", u"<&#37;1>"},
      {u"<%16>", u"%14&gt;"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    EXPECT_EQ(exchangetag(c.text, kField, kClose, fields, Escape::Html), c.expected);
  }
}

// Without escaping, "!" changes nothing: the value is as it is and its tags are expanded.
TEST(ExchangetagTest, UnescapedTheMarkChangesNothing) {
  Table fields = sampleFields();
  fields[10] = u"<b>&copy;</b>";
  fields[11] = u"\u5272\u5F15 <%2-10> \u5186";
  for (std::u16string text : {u"<%10>", u"<%11>", u"<%10*4>", u"<%2+1>", u"x<%11>y<%1*2>"}) {
    std::u16string marked = text;
    marked.insert(marked.rfind(u'>'), u"!");
    SCOPED_TRACE(codepage::toUtf8(marked));
    EXPECT_EQ(exchangetag(marked, kField, kClose, fields), exchangetag(text, kField, kClose, fields));
  }
  EXPECT_EQ(exchangetag(u"<%11!>", kField, kClose, fields), u"\u5272\u5F15 2 \u5186");
}

// Titles and fields are escaped alike, and an escaped title brings no field tag into the line.
TEST(ExpandLineTest, EscapedTitlesBringInNoFieldTag) {
  Table titles;
  Table fields;
  titles[1] = u"<%2>";
  titles[2] = u"%2>";
  titles[3] = u"A&B";
  fields[2] = u"x<y";
  EXPECT_EQ(expandLine(u"<&1>|<&3>|<%2>", titles, fields, Escape::Html), u"&lt;%2&gt;|A&amp;B|x&lt;y");
  EXPECT_EQ(expandLine(u"<<&2></p>", titles, fields, Escape::Html), u"<&#37;2&gt;</p>");
  EXPECT_EQ(expandLine(u"<&1!>", titles, fields, Escape::Html), u"x&lt;y");
  EXPECT_EQ(expandLine(u"<&1!>|<&3!>", titles, fields, Escape::None), u"x<y|A&B");
  EXPECT_EQ(expandLine(u"<<&2></p>", titles, fields, Escape::None), u"x<y</p>");
}

// A failure must name the tag, so the user can find it, and say what is wrong with it.
struct FailureCase {
  std::u16string text;
  std::string named;
  std::string reason;
};

TEST(ExchangetagTest, FailuresNameTheTag) {
  const std::string kIndex = "の番号が範囲外です";
  const std::string kNegative = "の桁数が負です";
  const std::string kWide = "の桁数が大きすぎます";
  const std::string kOpen = "に閉じる「>」がありません";
  const FailureCase cases[] = {
      {u"x<%-1>y", "<%-1>", kIndex},
      {u"<%101>", "<%101>", kIndex},
      {u"<%100.5*-1>", "<%100.5*-1>", kNegative},
      {u"<%1e9>", "<%1e9>", kIndex},
      {u"<%&H65>", "<%&H65>", kIndex},
      {u"<%1*-2>", "<%1*-2>", kNegative},
      {u"<%1*-0.6>", "<%1*-0.6>", kNegative},  // rounds to -1
      {u"<%1*1E300>", "<%1*1E300>", kWide},
      {u"text <%1", "<%1", kOpen},
      {u"<%", "<%", kOpen},
      {u"<%1><%2", "<%2", kOpen},
      // A long rest is cut short in the message.
      {u"<%1" + std::u16string(100, u'x'), "<%1" + std::string(39, 'x') + "…", kOpen},
  };
  const Table fields = sampleFields();
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    std::string message = test::failureMessage([&] { expandFields(c.text, fields); });
    EXPECT_NE(message.find("制御タグ「" + c.named + "」"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

TEST(ExchangetagTest, ManyTagsInOneLine) {
  // A template with LF line ends is one line, so a line may hold a great many tags.
  // Values with a "<" in them are searched again for tags, with the rest of the line behind them.
  Table fields = sampleFields();
  fields[20] = u"<b>";
  std::u16string text;
  std::u16string expected;
  for (int i = 0; i < 100000; ++i) {
    text += u"<%8>-<%2+1>|<%20>";
    expected += u"a-13|<b>";
  }
  EXPECT_EQ(expandFields(text, fields), expected);
}

}  // namespace
}  // namespace folimar
