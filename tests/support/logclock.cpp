#include "support/logclock.h"

#include <regex>

namespace folimar::test {

std::string maskClockTimes(const std::string& log, const std::string& mask) {
  static const std::regex clockLine("(Start time = |End   time = )([01][0-9]|2[0-3]):[0-5][0-9]:[0-5][0-9]\r\n");
  std::string out;
  out.reserve(log.size());
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    end = end == std::string::npos ? log.size() : end + 2;
    std::string line = log.substr(start, end - start);
    std::smatch m;
    if (std::regex_match(line, m, clockLine)) line = m[1].str() + mask + "\r\n";
    out += line;
    start = end;
  }
  return out;
}

}  // namespace folimar::test
