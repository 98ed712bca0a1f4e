#include "convert/pathguard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <optional>
#include <string>

#include "files/descriptor.h"
#include "files/pagewriter.h"
#include "files/pathwalk.h"
#include "support/failuremessage.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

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
      {u"out/<%1>.html", u"out/fruit/apple.html"},  // values may name subfolders
      {u"out/<%1>/<%2>.html", u"out/a/./b.html"},
      {u"out/<%1>.html", u"out/a/../b.html"},  // down and back up stays inside
      {u"out/x<%1>", u"out/x/../y"},
      {u"/srv/www/<%1>.html", u"/srv/www/apple.html"},  // the pattern may be absolute
      {u"../site/<&1>.html", u"../site/apple.html"},    // and climb with its own text
      {u"<%1>/../x.html", u"a/../x.html"},              // even after a tag, while a value went down
      {u"out/<%1>..html", u"out/a..html"},              // ".." inside a name is no step
      {u"out/<%1>", u"out/..."},
      {u"out/<%1>", u"out/..a"},
      {u"a/b<%1>/c", u"a/b/c"},                    // the folder ends at the last "/"
      {u"../../fixed.html", u"../../fixed.html"},  // no tags: never refused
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
      {u"<%1>.html", u"/etc/passwd.html"},  // absolute
      {u"out/<%1>.html", u"out//etc/x.html"},
      {u"out/<%1>.html", u"out/../x.html"},  // a ".." from a value
      {u"out/<%1>.html", u"out/a/../../x.html"},
      {u"out/<&1>", u"out/.."},
      {u"<%1>", u".."},
      {u"<%1>/../x.html", u"./../x.html"},  // "." and empty parts go nowhere
      {u"<%1>/../x.html", u"/../x.html"},
      {u"<%1>/../<%2>.html", u"../escaped.html"},  // a value "<%3" swallowed the pattern's "/../"
      {u"<%1>/../x.html", u"../../x.html"},
      {u"tpl/<%1>/../<%2>.txt", u"tpl/./../escaped.txt"},
      {u"page<%1>.html", u"page/../../x.html"},  // no "/" before the tag: the working folder
      {u"<%1>.", u".."},                         // a value that completes a ".."
      {u"out/<%1>", u"other/x"},                 // the folder itself changed
      {u"/srv/www/<%1>", u"/srv/www/../../etc/cron.d/x"},
      {u"<%1>/../../x", u"a/../../x"},       // the pattern itself climbs after a tag
      {u"out/<%1>", u"out/a/b/../../../x"},  // back above only at the end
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

// Every part of the guard's message that comes from the pattern or the data, the pattern's folder
// included, shows its controls by their symbols or codes.
TEST(PathGuardTest, MessageShowsTheControlsOfEveryPart) {
  struct Case {
    NameCase names;
    std::string shown;
  };
  const Case cases[] = {
      {{u"pg\x1b[41m/<%1>/x.html", u"pg\x1b[41m//x.html"}, "名前の部分が空です（「pg␛[41m/」の直後が「/」）"},
      {{u"\u009b41m/<%1>/x", u"\u009b41m//x"}, "名前の部分が空です（「<U+009B>41m/」の直後が「/」）"},
      {{u"\u202e/<%1>", u"\u202e/../x"}, "パターンの示すフォルダー「<U+202E>/」の外"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shown);
    std::string message = test::failureMessage([&] { checkExpandedName(c.names.pattern, c.names.name); });
    EXPECT_NE(message.find(c.shown), std::string::npos) << message;
    EXPECT_EQ(message.find_first_of("\x1b"), std::string::npos) << message;
    EXPECT_EQ(message.find("\xc2\x9b"), std::string::npos) << message;
    EXPECT_EQ(message.find("\xe2\x80\xae"), std::string::npos) << message;
  }
}

// A value can make a name of millions of characters: the message shows its start.
TEST(PathGuardTest, LongNameIsShortenedInTheMessage) {
  std::u16string name = u"../" + std::u16string(1 << 20, u'x');
  std::string message = test::failureMessage([&] { checkExpandedName(u"<%1>", name); });
  EXPECT_NE(message.find("「../" + std::string(197, 'x') + "…」"), std::string::npos) << message.substr(0, 300);
  EXPECT_LT(message.size(), 1000u);
}

