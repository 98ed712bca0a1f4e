/*
 * Checks the text helpers that count in characters rather than UTF-16 units. Positions are
 * 1-based, and a surrogate pair or a lone surrogate counts as one character. A position or count
 * out of range gives an empty or shortened result rather than a failure. Each table runs under
 * SCOPED_TRACE with its input turned into UTF-8, so a failing row names itself.
 */
#include "text/textops.h"

#include <gtest/gtest.h>

#include <string>

#include "support/logclock.h"
#include "text/codepage.h"

namespace folimar {
namespace {

// Only U+0020 is trimmed. The tab and full-width U+3000 rows come back unchanged, and a text of
// spaces alone becomes empty.
TEST(TrimTest, RemovesSpacesAtBothEndsOnly) {
  const std::pair<std::u16string, std::u16string> cases[] = {
      {u"", u""},
      {u"   ", u""},
      {u"  a b  ", u"a b"},
      {u"\tab\t", u"\tab\t"},
      {u"\u3000ab\u3000", u"\u3000ab\u3000"},  // the full-width space stays
  };
  for (const auto& [text, trimmed] : cases) {
    SCOPED_TRACE(codepage::toUtf8(text));
    EXPECT_EQ(trim(text), trimmed);
  }
}

struct InstrCase {
  std::size_t start;
  std::u16string haystack;
  std::u16string needle;
  std::size_t position;
};

// A result of 0 means not found. An empty needle matches at the start while the start lies within
// the text: from 3 in "abc" it gives 3, but from 4, or in an empty text, it gives 0.
TEST(InstrTest, FindsFromTheStartPosition) {
  const InstrCase cases[] = {
      {1, u"abcabc", u"bc", 2}, {3, u"abcabc", u"bc", 5},
      {6, u"abcabc", u"bc", 0}, {1, u"abc", u"x", 0},
      {1, u"abc", u"abcd", 0},  {1, u"abc", u"", 1},
      {3, u"abc", u"", 3},      {4, u"abc", u"", 0},
      {1, u"", u"", 0},         {1, u"", u"a", 0},
      {9, u"abc", u"a", 0},     {1, u"\u30BD\u8868<%", u"<%", 3},  // ソ表<% : positions count characters
      {1, u"aBc", u"b", 0},                                        // case matters
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.haystack + u" / " + c.needle) + " from " + std::to_string(c.start));
    EXPECT_EQ(instr(c.start, c.haystack, c.needle), c.position);
  }
}

// Without a count, mid takes the rest. A count past the end is cut short, so from 5 with 10 in
// "abcdef" gives "ef", and a position past the end gives an empty text.
TEST(MidTest, TakesUpToCountFromPosition) {
  EXPECT_EQ(mid(u"abcdef", 2, 3), u"bcd");
  EXPECT_EQ(mid(u"abcdef", 4), u"def");
  EXPECT_EQ(mid(u"abcdef", 5, 10), u"ef");
  EXPECT_EQ(mid(u"abcdef", 7), u"");
  EXPECT_EQ(mid(u"abcdef", 100, 1), u"");
  EXPECT_EQ(mid(u"abcdef", 1, 0), u"");
  EXPECT_EQ(mid(u"", 1), u"");
  EXPECT_EQ(mid(u"\u30BD\u8868\u30DF", 2, 1), u"\u8868");  // ソ表ミ -> 表
}

TEST(RightTest, TakesTheLastCharacters) {
  EXPECT_EQ(right(u"abcdef", 2), u"ef");
  EXPECT_EQ(right(u"abc", 3), u"abc");
  EXPECT_EQ(right(u"abc", 10), u"abc");
  EXPECT_EQ(right(u"abc", 0), u"");
  EXPECT_EQ(right(u"\u30BD\u8868\u30DF", 2), u"\u8868\u30DF");
}

// A pair of units (a character beyond U+FFFF) is one character; a lone unit, such as a byte that
// decoded to nothing (0xDC80 for 0x80), is one as well.
TEST(CharactersTest, APairOfUnitsIsOneCharacter) {
  struct Case {
    std::u16string text;
    std::size_t count;
    std::u16string lastTwo;
  };
  const Case cases[] = {
      {u"", 0, u""},
      {u"abc", 3, u"bc"},
      {u"\u30BD\u8868\u30DF", 3, u"\u8868\u30DF"},
      {u"a\U00020BB7b", 3, u"\U00020BB7b"},
      {u"\U00020BB7\U0001F600", 2, u"\U00020BB7\U0001F600"},
      {u"ab\U0001F600", 3, u"b\U0001F600"},
      {u"\U0001F600\U0001F600\U0001F600", 3, u"\U0001F600\U0001F600"},
      {{u'a', char16_t(0xDC80), u'b'}, 3, {char16_t(0xDC80), u'b'}},
      {u"\U00010080x", 2, u"\U00010080x"},         // its low unit is 0xDC80
      {{char16_t(0xD83D), u'a', u'b'}, 3, u"ab"},  // a high unit alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    EXPECT_EQ(characterCount(c.text), c.count);
    EXPECT_EQ(lastCharacters(c.text, 2), c.lastTwo);
  }
  // A count of 0 gives nothing, and a count larger than the text gives all of it.
  EXPECT_EQ(lastCharacters(u"a\U00020BB7b", 0), u"");
  EXPECT_EQ(lastCharacters(u"a\U00020BB7b", 10), u"a\U00020BB7b");
}

TEST(CurrentTimeTest, IsHoursMinutesSeconds) {
  std::string time = codepage::toUtf8(currentTime());
  EXPECT_TRUE(test::isClockTime(time)) << time;
}

}  // namespace
}  // namespace folimar
