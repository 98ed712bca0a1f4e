#include "convert/settingsstore.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <string>

#include "convert/startconvert.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
#include "support/tempdir.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::readFile;
using test::RecordingPlatform;
using test::TempDir;
using test::writeFile;

constexpr char kStored[] = "dbfilename = list.csv\r\nexfilename(1) = old.txt\r\n";

bool exists(const char* name) {
  struct stat info {};
  return ::stat(name, &info) == 0;
}

TEST(LoadStoredSettings, MissingFileIsMadeOnlyWhenAsked) {
  struct Case {
    const char* name;
    MissingSettings missing;
    bool made;
  } const cases[] = {{"Create", MissingSettings::Create, true}, {"Assume", MissingSettings::Assume, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    StoredSettings stored = loadStoredSettings(c.missing);
    EXPECT_EQ(exists("folimar.ini"), c.made);
    // No file was read: a store taking this read reads the file under its lock.
    EXPECT_FALSE(stored.stamp.has_value());
    // Either way the values are those a new folder starts with.
    EXPECT_EQ(stored.values.escape, u"html");
    EXPECT_EQ(stored.entries().fieldCount, u"0");
  }
}

TEST(SettingsStore, TakesTheEarlierReadWhileTheFileIsUnchanged) {
  TempDir dir;
  writeFile("folimar.ini", kStored);
  StoredSettings read = loadStoredSettings(MissingSettings::Create);
  ASSERT_EQ(read.values.extextfile[1], u"old.txt");
  // Not what the file says: only a second read would bring "old.txt" back.
  read.values.extextfile[1] = u"from the first read";
  SettingsStore store(read);
  EXPECT_EQ(store.current().values.extextfile[1], u"from the first read");
}

// Whatever moved the file on after the face read it, the values under the lock are the file's.
TEST(SettingsStore, ReadsAgainWhenTheFileMovedOn) {
  struct Case {
    const char* name;
    std::function<void()> change;
    std::u16string slot;
  } const cases[] = {
      {"RewrittenByAnotherWindow",
       [] {
         Settings other;
         readini(kSettingsFile, other);
         other.extextfile[1] = u"new.txt";
         writeini(kSettingsFile, other);
       },
       u"new.txt"},
      // Same size, so only the time tells; set far back, as an editor keeping times would.
      {"EditedInPlace",
       [] {
         int fd = ::open("folimar.ini", O_WRONLY);
         ASSERT_GE(fd, 0);
         ASSERT_EQ(::pwrite(fd, "new", 3, 39), 3);
         ::close(fd);
         const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
         ASSERT_EQ(::utimensat(AT_FDCWD, "folimar.ini", times, 0), 0);
       },
       u"new.txt"},
      {"Removed", [] { ::unlink("folimar.ini"); }, u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", kStored);
    StoredSettings read = loadStoredSettings(MissingSettings::Create);
    c.change();
    SettingsStore store(read);
    EXPECT_EQ(store.current().values.extextfile[1], c.slot);
    EXPECT_TRUE(store.current().stamp.has_value());
    EXPECT_TRUE(exists("folimar.ini"));
  }
}

TEST(SettingsStore, SecondHolderIsBusy) {
  TempDir dir;
  SettingsStore first(loadStoredSettings(MissingSettings::Create));
  EXPECT_THROW(SettingsStore(loadStoredSettings(MissingSettings::Create)), Busy);
}

// A "$$$.ini" without any permission is what a killed rewrite leaves; anything else may be the
// user's and stops the rewrite.
TEST(SettingsStore, SaveClearsOnlyAKilledRewrite) {
  struct Case {
    const char* name;
    mode_t mode;
    bool saved;
  } const cases[] = {{"KilledRewrite", 0, true}, {"UsersFile", 0644, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("folimar.ini", kStored);
    writeFile("$$$.ini", "half");
    ::chmod("$$$.ini", c.mode);
    SettingsStore store(loadStoredSettings(MissingSettings::Create));
    Settings values = store.current().values;
    values.extextfile[1] = u"saved.txt";
    if (c.saved) {
      store.save(values);
    } else {
      EXPECT_THROW(store.save(values), Failure);
    }
    EXPECT_EQ(exists("$$$.ini"), !c.saved);
    EXPECT_EQ(readFile("folimar.ini").find("exfilename(1) = saved.txt") != std::string::npos, c.saved);
  }
}

// Another instance's replacement-text window saves a slot after this run's face read the file:
// the run uses that slot and stores it, rather than putting the name it read back.
TEST(SettingsStore, RunKeepsASlotSavedAfterTheFaceRead) {
  TempDir dir;
  writeFile("list.csv", "Name\r\nTea\r\n");
  writeFile("tpl.html", "<%1>\r\n@MENU@\r\n");
  writeFile("menu.txt", "@MENU@\r\nmenu\r\n");
  writeFile("folimar.ini", "dbfilename = list.csv\r\n");
  RunRequest request = test::requestFor({u"list.csv", u"1", u"tpl.html", u"p<%0>.html", u"run.log"}, SaveEntries::Yes);
  ASSERT_EQ(request.stored.values.extextfile[1], u"");

  Settings other;
  readini(kSettingsFile, other);
  other.extextfile[1] = u"menu.txt";
  writeini(kSettingsFile, other);

  RecordingPlatform platform;
  ASSERT_EQ(startconvert(request, platform).kind, Outcome::Kind::Done);
  EXPECT_NE(readFile("folimar.ini").find("exfilename(1) = menu.txt\r\n"), std::string::npos) << readFile("folimar.ini");
  EXPECT_EQ(readFile("p1.html"), "Tea\r\nmenu\r\n");
}

}  // namespace
}  // namespace folimar
