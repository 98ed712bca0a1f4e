// Faults the fuzz targets found, each with its minimised input.
#include <gtest/gtest.h>

#include <string>

#include "convert/exchangetag.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/members.h"

namespace folimar {
namespace {

using members::FIELDOPENER;
using members::TAGOUT;

struct GrowthCase {
  const char* what;
  std::u16string text;
  std::u16string field1;
};

// A width or a number of wide tags that would make a line of gigabytes was taken as asked:
// seconds of work and gigabytes of memory, or the end of the program when memory ran out.
// A database value can hold such tags, as field values are expanded too.
TEST(FuzzFoundTest, ExpansionThatWouldGrowBeyondBoundFails) {
  std::u16string manyWideTags;
  for (int i = 0; i < 64; ++i) manyWideTags += u"<%2*1000000>";
  const GrowthCase cases[] = {
      // exchangetag target: from "\x00<%\x01<&0*429399999=99999>p>\x00\x00;"
      {"one tag of 429 million zeros", u"<%0*429399999>", u""},
      // exchangetag target: width "+88e+7" read as 8.8E+08
      {"a width with exponent", u"<%1*+88e+7>", u"x"},
      {"a value of 64 tags a million wide", u"<%1>", manyWideTags},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Table table;
    table[1] = c.field1;
    try {
      std::u16string result = exchangetag(c.text, FIELDOPENER, TAGOUT, table);
      ADD_FAILURE() << "expanded to " << result.size() << " characters";
    } catch (const Failure& failure) {
      std::string message = failure.what();
      EXPECT_NE(message.find("制御タグ「"), std::string::npos) << message;
      EXPECT_NE(message.find("大きすぎます"), std::string::npos) << message;
    }
  }
}

TEST(FuzzFoundTest, WideTagsWithinBoundStillExpand) {
  Table table;
  table[1].push_back(u'7');  // not = u"7": GCC 12 gives a false -Wrestrict there
  std::u16string padded(999999, u'0');
  padded += u'7';
  EXPECT_EQ(exchangetag(u"<%1*1000000>", FIELDOPENER, TAGOUT, table), padded);
  // A long text of its own is no growth.
  std::u16string longLine(20'000'000, u'x');
  std::u16string text = longLine;
  text += u"<%1>";
  longLine += u'7';
  EXPECT_EQ(exchangetag(text, FIELDOPENER, TAGOUT, table), longLine);
}

}  // namespace
}  // namespace folimar
