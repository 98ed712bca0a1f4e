// A log's clock lines vary from run to run; tests check their form and compare logs with them
// masked.
#pragma once

#include <string>
#include <string_view>

namespace folimar::test {

// True for hh:mm:ss from 00:00:00 to 23:59:59.
bool isClockTime(std::string_view text);

// Replaces the time of each whole "Start time = hh:mm:ss" and "End   time = hh:mm:ss" line, ending
// with CR LF or with LF, with mask. A time not of that form is left, so the comparison that
// follows fails on it.
std::string maskClockTimes(const std::string& log, const std::string& mask = "hh:mm:ss");

}  // namespace folimar::test
