/*
 * Tests csvitem by writing bytes into a fresh temporary folder, reading them back through a
 * TextReader until eof and comparing the items with the expected list. The cases cover separators,
 * quotes, tolerant input, kept invalid bytes, a UTF-8 byte-order mark, the buffer edge and the
 * reported item end.
 */
#include "text/csvitem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/textreader.h"
#include "support/cp932.h"
#include "support/failuremessage.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::failureMessage;
using test::kSo;
using test::kBom;
using test::kHyo;
using test::kMi;
using test::kYen8;
using test::kYoshi8;
using test::TempDir;
using test::writeFile;

// Every item of a database file, read until the end-of-file test is true.
std::vector<std::u16string> allItems(const std::string& bytes, Encoding encoding = Encoding::Cp932) {
  // Each call gets its own TempDir, so cases never share db.csv; the reader, declared after it, is
  // destroyed first, before the folder is removed.
  TempDir dir;
  writeFile("db.csv", bytes);
  TextReader file(u"db.csv", encoding);
  std::vector<std::u16string> items;
  while (!file.eof()) items.push_back(csvitem(file));
  return items;
}

struct ItemCase {
  const char* what;
  std::string bytes;
  std::vector<std::u16string> items;
};

void expectItems(std::initializer_list<ItemCase> cases) {
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(allItems(c.bytes), c.items);
  }
}

TEST(CsvitemTest, SplitsItems) {
  expectItems({
      {"spaces around a quoted item", "a, \"b,c\" ,d\r\n", {u"a", u"b,c", u"d"}},
      {"line ends separate like commas", "a,b\r\nc\r\n", {u"a", u"b", u"c"}},
      {"a lone CR ends an item", "a\rb\r", {u"a", u"b"}},
      {"an empty line is one empty item", "\r\n", {u""}},
      {"two commas in a row", "a,,b\r\n", {u"a", u"", u"b"}},
      {"a comma before the line end", "a,\r\n", {u"a", u""}},
      {"trailing spaces go", "a  ,  b  \r\n", {u"a", u"b"}},
      {"inner spaces stay", "a b,c\r\n", {u"a b", u"c"}},
      {"what follows the closing quote is skipped", "\"q\"junk,b\r\n", {u"q", u"b"}},
      {"an empty quoted item", "\"\",x\r\n", {u"", u"x"}},
      {"quoted spaces stay", "\" a \"\r\n", {u" a "}},
      {"no line end after the last item", "a,b", {u"a", u"b"}},
      {"Japanese items with 0x5C and 0x7E trail bytes", kSo + "," + kHyo + kMi + "\r\n", {u"\u30BD", u"\u8868\u30DF"}},
      {"a trail byte 0x5C right before the closing quote", "\"" + kSo + "\"," + kHyo + "\r\n", {u"\u30BD", u"\u8868"}},
  });
}

TEST(CsvitemTest, QuotedItems) {
  expectItems({
      {"doubled quotes stand for one", "\"say \"\"hi\"\"\",x\r\n", {u"say \"hi\"", u"x"}},
      {"only doubled quotes", "\"\"\"\"\"\"\r\n", {u"\"\""}},
      {"line ends inside quotes belong to the item", "\"one\r\ntwo\",z\r\n", {u"one\r\ntwo", u"z"}},
      {"a lone LF inside quotes belongs to the item", "\"one\ntwo\"\n", {u"one\ntwo"}},
      {"a comma inside quotes", "\"1,234\",5\r\n", {u"1,234", u"5"}},
  });
}

TEST(CsvitemTest, TolerantCases) {
  expectItems({
      {"a lone LF ends an item", "a,b\nc,d\n", {u"a", u"b", u"c", u"d"}},
      {"LF then CR are two line ends", "a\n\rb", {u"a", u"", u"b"}},
      {"tabs in front are skipped", "\ta,\t b,\t\"c\"\r\n", {u"a", u"b", u"c"}},
      {"a quote inside an unquoted item is a character", "ab\"c,d\r\n", {u"ab\"c", u"d"}},
      {"an open quote cut off by the end of the file", "a,\"unterminated", {u"a", u"unterminated"}},
      {"an open quote cut off after a line end", "\"x\r\n", {u"x\r\n"}},
      {"spaces cut off by the end of the file", "a,  ", {u"a", u""}},
  });
}

