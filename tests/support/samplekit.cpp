#include "support/samplekit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "support/tempdir.h"

namespace folimar::test {
namespace {

namespace fs = std::filesystem;

const fs::path kKit = fs::path(FOLIMAR_EXAMPLES_DIR) / "kit";
const fs::path kExpected = fs::path(FOLIMAR_EXAMPLES_DIR) / "expected";

std::set<std::string> filesIn(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// The clock lines of a log, with their times checked for form and then set to 00:00:00.
std::string withoutTimes(const std::string& log) {
  static const std::regex clockLine("(Start time = |End   time = )[0-2][0-9]:[0-5][0-9]:[0-5][0-9]\r\n");
  std::string out;
  std::size_t start = 0;
  while (start < log.size()) {
    std::size_t end = log.find("\r\n", start);
    end = end == std::string::npos ? log.size() : end + 2;
    std::string line = log.substr(start, end - start);
    std::smatch m;
    if (std::regex_match(line, m, clockLine)) line = m[1].str() + "00:00:00\r\n";
    out += line;
    start = end;
  }
  return out;
}

}  // namespace

void copySampleKit() {
  for (const auto& entry : fs::directory_iterator(kKit)) fs::copy_file(entry.path(), entry.path().filename());
}

void expectSampleKitConverted() {
  std::set<std::string> expectedNames = filesIn(kKit);
  for (const std::string& name : filesIn(kExpected)) expectedNames.insert(name);
  EXPECT_EQ(filesIn(fs::current_path()), expectedNames);
  for (const std::string& name : filesIn(kExpected)) {
    SCOPED_TRACE(name);
    std::string expected = readFile(kExpected / name);
    std::string written = fileExists(name) ? readFile(name) : "(missing)";
    if (fs::path(name).extension() == ".log") written = withoutTimes(written);
    EXPECT_EQ(written, expected);
  }
}

}  // namespace folimar::test