// A folder tree with links that lead in and out of the pattern's folder "pages/":
//   pages/sub/a.html, pages/sub/deep/      outside/escaped.html, outside/deep/x.html
//   pages/in -> sub          pages/l -> sub/deep       pages/sub/top -> ..
//   pages/link -> ../outside/deep          pages/ol -> ../outside      pages/up -> ..
//   pages/abs -> (outside, absolute)       pages/absin -> (pages/sub, absolute)
//   pages/loop -> loop                     site -> pages
void makeTree() {
  namespace fs = std::filesystem;
  fs::create_directories("pages/sub/deep");
  fs::create_directories("outside/deep");
  test::writeFile("pages/sub/a.html", "a");
  test::writeFile("outside/escaped.html", "escaped");
  test::writeFile("outside/deep/x.html", "x");
  fs::create_directory_symlink("sub", "pages/in");
  fs::create_directory_symlink("sub/deep", "pages/l");
  fs::create_directory_symlink("..", "pages/sub/top");
  fs::create_directory_symlink("../outside/deep", "pages/link");
  fs::create_directory_symlink("../outside", "pages/ol");
  fs::create_directory_symlink("..", "pages/up");
  fs::create_directory_symlink(fs::absolute("outside"), "pages/abs");
  fs::create_directory_symlink(fs::absolute("pages/sub"), "pages/absin");
  fs::create_symlink("loop", "pages/loop");
  fs::create_directory_symlink("pages", "site");
}

const char* const kRefused = "(refused)";

struct ReachCase {
  std::u16string pattern;
  std::u16string name;
  // The file the name reaches, as a name from the working folder; nullptr for none, or kRefused.
  const char* reaches;
};

std::optional<FileStamp> stampOf(const char* name) {
  if (name == nullptr) return std::nullopt;
  return stampOfName(codepage::fromUtf8(name));
}

// Every case runs twice: names resolved by openat2, and by the walk that stands in for it on a
// kernel without it.
class ResolvedBothWays : public testing::TestWithParam<bool> {
protected:
  void SetUp() override { setUseOpenat2(GetParam()); }
  void TearDown() override { setUseOpenat2(true); }
};

