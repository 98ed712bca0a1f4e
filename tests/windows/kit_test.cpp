// The sample kit in examples/ converts to exactly the pages, log and settings file kept beside it.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "recording_desktop.h"
#include "support/tempdir.h"
#include "window_helpers.h"
#include "windows/frmsetting.h"

namespace folimar {
namespace {

namespace fs = std::filesystem;
using test::readFile;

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

TEST(SampleKitTest, ConvertsToTheExpectedFiles) {
  test::TempDir dir;
  for (const auto& entry : fs::directory_iterator(kKit)) fs::copy_file(entry.path(), entry.path().filename());
  test::RecordingDesktop desktop;
  windows::FrmSetting window(desktop);
  EXPECT_EQ(test::control<QLineEdit>(window, "txtDbfilename")->text(), "products.csv");
  EXPECT_EQ(test::control<QLineEdit>(window, "txtDbfieldnum")->text(), "4");

  QTest::mouseClick(test::control<QPushButton>(window, "cmdStart"), Qt::LeftButton);

  EXPECT_EQ(desktop.platform.events,
            std::vector<test::PlatformEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_TRUE(desktop.errors.empty());
  std::set<std::string> expectedNames = filesIn(kKit);
  for (const std::string& name : filesIn(kExpected)) expectedNames.insert(name);
  EXPECT_EQ(filesIn(dir.path()), expectedNames);
  for (const std::string& name : filesIn(kExpected)) {
    SCOPED_TRACE(name);
    std::string expected = readFile(kExpected / name);
    std::string written = readFile(name);
    if (fs::path(name).extension() == ".log") written = withoutTimes(written);
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace folimar
