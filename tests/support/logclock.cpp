/*
 * Recognises hh:mm:ss times and masks them on a log's two clock lines, walking the log line by
 * line and copying every other line unchanged.
 */
#include "support/logclock.h"

namespace folimar::test {
namespace {

// Two digits from 00 to max.
bool isTwoDigits(std::string_view text, int max) {
  if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') return false;
  return (text[0] - '0') * 10 + (text[1] - '0') <= max;
}

}  // namespace

bool isClockTime(std::string_view text) {
  return text.size() == 8 && text[2] == ':' && text[5] == ':' && isTwoDigits(text.substr(0, 2), 23) &&
         isTwoDigits(text.substr(3, 2), 59) && isTwoDigits(text.substr(6, 2), 59);
}

std::string maskClockTimes(const std::string& log, const std::string& mask) {
  static constexpr std::string_view kLabels[] = {"Start time = ", "End   time = "};
  std::string out;
  out.reserve(log.size());
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find('\n', start);
    // end points just past the '\n', so each line keeps its own ending; a last line without one
    // runs to the log's end.
    end = end == std::string::npos ? log.size() : end + 1;
    std::string_view line(log.data() + start, end - start);
    std::string_view ending = line.ends_with("\r\n") ? "\r\n" : line.ends_with('\n') ? "\n" : "";
    bool masked = false;
    for (std::string_view label : kLabels) {
      // The line must have an ending and be exactly label, eight clock characters and that ending:
      // "Start time = 12:34:56\r\n" is 13 + 8 + 2 bytes.
      if (!ending.empty() && line.size() == label.size() + 8 + ending.size() && line.starts_with(label) &&
          isClockTime(line.substr(label.size(), 8))) {
        out.append(label).append(mask).append(ending);
        masked = true;
      }
    }
    if (!masked) out.append(line);
    start = end;
  }
  return out;
}

}  // namespace folimar::test
