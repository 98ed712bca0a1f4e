/*
 * Checks what TextWriter puts in a file: items chained on one statement, code page 932 with CR LF
 * line ends by default, UTF-8 with LF after setEncoding, and how the writer empties, refuses,
 * flushes and fails. Most cases go through written(), which runs statements on a fresh writer in a
 * temporary folder and returns the file's bytes. The rest open their own writer inside a TempDir
 * and read the file once the writer has closed or gone out of scope.
 */
#include "files/textwriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "support/cp932.h"
#include "support/failuremessage.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::TempDir;
using test::failureMessage;
using test::kHyo;
using test::kSo;
using test::kYen8;
using test::kYoshi8;
using test::readFile;
using test::writeFile;

// The TempDir outlives readFile, so the file is read before its folder is removed.
std::string written(const std::function<void(TextWriter&)>& statements) {
  TempDir dir;
  TextWriter writer(u"out.txt");
  statements(writer);
  writer.close();
  return readFile("out.txt");
}

TEST(TextWriterTest, PrintItems) {
  // A number is padded with a leading space in place of a sign and a trailing space, so "a = "
  // then 3 gives "a =  3 ", and "x", 5, "y" gives "x 5 y".
  EXPECT_EQ(written([](TextWriter& w) { w.text(u"a = ").number(3).endLine(); }), "a =  3 \r\n");
  EXPECT_EQ(written([](TextWriter& w) { w.text(u"x").number(5).text(u"y").endLine(); }), "x 5 y\r\n");
  // A negative number takes no leading space: -2.5 gives "-2.5 ", then 0 gives " 0 ".
  EXPECT_EQ(written([](TextWriter& w) { w.number(-2.5).number(0).endLine(); }), "-2.5  0 \r\n");
  // No number writes nothing, not even the padding spaces.
  EXPECT_EQ(written([](TextWriter& w) { w.text(u"[").number(std::nullopt).text(u"]").endLine(); }), "[]\r\n");
  EXPECT_EQ(written([](TextWriter& w) { w.line(u""); }), "\r\n");
  // A statement without line end: the next one continues the line.
  EXPECT_EQ(written([](TextWriter& w) {
              w.text(u"a");
              w.text(u"b").endLine();
            }),
            "ab\r\n");
  EXPECT_EQ(written([](TextWriter& w) { w.line(u"\u30BD\u8868\u30DF"); }), kSo + kHyo + "\x83\x7E\r\n");
  // With no statement at all, close adds no line end and the file stays empty.
  EXPECT_EQ(written([](TextWriter&) {}), "");
}

TEST(TextWriterTest, Utf8StatementsEndWithLf) {
  auto utf8 = [](const std::function<void(TextWriter&)>& statements) {
    return written([&](TextWriter& w) {
      // The encoding is set before any statement, so every line of these cases ends with LF alone.
      w.setEncoding(Encoding::Utf8);
      statements(w);
    });
  };
  EXPECT_EQ(utf8([](TextWriter& w) { w.text(u"a = ").number(3).endLine(); }), "a =  3 \n");
  EXPECT_EQ(utf8([](TextWriter& w) { w.line(u"\U00020BB7\u00A5"); }), kYoshi8 + kYen8 + "\n");
  // Escaped bytes go out as the bytes they were.
  EXPECT_EQ(utf8([](TextWriter& w) { w.line(codepage::decode(kSo + "\x80")); }),
            codepage::toUtf8(codepage::decode(kSo)) + "\x80\n");
  EXPECT_EQ(utf8([](TextWriter& w) { w.line(u"\uF000"); }), "\xEF\x80\x80\n");
  // CR LF again, as the settings file is written.
  EXPECT_EQ(utf8([](TextWriter& w) {
              // Switches the line end back to CR LF while keeping UTF-8, so é goes out as two
              // bytes then CR LF.
              w.endLinesWithCrLf();
              w.line(u"\u00E9");
            }),
            "\xC3\xA9\r\n");
}

TEST(TextWriterTest, EmptiesAnExistingFile) {
  TempDir dir;
  writeFile("out.txt", "old content that is longer\r\n");
  {
    TextWriter writer(u"out.txt");
    writer.line(u"new");
    writer.close();
  }
  EXPECT_EQ(readFile("out.txt"), "new\r\n");
}

