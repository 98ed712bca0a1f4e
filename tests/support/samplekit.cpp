#include "support/samplekit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "support/folders.h"
#include "support/logclock.h"
#include "support/tempdir.h"

namespace folimar::test {
namespace {

namespace fs = std::filesystem;

const fs::path kKit = fs::path(FOLIMAR_EXAMPLES_DIR) / "kit";
const fs::path kExpected = fs::path(FOLIMAR_EXAMPLES_DIR) / "expected";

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
    // The kit's expected log shows its clock lines at 00:00:00.
    if (fs::path(name).extension() == ".log") written = maskClockTimes(written, "00:00:00");
    EXPECT_EQ(written, expected);
  }
}

}  // namespace folimar::test
