/*
 * Checks that escapeNamed takes "none" and "html" in any ASCII case and reads an empty value as
 * Escape::None, while other words, spaces around a name or a full-width letter give nullopt.
 */
#include "settings/escapekey.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "text/codepage.h"

namespace folimar {
namespace {

TEST(EscapeNamedTest, NamesInEitherCase) {
  const struct {
    std::u16string value;
    std::optional<Escape> escape;
  } cases[] = {
      {u"", Escape::None},     {u"none", Escape::None},      {u"NONE", Escape::None},  {u"html", Escape::Html},
      {u"Html", Escape::Html}, {u"HTML", Escape::Html},      {u"html5", std::nullopt}, {u" html", std::nullopt},
      {u"yes", std::nullopt},  {u"\uFF48tml", std::nullopt},  // a full-width letter is not its ASCII one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.value));
    EXPECT_EQ(escapeNamed(c.value), c.escape);
  }
  // Each name escapeName gives must be read back as its own value.
  for (Escape escape : {Escape::None, Escape::Html}) EXPECT_EQ(escapeNamed(escapeName(escape)), escape);
}

}  // namespace
}  // namespace folimar
