#include "settings/encodingkey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/codepage.h"

namespace folimar {
namespace {

TEST(EncodingNamedTest, NamesInEitherCase) {
  const std::pair<std::u16string, std::optional<Encoding>> cases[] = {
      {u"CP932", Encoding::Cp932},
      {u"cp932", Encoding::Cp932},
      {u"Cp932", Encoding::Cp932},
      {u"UTF-8", Encoding::Utf8},
      {u"utf-8", Encoding::Utf8},
      {u"Utf-8", Encoding::Utf8},
      // A file without the entry, or with it empty, is code page 932 as every file was.
      {u"", Encoding::Cp932},
      {u"UTF8", std::nullopt},
      {u"SHIFT_JIS", std::nullopt},
      {u"EUC-JP", std::nullopt},
      {u" UTF-8", std::nullopt},
      {u"UTF-8 ", std::nullopt},
      {u"\uFF35TF-8", std::nullopt},  // Ｕ
  };
  for (const auto& [value, encoding] : cases) {
    SCOPED_TRACE(codepage::toUtf8(value));
    EXPECT_EQ(encodingNamed(value), encoding);
  }
  for (Encoding encoding : {Encoding::Cp932, Encoding::Utf8})
    EXPECT_EQ(encodingNamed(encodingName(encoding)), encoding);
}

}  // namespace
}  // namespace folimar
