#include "text/codepage.h"

#include <gtest/gtest.h>

#include <string>

#include "support/cp932.h"

namespace folimar::codepage {
namespace {

using test::kSo;
using test::kHyo;
using test::kMi;

// Code page 932 bytes, with the text they stand for.
const std::string kNihon = "\x93\xFA\x96\x7B";  // 日本
const std::string kHalfA = "\xB1";              // ｱ (half-width katakana, one byte)
const std::string kNearlyNec = "\x87\x90";      // ≒ in the NEC row; 0x81 0xE0 is the usual pair
const std::string kNearly = "\x81\xE0";         // ≒
const std::string kIbmNec = "\xED\x40";         // 纊 in the NEC-selected IBM rows; 0xFA 0x5C is the usual pair
const std::string kIbm = "\xFA\x5C";            // 纊 (trail byte is "\")
const std::string kUserDefined = "\xF0\x40";    // first character of the user-defined area

struct DecodeCase {
  std::string bytes;
  std::u16string text;
};

TEST(CodepageTest, DecodesCharacters) {
  const DecodeCase cases[] = {
      {"abc", u"abc"},  {"\\~", u"\\~"},           {kSo, u"\u30BD"},    {kHyo, u"\u8868"},
      {kMi, u"\u30DF"}, {kNihon, u"\u65E5\u672C"}, {kHalfA, u"\uFF71"}, {kSo + "\\" + kHyo, u"\u30BD\\\u8868"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode(c.bytes), c.text);
    EXPECT_EQ(encode(c.text), c.bytes);
  }
}

TEST(CodepageTest, CountsOneUnitPerCharacter) { EXPECT_EQ(decode(kSo + kHyo + kMi + kHalfA + "a").size(), 5u); }

TEST(CodepageTest, UndecodableBytesBecomeEscapesAndGoBack) {
  const DecodeCase cases[] = {
      {"\x80", {char16_t(kByteEscape + 0x80)}},
      {"\xA0", {char16_t(kByteEscape + 0xA0)}},
      {"\xFD\xFE\xFF", {char16_t(kByteEscape + 0xFD), char16_t(kByteEscape + 0xFE), char16_t(kByteEscape + 0xFF)}},
      // A lead byte cut off by the end, or followed by a byte that cannot trail it.
      {"a\x83", {u'a', char16_t(kByteEscape + 0x83)}},
      {"\x83 b", {char16_t(kByteEscape + 0x83), u' ', u'b'}},
      {"\x81\x7F", {char16_t(kByteEscape + 0x81), u'\x7F'}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes);
    EXPECT_EQ(decode(c.bytes), c.text);
    EXPECT_EQ(encode(c.text), c.bytes);
  }
}

// Every byte pair, valid or not, must come back from a decode-then-encode exactly as it was.
TEST(CodepageTest, EveryBytePairSurvivesDecodeThenEncode) {
  int failures = 0;
  for (int lead = 0; lead < 256; ++lead) {
    for (int trail = 0; trail < 256; ++trail) {
      std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
      if (encode(decode(bytes)) != bytes && ++failures <= 5)
        ADD_FAILURE() << "pair " << std::hex << lead << " " << trail;
    }
  }
  EXPECT_EQ(failures, 0);
}

TEST(CodepageTest, PairsWithTheSameCharacterStayApart) {
  std::u16string nec = decode(kNearlyNec);
  std::u16string usual = decode(kNearly);
  ASSERT_EQ(nec.size(), 1u);
  EXPECT_NE(nec, usual);
  EXPECT_EQ(encode(nec), kNearlyNec);
  EXPECT_EQ(encode(usual), kNearly);
  EXPECT_EQ(toUtf8(nec), toUtf8(usual));
  EXPECT_EQ(toUtf8(usual), "\xE2\x89\x92");  // ≒

  EXPECT_EQ(encode(decode(kIbmNec + kIbm)), kIbmNec + kIbm);
  EXPECT_EQ(toUtf8(decode(kIbmNec)), toUtf8(decode(kIbm)));
  EXPECT_EQ(encode(decode(kUserDefined)), kUserDefined);
}

TEST(CodepageTest, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(encode(u"a\u00E9b"), "a?b");                        // é
  EXPECT_EQ(encode(u"x\U0001F600y"), "x?y");                    // an emoji, one character in two units
  EXPECT_EQ(encode(std::u16string(1, char16_t(0xD800))), "?");  // a lone high surrogate
}

TEST(CodepageTest, Utf8ForNamesAndMessages) {
  EXPECT_EQ(toUtf8(decode(kSo + kHyo)), "\xE3\x82\xBD\xE8\xA1\xA8");  // ソ表
  EXPECT_EQ(toUtf8(decode("a\xFF")), "a\xFF");                        // an escaped byte goes out as itself
  EXPECT_EQ(toUtf8(u"x\U0001F600"), "x\xF0\x9F\x98\x80");

  EXPECT_EQ(fromUtf8("\xE3\x82\xBD\xE8\xA1\xA8"), u"\u30BD\u8868");
  EXPECT_EQ(fromUtf8("\xF0\x9F\x98\x80"), u"\U0001F600");
  const std::string invalidUtf8[] = {"a\xFF", "\xE3\x82", "\xC0\xAF", "\xED\xA0\x80", "\x80z"};
  for (const std::string& bytes : invalidUtf8) {
    SCOPED_TRACE(bytes);
    EXPECT_EQ(toUtf8(fromUtf8(bytes)), bytes);
  }
}

}  // namespace
}  // namespace folimar::codepage
