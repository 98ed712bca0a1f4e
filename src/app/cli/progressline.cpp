#include "app/cli/progressline.h"

#include <cmath>

namespace folimar::cli {
namespace {

constexpr std::chrono::milliseconds kRedrawInterval{250};

}  // namespace

ProgressLine::ProgressLine(std::ostream& out, Clock clock)
    : out_(out), clock_(std::move(clock)), start_(clock_()), lastDraw_(start_) {}

void ProgressLine::update(std::uint64_t pagesWritten) {
  pages_ = pagesWritten;
  auto now = clock_();
  if (now - lastDraw_ < kRedrawInterval) return;
  lastDraw_ = now;
  draw();
}

void ProgressLine::finish() {
  if (!drawn_) return;
  lastDraw_ = clock_();
  draw();
  out_ << '\n' << std::flush;
  drawn_ = false;
}

void ProgressLine::draw() {
  std::chrono::duration<double> elapsed = lastDraw_ - start_;
  long long rate = std::llround(static_cast<double>(pages_) / elapsed.count());
  // Back to the start of the line, and whatever a longer earlier line left is erased.
  out_ << "\r変換中: " << pages_ << " ページ（" << rate << " ページ/秒）\x1b[K" << std::flush;
  drawn_ = true;
}

}  // namespace folimar::cli