INSTANTIATE_TEST_SUITE_P(PathGuardTest, ResolvedBothWays, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Openat2" : "Walk"; });

// What a name reaches is what the kernel reaches from the pattern's folder without leaving it, and
// what the walk that stands in for the kernel's own resolution reaches.
TEST_P(ResolvedBothWays, NamesReachOnlyFilesInsideThePatternsFolder) {
  test::TempDir dir;
  makeTree();
  const ReachCase cases[] = {
      {u"pages/<%1>", u"pages/in/a.html", "pages/sub/a.html"},
      {u"pages/<%1>", u"pages/l/../a.html", "pages/sub/a.html"},  // ".." goes up from where the link led
      {u"pages/<%1>", u"pages/sub/top/sub/a.html", "pages/sub/a.html"},
      {u"site/<%1>", u"site/in/a.html", "pages/sub/a.html"},  // the pattern's own text may be a link
      {u"pages/<%1>", u"pages/sub/missing.html", nullptr},
      {u"pages/<%1>", u"pages/loop/x", nullptr},
      {u"<%1>", u"pages/link/../escaped.html", "outside/escaped.html"},  // the working folder holds it all
      {u"pages/<%1>", u"pages/link/../escaped.html", kRefused},
      {u"pages/<%1>", u"pages/link/x.html", kRefused},
      {u"pages/<%1>", u"pages/ol/deep/x.html", kRefused},
      {u"pages/<%1>", u"pages/up/outside/escaped.html", kRefused},
      {u"pages/<%1>", u"pages/abs/escaped.html", kRefused},
      {u"pages/<%1>", u"pages/absin/a.html", kRefused},            // written absolute: refused wherever it points
      {u"pages/sub/<%1>", u"pages/sub/top/sub/a.html", kRefused},  // inside "pages/", not "pages/sub/"
      {u"site/<%1>", u"site/up/outside/escaped.html", kRefused},
  };
  for (const ReachCase& c : cases) {
    std::string pattern = codepage::toUtf8(c.pattern);
    std::string name = codepage::toUtf8(c.name);
    SCOPED_TRACE(pattern + " -> " + name);
    ASSERT_NO_THROW(checkExpandedName(c.pattern, c.name)) << "the spelling alone must pass";
    Folder folder = patternFolder(c.pattern);
    std::string prefix = pattern.substr(0, pattern.rfind('/', pattern.find('<')) + 1);
    Descriptor base(::open(prefix.empty() ? "." : prefix.c_str(), O_PATH | O_DIRECTORY));
    ASSERT_TRUE(base.valid());
    Descriptor walked(walkPath(base.get(), name.substr(prefix.size()), O_PATH, 0, {.confined = true, .looking = {}}));
    int walkError = errno;

    if (c.reaches == kRefused) {
      std::string message = test::failureMessage([&] { folder.stamp(c.name); });
      EXPECT_NE(message.find("「" + pattern + "」"), std::string::npos) << message;
      EXPECT_NE(message.find("「" + name + "」"), std::string::npos) << message;
      EXPECT_NE(message.find("外"), std::string::npos) << message;
      EXPECT_THROW(stampBeneath(c.pattern, c.name), Failure);
      EXPECT_FALSE(walked.valid());
      EXPECT_EQ(walkError, EXDEV);
      continue;
    }
    std::optional<FileStamp> expected = stampOf(c.reaches);
    std::optional<FileStamp> reached = stampBeneath(c.pattern, c.name);
    ASSERT_EQ(reached.has_value(), expected.has_value());
    ASSERT_EQ(walked.valid(), expected.has_value()) << "walk: " << walkError;
    if (!expected) continue;
    EXPECT_TRUE(reached->sameFile(*expected));
    EXPECT_TRUE(stampOfDescriptor(walked.get()).sameFile(*expected));
  }
}

// The folders a page's name asks for are made inside the pattern's folder, never through a link
// that leads out of it.
TEST_P(ResolvedBothWays, FoldersAreMadeOnlyInsideThePatternsFolder) {
  test::TempDir dir;
  makeTree();
  const ReachCase cases[] = {
      {u"pages/<%1>", u"pages/in/x.html", "pages/sub/x.html"},  // a folder that is a link inside
      {u"pages/<%1>", u"pages/sub/top/in/y.html", "pages/sub/y.html"},
      {u"site/<%1>", u"site/l/z.html", "pages/sub/deep/z.html"},
      {u"pages/<%1>", u"pages/in/new/x.html", "pages/sub/new/x.html"},
      {u"pages/<%1>", u"pages/l/../made/deeper/x.html", "pages/sub/made/deeper/x.html"},
      {u"pages/<%1>", u"pages/ol/sub/x.html", kRefused},
      {u"pages/<%1>", u"pages/link/new/x.html", kRefused},
      {u"pages/<%1>", u"pages/sub/top/ol/new/x.html", kRefused},
      {u"made/<%1>", u"made/a/b.html", "made/a/b.html"},  // the pattern's own folders as typed
  };
  for (const ReachCase& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.name));
    Folder folder = patternFolder(c.pattern);
    if (c.reaches == kRefused) {
      std::string message = test::failureMessage([&] { PageWriter page(folder, c.name); });
      EXPECT_NE(message.find("外"), std::string::npos) << message;
      continue;
    }
    PageWriter page(folder, c.name);
    page.text().line(u"page");
    page.commit();
    EXPECT_EQ(test::readFile(c.reaches), "page\r\n");
  }
  const char* const neverMade[] = {"outside/sub", "outside/new", "outside/deep/new", "pages/new"};
  for (const char* name : neverMade) EXPECT_FALSE(test::fileExists(name)) << name;
}

}  // namespace
}  // namespace folimar
