/*
 * Checks that runCommand runs a command and, when the command throws, shows the failure and asks
 * the program to end. A RecordingDesktop keeps the error boxes and platform events instead of
 * showing or acting on them.
 */
#include "windows/desktop.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "recording_desktop.h"
#include "text/failure.h"

namespace folimar {
namespace {

using windows::runCommand;

TEST(RunCommandTest, CommandThatSucceedsShowsNothing) {
  test::RecordingDesktop desktop;
  bool ran = false;
  runCommand(desktop, [&] { ran = true; });
  EXPECT_TRUE(ran);
  EXPECT_TRUE(desktop.errors.empty());
  EXPECT_TRUE(desktop.platform.events.empty());
}

TEST(RunCommandTest, FailureIsShownThenTheProgramEnds) {
  struct Case {
    const char* name;
    std::function<void()> command;
    std::u16string shown;
  };
  const Case cases[] = {
      {"Failure", [] { throw Failure("テンプレートファイル「t.html」を開けません"); },
       u"処理を中止しました。\nテンプレートファイル「t.html」を開けません"},
      {"std::exception", [] { throw std::runtime_error("disk on fire"); },
       u"予期しない障害で処理を中止しました。\ndisk on fire"},
      {"anything else", [] { throw 42; }, u"予期しない障害で処理を中止しました。"},
  };
  // Each case gets a fresh desktop, so the single error box and the single end-program request
  // belong to that one throw. The box's wording matches what failureText gives, and its afterEnd
  // flag stays false.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::RecordingDesktop desktop;
    runCommand(desktop, c.command);
    ASSERT_EQ(desktop.errors.size(), 1u);
    EXPECT_EQ(desktop.errors[0].title, u"FOLIMAR エラー");
    EXPECT_EQ(desktop.errors[0].text, c.shown);
    EXPECT_FALSE(desktop.errors[0].afterEnd);
    EXPECT_EQ(desktop.platform.events, std::vector<test::PlatformEvent>({test::endProgramRequest()}));
  }
}

}  // namespace
}  // namespace folimar
