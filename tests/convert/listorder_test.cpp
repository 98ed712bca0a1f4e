// The order of a list's records by one column: numbers by value before texts by code point, and
// equal values in the order they came, ascending and descending alike.
#include "convert/listorder.h"

#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "text/codepage.h"

namespace folimar {
namespace {

// The positions of values once sorted.
std::vector<int> sortedPositions(const std::vector<std::u16string>& values, ListOrder order) {
  std::vector<int> positions(values.size());
  std::iota(positions.begin(), positions.end(), 0);
  sortStable(positions.begin(), positions.end(), order, [&](int i) { return sortValueOf(values[i]); });
  return positions;
}

TEST(ListOrderTest, SortsStablyEitherWay) {
  struct Case {
    const char* name;
    std::vector<std::u16string> values;
    std::vector<int> ascending, descending;
  };
  const Case cases[] = {
      // As texts "10" would come before "9".
      {"numbers by value", {u"10", u"9", u"-2", u"1.5", u"1E1"}, {2, 3, 1, 0, 4}, {0, 4, 1, 3, 2}},
      {"numbers before texts", {u"b", u"3", u"a", u"20"}, {1, 3, 2, 0}, {0, 2, 3, 1}},
      // Only a value that reads wholly is a number; empty is the smallest text.
      {"partly numbers are texts", {u"1,200", u"", u"12", u"1 2", u"１２"}, {2, 3, 1, 0, 4}, {4, 0, 1, 2, 3}},
      {"hexadecimal and spaces read as numbers", {u"&H10", u" 15 ", u"&H0F"}, {1, 2, 0}, {0, 1, 2}},
      // Equal values stay in the order they came in both directions; 2 and 2.0 are equal.
      {"ties keep database order", {u"x", u"2", u"x", u"2.0", u"1", u"x"}, {4, 1, 3, 0, 2, 5}, {0, 2, 5, 1, 3, 4}},
      {"a shorter text first", {u"ab", u"a", u"abc"}, {1, 0, 2}, {2, 0, 1}},
      // Code points, not UTF-16 units: U+1F600 (a surrogate pair) comes after U+FF21, U+FF21 after あ.
      {"code points beyond the basic plane", {u"\U0001F600", u"\uFF21", u"\u3042", u"Z"}, {3, 2, 1, 0}, {0, 1, 2, 3}},
      {"nothing", {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(sortedPositions(c.values, ListOrder::Ascending), c.ascending);
    EXPECT_EQ(sortedPositions(c.values, ListOrder::Descending), c.descending);
  }
}

TEST(ListOrderTest, GoesBeforeOnlyWhenStrictlyBefore) {
  struct Case {
    std::u16string later, earlier;
    bool ascending, descending;
  };
  const Case cases[] = {
      {u"1", u"2", true, false},  {u"2", u"1", false, true}, {u"2", u"2.00", false, false},
      {u"a", u"a", false, false}, {u"9", u"a", true, false}, {u"a", u"9", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.later + u" / " + c.earlier));
    EXPECT_EQ(goesBefore(sortValueOf(c.later), sortValueOf(c.earlier), ListOrder::Ascending), c.ascending);
    EXPECT_EQ(goesBefore(sortValueOf(c.later), sortValueOf(c.earlier), ListOrder::Descending), c.descending);
  }
}

}  // namespace
}  // namespace folimar
