#include "text/utf8.h"

#include <gtest/gtest.h>

#include <string>

#include "support/cp932.h"
#include "support/utf8.h"
#include "text/codepage.h"

namespace folimar::utf8 {
namespace {

using test::kHyo;
using test::kSmile8;
using test::kSo;
using test::kYen8;
using test::kYoshi8;

// A byte that begins no UTF-8 sequence, as read: the escaped byte of code page 932's reading.
constexpr char16_t escaped(unsigned char byte) { return static_cast<char16_t>(codepage::kByteEscape + byte); }

struct DecodeCase {
  std::string bytes;
  std::u16string text;
};

// Every case also goes back to its bytes: a file read and written again is the same file.
TEST(Utf8Test, DecodesAndEncodesBackToTheSameBytes) {
  const DecodeCase cases[] = {
      {"", u""},
      {"abc\\~", u"abc\\~"},
      {kYen8, u"\u00A5"},
      {"\xE3\x82\xBD\xE8\xA1\xA8", u"\u30BD\u8868"},  // ソ表
      {kYoshi8, u"\U00020BB7"},
      {kSmile8 + "!", u"\U0001F600!"},
      // Private-use characters stay themselves; code page 932 uses some of them for its own ends.
      {"\xEF\x80\x80", u"\uF000"},
      // Its second unit is the unit of the byte 0x80 read alone, yet it goes back as four bytes.
      {"\xF0\x90\x82\x80", u"\U00010080"},
      // Bytes that are no UTF-8, code page 932 text among them: the lead bytes of ソ and 表 are
      // escaped, their trail bytes "\" are read as the ASCII they are.
      {kSo + kHyo, {escaped(0x83), u'\\', escaped(0x95), u'\\'}},
      {"\x80", {escaped(0x80)}},
      {"\xC0\xAF", {escaped(0xC0), escaped(0xAF)}},                                        // overlong "/"
      {"\xED\xA0\x80", {escaped(0xED), escaped(0xA0), escaped(0x80)}},                     // an encoded surrogate
      {"\xF4\x90\x80\x80", {escaped(0xF4), escaped(0x90), escaped(0x80), escaped(0x80)}},  // above U+10FFFF
      {"\xF8\x88\x80\x80\x80", {escaped(0xF8), escaped(0x88), escaped(0x80), escaped(0x80), escaped(0x80)}},
      {"a\xE3\x82", {u'a', escaped(0xE3), escaped(0x82)}},  // cut off by the end
      {"\xE3\x82"
       "b",
       {escaped(0xE3), escaped(0x82), u'b'}},  // cut off by ASCII
      {"\xFF\xFE", {escaped(0xFF), escaped(0xFE)}},
      // Past the sixteen and eight bytes read at a time while they are ASCII.
      {std::string(17, 'x') + kYen8 + std::string(9, 'y'),
       std::u16string(17, u'x') + u"\u00A5" + std::u16string(9, u'y')},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode(c.bytes), c.text);
    EXPECT_EQ(encode(c.text), c.bytes);
  }
}

// Only text made some other way can hold them; written, they must not become bytes that read back
// as something else.
TEST(Utf8Test, SurrogatesNoReadingGivesBecomeTheReplacementCharacter) {
  const std::string kReplacement = "\xEF\xBF\xBD";
  EXPECT_EQ(encode(std::u16string(1, char16_t(0xD83D))), kReplacement);
  EXPECT_EQ(encode(std::u16string{char16_t(0xD83D), u'a'}), kReplacement + "a");
  EXPECT_EQ(encode(std::u16string(1, char16_t(0xDC7F))), kReplacement);
  EXPECT_EQ(encode(std::u16string(1, char16_t(0xDFFF))), kReplacement);
}

TEST(Utf8Test, TellsUtf8TextFromCodePage932) {
  const std::pair<std::string, bool> cases[] = {
      {"\xE5\x93\x81\xE5\x90\x8D,\xE4\xBE\xA1\xE6\xA0\xBC", true},  // 品名,価格 in UTF-8
      {kYen8, true},
      {"Name," + kSmile8, true},
      {"Name,Price", false},  // ASCII is the same in both
      {"", false},
      {"\x95\x69\x96\xBC,\x89\xBF\x8A\x69", false},  // 品名,価格 in code page 932
      {kSo + kHyo, false},
      {"\xB1\xB2\xC3\xDE", false},          // ｱｲﾃﾞ: half-width katakana, one byte each
      {"ok " + kYen8 + "\xE3\x82", false},  // a character cut off
  };
  for (const auto& [bytes, utf8] : cases) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(isNonAsciiUtf8(bytes), utf8);
  }
}

}  // namespace
}  // namespace folimar::utf8
