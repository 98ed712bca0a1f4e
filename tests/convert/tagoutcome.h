// What a text comes to, by exchangetag and by a plan of it: the bytes in the encoding (code page
// 932 unless another is given), or "failure: " and the message, so that one comparison covers
// bytes and failures alike. Field tags unless another opener and closer are given; values as
// they are unless escaping is asked for.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "convert/exchangetag.h"
#include "convert/tagplan.h"
#include "convert/tagsyntax.h"
#include "text/encoding.h"
#include "text/failure.h"

namespace folimar::test {

inline std::string expandedOutcome(std::u16string_view text, const Table& table,
                                   std::u16string_view opener = tags::kFieldOpener,
                                   std::u16string_view closer = tags::TAGOUT, Encoding encoding = Encoding::Cp932,
                                   Escape escape = Escape::None) {
  try {
    return encode(encoding, exchangetag(text, opener, closer, table, escape));
  } catch (const Failure& failure) {
    return std::string("failure: ") + failure.what();
  }
}

// By the table as it is, or by its values encoded once, as pages take them.
inline std::string plannedOutcome(std::u16string_view text, const Table& table, bool encodedTable,
                                  std::u16string_view opener = tags::kFieldOpener,
                                  std::u16string_view closer = tags::TAGOUT, Encoding encoding = Encoding::Cp932,
                                  Escape escape = Escape::None) {
  std::string out = "kept";
  try {
    TagPlan plan(text, opener, closer, encoding, escape);
    if (encodedTable) {
      EncodedTable values(table, encoding);
      plan.appendEncoded(values, out);
    } else {
      plan.appendEncoded(table, out);
    }
  } catch (const Failure& failure) {
    return std::string("failure: ") + failure.what();
  }
  EXPECT_EQ(out.substr(0, 4), "kept") << "what was in front was changed";
  return out.substr(4);
}

}  // namespace folimar::test
