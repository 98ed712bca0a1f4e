// A database that cannot be read twice, a FIFO or standard input from a pipe, converts as the same
// file by name does: its bytes go to an unnamed temporary file, read again for the pages, and a
// temporary folder without room is a failure that says where.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <thread>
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
using test::SampleKit;

const std::string kProgram = FOLIMAR_PROGRAM;

// The kit's database with records added, in ASCII and with the kit's line ends, so that it spans
// several of the reader's 64 KiB buffers.
std::string grownDatabase(SampleKit kit) {
  std::string bytes = readFile("products.csv");
  const char* end = kit == SampleKit::Utf8 ? "\n" : "\r\n";
  for (int i = 0; i < 600; ++i)
    bytes += "item" + std::to_string(i) + ",\"place," + std::to_string(i % 7) + "\"," + std::to_string(i) + "," +
             std::string(200, 'x') + end;
  return bytes;
}

// The regular files of the working folder with their bytes, the log's clock lines masked.
std::map<std::string, std::string> convertedFiles() {
  std::map<std::string, std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    files[name] = name.ends_with(".log") ? test::maskClockTimes(readFile(name)) : readFile(name);
  }
  return files;
}

void writeAllAndClose(int fd, const std::string& bytes) {
  std::string_view rest = bytes;
  while (!rest.empty()) {
    ssize_t put = ::write(fd, rest.data(), rest.size());
    ASSERT_GT(put, 0);
    rest.remove_prefix(static_cast<std::size_t>(put));
  }
  ::close(fd);
}

enum class Source { Fifo, StandardInput };

TEST(PipedDatabaseTest, ConvertsAsTheSameFileByName) {
  struct Case {
    const char* name;
    SampleKit kit;
    Source source;
  };
  const Case cases[] = {
      {"Cp932Fifo", SampleKit::Cp932, Source::Fifo},
      // Starts with a byte-order mark, which is dropped once.
      {"Utf8Fifo", SampleKit::Utf8, Source::Fifo},
      {"Cp932StandardInput", SampleKit::Cp932, Source::StandardInput},
      {"Utf8StandardInput", SampleKit::Utf8, Source::StandardInput},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::string, std::string> byName;
    std::string database;
    {
      test::TempDir dir;
      test::copySampleKit(c.kit);
      database = grownDatabase(c.kit);
      test::writeFile("products.csv", database);
      ChildResult result = test::runChild(kProgram, {"--convert"});
      ASSERT_EQ(result.status, 0) << result.err;
      byName = convertedFiles();
    }
    ASSERT_GT(database.size(), 1u << 17);
    ASSERT_TRUE(byName.contains("page604.html"));

    test::TempDir dir;
    test::copySampleKit(c.kit);
    std::filesystem::remove("products.csv");
    std::vector<std::string> arguments{"--convert"};
    int input = -1;
    int writer = -1;
    if (c.source == Source::Fifo) {
      ASSERT_EQ(::mkfifo("products.csv", 0600), 0);
    } else {
      int ends[2];
      ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
      input = ends[0];
      writer = ends[1];
      arguments.insert(arguments.end(), {"--db", "/dev/stdin"});
    }
    ChildProcess run(kProgram, arguments, {}, input);
    if (input >= 0) ::close(input);
    if (c.source == Source::Fifo) writer = ::open("products.csv", O_WRONLY | O_CLOEXEC);
    ASSERT_GE(writer, 0);
    writeAllAndClose(writer, database);
    ChildResult result = run.wait();
    ASSERT_EQ(result.status, 0) << result.err;

    std::map<std::string, std::string> piped = convertedFiles();
    byName.erase("products.csv");
    if (c.source == Source::StandardInput) {
      // The log names the database as it was given.
      byName.erase("convert.log");
      piped.erase("convert.log");
    }
    EXPECT_EQ(piped.size(), byName.size());
    for (const auto& [name, bytes] : byName) {
      SCOPED_TRACE(name);
      auto found = piped.find(name);
      ASSERT_NE(found, piped.end());
      EXPECT_TRUE(found->second == bytes);
    }
  }
}

// With no room in the temporary folder (a small tmpfs, mounted where only the run sees it), the
// run fails before it writes: the message names the database and the folder, and nothing is made.
TEST(PipedDatabaseTest, TemporaryFolderWithoutRoomIsAFailure) {
  if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
  if (test::runChild("/usr/bin/unshare", {"-m", "/bin/true"}).status != 0)
    GTEST_SKIP() << "no mount namespace can be made here";
  test::TempDir dir;
  test::copySampleKit();
  std::string database = grownDatabase(SampleKit::Cp932);
  database += database + database;
  test::writeFile("big.csv", database);
  std::filesystem::create_directory("spool");
  const std::set<std::string> before = test::filesIn(".");

  const std::string spool = (dir.path() / "spool").string();
  ChildResult result = test::runChild(
      "/usr/bin/unshare",
      {"-m", "/bin/sh", "-c",
       "mount -t tmpfs -o size=64k tmpfs \"$1\" && cat big.csv | TMPDIR=\"$1\" \"$0\" --convert --db /dev/stdin",
       kProgram, spool});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.err,
            "folimar: 処理を中止しました。\nデータベース「/dev/stdin」 を読み直すための一時ファイルを「" + spool +
                "」 に書けません（ディスクに空きがありません）。一時ファイルの場所は環境変数 TMPDIR で変えられます\n");
  EXPECT_EQ(test::filesIn("."), before);
}

}  // namespace
}  // namespace folimar
