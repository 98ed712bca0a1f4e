#include "text/number.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/tempdir.h"
#include "text/codepage.h"

namespace folimar {
namespace {

struct ValnumCase {
  std::u16string text;
  double value;
};

TEST(ValnumTest, ReadsTheNumberAtTheFront) {
  const ValnumCase cases[] = {
      {u"12abc", 12},
      {u"3*5", 3},
      {u"", 0},
      {u" 1 2", 12},
      {u"-4", -4},
      {u"2.5", 2.5},
      {u"1,5", 1},
      {u"  7 ", 7},
      {u"\t8\n9", 89},
      {u"+7", 7},
      {u".5", 0.5},
      {u"-.25", -0.25},
      {u"1.2.3", 1.2},
      {u"abc", 0},
      {u"$5", 0},
      {u"5$", 5},
      {u"--1", 0},
      {u"-", 0},
      {u".", 0},
      {u"16777217", 16777217},
      {u"123456789012345", 123456789012345},
      // Exponents, with E or D; a lone E or a sign without digits is not part of the number.
      {u"1E3", 1000},
      {u"1e-2", 0.01},
      {u"2D2", 200},
      {u"1.5E+1", 15},
      {u"7E", 7},
      {u"7E+", 7},
      {u"7Ex", 7},
      // Beyond the double range: infinity, or zero, with the sign.
      {u"1E400", HUGE_VAL},
      {u"-1E400", -HUGE_VAL},
      {u"+1E400", HUGE_VAL},
      {u"1E-400", 0},
      {u"4.9E-324", 4.9e-324},
      {u"0.1", 0.1},
      {u"9007199254740993", 9007199254740992},  // the nearest double, ties to even
      // Hexadecimal and octal.
      {u"&H10", 16},
      {u"&hff", 255},
      {u"&O17", 15},
      {u"&O8", 0},
      {u"& H1 0", 16},
      {u"&X1", 0},
      // Only the point is a decimal separator, and only ASCII digits count.
      {u"\uFF11\uFF12", 0},  // １２ (full-width)
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    EXPECT_EQ(valnum(c.text), c.value);
  }
}

// The windows take the user's locale, and with it maybe a decimal comma; the numbers of the
// files must not follow it. A locale with a comma is taken from the system, or built for the
// test when the system has none installed.
class CommaLocale {
public:
  CommaLocale() {
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
      if (std::setlocale(LC_ALL, name) != nullptr) return;
    std::filesystem::path built = dir_.path() / "de_DE.UTF-8";
    std::string command = "localedef -i de_DE -f UTF-8 '" + built.string() + "' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1 || !std::filesystem::exists(built)) return;
    ::setenv("LOCPATH", dir_.path().c_str(), 1);
    std::setlocale(LC_ALL, "de_DE.UTF-8");
  }
  ~CommaLocale() {
    std::setlocale(LC_ALL, "C");
    ::unsetenv("LOCPATH");
  }
  bool active() const { return std::localeconv()->decimal_point == std::string(","); }

private:
  test::TempDir dir_;
};

TEST(ValnumTest, ThePointIsTheSeparatorWhateverTheLocale) {
  CommaLocale locale;
  if (!locale.active()) {
    // The test command installs the locale sources (scripts/packages.sh), so in CI a missing
    // locale is a broken set-up, not a reason to pass.
    if (std::getenv("CI") != nullptr) FAIL() << "no locale with a decimal comma could be set or built";
    GTEST_SKIP() << "no locale with a decimal comma could be set or built";
  }
  EXPECT_EQ(valnum(u"2.5"), 2.5);
  EXPECT_EQ(valnum(u"1,5"), 1);
  EXPECT_EQ(valnum(u"-.25E1"), -2.5);
  EXPECT_EQ(numtext(2.5), u" 2.5");
  EXPECT_EQ(numtext(1.5e-5), u" 1.5E-05");
}

struct NumtextCase {
  double value;
  std::u16string text;
};

// Whether the number took the whole text: what a value counted with must be to count as meant.
TEST(ValnumTest, TellsWhetherTheWholeTextWasANumber) {
  struct Case {
    std::u16string text;
    double value;
    bool whole;
  };
  const Case cases[] = {
      {u"1650", 1650, true},    {u" 7 ", 7, true},
      {u"-2.5E3", -2500, true}, {u"&H1F", 31, true},
      {u"1,200", 1, false},     {u"", 0, false},
      {u"abc", 0, false},       {u"12abc", 12, false},
      {u"1e", 1, false},        {u"&H1G", 1, false},
      {u"&H", 0, false},        {u"\uff11\uff12\uff10\uff10", 0, false},  // １２００, full-width digits
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    bool whole = !c.whole;
    EXPECT_EQ(valnum(c.text, whole), c.value);
    EXPECT_EQ(whole, c.whole);
  }
}

TEST(NumtextTest, WritesSignPositionAndDigits) {
  const NumtextCase cases[] = {
      {3, u" 3"},
      {-3, u"-3"},
      {0, u" 0"},
      {-0.0, u" 0"},
      {100, u" 100"},
      {0.25, u" .25"},
      {-0.5, u"-.5"},
      {0.5, u" .5"},
      {2.5, u" 2.5"},
      {12345.678, u" 12345.678"},
      {16777217, u" 16777217"},
      {1.0 / 3, u" .333333333333333"},
      {2.0 / 3, u" .666666666666667"},
      {0.1 + 0.2, u" .3"},
      {-1234.5, u"-1234.5"},
      {0.0001, u" .0001"},
      {0.00012345, u" .00012345"},
      {999999999999999, u" 999999999999999"},
      // Exponent form from 1E+15 and below 1E-04.
      {1e15, u" 1E+15"},
      {1e16, u" 1E+16"},
      {-2.5e15, u"-2.5E+15"},
      {123456789012345678.0, u" 1.23456789012346E+17"},
      {9999999999999999.0, u" 1E+16"},
      {0.00001, u" 1E-05"},
      {0.000015, u" 1.5E-05"},
      {-0.00001, u"-1E-05"},
      {1e100, u" 1E+100"},
      {1e-100, u" 1E-100"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(numtext(c.value), c.text);
  }
}

TEST(NumtextTest, TrimmedDropsOnlyTheSpace) {
  EXPECT_EQ(numtextTrimmed(8), u"8");
  EXPECT_EQ(numtextTrimmed(-8), u"-8");
  EXPECT_EQ(numtextTrimmed(0), u"0");
  EXPECT_EQ(numtextTrimmed(0.5), u".5");
  EXPECT_EQ(numtextTrimmed(-0.5), u"-.5");
}

TEST(NumtextTest, ReadsBackWhatItWrites) {
  const double values[] = {1, -7, 0.5, 123.25, 1e15, 1.5e-5, 16777217, 3e20};
  for (double v : values) {
    SCOPED_TRACE(v);
    EXPECT_EQ(valnum(numtext(v)), v);
  }
}

TEST(RoundHalfEvenTest, HalvesGoToTheEvenNeighbour) {
  const std::pair<double, double> cases[] = {
      {0.5, 0}, {1.5, 2}, {2.5, 2}, {3.5, 4}, {-0.5, 0}, {-1.5, -2}, {-2.5, -2}, {2.4, 2}, {2.6, 3}, {-2.6, -3}, {7, 7},
  };
  for (const auto& [value, rounded] : cases) {
    SCOPED_TRACE(value);
    EXPECT_EQ(roundHalfEven(value), rounded);
  }
}

}  // namespace
}  // namespace folimar
