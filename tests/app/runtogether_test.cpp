// Conversions started from the command line while another runs in the same folder, and runs
// stopped by a signal: one conversion at a time, whole pages, and a log that ends at a line end.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <string>
#include <vector>

#include "childprocess.h"
#include "support/folders.h"
#include "support/logclock.h"
#include "support/samplekit.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

using test::ChildProcess;
using test::ChildResult;
using test::readFile;

const std::string kProgram = FOLIMAR_PROGRAM;
const std::string kBusy = "この作業フォルダーでは別の変換が実行中です";

// Opens a FIFO for writing, which waits until the program opens it for reading.
int openForWriting(const char* fifo) { return ::open(fifo, O_WRONLY | O_CLOEXEC); }

void writeAll(int fd, const std::string& bytes) {
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

// A second run while the first holds the folder is refused at once and changes nothing; the
// first, held in its look at the database by a pipe, goes on to convert the kit.
TEST(RunTogetherTest, SecondRunInTheFolderIsRefused) {
  test::TempDir dir;
  test::copySampleKit();
  const std::string database = readFile("products.csv");
  ASSERT_EQ(::mkfifo("products.fifo", 0600), 0);

  ChildProcess first(kProgram, {"--convert", "--db", "products.fifo"});
  int fifo = openForWriting("products.fifo");
  ASSERT_GE(fifo, 0);
  ChildResult second = test::runChild(kProgram, {"--convert"});
  EXPECT_EQ(second.status, 1);
  EXPECT_NE(second.err.find(kBusy), std::string::npos) << second.err;
  EXPECT_FALSE(test::fileExists("page001.html")) << "the second run wrote nothing";

  writeAll(fifo, database);
  ::close(fifo);
  ChildResult result = first.wait();
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(readFile("page001.html"), readFile(FOLIMAR_EXAMPLES_DIR "/expected/page001.html"));
}

// Started together, one converts and the other is refused, or they run one after the other;
// either way every page and the log are whole.
TEST(RunTogetherTest, RunsStartedTogetherNeverTearAFile) {
  for (int attempt = 0; attempt < 20; ++attempt) {
    SCOPED_TRACE(attempt);
    test::TempDir dir;
    test::copySampleKit();
    ChildProcess a(kProgram, {"--convert"});
    ChildProcess b(kProgram, {"--convert"});
    ChildResult ra = a.wait();
    ChildResult rb = b.wait();
    EXPECT_TRUE(ra.status == 0 || rb.status == 0) << ra.err << rb.err;
    for (const ChildResult* r : {&ra, &rb}) {
      if (r->status == 0) continue;
      EXPECT_EQ(r->status, 1);
      bool busy = r->err.find(kBusy) != std::string::npos || r->err.find("別の変換が書き込み中") != std::string::npos;
      EXPECT_TRUE(busy) << r->err;
    }
    test::expectSampleKitConverted();
  }
}

// Each stop signal ends the run at once, also while it waits for a template's bytes: page 1 is
// whole, page 2 was never put in place and left no temporary file, the log ends at a line end,
// and the exit status is 128 + the signal. The template of record 2 is a pipe that holds the run
// at that record until the test has sent the signal.
TEST(RunTogetherTest, StopSignalEndsTheRunAfterAWholePage) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(signal);
    test::TempDir dir;
    test::writeFile("list.csv", "Name,Tpl\r\na,t.html\r\nb,hold.fifo\r\nc,t.html\r\nd,t.html\r\n");
    test::writeFile("t.html", "<p><%1></p>\r\n");
    test::writeFile("folimar.ini",
                    "dbfilename = list.csv\r\ndbfieldnum = 2\r\ntemfilename = <%2>\r\n"
                    "outfilename = p<%0>.html\r\nlogfilename = run.log\r\n");
    ASSERT_EQ(::mkfifo("hold.fifo", 0600), 0);
    const std::string ini = readFile("folimar.ini");

    ChildProcess run(kProgram, {"--convert"});
    int fifo = openForWriting("hold.fifo");
    ASSERT_GE(fifo, 0);
    ::usleep(100 * 1000);  // the program is waiting for the template's bytes now, or about to
    ASSERT_EQ(::kill(run.pid(), signal), 0);
    ChildResult result = run.wait();
    ::close(fifo);

    EXPECT_EQ(result.status, 128 + signal);
    EXPECT_NE(result.err.find("変換を中止しました（書き出したページ: 1）"), std::string::npos) << result.err;
    EXPECT_EQ(readFile("p1.html"), "<p>a</p>\r\n");
    EXPECT_EQ(test::filesIn("."),
              (std::set<std::string>{"folimar.ini", "hold.fifo", "list.csv", "p1.html", "run.log", "t.html"}));
    std::string log = readFile("run.log");
    EXPECT_TRUE(log.ends_with("Template file (after exchange) = hold.fifo\r\n")) << log;
    EXPECT_EQ(readFile("folimar.ini"), ini);
  }
}

}  // namespace
}  // namespace folimar
