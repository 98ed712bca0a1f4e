// The sample kits in examples/ convert to exactly the pages, log and settings file kept beside them.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "app/gui/frmsetting.h"
#include "recording_desktop.h"
#include "support/samplekit.h"
#include "support/tempdir.h"
#include "window_helpers.h"

namespace folimar {
namespace {

TEST(SampleKitTest, ConvertsToTheExpectedFiles) {
  test::TempDir dir;
  test::copySampleKit();
  test::RecordingDesktop desktop;
  gui::FrmSetting window(desktop);
  EXPECT_EQ(test::control<QLineEdit>(window, "txtDbfilename")->text(), "products.csv");
  EXPECT_EQ(test::control<QLineEdit>(window, "txtDbfieldnum")->text(), "4");

  ASSERT_TRUE(test::finishConversion(
      window, [&] { QTest::mouseClick(test::control<QPushButton>(window, "cmdStart"), Qt::LeftButton); }));

  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_TRUE(desktop.errors.empty());
  test::expectSampleKitConverted();
}

// The kit as a Linux user has it: the list shows its UTF-8, and the pages and log come out in UTF-8.
TEST(SampleKitTest, Utf8KitConvertsToTheExpectedFiles) {
  test::TempDir dir;
  test::copySampleKit(test::SampleKit::Utf8);
  test::RecordingDesktop desktop;
  gui::FrmSetting window(desktop);
  EXPECT_EQ(test::control<QComboBox>(window, "cboEncoding")->currentText(), "UTF-8");

  ASSERT_TRUE(test::finishConversion(
      window, [&] { QTest::mouseClick(test::control<QPushButton>(window, "cmdStart"), Qt::LeftButton); }));

  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_TRUE(desktop.errors.empty());
  test::expectSampleKitConverted(test::SampleKit::Utf8);
}

}  // namespace
}  // namespace folimar
