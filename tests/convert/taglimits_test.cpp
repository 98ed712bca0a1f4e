// How far control tags may expand. The values of a text's own tags are the user's data and go
// through at any length; what tags inside values bring in, the zeros of padding and each width
// are bounded, so that a database value cannot make a line of gigabytes or expand for ever. The
// fuzz targets found the first cases. Every case is run through a plan of the text as well, which
// must give the same bytes or the same failure.
#include "convert/exchangetag.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "convert/tagoutcome.h"
#include "support/cp932.h"
#include "text/codepage.h"
#include "text/textops.h"

namespace folimar {
namespace {

// The bound on what tags inside values bring in, on padding and on a width: 16 Mi characters.
constexpr std::size_t kBound = std::size_t{1} << 24;

// Large outputs are compared without printing them.
void expectSame(const std::string& actual, const std::string& expected, const char* what) {
  if (actual == expected) return;
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  ADD_FAILURE() << what << ": " << actual.size() << " bytes against " << expected.size() << ", first difference at "
                << at << ": " << actual.substr(at, 80);
}

// exchangetag's bytes or failure, once the plan of the text has been found to give the same.
std::string outcome(std::u16string_view text, const Table& table) {
  std::string expanded = test::expandedOutcome(text, table);
  expectSame(test::plannedOutcome(text, table, false), expanded, "plan with the table");
  expectSame(test::plannedOutcome(text, table, true), expanded, "plan with encoded values");
  return expanded;
}

std::u16string repeated(std::u16string_view piece, std::size_t times) {
  std::u16string text;
  text.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) text += piece;
  return text;
}

std::string repeatedBytes(std::string_view piece, std::size_t times) {
  std::string bytes;
  bytes.reserve(piece.size() * times);
  for (std::size_t i = 0; i < times; ++i) bytes += piece;
  return bytes;
}

std::u16string fieldTag(std::size_t index) { return u"<%" + ascii(std::to_string(index)) + u">"; }

struct FailureCase {
  const char* what;
  std::u16string text;
  std::u16string field1, field2;
  std::string named;  // the tag the message names
  std::string says;   // what the message tells the user to do, or what went wrong
};

void expectFailures(const std::vector<FailureCase>& cases) {
  for (const FailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    Table table;
    table[1] = c.field1;
    table[2] = c.field2;
    std::string result = outcome(c.text, table);
    ASSERT_EQ(result.rfind("failure: ", 0), 0u) << "expanded to " << result.size() << " bytes";
    EXPECT_NE(result.find("制御タグ「" + c.named + "」"), std::string::npos) << result;
    EXPECT_NE(result.find(c.says), std::string::npos) << result;
  }
}

TEST(TagLimitsTest, ValuesThatNeverStopExpandingFail) {
  std::vector<std::pair<const char*, Table>> cases(4);
  cases[0].first = "itself";
  cases[0].second[1] = u"<%1>";
  cases[1].first = "each other";
  cases[1].second[1] = u"<%2>";
  cases[1].second[2] = u"<%1>";
  cases[2].first = "itself with more around it";
  cases[2].second[1] = u"x<%1>y";
  // Each value twice the one below: finite, but far too large ever to finish.
  cases[3].first = "doubling";
  for (std::size_t k = 1; k < 60; ++k) cases[3].second[k] = fieldTag(k + 1) + fieldTag(k + 1);
  cases[3].second[60] = u"x";

  for (const auto& [what, table] : cases) {
    SCOPED_TRACE(what);
    std::string result = outcome(u"a<%1>b", table);
    EXPECT_NE(result.find("展開が終わりません"), std::string::npos) << result;
    EXPECT_NE(result.find("制御タグを含むデータベースの値を直してください"), std::string::npos) << result;
  }
}

// Values may bring in tags as long as the expansion comes to an end: a hundred levels deep, ten
// thousand replacements for each tag of the text, and any number of values one after another.
TEST(TagLimitsTest, ValuesThatComeToAnEndExpandUpToTheBounds) {
  Table chain;  // each field brings in the next, down to field 100
  for (std::size_t k = 0; k < 100; ++k) chain[k] = fieldTag(k + 1);
  chain[100] = u"end";
  Table many;
  many[1] = repeated(u"<%2>", 9999);
  many[2] = u"z";
  Table tooMany = many;
  tooMany[1] += u"<%2>";
  Table oneAfterAnother;  // each value ends in a "<" just before the next tag of the text
  oneAfterAnother[3] = u"a<";
  const std::string kEndless = "展開が終わりません";
  const struct {
    const char* what;
    std::u16string text;
    const Table& table;
    std::string outcome;  // the bytes, or a part of the failure's message
  } cases[] = {
      {"a hundred levels deep", u"<%1>", chain, "end"},
      {"one level more", u"<%0>", chain, kEndless},
      {"ten thousand replacements for the text's one tag", u"<%1>", many, std::string(9999, 'z')},
      {"one replacement more", u"<%1>", tooMany, kEndless},
      {"as many again for a second tag of the text", u"<%1><%1>", many, std::string(2 * 9999, 'z')},
      {"values one after another", repeated(u"<%3>", 150), oneAfterAnother, repeatedBytes("a<", 150)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string result = outcome(c.text, c.table);
    if (c.outcome == kEndless) EXPECT_NE(result.find(kEndless), std::string::npos) << result;
    else EXPECT_EQ(result, c.outcome);
  }
}

TEST(TagLimitsTest, ExpansionBeyondTheBoundsFails) {
  const std::string kMendValues = "制御タグを含むデータベースの値を直してください";
  const std::string kTooWide = "の桁数が大きすぎます";
  expectFailures({
      // exchangetag target: from "\x00<%\x01<&0*429399999=99999>p>\x00\x00;"
      {"one tag of 429 million zeros", u"<%0*429399999>", u"", u"", "<%0*429399999>", kTooWide},
      // exchangetag target: width "+88e+7" read as 8.8E+08
      {"a width with exponent", u"<%1*+88e+7>", u"x", u"", "<%1*+88e+7>", kTooWide},
      {"a width one above the bound", u"<%1*16777217>", u"x", u"", "<%1*16777217>", kTooWide},
      {"a value of 64 tags a million wide", u"<%1>", repeated(u"<%2*1000000>", 64), u"", "<%2*1000000>", kMendValues},
      {"a value that brings in one character more than the bound", u"<%1>", u"<%2>", std::u16string(kBound + 1, u'x'),
       "<%2>", kMendValues},
      {"a tag that the last character of a value begins", u"<%1>%2>", u"<", std::u16string(kBound + 1, u'x'), "<%2>",
       kMendValues},
      {"padding that a value brings in counts as brought in", u"<%1>", u"<%2*16777216><%2*1>", u"", "<%2*1>",
       kMendValues},
      {"the text's own tags padding one zero more than the bound", u"<%1*16777216><%2*2>", u"7", u"", "<%2*2>",
       "桁数（「*」の後の数）を小さくしてください"},
  });
}

TEST(TagLimitsTest, ExpansionUpToTheBoundsGoesThrough) {
  struct Case {
    const char* what;
    std::u16string text, field1, field2;
    std::string bytes;
  };
  const std::string wideSeven = std::string(kBound - 1, '0') + "7";
  const Case cases[] = {
      {"the widest tag", u"<%1*16777216>", u"7", u"", wideSeven},
      {"a million-wide tag", u"<%1*1000000>", u"7", u"", std::string(999999, '0') + "7"},
      {"the text's own tags padding up to the bound", u"<%1*16777216><%2*1>", u"7", u"", wideSeven + "0"},
      {"a value that brings in up to the bound", u"[<%1>]", u"<%2>", std::u16string(kBound, u'y'),
       "[" + std::string(kBound, 'y') + "]"},
      {"a long text with one tag", std::u16string(kBound + 100, u'x') + u"<%1>", u"7", u"",
       std::string(kBound + 100, 'x') + "7"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table table;
    table[1] = c.field1;
    table[2] = c.field2;
    expectSame(outcome(c.text, table), c.bytes, "expanded");
  }
}

// A field of many megabytes without a tag in it is data like any other, wherever the text's own
// tags put it and however often.
TEST(TagLimitsTest, LongPlainValuesGoThroughUnchanged) {
  // ソ表x repeated: half again as many characters as the bound.
  constexpr std::size_t kTimes = kBound / 2;
  // a<b repeated: just over the bound. A "<" that begins no tag makes the value be searched
  // again, all of it.
  constexpr std::size_t kTimesLt = kBound / 3 + 1;
  Table table;
  table[1] = repeated(u"\u30BD\u8868x", kTimes);
  table[2] = repeated(u"a<b", kTimesLt);
  const std::string value1 = repeatedBytes(test::kSo + test::kHyo + "x", kTimes);
  const std::string value2 = repeatedBytes("a<b", kTimesLt);
  expectSame(outcome(u"<%1>", table), value1, "one tag");
  expectSame(outcome(u"x<%1>y<%1>z", table), "x" + value1 + "y" + value1 + "z", "two tags");
  expectSame(outcome(u"[<%2>]<%1*3>", table), "[" + value2 + "]" + test::kSo + test::kHyo + "x", "a value with <");
}

}  // namespace
}  // namespace folimar
