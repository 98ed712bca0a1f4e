#include "text/failure.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace folimar {
namespace {

// What a name from the data looks like once a message quotes it: nothing in it may reach a
// terminal as a control, and its length is bounded however long the name is.
TEST(QuotedNameTest, ControlsAreShownAsTheirSymbols) {
  struct Case {
    const char* name;
    std::u16string text;
    std::string quoted;
  };
  const Case cases[] = {
      {"Plain", u"list.csv", "「list.csv」"},
      {"Japanese", u"\u4e00\u89a7.csv", "「一覧.csv」"},
      {"EscapeSequence", u"\x1b[2J\x1b]0;title\x07.html", "「␛[2J␛]0;title␇.html」"},
      {"LineEnds", u"a\r\nb\n", "「a␍␊b␊」"},
      {"NulTabAndDelete", std::u16string(u"\0\t\x7f", 3), "「␀␉␡」"},
      {"LastControl", u"\x1f", "「␟」"},
      // A space and what follows DEL are printable.
      {"NotControls", u" ~\u00a0\u00e9", "「 ~\u00a0\u00e9」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotedName(c.text), c.quoted);
    EXPECT_EQ(codepage::toUtf8(shownText(c.text)), c.quoted.substr(3, c.quoted.size() - 6));
  }
}

TEST(QuotedNameTest, LongNamesAreCutAt200Characters) {
  struct Case {
    const char* name;
    std::u16string text;
    std::u16string shown;
  };
  const std::u16string x199(199, u'x');
  const std::u16string x200(200, u'x');
  const std::u16string smile = u"\U0001F600";  // two units, a surrogate pair
  const Case cases[] = {
      {"Exactly200", x200, x200},
      {"201", x200 + u"y", x200 + u"…"},
      {"SixteenMegabytes", std::u16string(16777216, u'0') + u"1", std::u16string(200, u'0') + u"…"},
      // Cut between the two units, the pair would become a broken character.
      {"PairAcrossTheCut", x199 + smile + u"z", x199 + u"…"},
      {"PairBeforeTheCut", std::u16string(198, u'x') + smile + u"z", std::u16string(198, u'x') + smile + u"…"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownText(c.text), c.shown);
  }
}

}  // namespace
}  // namespace folimar
