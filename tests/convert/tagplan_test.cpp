// A planned text must give the bytes of exchangetag followed by encoding, and fail where and as it
// fails, whatever the values bring in.
#include "convert/tagplan.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/tagoutcome.h"
#include "convert/tagsyntax.h"
#include "text/codepage.h"

namespace folimar {
namespace {

using tags::kFieldOpener;
using tags::TAGOUT;

// 😀 as a surrogate pair, and its first half alone.
constexpr char16_t kPairHigh = 0xD83D;
constexpr char16_t kPairLow = 0xDE00;
// An undecodable byte 0x80 as read from a file: a lone low surrogate.
constexpr char16_t kEscaped80 = 0xDC80;

Table sampleFields() {
  Table fields;
  fields[0] = u"7";
  fields[1] = u"abc";
  fields[2] = u"12";
  fields[3] = u"<%1>";  // brings in a tag
  fields[4] = u"a<b";   // a "<" that opens no tag
  fields[5] = u"16777217";
  fields[6] = u"2.5";
  fields[7] = {kPairHigh, kPairLow};
  fields[8] = {u'x', kPairHigh};  // ends in half a pair
  fields[9] = u"-4";
  fields[10] = {kPairLow, u'y'};  // starts with the other half
  fields[11] = u"<%11>";          // expands to itself for ever
  fields[12] = {kEscaped80, u'z'};
  fields[13] = u"\u8868";        // 表
  fields[14] = u"a\U00020BB7b";  // a𠮷b: three characters in four units
  return fields;
}

TEST(TagPlan, GivesTheBytesAndFailuresOfExchangetag) {
  const std::u16string cases[] = {
      u"",
      u"no tags at all",
      u"<%1>",
      u"x<%1>y",
      u"<%1><%2>",
      u"<%>",
      u"<%1>>",
      u"<&1> stays",
      u"<%2+3>",
      u"<%2-20>",
      u"<%2+3-1>",
      u"<%2+3*4>",
      u"<%1*5>",
      u"<%1*2>",
      u"<%1*0>",
      u"<%6+1>",  // a fraction goes through numtext
      u"<%5+0>",
      u"<%9-1*3>",
      u"[<%3>]",          // the value's tag is expanded too
      u"[<%4>]<%1>",      // a "<" in a value sends the rest the slow way
      u"<%4*2>",          // cut to "<b"
      u"<%7>|<%8><%10>",  // halves of a pair meet between two values
      u"<%8>|",
      u"a<%12>",
      u"<%13*3>",
      u"<%1",         // no closer
      u"<%1><%101>",  // the second index is outside the table
      u"<%-1>",
      u"<%1*-2>",
      u"<%1*1e12>",                                       // too wide
      u"<%11>",                                           // expands for ever
      u"<%1>" + std::u16string(1, kPairHigh) + u"<%10>",  // a piece of the text ends in half a pair
      u"<%7*1>|<%7*2>",                                   // widths count a pair once
      u"<%14*2>|<%14*3>|<%14*5>",
      u"<%12*1>",
      u"\u8868<%14>\U0001F600",
  };
  Table fields = sampleFields();
  for (Escape escape : {Escape::None, Escape::Html}) {
    for (Encoding encoding : {Encoding::Cp932, Encoding::Utf8}) {
      for (const std::u16string& text : cases) {
        SCOPED_TRACE(codepage::toUtf8(text) + (encoding == Encoding::Utf8 ? " in UTF-8" : " in code page 932") +
                     (escape == Escape::Html ? ", escaped" : ""));
        std::string want = test::expandedOutcome(text, fields, kFieldOpener, TAGOUT, encoding, escape);
        EXPECT_EQ(test::plannedOutcome(text, fields, false, kFieldOpener, TAGOUT, encoding, escape), want);
        EXPECT_EQ(test::plannedOutcome(text, fields, true, kFieldOpener, TAGOUT, encoding, escape), want);
      }
    }
  }
}

// The same with the values escaped: the cases above, each also with "!" on its tags, and values
// that hold the characters escaping changes, next to openers and pairs.
TEST(TagPlan, GivesTheBytesAndFailuresOfEscapingExchangetag) {
  Table fields = sampleFields();
  fields[15] = u"a&b\"c'd>e";
  fields[16] = u"%2>";  // would finish an opener right after a "<"
  fields[17] = u"";
  fields[18] = u"<%15>";           // brings in a tag when asked for as it is
  fields[19] = {u'<', kPairHigh};  // escaped, and ends in half a pair
  fields[20] = u"\u8868&";         // 表&: a trail byte 0x5C before a reference
  fields[21] = u"%2";              // the same with nothing else to escape
  const std::u16string cases[] = {
      u"<%15>",
      u"[<%15*3>][<%15*20>]",
      u"<<%16>",
      u"<<%17><%16>",  // an empty value leaves the "<" in front
      u"<<%16*3>",     // padded: zeros come first
      u"<<%21>>|<<%17><%21>>|<<%21*3>>|<<%21!>>",
      u"<<%1><%16>",
      u"<%16><<%16!>",
      u"<%18>|<%18!>",
      u"<%3>|<%3!>|<%4>|<%4!>",
      u"<%4*2>|<%4*2!>",
      u"<%19>|<%19!>",
      u"<%20>|<%20*1>",
      u"<%11!>",  // as it is, it expands for ever
      u"<%2+1!>|<%15+1>",
      u"<%1!*2>|<%1*2!>",
  };
  for (Encoding encoding : {Encoding::Cp932, Encoding::Utf8}) {
    for (const std::u16string& text : cases) {
      SCOPED_TRACE(codepage::toUtf8(text) + (encoding == Encoding::Utf8 ? " in UTF-8" : " in code page 932"));
      std::string want = test::expandedOutcome(text, fields, kFieldOpener, TAGOUT, encoding, Escape::Html);
      EXPECT_EQ(test::plannedOutcome(text, fields, false, kFieldOpener, TAGOUT, encoding, Escape::Html), want);
      EXPECT_EQ(test::plannedOutcome(text, fields, true, kFieldOpener, TAGOUT, encoding, Escape::Html), want);
    }
  }
}

TEST(TagPlan, TakesTheValuesOfTheTableAsItIsNow) {
  Table fields;
  EncodedTable values(fields);
  TagPlan plan(u"<%1>-<%2*3>-<%2+1>", kFieldOpener, TAGOUT);
  const struct {
    std::u16string first, second;
    std::string bytes;
  } records[] = {
      {u"a", u"1", "a-001-2"},
      {u"\u8868", u"41", "\x95\x5C-041-42"},  // 表
      {u"<%2>", u"9", "9-009-10"},
  };
  for (const auto& record : records) {
    SCOPED_TRACE(record.bytes);
    values.forget();
    fields[1] = record.first;
    fields[2] = record.second;
    std::string out;
    plan.appendEncoded(values, out);
    EXPECT_EQ(out, record.bytes);
  }
}

}  // namespace
}  // namespace folimar
