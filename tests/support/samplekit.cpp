/*
 * Copies the example kit into the working folder and, after a conversion, checks that the folder
 * holds exactly the kit plus the expected files, each matching byte for byte.
 */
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

fs::path kitFolder(SampleKit kit) {
  return fs::path(FOLIMAR_EXAMPLES_DIR) / (kit == SampleKit::Utf8 ? "kit-utf8" : "kit");
}

fs::path expectedFolder(SampleKit kit) {
  return fs::path(FOLIMAR_EXAMPLES_DIR) / (kit == SampleKit::Utf8 ? "expected-utf8" : "expected");
}

}  // namespace

void copySampleKit(SampleKit kit) {
  // copy_file throws when a file of that name is already there, so the working folder must start
  // without them.
  for (const auto& entry : fs::directory_iterator(kitFolder(kit))) fs::copy_file(entry.path(), entry.path().filename());
}

void expectSampleKitConverted(SampleKit kit) {
  const fs::path expectedFiles = expectedFolder(kit);
  std::set<std::string> expectedNames = filesIn(kitFolder(kit));
  // A name in both folders counts once, so an expected file may replace a kit file.
  for (const std::string& name : filesIn(expectedFiles)) expectedNames.insert(name);
  EXPECT_EQ(filesIn(fs::current_path()), expectedNames);
  for (const std::string& name : filesIn(expectedFiles)) {
    SCOPED_TRACE(name);
    std::string expected = readFile(expectedFiles / name);
    // A missing file compares as "(missing)" instead of making readFile throw, so the test reports
    // its name.
    std::string written = fileExists(name) ? readFile(name) : "(missing)";
    // The kit's expected log shows its clock lines at 00:00:00.
    if (fs::path(name).extension() == ".log") written = maskClockTimes(written, "00:00:00");
    EXPECT_EQ(written, expected);
  }
}

}  // namespace folimar::test
