// The progress line: how often it is drawn, what it says, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "windows/progressline.h"

namespace folimar {
namespace {

using namespace std::chrono_literals;
using windows::ProgressLine;

// A clock that stands still until the test moves it.
struct FakeClock {
  std::chrono::steady_clock::time_point now{};
  ProgressLine::Clock clock() {
    return [this] { return now; };
  }
};

std::string drawn(std::uint64_t pages, std::uint64_t rate) {
  return "\r変換中: " + std::to_string(pages) + " ページ（" + std::to_string(rate) + " ページ/秒）\x1b[K";
}

TEST(ProgressLineTest, ShortRunLeavesTheTerminalAlone) {
  FakeClock time;
  std::ostringstream out;
  ProgressLine line(out, time.clock());
  for (int page = 1; page <= 100; ++page) {
    time.now += 2ms;
    line.update(page);
  }
  line.finish();
  EXPECT_EQ(out.str(), "");
}

TEST(ProgressLineTest, RedrawnAtMostFourTimesASecondAndEndedWithALineFeed) {
  FakeClock time;
  std::ostringstream out;
  ProgressLine line(out, time.clock());
  // A page every millisecond for two seconds.
  for (int page = 1; page <= 2000; ++page) {
    time.now += 1ms;
    line.update(page);
  }
  time.now += 500ms;
  line.finish();

  std::string text = out.str();
  EXPECT_EQ(std::count(text.begin(), text.end(), '\r'), 8 + 1);
  EXPECT_EQ(text.substr(0, drawn(250, 1000).size()), drawn(250, 1000));
  // The last count, over the whole time the run took, then the end of the line.
  EXPECT_EQ(text.substr(text.size() - drawn(2000, 800).size() - 1), drawn(2000, 800) + "\n");
}

TEST(ProgressLineTest, FinishEndsTheLineOnce) {
  FakeClock time;
  std::ostringstream out;
  ProgressLine line(out, time.clock());
  time.now += 300ms;
  line.update(3);
  line.finish();
  line.finish();
  EXPECT_EQ(out.str(), drawn(3, 10) + drawn(3, 10) + "\n");
}

}  // namespace
}  // namespace folimar
