#include "convert/pathguard.h"

#include <gtest/gtest.h>

#include <string>

#include "support/failuremessage.h"
#include "text/codepage.h"

namespace folimar {
namespace {

struct NameCase {
  std::u16string pattern;
  std::u16string name;  // as the tags expanded it
};

TEST(PathGuardTest, KeepsNamesInsideThePatternsFolder) {
  const NameCase cases[] = {
      {u"page<%0*3>.html", u"page001.html"},
      {u"out/<%1>.html", u"out/apple.html"},
      {u"out/<%1>.html", u"out/fruit/apple.html"},        // values may name subfolders
      {u"out/<%1>/<%2>.html", u"out/a/./b.html"},
      {u"out/<%1>.html", u"out/a/../b.html"},             // down and back up stays inside
      {u"out/x<%1>", u"out/x/../y"},
      {u"/srv/www/<%1>.html", u"/srv/www/apple.html"},    // the pattern may be absolute
      {u"../site/<&1>.html", u"../site/apple.html"},      // and climb with its own text
      {u"<%1>/../x.html", u"a/../x.html"},                // even after a tag, while a value went down
      {u"out/<%1>..html", u"out/a..html"},                // ".." inside a name is no step
      {u"out/<%1>", u"out/..."},
      {u"out/<%1>", u"out/..a"},
      {u"a/b<%1>/c", u"a/b/c"},                           // the folder ends at the last "/"
      {u"../../fixed.html", u"../../fixed.html"},         // no tags: never refused
      {u"<%1>", u"x/y/z"},
      {u"out/<%1>", u"out/"},
      {u"out/<%1>", u"out/.//a"},
      {u"<%1>.", u"..."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.pattern) + " -> " + codepage::toUtf8(c.name));
    EXPECT_NO_THROW(checkExpandedName(c.pattern, c.name));
  }
}

TEST(PathGuardTest, RefusesValuesThatLeaveIt) {
  const NameCase cases[] = {
      {u"<%1>.html", u"/etc/passwd.html"},                 // absolute
      {u"out/<%1>.html", u"out//etc/x.html"},
      {u"out/<%1>.html", u"out/../x.html"},                // a ".." from a value
      {u"out/<%1>.html", u"out/a/../../x.html"},
      {u"out/<&1>", u"out/.."},
      {u"<%1>", u".."},
      {u"<%1>/../x.html", u"./../x.html"},                 // "." and empty parts go nowhere
      {u"<%1>/../x.html", u"/../x.html"},
      {u"<%1>/../<%2>.html", u"../escaped.html"},          // a value "<%3" swallowed the pattern's "/../"
      {u"<%1>/../x.html", u"../../x.html"},
      {u"tpl/<%1>/../<%2>.txt", u"tpl/./../escaped.txt"},
      {u"page<%1>.html", u"page/../../x.html"},            // no "/" before the tag: the working folder
      {u"<%1>.", u".."},                                   // a value that completes a ".."
      {u"out/<%1>", u"other/x"},                           // the folder itself changed
      {u"/srv/www/<%1>", u"/srv/www/../../etc/cron.d/x"},
      {u"<%1>/../../x", u"a/../../x"},                     // the pattern itself climbs after a tag
      {u"out/<%1>", u"out/a/b/../../../x"},                // back above only at the end
  };
  for (const auto& c : cases) {
    std::string pattern = codepage::toUtf8(c.pattern);
    std::string name = codepage::toUtf8(c.name);
    SCOPED_TRACE(pattern + " -> " + name);
    std::string message = test::failureMessage([&] { checkExpandedName(c.pattern, c.name); });
    EXPECT_NE(message.find("「" + pattern + "」"), std::string::npos) << message;
    EXPECT_NE(message.find("「" + name + "」"), std::string::npos) << message;
    EXPECT_NE(message.find("外"), std::string::npos) << message;
  }
}

TEST(PathGuardTest, RefusesNulCharacters) {
  const NameCase cases[] = {
      {u"<%1>.html", std::u16string(u"a\0b.html", 8)},
      {std::u16string(u"fixed\0.html", 11), std::u16string(u"fixed\0.html", 11)},  // even without tags
  };
  for (const auto& c : cases) {
    std::string message = test::failureMessage([&] { checkExpandedName(c.pattern, c.name); });
    EXPECT_NE(message.find("NUL"), std::string::npos) << message;
    // The NUL is shown, so the message does not end where it stands.
    EXPECT_NE(message.find(".html」"), std::string::npos) << message;
  }
}

// A value can make a name of millions of characters: the message shows its start.
TEST(PathGuardTest, LongNameIsShortenedInTheMessage) {
  std::u16string name = u"../" + std::u16string(1 << 20, u'x');
  std::string message = test::failureMessage([&] { checkExpandedName(u"<%1>", name); });
  EXPECT_NE(message.find("「../" + std::string(197, 'x') + "…」"), std::string::npos) << message.substr(0, 300);
  EXPECT_LT(message.size(), 1000u);
}

}  // namespace
}  // namespace folimar
