// Stop signals while the program waits for bytes that may never come: a FIFO database nobody
// writes or whose writer sends no more, a database on standard input from a pipe that never
// ends, a settings file that is a FIFO. Each signal ends the run within a second, with 128 + the
// signal, and leaves the working folder as it was.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "support/samplekit.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

using namespace std::chrono_literals;
using test::ChildProcess;
using test::ChildResult;
using test::readFile;

const std::string kProgram = FOLIMAR_PROGRAM;

// Whether one of the child's descriptors leads to a target that contains what, within five seconds.
bool waitUntilOpen(pid_t pid, const std::string& what) {
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
      std::error_code gone;
      if (std::filesystem::read_symlink(entry.path(), gone).string().find(what) != std::string::npos) return true;
    }
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Whether the child waits in the kernel function named (/proc/PID/wchan) within five seconds, such as
// "wait_for_partner", where opening a FIFO waits for its other end.
bool waitUntilBlockedIn(pid_t pid, const std::string& function) {
  const std::string wchan = "/proc/" + std::to_string(pid) + "/wchan";
  for (auto deadline = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < deadline;) {
    if (readFile(wchan) == function) return true;
    std::this_thread::sleep_for(10ms);
  }
  return false;
}

// Whether the child ended within limit; one that did not is killed, so that the test goes on.
bool endsWithin(ChildProcess& child, std::chrono::milliseconds limit) {
  for (auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;) {
    if (!child.running()) return true;
    std::this_thread::sleep_for(10ms);
  }
  if (!child.running()) return true;
  ::kill(child.pid(), SIGKILL);
  return false;
}

// The regular files of the working folder with their bytes; a FIFO is left out, as reading it
// would wait.
std::map<std::string, std::string> regularFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator("."))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = readFile(entry.path());
  return files;
}

void writeAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

struct Wait {
  const char* name;
  // The FIFO made in the folder, or empty for standard input from a pipe.
  const char* fifo;
  std::vector<std::string> arguments;
  // Whether a writer holds the FIFO or the pipe open, having sent these bytes; null: no writer.
  const char* sent;
  // Part of the target of a descriptor the program holds once it waits; "#" for the unnamed file
  // in the temporary folder that keeps a pipe's bytes; empty when it waits in opening a FIFO.
  const char* waiting;
  // The log's last line when the run began to write it before the wait, as it does for pages.
  const char* logEnd = nullptr;
};

TEST(StopSignalTest, SignalEndsAWaitForBytesWithinASecond) {
  const Wait waits[] = {
      {"FifoDatabaseNobodyWrites", "fifo.csv", {"--convert", "--db", "fifo.csv"}, nullptr, "/fifo.csv"},
      // The bytes that came are in the unnamed file the run reads them from again.
      {"FifoDatabaseWriterSendsNoMore", "fifo.csv", {"--convert", "--db", "fifo.csv"}, "ID,Name\r\n1,a\r\n", "#"},
      {"StandardInputPipeNeverEnds", "", {"--convert", "--db", "/dev/stdin"}, "ID,Name\r\n1,a\r\n", "#"},
      {"FifoSettingsFileNobodyWrites", "folimar.ini", {"--convert"}, nullptr, "/folimar.ini"},
      {"FifoSettingsFileWriterSendsNothing", "folimar.ini", {"--convert"}, "", "/folimar.ini"},
      // Opening a FIFO for writing waits for a reader.
      {"FifoLogNobodyReads", "fifo.log", {"--convert", "--log", "fifo.log"}, nullptr, ""},
      {"FifoPageNobodyReads",
       "page001.html",
       {"--convert"},
       nullptr,
       "",
       "Template file (after exchange) = template.html\r\n"},
  };
  for (const Wait& wait : waits) {
    for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
      SCOPED_TRACE(std::string(wait.name) + " " + std::to_string(signal));
      test::TempDir dir;
      test::copySampleKit();
      std::string fifo = wait.fifo;
      if (!fifo.empty()) {
        std::filesystem::remove(fifo);
        ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
      }
      const std::map<std::string, std::string> before = regularFiles();

      int ends[2] = {-1, -1};
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      // The temporary folder is this one, where the program's unnamed file shows as "<folder>/#<inode>".
      const std::string tmpdir = dir.path().string();
      ChildProcess run(kProgram, wait.arguments, {"TMPDIR=" + tmpdir}, fifo.empty() ? ends[0] : -1);
      ::close(ends[0]);
      int writer = ends[1];
      if (!fifo.empty()) {
        ::close(writer);
        // Opening for writing waits for the program to open the FIFO for reading.
        writer = wait.sent ? ::open(fifo.c_str(), O_WRONLY | O_CLOEXEC) : -1;
      }
      if (wait.sent) writeAll(writer, wait.sent);
      std::string waiting = wait.waiting;
      if (waiting.empty()) ASSERT_TRUE(waitUntilBlockedIn(run.pid(), "wait_for_partner"));
      else ASSERT_TRUE(waitUntilOpen(run.pid(), waiting == "#" ? tmpdir + "/#" : waiting));
      std::this_thread::sleep_for(50ms);  // from the open into the wait

      ASSERT_EQ(::kill(run.pid(), signal), 0);
      EXPECT_TRUE(endsWithin(run, 1000ms));
      ChildResult result = run.wait();
      if (writer >= 0) ::close(writer);

      EXPECT_EQ(result.status, 128 + signal);
      EXPECT_EQ(result.err, "folimar: 変換を中止しました（書き出したページ: 0）\n");
      std::map<std::string, std::string> after = regularFiles();
      if (wait.logEnd) {
        EXPECT_TRUE(after["convert.log"].ends_with(wait.logEnd)) << after["convert.log"];
        after.erase("convert.log");
      }
      EXPECT_EQ(after, before);
    }
  }
}

}  // namespace
}  // namespace folimar
