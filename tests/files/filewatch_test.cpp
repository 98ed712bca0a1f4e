// A change to a watched file shows at the next refresh, whoever made it and whichever thread asks:
// the thread that made the watch reads the kernel's events only once signalled that some wait,
// and any other thread, or one that holds the signal back, reads them every time.
#include "files/filewatch.h"

#include <fcntl.h>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "support/tempdir.h"

namespace folimar {
namespace {

using test::TempDir;
using test::writeFile;

void change() { writeFile("t.html", "changed"); }

void changeInAnotherThread() { std::thread(change).join(); }

void changeInAnotherProcess() {
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int fd = ::open("t.html", O_WRONLY | O_TRUNC);
    std::_Exit(fd >= 0 && ::write(fd, "changed", 7) == 7 ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// Watches t.html with watch, checks that nothing shows before the change and that it shows after.
void expectChangeShows(FileWatch& watch, const std::function<void()>& makeChange) {
  FileWatch::Watch w = watch.add("t.html");
  ASSERT_FALSE(w.marks.empty());
  watch.refresh();
  watch.refresh();
  EXPECT_FALSE(watch.changed(w)) << "nothing changed yet";
  makeChange();
  watch.refresh();
  EXPECT_TRUE(watch.changed(w));
  watch.remove(w);
}

TEST(FileWatch, ChangeShowsWhoeverMadeIt) {
  const struct {
    const char* who;
    void (*makeChange)();
  } cases[] = {
      {"this thread", change},
      {"another thread", changeInAnotherThread},
      {"another process", changeInAnotherProcess},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.who);
    TempDir dir;
    writeFile("t.html", "page");
    FileWatch watch;
    expectChangeShows(watch, c.makeChange);
  }
}

// The signal goes to the thread that made the watch: once that thread has ended, no signal comes,
// and the thread that now asks must read.
TEST(FileWatch, WatchMadeByAThreadThatEndedStillSeesChanges) {
  TempDir dir;
  writeFile("t.html", "page");
  std::optional<FileWatch> watch;
  std::thread([&] { watch.emplace(); }).join();
  expectChangeShows(*watch, change);
}

// A thread that holds SIGIO back would get the signal only once it lets it in.
TEST(FileWatch, ThreadHoldingTheSignalBackStillSeesChanges) {
  TempDir dir;
  writeFile("t.html", "page");
  std::thread([] {
    sigset_t held;
    sigemptyset(&held);
    sigaddset(&held, SIGIO);
    ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &held, nullptr), 0);
    FileWatch watch;
    expectChangeShows(watch, change);
  }).join();
}

}  // namespace
}  // namespace folimar
