#include "text/failure.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "text/codepage.h"

namespace folimar {
namespace {

// What a face shows for whatever a command threw: a Failure's own words after the line that says
// the command stopped, and for anything else, that an unexpected fault stopped it.
TEST(FailureTest, FailureTextTellsAFailureFromAFault) {
  struct Case {
    const char* name;
    std::function<void()> raise;
    std::u16string text;
  };
  const Case cases[] = {
      {"Failure", [] { throw Failure("「a.csv」 を開けません"); }, u"処理を中止しました。\n「a.csv」 を開けません"},
      {"Busy", [] { throw Busy("別の変換が実行中です"); }, u"処理を中止しました。\n別の変換が実行中です"},
      {"OtherException", [] { throw std::length_error("vector"); }, u"予期しない障害で処理を中止しました。\nvector"},
      {"NoException", [] { throw 7; }, u"予期しない障害で処理を中止しました。"},
      // A message is UTF-8; a byte that is none stays as the byte it was.
      {"BrokenUtf8", [] { throw Failure("a\xFF"); },
       u"処理を中止しました。\na" + std::u16string(1, char16_t(codepage::kByteEscape + 0xFF))},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::u16string text;
    try {
      c.raise();
    } catch (...) {
      text = failureText();
    }
    EXPECT_EQ(text, c.text);
  }
}

}  // namespace
}  // namespace folimar
