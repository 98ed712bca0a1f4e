#include "app/qtext.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace folimar {
namespace {

using app::toQString;
using app::toU16;

std::string units(const std::u16string& text) {
  std::string out;
  for (char16_t unit : text) out += std::to_string(unit) + " ";
  return out;
}

// Texts the core hands to the windows that a checking conversion would alter.
const std::u16string kTexts[] = {
    u"",
    u"plain.csv",
    u"\u5546\u54C1.csv",                         // 商品.csv
    std::u16string(1, char16_t(0xFEFF)) + u"a",  // a leading byte order mark is a character here
    std::u16string(1, char16_t(codepage::kByteEscape + 0x80)) + u".log",  // undecodable byte 0x80
    std::u16string(1, char16_t(0xD800)),                                  // a lone high surrogate
    std::u16string(1, char16_t(0xF000)),                                  // a reserved unit for a non-canonical pair
    u"\U0001F600",                                                        // a surrogate pair
};

TEST(QTextTest, UnitsPassUnchangedBothWays) {
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(units(text));
    QString q = toQString(text);
    EXPECT_EQ(q.size(), static_cast<qsizetype>(text.size()));
    EXPECT_EQ(toU16(q), text);
  }
}

TEST(QTextTest, UnitsPassUnchangedThroughATextBox) {
  QLineEdit box;
  box.setMaxLength(std::numeric_limits<int>::max());
  for (const std::u16string& text : kTexts) {
    SCOPED_TRACE(units(text));
    box.setText(toQString(text));
    EXPECT_EQ(toU16(box.text()), text);
  }
}

TEST(QTextTest, CodePageBytesComeBackFromATextBox) {
  // Every single byte, and every lead byte with the trail bytes 0x5C and 0x7E.
  std::string bytes;
  for (int b = 0x20; b < 0x100; ++b) bytes += static_cast<char>(b);
  for (int lead = 0x81; lead <= 0xFC; ++lead) {
    bytes += static_cast<char>(lead);
    bytes += '\x5C';
    bytes += static_cast<char>(lead);
    bytes += '\x7E';
  }
  QLineEdit box;
  box.setMaxLength(std::numeric_limits<int>::max());
  box.setText(toQString(codepage::decode(bytes)));
  EXPECT_EQ(codepage::encode(toU16(box.text())), bytes);
}

}  // namespace
}  // namespace folimar
