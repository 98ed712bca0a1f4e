/*
 * Checks the surrogate tests and the splitting and joining of code points above U+FFFF. The
 * byte-escape units 0xDC80 to 0xDCFF lie inside the low-surrogate range, so a unit there counts as
 * both a low surrogate and an escape.
 */
#include "text/unicode.h"

#include <gtest/gtest.h>

namespace folimar::unicode {
namespace {

// The edges of each range, where an off-by-one would put a character on the wrong side.
TEST(UnicodeTest, SurrogateRangesEndWhereTheyShould) {
  struct Case {
    char32_t unit;
    bool high, low, escape;
  };
  const Case cases[] = {
      {0xD7FF, false, false, false}, {0xD800, true, false, false}, {0xDBFF, true, false, false},
      {0xDC00, false, true, false},  {0xDC7F, false, true, false}, {0xDC80, false, true, true},
      {0xDCFF, false, true, true},   {0xDD00, false, true, false}, {0xDFFF, false, true, false},
      {0xE000, false, false, false}, {0x41, false, false, false},  {0x1F600, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.unit));
    EXPECT_EQ(isHighSurrogate(c.unit), c.high);
    EXPECT_EQ(isLowSurrogate(c.unit), c.low);
    EXPECT_EQ(isSurrogate(c.unit), c.high || c.low);
    EXPECT_EQ(isByteEscape(c.unit), c.escape);
  }
}

TEST(UnicodeTest, CharactersBeyondTheFirstPlaneSplitAndJoin) {
  struct Case {
    char32_t c;
    char16_t high, low;
  };
  // The split follows UTF-16. For 0x1F600, taking away 0x10000 leaves 0xF600. Its top ten bits,
  // 0x3D, give 0xD800 + 0x3D = 0xD83D, and its low ten bits, 0x200, give 0xDC00 + 0x200 = 0xDE00.
  const Case cases[] = {
      {0x10000, 0xD800, 0xDC00},
      {0x1F600, 0xD83D, 0xDE00},  // 😀
      {0x20B9F, 0xD842, 0xDF9F},  // 𠮟
      {0x10FFFF, 0xDBFF, 0xDFFF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<unsigned>(c.c));
    EXPECT_EQ(highSurrogateOf(c.c), c.high);
    EXPECT_EQ(lowSurrogateOf(c.c), c.low);
    EXPECT_EQ(fromSurrogates(c.high, c.low), c.c);
  }
}

}  // namespace
}  // namespace folimar::unicode