TEST(CsvitemTest, InvalidBytesAreKept) {
  const std::string invalid = "\x80\xFF";
  // 0x80 and 0xFF start no character, and 0x83 is a lead byte cut off by the line end; each item
  // must encode back to the bytes it came from.
  std::vector<std::u16string> items = allItems(invalid + "," + "\x83" + "\r\n");
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(codepage::encode(items[0]), invalid);
  EXPECT_EQ(codepage::encode(items[1]), "\x83");
}

// The byte-order mark of a "CSV UTF-8" export is no part of the first title, quoted or not; read as
// code page 932 it would be.
TEST(CsvitemTest, Utf8ByteOrderMarkIsNoPartOfTheFirstItem) {
  const std::pair<std::string, std::vector<std::u16string>> cases[] = {
      {kBom + "Name,Price\r\napple,120\n", {u"Name", u"Price", u"apple", u"120"}},
      {kBom + "\"Name, full\",x\n", {u"Name, full", u"x"}},
      {kBom + " a,b", {u"a", u"b"}},
      {kBom + kYoshi8 + "," + kYen8 + "\n", {u"\U00020BB7", u"\u00A5"}},
  };
  for (const auto& [bytes, items] : cases) {
    SCOPED_TRACE(bytes);
    // Read as UTF-8, the first item loses the mark whether it is quoted, led by a space or
    // followed by a character in two 16-bit units.
    EXPECT_EQ(allItems(bytes, Encoding::Utf8), items);
  }
  // The same bytes read as code page 932 keep the mark in the first item.
  EXPECT_EQ(codepage::encode(allItems(kBom + "Name,Price\r\n").front()), kBom + "Name");
}

TEST(CsvitemTest, EndOfFileRightAfterTheLastItem) {
  TempDir dir;
  writeFile("db.csv", "a,\"b\"\r\n");
  TextReader file(u"db.csv");
  EXPECT_EQ(csvitem(file), u"a");
  // After "a" the quoted item is still unread, so eof is false; after "b" and its CR LF nothing is
  // left.
  EXPECT_FALSE(file.eof());
  EXPECT_EQ(csvitem(file), u"b");
  EXPECT_TRUE(file.eof());
}

TEST(CsvitemTest, ReadingPastTheEndFails) {
  TempDir dir;
  writeFile("db.csv", "a\r\n");
  TextReader file(u"db.csv");
  EXPECT_EQ(csvitem(file), u"a");
  // Reading past the end must throw a Failure whose message names the file in 「」.
  std::string message = failureMessage([&] { csvitem(file); });
  EXPECT_NE(message.find("「db.csv」"), std::string::npos) << message;

  writeFile("empty.csv", "");
  TextReader empty(u"empty.csv");
  // An empty file fails on the very first read.
  EXPECT_THROW(csvitem(empty), Failure);
}

TEST(CsvitemTest, LongItemsCrossTheBufferEdge) {
  // The items are 65636 and 131072 bytes, both past 65536, so each crosses the buffer edge the
  // test is named for.
  const std::size_t buffer = 1 << 16;
  std::string longItem(buffer + 100, 'q');
  std::string quoted(2 * buffer, 'w');
  EXPECT_EQ(allItems(longItem + ",\"" + quoted + "\"\r\nend"),
            (std::vector<std::u16string>{codepage::decode(longItem), codepage::decode(quoted), u"end"}));
}

// What ended each item: a line end inside quotes belongs to the item, and the end of the file
// ends a line.
TEST(CsvitemTest, TellsWhatEndedEachItem) {
  struct Case {
    const char* bytes;
    std::vector<ItemEnd> ends;
  };
  using enum ItemEnd;
  // The end of the file counts as LineEnd, as "c" in the first case shows; in the second, the CR
  // LF inside quotes is not reported, only the comma after the item.
  const Case cases[] = {
      {"a,b\r\nc", {Comma, LineEnd, LineEnd}},
      {"\"x\r\ny\",z\n", {Comma, LineEnd}},
      {"a\rb\r\n", {LineEnd, LineEnd}},
      {",\r\n", {Comma, LineEnd}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bytes);
    TempDir dir;
    writeFile("db.csv", c.bytes);
    TextReader file(u"db.csv");
    std::vector<ItemEnd> ends;
    std::string bytes;
    while (!file.eof()) ends.push_back(csvitem(file, bytes));
    EXPECT_EQ(ends, c.ends);
  }
}

}  // namespace
}  // namespace folimar
