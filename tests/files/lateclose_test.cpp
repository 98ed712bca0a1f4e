// Descriptors handed over to be closed late are all closed once drain returns, however many were
// handed at once, and a child made by fork, which has no closing thread, closes its own.
#include "files/lateclose.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "support/tempdir.h"

namespace folimar {
namespace {

// A pipe whose writing end is handed over: its reading end sees the end of the data once the
// writing end is closed.
struct Pipe {
  int read = -1;
  Descriptor write;
};

Pipe makePipe() {
  int ends[2];
  EXPECT_EQ(::pipe2(ends, O_CLOEXEC | O_NONBLOCK), 0);
  return {ends[0], Descriptor(ends[1])};
}

bool writingEndClosed(int read) {
  char byte;
  return ::read(read, &byte, 1) == 0;
}

TEST(LateClose, EveryHandedDescriptorIsClosedWhenDrainReturns) {
  std::vector<int> reads;
  for (int i = 0; i < 300; ++i) {  // more than may wait at once
    Pipe pipe = makePipe();
    reads.push_back(pipe.read);
    lateclose::later(std::move(pipe.write));
  }
  lateclose::drain();
  for (int read : reads) {
    EXPECT_TRUE(writingEndClosed(read));
    ::close(read);
  }
}

// A stop signal sent to the process must reach a thread of the run, which it interrupts, never the
// closing thread.
TEST(LateClose, ClosingThreadHoldsEverySignalBack) {
  Pipe pipe = makePipe();
  lateclose::later(std::move(pipe.write));
  lateclose::drain();
  ::close(pipe.read);
  std::string held;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
    if (test::readFile(task.path() / "comm") != "folimar-close\n") continue;
    std::string status = test::readFile(task.path() / "status");
    std::size_t at = status.find("SigBlk:");
    ASSERT_NE(at, std::string::npos);
    held = status.substr(at + 7, status.find('\n', at) - at - 7);
  }
  ASSERT_FALSE(held.empty()) << "no closing thread";
  std::uint64_t mask = std::stoull(held, nullptr, 16);
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGIO}) EXPECT_TRUE(mask & (std::uint64_t{1} << (signal - 1))) << signal;
}

TEST(LateClose, ChildOfAForkClosesItsOwnWithoutAThread) {
  Pipe parents = makePipe();
  lateclose::later(std::move(parents.write));
  pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Pipe own = makePipe();
    lateclose::later(std::move(own.write));
    lateclose::drain();
    std::_Exit(writingEndClosed(own.read) ? 0 : 1);
  }
  int status = 0;
  pid_t ended = 0;
  for (int tenths = 0; tenths < 100 && ended == 0; ++tenths) {
    ended = ::waitpid(child, &status, WNOHANG);
    if (ended == 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  if (ended == 0) ::kill(child, SIGKILL);
  ASSERT_EQ(ended, child) << "the child's drain waited for a thread it does not have";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  lateclose::drain();
  EXPECT_TRUE(writingEndClosed(parents.read));
  ::close(parents.read);
}

}  // namespace
}  // namespace folimar
