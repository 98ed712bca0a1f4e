#include "files/textreader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "files/filebuffer.h"
#include "files/textwriter.h"
#include "support/cp932.h"
#include "support/failuremessage.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/textops.h"

namespace folimar {
namespace {

using test::failureMessage;
using test::kSo;
using test::kBom;
using test::kHyo;
using test::kYen8;
using test::kYoshi8;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Code page 932 bytes, with the text they stand for.
const std::string kInvalid = "\x80\xA0\xFD\xFE\xFF";  // bytes that are no character
const std::string kCutLead = "\x83";                  // a lead byte with nothing to trail it

// Lines that cross the edge of the reader's buffer must come out whole.
constexpr std::size_t kBuffer = kFileBufferSize;

std::vector<std::u16string> readAllLines(const std::string& bytes, Encoding encoding = Encoding::Cp932) {
  TempDir dir;
  writeFile("in.txt", bytes);
  TextReader reader(u"in.txt", encoding);
  std::vector<std::u16string> lines;
  while (!reader.eof()) lines.push_back(reader.readLine());
  return lines;
}

struct LineCase {
  std::string bytes;
  std::vector<std::u16string> lines;
};

TEST(TextReaderTest, LinesEndAtCrOrCrLf) {
  const LineCase cases[] = {
      {"", {}},
      {"a\r\nb\r\n", {u"a", u"b"}},
      {"a\rb\r", {u"a", u"b"}},
      {"a\r\n\r\nb", {u"a", u"", u"b"}},
      {"a\r\r\nb", {u"a", u"", u"b"}},
      {"\r\n", {u""}},
      {"\r", {u""}},
      {"last", {u"last"}},
      // A lone LF is a character of the line, so a file with LF ends is one line.
      {"a\nb\nc\n", {u"a\nb\nc\n"}},
      {"a\n\r\nb", {u"a\n", u"b"}},
      {"\n", {u"\n"}},
      {kSo + "\r\n" + kHyo, {u"\u30BD", u"\u8868"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(readAllLines(c.bytes), c.lines);
  }
}

// In UTF-8 a lone LF ends a line as well, and a byte-order mark at the very start is no part of
// the first line; anywhere else it is the character U+FEFF.
TEST(TextReaderTest, Utf8LinesEndAtCrLfCrOrLf) {
  const LineCase cases[] = {
      {"", {}},
      {"a\nb\n", {u"a", u"b"}},
      {"a\r\nb\r\n", {u"a", u"b"}},
      {"a\rb", {u"a", u"b"}},
      {"a\n\r\nb\r\rc", {u"a", u"", u"b", u"", u"c"}},
      {"a\n\nb", {u"a", u"", u"b"}},
      {"\n", {u""}},
      {kBom + "Name,Price\n", {u"Name,Price"}},
      {kBom + "\r\nx", {u"", u"x"}},
      {kBom, {}},
      {kBom + kBom + "x", {u"\uFEFFx"}},
      {"x\n" + kBom + "y", {u"x", u"\uFEFFy"}},
      {kYoshi8 + "\n" + kYen8, {u"\U00020BB7", u"\u00A5"}},
      // Code page 932 bytes are no UTF-8: carried as escaped bytes, their trail bytes as "\".
      {kSo + "\n" + kHyo,
       {{char16_t(codepage::kByteEscape + 0x83), u'\\'}, {char16_t(codepage::kByteEscape + 0x95), u'\\'}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(readAllLines(c.bytes, Encoding::Utf8), c.lines);
  }
}

// In code page 932 the mark is left in the text, for the caller to refuse.
TEST(TextReaderTest, TellsOfAByteOrderMarkInEitherEncoding) {
  TempDir dir;
  const std::pair<std::string, bool> cases[] = {
      {kBom + "x\r\n", true}, {kBom, true}, {"\xEF\xBB", false}, {"x" + kBom, false}, {"", false},
  };
  for (const auto& [bytes, marked] : cases) {
    SCOPED_TRACE(bytes);
    writeFile("in.txt", bytes);
    for (Encoding encoding : {Encoding::Cp932, Encoding::Utf8}) {
      TextReader reader(u"in.txt", encoding);
      EXPECT_EQ(reader.startsWithByteOrderMark(), marked);
    }
  }
  writeFile("in.txt", kBom + "x\r\n");
  TextReader reader(u"in.txt");
  EXPECT_EQ(reader.readLine(), codepage::decode(kBom + "x"));
}

TEST(TextReaderTest, LinesCrossTheBufferEdge) {
  // CR as the last byte of one buffer and LF as the first of the next is one line end.
  std::string longLine(kBuffer - 1, 'x');
  EXPECT_EQ(readAllLines(longLine + "\r\nb"), (std::vector<std::u16string>{ascii(longLine), u"b"}));

  // A character whose two bytes lie in different buffers.
  std::string filler(kBuffer - 1, 'y');
  EXPECT_EQ(readAllLines(filler + kSo + "\r\n"), (std::vector<std::u16string>{ascii(filler) + u"\u30BD"}));

  std::string huge(3 * kBuffer + 17, 'z');
  EXPECT_EQ(readAllLines("a\r\n" + huge + "\r\nb\r\n"), (std::vector<std::u16string>{u"a", ascii(huge), u"b"}));

  // In UTF-8, the same, and a four-byte character split between two buffers.
  EXPECT_EQ(readAllLines(longLine + "\r\nb", Encoding::Utf8), (std::vector<std::u16string>{ascii(longLine), u"b"}));
  EXPECT_EQ(readAllLines(kBom + std::string(kBuffer - 5, 'y') + kYoshi8 + "\n", Encoding::Utf8),
            (std::vector<std::u16string>{ascii(std::string(kBuffer - 5, 'y')) + u"\U00020BB7"}));
}

TEST(TextReaderTest, ReadingPastTheEndFails) {
  TempDir dir;
  writeFile("one.txt", "only\r\n");
  TextReader reader(u"one.txt");
  EXPECT_EQ(reader.readLine(), u"only");
  EXPECT_TRUE(reader.eof());
  std::string message = failureMessage([&] { reader.readLine(); });
  EXPECT_NE(message.find("「one.txt」"), std::string::npos) << message;

  writeFile("empty.txt", "");
  TextReader empty(u"empty.txt");
  EXPECT_TRUE(empty.eof());
  EXPECT_THROW(empty.readLine(), Failure);
}

TEST(TextReaderTest, RefusesWhatIsNoReadableFile) {
  TempDir dir;
  std::filesystem::create_directory("folder");
  const std::pair<std::u16string, std::string> cases[] = {
      {u"folder", "「folder」"},
      {u"missing.txt", "「missing.txt」"},
      {u"\u30BD\u8868.txt", "「\xE3\x82\xBD\xE8\xA1\xA8.txt」"},  // ソ表.txt, named in UTF-8
  };
  for (const auto& [name, quoted] : cases) {
    SCOPED_TRACE(quoted);
    std::string message = failureMessage([&] { TextReader reader(name); });
    EXPECT_NE(message.find(quoted), std::string::npos) << message;
  }
  EXPECT_THROW(TextReader(u""), Failure);
}

TEST(TextReaderTest, OpensNamesWithJapaneseCharacters) {
  TempDir dir;
  writeFile("\xE3\x82\xBD\xE8\xA1\xA8.txt", "x\r\n");  // ソ表.txt
  TextReader reader(u"\u30BD\u8868.txt");
  EXPECT_EQ(reader.readLine(), u"x");
}

TEST(TextFileTest, InvalidBytesSurviveReadThenWrite) {
  TempDir dir;
  const std::string lines[] = {
      kInvalid,
      "a" + kSo + kInvalid + kHyo + "b",
      "\\" + kSo + "\\" + kHyo + "~",
      "cut " + kCutLead,
  };
  std::string bytes;
  for (const std::string& line : lines) bytes += line + "\r\n";
  writeFile("in.txt", bytes);

  TextReader reader(u"in.txt");
  TextWriter writer(u"out.txt");
  while (!reader.eof()) writer.line(reader.readLine());
  writer.close();
  EXPECT_EQ(readFile("out.txt"), bytes);
}

}  // namespace
}  // namespace folimar