// A locked file emptied once the run may write it ends where the new text ends, whether that is
// shorter or longer than the old text, and closed or not; before that, no byte of the old text
// shows after what is written so far.
TEST(TextWriterTest, EmptiedLockedFileHoldsOnlyTheNewText) {
  // The old text is 100002 bytes, far more than the new line, so any leftover would show.
  const std::string old = std::string(100000, 'o') + "\r\n";
  const struct {
    const char* name;
    std::string before;
    std::string line;
    bool close;
  } cases[] = {
      {"Shorter", old, "new", true},
      {"ShorterWithoutClose", old, "new", false},
      {"Longer", "old\r\n", std::string(200000, 'n'), true},
      {"WasEmpty", "", "new", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("run.log", c.before);
    {
      TextWriter writer(u"run.log", TextWriter::Open::Locked);
      // empty() runs before anything is written.
      writer.empty();
      writer.bytes(c.line).endLine();
      writer.flush();
      // Read while the writer still holds the file. It may be longer than the new text but past it
      // may hold only zero bytes.
      std::string meanwhile = readFile("run.log");
      ASSERT_GE(meanwhile.size(), c.line.size() + 2);
      EXPECT_TRUE(meanwhile.starts_with(c.line + "\r\n"));
      EXPECT_EQ(meanwhile.find_first_not_of('\0', c.line.size() + 2), std::string::npos) << "old text shows";
      // Without close, the destructor must still cut the file down to the written length.
      if (c.close) writer.close();
    }
    std::string after = readFile("run.log");
    EXPECT_EQ(after.size(), c.line.size() + 2);
    // EXPECT_TRUE rather than EXPECT_EQ keeps a mismatch from printing two strings of up to 200000
    // bytes.
    EXPECT_TRUE(after == c.line + "\r\n");
  }
}

TEST(TextWriterTest, ExclusiveWriterRefusesAnExistingFile) {
  TempDir dir;
  writeFile("taken.txt", "keep");
  EXPECT_THROW(TextWriter(u"taken.txt", TextWriter::Open::New), Failure);
  // The refused open leaves the existing content untouched.
  EXPECT_EQ(readFile("taken.txt"), "keep");
}

TEST(TextWriterTest, DestructorWritesWhatIsBuffered) {
  TempDir dir;
  {
    TextWriter writer(u"out.txt");
    // No close: the destructor writes the buffered line.
    writer.line(u"kept");
  }
  EXPECT_EQ(readFile("out.txt"), "kept\r\n");
}

TEST(TextWriterTest, LargeOutputArrivesWhole) {
  TempDir dir;
  std::string expected;
  {
    TextWriter writer(u"out.txt");
    for (int i = 0; i < 50000; ++i) {
      writer.text(u"line").number(i).text(u"\u30BD").endLine();
      // Each line holds a two-byte character and the number's padding, so the expected bytes are
      // built in the same loop.
      expected += "line " + std::to_string(i) + " " + kSo + "\r\n";
    }
    writer.close();
  }
  EXPECT_EQ(readFile("out.txt"), expected);
}

TEST(TextWriterTest, ReportsAFullDisk) {
  {
    // Opening /dev/full succeeds but writes fail, so the buffered line fails only at close, and
    // the message names the file.
    TextWriter writer(u"/dev/full");
    writer.line(u"nowhere to go");
    std::string message = failureMessage([&] { writer.close(); });
    EXPECT_NE(message.find("「/dev/full」"), std::string::npos) << message;
  }
  {
    TextWriter writer(u"/dev/full");
    writer.line(u"nowhere to go");
    EXPECT_THROW(writer.flush(), Failure);
  }
  // A buffer that fills up goes out on its own, and the failure shows at once.
  TextWriter writer(u"/dev/full");
  // 100000 lines of 12 bytes each make 1200000 bytes, so a write and its failure come inside
  // line() before any close.
  EXPECT_THROW(for (int i = 0; i < 100000; ++i) writer.line(u"0123456789"), Failure);
}

TEST(TextWriterTest, RefusesWhatCannotBeCreated) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  // A folder, a path through folders that do not exist, and an empty name each fail in the
  // constructor.
  EXPECT_THROW(TextWriter(u"folder"), Failure);
  EXPECT_THROW(TextWriter(u"no/such/folder.txt"), Failure);
  EXPECT_THROW(TextWriter(u""), Failure);
}

}  // namespace
}  // namespace folimar
