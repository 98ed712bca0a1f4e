#include "files/spoolfile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "files/stopwait.h"
#include "files/textreader.h"
#include "support/failuremessage.h"
#include "support/folders.h"
#include "support/tempdir.h"
#include "text/failure.h"

namespace folimar {
namespace {

using namespace std::chrono_literals;
using test::failureMessage;

// Sets TMPDIR while it lives, and puts back what it was.
class TemporaryFolderSetting {
public:
  explicit TemporaryFolderSetting(const std::string& folder) {
    if (const char* old = std::getenv("TMPDIR")) old_ = old;
    ::setenv("TMPDIR", folder.c_str(), 1);
  }
  ~TemporaryFolderSetting() {
    if (old_) ::setenv("TMPDIR", old_->c_str(), 1);
    else ::unsetenv("TMPDIR");
  }

private:
  std::optional<std::string> old_;
};

// A pipe whose writer sends bytes from a thread of its own, then closes. The reader reads them all.
class Sender {
public:
  explicit Sender(std::string bytes) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
    read_ = ends[0];
    thread_ = std::thread([fd = ends[1], bytes = std::move(bytes)] {
      std::string_view rest = bytes;
      while (!rest.empty()) {
        ssize_t put = ::write(fd, rest.data(), rest.size());
        if (put <= 0) break;
        rest.remove_prefix(static_cast<std::size_t>(put));
      }
      ::close(fd);
    });
  }
  ~Sender() { thread_.join(); }
  // The read end, for a reader to take.
  int reader() const { return read_; }

private:
  int read_ = -1;
  std::thread thread_;
};

std::string readAll(Descriptor fd) {
  TextReader reader(u"spool", std::move(fd), Encoding::Cp932);
  std::string bytes;
  reader.takeRest([&](std::string_view piece) { bytes.append(piece); });
  return bytes;
}

// What the reader had not read goes to the spool whole, across the reader's buffers, and can be
// read from its start as often as the run needs; the file has no name and only its owner may open
// it through /proc.
TEST(SpoolFileTest, KeepsTheRestOfAPipeInAPrivateFileWithoutAName) {
  test::TempDir dir;
  TemporaryFolderSetting tmpdir(dir.path().string());
  std::string bytes;
  for (int i = 0; bytes.size() < 300'000; ++i) bytes += "record " + std::to_string(i) + ",\x83\x5C\r\n";
  Sender sender(bytes);
  TextReader pipe(u"db", Descriptor(sender.reader()), Encoding::Cp932);
  ASSERT_EQ(pipe.peek(), 'r');
  pipe.skip();

  Descriptor spool = spoolRest(pipe, "データベース");
  struct stat info {};
  ASSERT_EQ(::fstat(spool.get(), &info), 0);
  EXPECT_TRUE(S_ISREG(info.st_mode));
  EXPECT_EQ(info.st_nlink, 0u);
  EXPECT_EQ(info.st_mode & 07777, 0600u);
  EXPECT_EQ(info.st_size, static_cast<off_t>(bytes.size() - 1));
  EXPECT_TRUE(test::filesIn(dir.path()).empty());
  for (int turn = 0; turn < 2; ++turn) {
    SCOPED_TRACE(turn);
    EXPECT_EQ(readAll(readSpoolAgain(spool)), bytes.substr(1));
  }
}

TEST(SpoolFileTest, FolderThatCannotTakeTheSpoolIsNamed) {
  struct Case {
    const char* folder;
    std::string message;
  };
  test::TempDir dir;
  test::writeFile("afile", "");
  const Case cases[] = {
      {"missing",
       "データベース「db」 を読み直すための一時ファイルを「missing」 に書けません"
       "（ファイルまたはフォルダーがありません）。一時ファイルの場所は環境変数 TMPDIR で変えられます"},
      {"afile",
       "データベース「db」 を読み直すための一時ファイルを「afile」 に書けません"
       "（途中の名前がフォルダーではありません）。一時ファイルの場所は環境変数 TMPDIR で変えられます"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.folder);
    TemporaryFolderSetting tmpdir(c.folder);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    ASSERT_EQ(::write(ends[1], "a,b\r\n", 5), 5);
    ::close(ends[1]);
    TextReader pipe(u"db", Descriptor(ends[0]), Encoding::Cp932);
    EXPECT_EQ(failureMessage([&] { spoolRest(pipe, "データベース"); }), c.message);
  }
}

// A stop ends a wait for bytes that may never come, whether it was asked for before the wait or
// during it, from another thread as the window's 中止 asks; once cleared, bytes are read again.
TEST(StopWaitTest, StopEndsAWaitForAPipe) {
  for (bool before : {true, false}) {
    SCOPED_TRACE(before);
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    TextReader pipe(u"db", Descriptor(ends[0]), Encoding::Cp932);
    if (before) stopwait::request();
    std::thread stopper([before] {
      if (before) return;
      std::this_thread::sleep_for(50ms);
      stopwait::request();
    });
    EXPECT_THROW(pipe.peek(), Stopped);
    stopper.join();
    EXPECT_TRUE(stopwait::requested());

    stopwait::clear();
    EXPECT_FALSE(stopwait::requested());
    ASSERT_EQ(::write(ends[1], "x", 1), 1);
    EXPECT_EQ(pipe.peek(), 'x');
    ::close(ends[1]);
  }
}

}  // namespace
}  // namespace folimar
