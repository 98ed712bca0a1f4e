#include "app/choicewords.h"

#include <gtest/gtest.h>

#include <string>

#include "text/codepage.h"

namespace folimar::app {
namespace {

constexpr char kHowTo[] = "（コマンドラインでは --encoding utf-8）";

TEST(InFaceWords, AddsHowToChooseAfterEachAdvice) {
  const std::string advice(kChooseUtf8);
  struct Case {
    const char* name;
    std::string core;
    std::string shown;
  } const cases[] = {
      {"NoAdvice", "データベース「a.csv」 がありません", "データベース「a.csv」 がありません"},
      {"AdviceAtTheEnd", "UTF-8 のファイルなら、" + advice, "UTF-8 のファイルなら、" + advice + kHowTo},
      {"AdviceThenPlace", advice + "（2 行目）", advice + kHowTo + "（2 行目）"},
      {"TwoAdvices", advice + "。" + advice, advice + kHowTo + "。" + advice + kHowTo},
      // A message worded once is not worded again.
      {"AlreadyWorded", advice + kHowTo, advice + kHowTo},
      // The check's advice on escaping reads as the command line has always printed it.
      {"EscapeAdvice", "値を文字のまま見せるには " + std::string(kChooseHtmlEscape) + "（最初は…）",
       "値を文字のまま見せるには HTML エスケープを html にしてください（--escape html）（最初は…）"},
      {"BothAdvices", advice + "。" + std::string(kChooseHtmlEscape),
       advice + kHowTo + "。HTML エスケープを html にしてください（--escape html）"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(inFaceWords(c.core), c.shown);
    EXPECT_EQ(inFaceWords(codepage::fromUtf8(c.core)), codepage::fromUtf8(c.shown));
  }
}

// The 16-bit text keeps the units the core uses for bytes it could not decode.
TEST(InFaceWords, KeepsUndecodableUnits) {
  std::u16string core = u"\xDC81" + codepage::fromUtf8(kChooseUtf8);
  EXPECT_EQ(inFaceWords(core), core + codepage::fromUtf8(kHowTo));
}

}  // namespace
}  // namespace folimar::app
