// The progress line: how often it is drawn, what it says, and how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

#include "app/cli/progressline.h"

namespace folimar {
namespace {

using namespace std::chrono_literals;
using cli::ProgressLine;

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

// What the line writes for a run of the given number of pages, one every interval, that ends
// the given time after its last page.
std::string runOf(int pages, std::chrono::milliseconds interval, std::chrono::milliseconds end) {
  FakeClock time;
  std::ostringstream out;
  ProgressLine line(out, time.clock());
  for (int page = 1; page <= pages; ++page) {
    time.now += interval;
    line.update(static_cast<std::uint64_t>(page));
  }
  time.now += end;
  line.finish();
  return out.str();
}

TEST(ProgressLineTest, ShortRunLeavesTheTerminalAlone) { EXPECT_EQ(runOf(100, 2ms, 0ms), ""); }

TEST(ProgressLineTest, RedrawnAtMostFourTimesASecondAndEndedWithALineFeed) {
  // A page every millisecond for two seconds.
  std::string text = runOf(2000, 1ms, 500ms);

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
