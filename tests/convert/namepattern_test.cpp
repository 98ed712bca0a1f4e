// A page or template name from its pattern must be what expandLine makes of it, failures
// included, and the fields it marks must be all that name is made from.
#include "convert/namepattern.h"

#include <gtest/gtest.h>

#include <string>

#include "convert/exchangetag.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using Used = std::array<bool, kMaxIndex + 1>;

std::string outcome(const std::function<std::u16string()>& expand) {
  try {
    return codepage::toUtf8(expand());
  } catch (const Failure& failure) {
    return std::string("failure: ") + failure.what();
  }
}

Table sampleFields() {
  Table fields;
  fields[0] = u"7";
  fields[1] = u"apple";
  fields[2] = u"12";
  fields[3] = u"<%1>";  // brings in a tag
  fields[4] = u"<";     // opens a tag with the pattern's text after it
  fields[5] = u"../escaped";
  fields[6] = u"%1";    // a tag only with a "<" in front of it
  fields[7] = u"<%7>";  // never ends
  fields[8] = u"-3.5";
  return fields;
}

TEST(NamePattern, NamesAreWhatExpandLineMakes) {
  const char16_t* patterns[] = {
      u"page.html",
      u"out/p<%0*6>.html",
      u"<%1>/<%2*5>.html",
      u"<%2+1>-<%2-1>-<%8*4>.html",
      u"<%1*2>.html",                 // cut from the left
      u"<%3>.html",                   // the value brings in field 1
      u"<%4>%5>.html",                // the value and the pattern make "<%5>"
      u"<<%6>>.html",                 // "<" + "%1" + ">" is no tag: it was searched past
      u"<%7>.html",                   // endless
      u"a<&1>b<%2>.html",             // title tags take the fields as well
      u"<%1",                         // no closer
      u"<%101>.html",                 // index out of range
      u"<%1*-1>.html",                // negative width
      u"<%1*16777216><%2*16777216>",  // padding past the bound
      u"<%>.html",
  };
  Table fields = sampleFields();
  for (const char16_t* pattern : patterns) {
    SCOPED_TRACE(codepage::toUtf8(pattern));
    NamePattern name(pattern);
    EXPECT_EQ(outcome([&] { return name.expand(fields); }),
              outcome([&] { return expandLine(pattern, fields, fields); }));
  }
}

// What the pass over the database decodes: the marked fields, or every field when it cannot tell.
TEST(NamePattern, MarksTheFieldsTheNameIsMadeFrom) {
  struct Case {
    const char16_t* pattern;
    bool known;
    std::vector<std::size_t> marked;
  };
  const Case cases[] = {
      {u"page.html", true, {}},
      {u"out/p<%0*6>.html", true, {0}},
      {u"<%1>/<%12*3>-<%1>.html", true, {1, 12}},
      {u"a<&1>b<%2>.html", false, {}},
      {u"<%1", false, {}},
      {u"<%101>", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.pattern));
    Used used{};
    EXPECT_EQ(NamePattern(c.pattern).markFields(used), c.known);
    std::vector<std::size_t> marked;
    for (std::size_t i = 0; i < used.size(); ++i)
      if (used[i]) marked.push_back(i);
    EXPECT_EQ(marked, c.marked);
  }
  EXPECT_TRUE(NamePattern(u"page.html").constant());
  EXPECT_FALSE(NamePattern(u"p<%0>.html").constant());
  EXPECT_FALSE(NamePattern(u"p<&1>.html").constant());
}

// Whether a record's name is no more than the pattern's text around its tags, each tag empty.
TEST(NamePattern, TellsANameWhoseTagsAllCameOutEmpty) {
  struct Case {
    const char16_t* pattern;
    bool empty;
  };
  const Case cases[] = {
      {u"index.html", false},     // no tag: the same name for every record
      {u"<%9>.html", true},       // field 9 is empty
      {u"cat/<%9>-<%10>", true},  // text around several empty tags
      {u"<%9><%1>.html", false},  // one of them is not
      {u"<%9*3>.html", false},    // padding: "000.html"
      {u"<%9+0>.html", false},    // arithmetic: "0.html"
      {u"<&9>.html", true},       // a title tag takes field 9 in a name
      {u"<%11>.html", true},      // brings in field 9, itself empty
      {u"<%12>.html", false},     // "<" and the text after it make "<.html"
      {u"<%9", false},            // cannot be read: its expansion fails
  };
  Table fields = sampleFields();
  fields[11] = u"<%9>";
  fields[12] = u"<";
  for (const Case& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.pattern));
    NamePattern pattern(c.pattern);
    std::u16string name;
    try {
      name = pattern.expand(fields);
    } catch (const Failure&) {
    }
    EXPECT_EQ(pattern.tagsCameOutEmpty(name), c.empty) << codepage::toUtf8(name);
  }
}

}  // namespace
}  // namespace folimar
