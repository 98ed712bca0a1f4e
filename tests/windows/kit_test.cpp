// The sample kit in examples/ converts to exactly the pages, log and settings file kept beside it.
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "recording_desktop.h"
#include "support/folders.h"
#include "support/logclock.h"
#include "support/tempdir.h"
#include "window_helpers.h"
#include "windows/frmsetting.h"

namespace folimar {
namespace {

namespace fs = std::filesystem;
using test::filesIn;
using test::maskClockTimes;
using test::readFile;

const fs::path kKit = fs::path(FOLIMAR_EXAMPLES_DIR) / "kit";
const fs::path kExpected = fs::path(FOLIMAR_EXAMPLES_DIR) / "expected";

TEST(SampleKitTest, ConvertsToTheExpectedFiles) {
  test::TempDir dir;
  // Copies each kit file by bare name into the current folder; the later listing of dir.path()
  // expects to find them there.
  for (const auto& entry : fs::directory_iterator(kKit)) fs::copy_file(entry.path(), entry.path().filename());
  test::RecordingDesktop desktop;
  windows::FrmSetting window(desktop);
  // Before any click, the fields already show the kit's file name and field count of 4.
  EXPECT_EQ(test::control<QLineEdit>(window, "txtDbfilename")->text(), "products.csv");
  EXPECT_EQ(test::control<QLineEdit>(window, "txtDbfieldnum")->text(), "4");

  QTest::mouseClick(test::control<QPushButton>(window, "cmdStart"), Qt::LeftButton);

  // The completion message box must be the only platform event, so any other dialog fails the
  // test.
  EXPECT_EQ(desktop.platform.events,
            std::vector<test::PlatformEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_TRUE(desktop.errors.empty());
  // Afterwards the folder must hold exactly the kit's inputs plus every expected output, with
  // nothing extra or missing.
  std::set<std::string> expectedNames = filesIn(kKit);
  for (const std::string& name : filesIn(kExpected)) expectedNames.insert(name);
  EXPECT_EQ(filesIn(dir.path()), expectedNames);
  for (const std::string& name : filesIn(kExpected)) {
    SCOPED_TRACE(name);
    std::string expected = readFile(kExpected / name);
    // Read from the current folder, where the conversion writes its output.
    std::string written = readFile(name);
    // The kit's expected log shows its clock lines at 00:00:00.
    if (fs::path(name).extension() == ".log") written = maskClockTimes(written, "00:00:00");
    // Every expected file must match byte for byte, with only a log's clock times masked first.
    EXPECT_EQ(written, expected);
  }
}

}  // namespace
}  // namespace folimar
