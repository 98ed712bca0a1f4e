// The line that shows how far a conversion from the command line has come: pages written and
// pages per second, redrawn in place at most four times a second, so that drawing never costs
// the run more than it tells.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>

namespace folimar::cli {

class ProgressLine {
public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The run is taken to start now.
  explicit ProgressLine(std::ostream& out, Clock clock = std::chrono::steady_clock::now);

  void update(std::uint64_t pagesWritten);
  // Draws the last count and ends the line, when a line was drawn at all: a run too short to
  // show it leaves the terminal as it was. Anything written afterwards starts on a line of its own.
  void finish();

private:
  void draw();

  std::ostream& out_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
  std::chrono::steady_clock::time_point lastDraw_;
  std::uint64_t pages_ = 0;
  bool drawn_ = false;
};

}  // namespace folimar::cli
