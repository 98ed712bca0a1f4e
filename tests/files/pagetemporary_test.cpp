#include "files/pagetemporary.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "files/descriptor.h"
#include "support/folders.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

using test::filesIn;
using test::TempDir;
using test::writeFile;

// The start time /proc gives for pid, as a temporary file's name carries it.
std::string startOf(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  std::getline(file, text);
  std::string rest = text.substr(text.rfind(')') + 2);
  for (int field = 0; field < 19; ++field) rest = rest.substr(rest.find(' ') + 1);
  return rest.substr(0, rest.find(' '));
}

// A pid no process has now: a child's that has been waited for.
pid_t deadPid() {
  pid_t child = ::fork();
  if (child == 0) ::_exit(0);
  ::waitpid(child, nullptr, 0);
  return child;
}

// A child that lives until it is killed.
class LiveChild {
public:
  LiveChild() : pid_(::fork()) {
    if (pid_ == 0) {
      ::pause();
      ::_exit(0);
    }
  }
  ~LiveChild() {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  pid_t pid() const { return pid_; }

private:
  pid_t pid_;
};

std::string nameFor(pid_t pid, const std::string& start, const std::string& random = "abc123") {
  return ".folimar-" + std::to_string(pid) + "-" + start + "-" + random;
}

// Only a regular file of the run's user, named for a process that is gone, holding no other name
// and no lock, is taken for a killed run's leftover.
TEST(PageTemporary, OnlyAbandonedTemporaryFilesAreRemoved) {
  TempDir dir;
  LiveChild live;
  pid_t dead = deadPid();
  std::string deadName = nameFor(dead, "12345");
  Descriptor locked;
  const struct {
    std::string name;
    std::function<void(const std::string&)> make;
    bool removed;
  } cases[] = {
      {deadName, [](const std::string& n) { writeFile(n, "half a page"); }, true},
      {nameFor(dead, "0", "zzzzzz"), [](const std::string& n) { writeFile(n, ""); }, true},
      // The pid is used again by another process: the start time tells them apart.
      {nameFor(live.pid(), "1"), [](const std::string& n) { writeFile(n, "x"); }, true},
      {nameFor(live.pid(), startOf(live.pid())), [](const std::string& n) { writeFile(n, "live"); }, false},
      {nameFor(::getpid(), startOf(::getpid())), [](const std::string& n) { writeFile(n, "mine"); }, false},
      // A run in another pid namespace: its pid means nothing here, its lock does.
      {nameFor(dead, "777"),
       [&](const std::string& n) {
         writeFile(n, "locked");
         locked = Descriptor(::open(n.c_str(), O_RDONLY));
         ::flock(locked.get(), LOCK_EX);
       },
       false},
      {nameFor(dead, "778"), [](const std::string& n) { std::filesystem::create_directory(n); }, false},
      {nameFor(dead, "779"), [](const std::string& n) { std::filesystem::create_symlink("target", n); }, false},
      {nameFor(dead, "780"),
       [](const std::string& n) {
         writeFile("target", "a user's file");
         std::filesystem::create_hard_link("target", n);
       },
       false},
      {nameFor(dead, "781"), [](const std::string& n) { ::mkfifo(n.c_str(), 0600); }, false},
      // Names that merely look like one.
      {".folimar-notes", [](const std::string& n) { writeFile(n, "notes"); }, false},
      {".folimar-" + std::to_string(dead) + "-12-ABC123", [](const std::string& n) { writeFile(n, "x"); }, false},
      {".folimar-0" + std::to_string(dead) + "-12-abc123", [](const std::string& n) { writeFile(n, "x"); }, false},
      {".folimar-" + std::to_string(dead) + "-12-abc1234", [](const std::string& n) { writeFile(n, "x"); }, false},
      {".folimar-" + std::to_string(dead) + "--abc123", [](const std::string& n) { writeFile(n, "x"); }, false},
      {"folimar-" + std::to_string(dead) + "-12-abc123", [](const std::string& n) { writeFile(n, "x"); }, false},
  };
  for (const auto& c : cases) c.make(c.name);
  Descriptor folder(::open(".", O_RDONLY | O_DIRECTORY));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(removeAbandonedTemporary(folder.get(), c.name.c_str()), c.removed);
    EXPECT_EQ(std::filesystem::symlink_status(c.name).type() != std::filesystem::file_type::not_found, !c.removed);
  }
  EXPECT_EQ(test::readFile("target"), "a user's file");
}

TEST(PageTemporary, AnotherUsersFileIsLeftAlone) {
  if (::geteuid() != 0) GTEST_SKIP() << "giving a file away needs root";
  TempDir dir;
  std::string name = nameFor(deadPid(), "12345");
  writeFile(name, "theirs");
  ASSERT_EQ(::chown(name.c_str(), 1234, 1234), 0);
  Descriptor folder(::open(".", O_RDONLY | O_DIRECTORY));
  EXPECT_FALSE(removeAbandonedTemporary(folder.get(), name.c_str()));
  EXPECT_EQ(test::readFile(name), "theirs");
}

// A temporary file is the run's alone from the moment it exists, carries the run's identity in
// its name, and stays locked while it is open.
TEST(PageTemporary, CreatedPrivateNamedAndLocked) {
  TempDir dir;
  Descriptor folder(::open(".", O_RDONLY | O_DIRECTORY));
  std::string name;
  Descriptor fd = createPageTemporary(folder.get(), name);
  ASSERT_TRUE(fd.valid());
  EXPECT_EQ(name.substr(0, name.rfind('-') + 1), nameFor(::getpid(), startOf(::getpid()), ""));
  EXPECT_TRUE(looksLikePageTemporary(name.c_str()));
  struct stat info {};
  ASSERT_EQ(::stat(name.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  Descriptor other(::open(name.c_str(), O_RDONLY));
  EXPECT_NE(::flock(other.get(), LOCK_SH | LOCK_NB), 0);
  EXPECT_FALSE(removeAbandonedTemporary(folder.get(), name.c_str()));
  EXPECT_EQ(filesIn("."), std::set<std::string>{name});
}

}  // namespace
}  // namespace folimar
