#include "text/shown.h"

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
      // A terminal takes U+009B as ESC [.
      {"C1Controls", u"\u0080a\u009b2J\u009f", "「<U+0080>a<U+009B>2J<U+009F>」"},
      {"DirectionOverrides", u"txt\u202Egpj.exe\u202A\u202D", "「txt<U+202E>gpj.exe<U+202A><U+202D>」"},
      {"DirectionIsolates", u"\u2066a\u2067b\u2068c\u2069", "「<U+2066>a<U+2067>b<U+2068>c<U+2069>」"},
      {"DirectionMarks", u"\u200e\u200f\u061c", "「<U+200E><U+200F><U+061C>」"},
      {"LineAndParagraphSeparators", u"a\u2028b\u2029", "「a<U+2028>b<U+2029>」"},
      // Neighbours of the ranges above, and a pair that makes one character, are shown as they are.
      {"Neighbours", u"\u00a0\u2027\u2030\u206a\u200d\U0001F600", "「\u00a0\u2027\u2030\u206a\u200d\U0001F600」"},
      {"RawByteInUtf8Name",
       codepage::fromUtf8("a\x9b"
                          "b\xff"),
       "「a<0x9B>b<0xFF>」"},
      // A lead byte of code page 932 with no byte after it.
      {"RawByteInCp932Name", codepage::decode("\x83\x41\x9b"), "「\u30a2<0x9B>」"},
      {"SurrogateWithoutItsPair", u"\xd800x\xdc41", "「<U+D800>x<U+DC41>」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(quotedName(c.text), c.quoted);
    EXPECT_EQ(codepage::toUtf8(shownText(c.text)), c.quoted.substr(3, c.quoted.size() - 6));
  }
}

// A whole message keeps its line feeds and its length; what it quotes is shown as in a name.
TEST(QuotedNameTest, MessagesKeepTheirLineFeeds) {
  struct Case {
    const char* name;
    std::u16string message;
    std::u16string shown;
  };
  const std::u16string long300(300, u'x');
  const Case cases[] = {
      {"LineFeed", u"処理を中止しました。\nx", u"処理を中止しました。\nx"},
      {"Controls", u"a\x1b[41m\r\u202e\u0085", u"a␛[41m␍<U+202E><U+0085>"},
      {"NotCut", long300, long300},
      // Shown twice, a message is shown as once: the faces may show what a name showed already.
      {"AlreadyShown", u"<U+202E>␛", u"<U+202E>␛"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownMessage(c.message), c.shown);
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
