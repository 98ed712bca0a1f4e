// A log's clock lines vary from run to run; tests compare logs with them masked.
#pragma once

#include <string>

namespace folimar::test {

// Replaces the time of each whole "Start time = hh:mm:ss" and "End   time = hh:mm:ss" line with
// mask. A time not of the form hh:mm:ss (00:00:00 to 23:59:59) is left, so the comparison
// that follows fails on it.
std::string maskClockTimes(const std::string& log, const std::string& mask = "hh:mm:ss");

}  // namespace folimar::test
