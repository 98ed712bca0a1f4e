#include "text/htmlescape.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace folimar {
namespace {

std::u16string escaped(std::u16string_view text) {
  std::u16string out = u"kept";
  appendEscaped(text, out);
  EXPECT_EQ(out.substr(0, 4), u"kept") << "what was in front was changed";
  return out.substr(4);
}

TEST(HtmlEscape, EachOfTheFiveBecomesItsReference) {
  const struct {
    std::u16string text, expected;
  } cases[] = {
      {u"", u""},
      {u"plain text", u"plain text"},
      {u"&", u"&amp;"},
      {u"<", u"&lt;"},
      {u">", u"&gt;"},
      {u"\"", u"&quot;"},
      {u"'", u"&#39;"},
      {u"<b>\u592A\u5B57</b>\u306E\u6E6F\u5451\u307F", u"&lt;b&gt;\u592A\u5B57&lt;/b&gt;\u306E\u6E6F\u5451\u307F"},
      {u"&copy;", u"&amp;copy;"},
      {u"&amp;", u"&amp;amp;"},  // a reference already in the value is text too
      {u"5 < 10 & 3 > 2", u"5 &lt; 10 &amp; 3 &gt; 2"},
      {u"<script>alert('xss')</script>", u"&lt;script&gt;alert(&#39;xss&#39;)&lt;/script&gt;"},
      {u"\u5272\u5F15 <%4-100> \u5186", u"\u5272\u5F15 &lt;%4-100&gt; \u5186"},
      // Characters beside the five, and the units of a pair, stay as they are.
      {u"%#;=!\U0001F600\uFF06\uFF1C", u"%#;=!\U0001F600\uFF06\uFF1C"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.text));
    EXPECT_EQ(escaped(c.text), c.expected);
  }
}

// The look goes eight units at a time and then one by one: a character is found wherever it
// stands, in either part, and the units next to the five (0x21, 0x23, 0x25, 0x28, 0x3B, 0x3D,
// 0x3F) and those whose low byte is one of the five are not taken for them.
TEST(HtmlEscape, FindsTheFiveAtEveryPosition) {
  const std::u16string near = u"!#%(;=?\u2622\u263C\u0126\u3E3E";
  for (char16_t special : std::u16string(u"&<>\"'")) {
    for (std::size_t length = 1; length <= 20; ++length) {
      for (std::size_t at = 0; at < length; ++at) {
        std::u16string text;
        for (std::size_t i = 0; i < length; ++i) text += near[i % near.size()];
        text[at] = special;
        SCOPED_TRACE(std::to_string(length) + " units, the special one at " + std::to_string(at));
        EXPECT_EQ(firstEscaped(text), at);
        EXPECT_EQ(firstEscaped(text, at + 1), std::u16string_view::npos);
        if (at > 0) {
          EXPECT_EQ(firstEscaped(text, at), at);
        }
      }
      std::u16string none;
      for (std::size_t i = 0; i < length; ++i) none += near[i % near.size()];
      EXPECT_EQ(firstEscaped(none), std::u16string_view::npos);
    }
  }
}

}  // namespace
}  // namespace folimar
