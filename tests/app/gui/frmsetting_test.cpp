#include "app/gui/frmsetting.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/gui/frmextext.h"
#include "app/gui/frmlist.h"
#include "files/runlock.h"
#include "recording_desktop.h"
#include "support/cp932.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "window_helpers.h"

namespace folimar {
namespace {

using test::kHyo;
using namespace Qt::StringLiterals;
using test::control;
using test::crlf;
using test::fileExists;
using test::readFile;
using test::TempDir;
using test::writeFile;
using gui::FrmExtext;
using gui::FrmSetting;

// Code page 932 bytes, with the text they stand for.
const std::string kShohin = "\x8F\xA4\x95\x69";         // 商品
const std::string kSoosu = "\x83\x5C\x81\x5B\x83\x58";  // ソース (0x5C as a trail byte)
const std::string kNotACharacter = "\x80";              // a byte code page 932 gives no character

const std::vector<std::string> kBoxes = {"txtDbfilename", "txtDbfieldnum", "txtTemplatefilename", "txtOutfilename",
                                         "txtLogfilename"};

std::string settingsFile(const std::string& db, const std::string& count, const std::string& tpl,
                         const std::string& out, const std::string& log) {
  return crlf({"'===== FOLIMAR Initial file =====", "dbfilename = " + db, "dbfieldnum = " + count,
               "temfilename = " + tpl, "outfilename = " + out, "logfilename = " + log,
               "exfilename(1) = ", "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "});
}

class FrmSettingTest : public ::testing::Test {
protected:
  FrmSetting& open() {
    window = std::make_unique<FrmSetting>(desktop);
    return *window;
  }
  QLineEdit* box(const QString& name) { return control<QLineEdit>(*window, name); }
  QComboBox* list(const QString& name) { return control<QComboBox>(*window, name); }
  QPushButton* button(const QString& name) { return control<QPushButton>(*window, name); }
  // Presses 変換開始 and waits until the conversion is over and its box closed.
  bool pressStart() {
    return test::finishConversion(*window, [&] { QTest::mouseClick(button("cmdStart"), Qt::LeftButton); });
  }
  QStringList boxTexts() {
    QStringList texts;
    for (const std::string& name : kBoxes) texts << box(QString::fromStdString(name))->text();
    return texts;
  }
  // The replacement-text windows that are open, whoever opened them.
  static std::vector<FrmExtext*> openExtextWindows() {
    std::vector<FrmExtext*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* extext = qobject_cast<FrmExtext*>(w); extext && extext->isVisible()) found.push_back(extext);
    return found;
  }

  TempDir dir;
  test::RecordingDesktop desktop;
  std::unique_ptr<FrmSetting> window;
};

// A new folder escapes its values: the file made for it says so, and the box is ticked.
TEST_F(FrmSettingTest, FirstStartInEmptyFolderCreatesSettingsFile) {
  open();
  EXPECT_EQ(readFile("folimar.ini"), settingsFile("", "", "", "", "") + crlf({"escape = html"}));
  EXPECT_EQ(boxTexts(), QStringList({"", "0", "", "", ""}));
  EXPECT_TRUE(control<QCheckBox>(*window, "chkEscape")->isChecked());
  EXPECT_TRUE(desktop.events.empty());
}

TEST_F(FrmSettingTest, LoadFillsBoxesFromSettingsFile) {
  writeFile("folimar.ini", crlf({"; " + kHyo, "outfilename = out<%0*3>.html",
                                 "  dbfilename   =   " + kShohin + ".csv  ", "temfilename = " + kSoosu + ".html",
                                 "logfilename = run.log", "dbfieldnum =  3 ", "exfilename(1) = menu.txt"}));
  open();
  EXPECT_EQ(boxTexts(), QStringList({u"商品.csv"_s, "3", u"ソース.html"_s, "out<%0*3>.html", "run.log"}));
}

TEST_F(FrmSettingTest, CountBoxShowsStoredCount) {
  struct Case {
    std::string line;
    QString shown;
  };
  const Case cases[] = {
      {"dbfieldnum =  3 ", "3"},
      {"dbfieldnum = 2.5", "2.5"},
      {"dbfieldnum = 0.5", ".5"},
      // Shown without its sign it would pass the count check as 3.
      {"dbfieldnum = -3", "-3"},
      {"dbfieldnum = abc", "0"},
      {"dbfieldnum = ", "0"},
      {"; no count line", "0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    writeFile("folimar.ini", crlf({c.line}));
    open();
    EXPECT_EQ(box("txtDbfieldnum")->text(), c.shown);
  }
}

TEST_F(FrmSettingTest, StartRunsConversionFromBoxes) {
  writeFile("folimar.ini", settingsFile("old.csv", " 9 ", "old.html", "old.html", "old.log"));
  // File names are UTF-8 in the file system; the settings file holds them in code page 932.
  writeFile(std::filesystem::path(u8"商品.csv"), crlf({"Name,Price", "apple,120"}));
  writeFile("tpl.html", crlf({"<h1><%1></h1>", "<p><&2>: <%2+10></p>"}));
  open();
  test::typeInto(box("txtDbfilename"), u"商品.csv"_s);
  test::typeInto(box("txtDbfieldnum"), "02");
  test::typeInto(box("txtTemplatefilename"), "tpl.html");
  test::typeInto(box("txtOutfilename"), "out<%0*2>.html");
  test::typeInto(box("txtLogfilename"), "");
  ASSERT_TRUE(pressStart());

  EXPECT_EQ(readFile("out01.html"), crlf({"<h1>apple</h1>", "<p>Price: 130</p>"}));
  EXPECT_TRUE(fileExists("$$$.log"));
  EXPECT_EQ(readFile("folimar.ini"), settingsFile(kShohin + ".csv", " 2 ", "tpl.html", "out<%0*2>.html", "$$$.log"));
  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  // The boxes are not refilled from what was saved.
  EXPECT_EQ(boxTexts(), QStringList({u"商品.csv"_s, "02", "tpl.html", "out<%0*2>.html", ""}));
}

TEST_F(FrmSettingTest, BytesOutsideTheCodePageSurviveLoadAndStart) {
  // Read into the boxes as lone surrogate units; they must reach the files as the same bytes.
  std::string log = "run" + kNotACharacter + ".log";
  writeFile("folimar.ini", settingsFile("list.csv", " 1 ", "tpl.html", "page.html", log));
  writeFile("list.csv", crlf({"Name", "apple"}));
  writeFile("tpl.html", crlf({"<%1>"}));
  open();
  ASSERT_TRUE(pressStart());

  EXPECT_EQ(readFile("folimar.ini"), settingsFile("list.csv", " 1 ", "tpl.html", "page.html", log));
  EXPECT_TRUE(fileExists(log));
  EXPECT_TRUE(desktop.errors.empty());
}

TEST_F(FrmSettingTest, EachCheckShowsItsWarningAndKeepsTheEntriesAsTyped) {
  struct Case {
    QStringList boxes;
    std::u16string message;
  };
  const Case cases[] = {
      {{"", "2", "tpl.html", "out.html", ""}, u"データベースファイル名が設定されていません"},
      {{"", "2", "", "out.html", ""}, u"データベースファイル名が設定されていません"},
      {{"list.csv", "abc", "tpl.html", "out.html", ""}, u"フィールド数の設定が違います"},
      {{"list.csv", "-3", "tpl.html", "out.html", ""}, u"フィールド数の設定が違います"},
      {{"list.csv", "101", "tpl.html", "out.html", ""}, u"フィールド数の設定が違います"},
      {{"list.csv", "2", "", "out.html", ""}, u"テンプレートファイル名が設定されていません"},
      {{"list.csv", "2", "tpl.html", "", "check.log"}, u"出力ファイル名が設定されていません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.boxes.join('|').toStdString());
    TempDir caseDir;
    test::RecordingDesktop caseDesktop;
    FrmSetting caseWindow(caseDesktop);
    ASSERT_TRUE(test::showActive(caseWindow));
    std::string saved = readFile("folimar.ini");
    std::string logName = c.boxes[4].isEmpty() ? "$$$.log" : c.boxes[4].toStdString();
    writeFile(logName, "last run\r\n");
    for (int i = 0; i < c.boxes.size(); ++i)
      test::typeInto(control<QLineEdit>(caseWindow, QString::fromStdString(kBoxes[i])), c.boxes[i]);
    ASSERT_TRUE(test::finishConversion(
        caseWindow, [&] { QTest::mouseClick(control<QPushButton>(caseWindow, "cmdStart"), Qt::LeftButton); }));

    EXPECT_EQ(caseDesktop.events, std::vector<test::DesktopEvent>({test::warningBox(u"設定エラー", c.message)}));
    EXPECT_TRUE(caseWindow.isVisible());
    QStringList shown;
    for (const std::string& name : kBoxes)
      shown << control<QLineEdit>(caseWindow, QString::fromStdString(name))->text();
    EXPECT_EQ(shown, c.boxes);
    EXPECT_EQ(readFile("folimar.ini"), saved);
    EXPECT_EQ(readFile(logName), "last run\r\n") << "the last run's log is left as it was";
  }
}

TEST_F(FrmSettingTest, FailureShowsErrorBoxNamingItAndKeepsTheWindow) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  test::typeInto(box("txtDbfilename"), "missing.csv");
  test::typeInto(box("txtDbfieldnum"), "2");
  test::typeInto(box("txtTemplatefilename"), "tpl.html");
  test::typeInto(box("txtOutfilename"), "out.html");
  ASSERT_TRUE(pressStart());

  ASSERT_EQ(desktop.errors.size(), 1u);
  EXPECT_EQ(desktop.errors[0].title, u"FOLIMAR エラー");
  EXPECT_NE(desktop.errors[0].text.find(u"「missing.csv」"), std::u16string::npos);
  EXPECT_TRUE(desktop.events.empty());
  EXPECT_TRUE(window->isVisible());
  // The error box comes up with the ordinary cursor, and none is left over.
  EXPECT_EQ(desktop.cursorAtBoxes, std::vector<Qt::CursorShape>({Qt::ArrowCursor}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A template name typed wrong: its box, then the entries are all there to mend the one name, and
// the next 変換開始 converts and saves them.
TEST_F(FrmSettingTest, MissingTemplateCanBeMendedAndStartedAgain) {
  writeFile("list.csv", crlf({"Name,Price", "apple,120"}));
  writeFile("tpl.html", crlf({"<p><%1> <%2></p>"}));
  open();
  ASSERT_TRUE(test::showActive(*window));
  const QStringList typed = {"list.csv", "2", "tlp.html", "out<%0>.html", "run.log"};
  for (int i = 0; i < typed.size(); ++i) test::typeInto(box(QString::fromStdString(kBoxes[i])), typed[i]);
  const std::string saved = readFile("folimar.ini");
  ASSERT_TRUE(pressStart());

  ASSERT_EQ(desktop.errors.size(), 1u);
  EXPECT_NE(desktop.errors[0].text.find(u"「tlp.html」"), std::u16string::npos)
      << codepage::toUtf8(desktop.errors[0].text);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(boxTexts(), typed);
  EXPECT_EQ(readFile("folimar.ini"), saved);
  EXPECT_FALSE(fileExists("out1.html"));

  test::typeInto(box("txtTemplatefilename"), "tpl.html");
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(desktop.errors.size(), 1u);
  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_EQ(readFile("out1.html"), crlf({"<p>apple 120</p>"}));
  // The folder had no settings file, so the window began with escaping on and saves it so.
  EXPECT_EQ(readFile("folimar.ini"),
            settingsFile("list.csv", " 2 ", "tpl.html", "out<%0>.html", "run.log") + crlf({"escape = html"}));
}

// While another conversion runs in the folder, 変換開始 warns and the window stays open; pressed
// again afterwards, it converts.
TEST_F(FrmSettingTest, StartWhileAnotherConversionRunsWarnsAndStaysOpen) {
  writeFile("list.csv", crlf({"Name", "apple"}));
  writeFile("tpl.html", crlf({"<%1>"}));
  writeFile("folimar.ini", settingsFile("list.csv", " 1 ", "tpl.html", "page.html", ""));
  open();
  {
    FolderLock other;
    ASSERT_TRUE(pressStart());
  }
  ASSERT_EQ(desktop.events.size(), 1u);
  EXPECT_EQ(desktop.events[0].kind, test::DesktopEvent::Kind::Warning);
  EXPECT_FALSE(fileExists("page.html"));
  EXPECT_TRUE(desktop.errors.empty());

  ASSERT_TRUE(pressStart());
  ASSERT_EQ(desktop.events.size(), 2u);
  EXPECT_EQ(desktop.events[1], test::messageBox(u"変換終了確認", u"変換出力が終了しました。"));
  EXPECT_EQ(readFile("page.html"), crlf({"apple"}));
}

// While a short run goes on, the wait cursor says the press was taken; the box that tells how it
// ended comes up with the ordinary cursor, and none is left over.
TEST_F(FrmSettingTest, WaitCursorOnlyWhileConverting) {
  writeFile("list.csv", crlf({"Name", "apple"}));
  writeFile("tpl.html", crlf({"<%1>"}));
  writeFile("folimar.ini", settingsFile("list.csv", " 1 ", "tpl.html", "page.html", ""));
  open();
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
  std::optional<Qt::CursorShape> whileRunning;
  ASSERT_TRUE(test::finishConversion(*window, [&] {
    QTest::mouseClick(button("cmdStart"), Qt::LeftButton);
    if (const QCursor* cursor = QApplication::overrideCursor()) whileRunning = cursor->shape();
  }));

  EXPECT_EQ(whileRunning, Qt::WaitCursor);
  ASSERT_EQ(desktop.events.size(), 1u);
  EXPECT_EQ(desktop.cursorAtBoxes, std::vector<Qt::CursorShape>({Qt::ArrowCursor}));
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// A database that seems to be UTF-8 while code page 932 is chosen: the run's warning comes up on
// the windows' thread, and the run goes on once it is closed.
TEST_F(FrmSettingTest, WarningDuringTheRunComesUpOnTheWindowsThread) {
  writeFile("list.csv", crlf({test::kDonnees8, "apple"}));
  writeFile("tpl.html", crlf({"<%1>"}));
  writeFile("folimar.ini", settingsFile("list.csv", " 1 ", "tpl.html", "page.html", ""));
  open();
  ASSERT_TRUE(pressStart());

  ASSERT_EQ(desktop.events.size(), 2u);
  EXPECT_EQ(desktop.events[0].kind, test::DesktopEvent::Kind::Warning);
  EXPECT_EQ(desktop.events[0].title, u"文字コードの確認");
  // The window tells how the choice is made, as the command line does.
  EXPECT_TRUE(
      desktop.events[0].text.ends_with(u"文字コードに「UTF-8」を選んでください（コマンドラインでは --encoding utf-8）"))
      << codepage::toUtf8(desktop.events[0].text);
  EXPECT_EQ(desktop.events[1], test::messageBox(u"変換終了確認", u"変換出力が終了しました。"));
  EXPECT_TRUE(desktop.onWindowThread);
  EXPECT_EQ(readFile("page.html"), crlf({"apple"}));
}

// A spreadsheet's "CSV UTF-8" starts with the byte-order mark. With code page 932 chosen, 変換開始
// offers to switch the list to UTF-8 first: はい converts in UTF-8 and saves it; いいえ leaves the
// choice and the run refuses the file.
TEST_F(FrmSettingTest, DatabaseWithByteOrderMarkOffersUtf8) {
  const std::u16string question = u"データベースは UTF-8 です。文字コードを UTF-8 にして変換しますか？";
  const std::string db = test::kBom + "Name\r\n" + test::kShohin8 + "\r\n";
  writeFile("list.csv", db);
  writeFile("tpl.html", crlf({"<p><%1></p>"}));
  writeFile("folimar.ini", settingsFile("list.csv", " 1 ", "tpl.html", "page.html", ""));
  const std::string saved = readFile("folimar.ini");

  open();
  desktop.answers = {false};
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(desktop.events, std::vector<test::DesktopEvent>({test::questionBox(u"文字コードの確認", question)}));
  ASSERT_EQ(desktop.errors.size(), 1u);
  EXPECT_NE(desktop.errors[0].text.find(u"BOM"), std::u16string::npos) << codepage::toUtf8(desktop.errors[0].text);
  EXPECT_TRUE(
      desktop.errors[0].text.ends_with(u"文字コードに「UTF-8」を選んでください（コマンドラインでは --encoding utf-8）"))
      << codepage::toUtf8(desktop.errors[0].text);
  EXPECT_EQ(list("cboEncoding")->currentText(), u"シフトJIS (CP932)"_s);
  EXPECT_FALSE(fileExists("page.html"));
  EXPECT_EQ(readFile("folimar.ini"), saved);

  desktop.events.clear();
  desktop.answers = {true};
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::questionBox(u"文字コードの確認", question),
                                             test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_EQ(desktop.errors.size(), 1u);
  EXPECT_EQ(list("cboEncoding")->currentText(), "UTF-8");
  // In UTF-8 a page's lines end in LF.
  EXPECT_EQ(readFile("page.html"), "<p>" + test::kShohin8 + "</p>\n");
  EXPECT_EQ(readFile("folimar.ini"), test::kBom + settingsFile("list.csv", " 1 ", "tpl.html", "page.html", "$$$.log") +
                                         crlf({"encoding = UTF-8"}));
  EXPECT_EQ(desktop.cursorAtBoxes, std::vector<Qt::CursorShape>(4, Qt::ArrowCursor));
}

// The question comes only where its answer matters: not with UTF-8 chosen, not without the mark,
// and not before the box of entries the run would refuse anyway.
TEST_F(FrmSettingTest, NoQuestionWhereTheByteOrderMarkIsNoMatter) {
  struct Case {
    const char* name;
    std::string db;
    std::string encodingLine;
    std::string count;
    test::DesktopEvent shown;
  };
  const test::DesktopEvent done = test::messageBox(u"変換終了確認", u"変換出力が終了しました。");
  const Case cases[] = {
      {"UTF-8 chosen", test::kBom + "Name\r\napple\r\n", "encoding = UTF-8", " 1 ", done},
      {"no mark", "Name\r\napple\r\n", "encoding = CP932", " 1 ", done},
      {"count refused", test::kBom + "Name\r\napple\r\n", "encoding = CP932", " 0 ",
       test::warningBox(u"設定エラー", u"フィールド数の設定が違います")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir caseDir;
    writeFile("list.csv", c.db);
    writeFile("tpl.html", crlf({"<%1>"}));
    writeFile("folimar.ini", settingsFile("list.csv", c.count, "tpl.html", "page.html", "") + crlf({c.encodingLine}));
    test::RecordingDesktop caseDesktop;
    caseDesktop.answers = {true};
    FrmSetting caseWindow(caseDesktop);
    ASSERT_TRUE(test::finishConversion(
        caseWindow, [&] { QTest::mouseClick(control<QPushButton>(caseWindow, "cmdStart"), Qt::LeftButton); }));
    EXPECT_EQ(caseDesktop.events, std::vector<test::DesktopEvent>({c.shown}));
    EXPECT_TRUE(caseDesktop.errors.empty());
  }
}

TEST_F(FrmSettingTest, EndButtonEndsTheProgramAtOnce) {
  writeFile("folimar.ini", settingsFile("a.csv", " 1 ", "t.html", "o.html", ""));
  std::string saved = readFile("folimar.ini");
  open();
  test::typeInto(box("txtDbfilename"), "typed.csv");
  QTest::mouseClick(button("cmdEnd"), Qt::LeftButton);

  EXPECT_EQ(desktop.events, std::vector<test::DesktopEvent>({test::endProgramRequest()}));
  EXPECT_EQ(readFile("folimar.ini"), saved);
}

TEST_F(FrmSettingTest, TabVisitsBoxesThenStartEndAndExtext) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  ASSERT_NE(QApplication::focusWidget(), nullptr);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "txtDbfilename");

  // The encoding list follows the count box it sits beside; the escape box comes after the entries.
  EXPECT_EQ(test::tabVisits(11),
            QStringList({"txtDbfieldnum", "cboEncoding", "txtTemplatefilename", "txtOutfilename", "txtLogfilename",
                         "chkEscape", "cmdStart", "cmdEnd", "cmdExtext", "cmdList", "txtDbfilename"}));

  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), "cmdList");
}

TEST_F(FrmSettingTest, EnterAnywherePressesStart) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  const QStringList controls = {"txtDbfilename",  "txtDbfieldnum",  "cboEncoding", "txtTemplatefilename",
                                "txtOutfilename", "txtLogfilename", "cmdStart",    "cmdEnd",
                                "cmdExtext"};
  for (const QString& name : controls) {
    for (Qt::Key key : {Qt::Key_Return, Qt::Key_Enter}) {
      SCOPED_TRACE(name.toStdString() + (key == Qt::Key_Return ? " Return" : " Enter"));
      desktop.events.clear();
      QWidget* target = window->findChild<QWidget*>(name);
      ASSERT_NE(target, nullptr);
      target->setFocus();
      ASSERT_TRUE(test::finishConversion(*window, [&] { QTest::keyClick(target, key); }));
      // All boxes are empty, so one start shows the first check's warning, once.
      EXPECT_EQ(desktop.events, std::vector<test::DesktopEvent>(
                                    {test::warningBox(u"設定エラー", u"データベースファイル名が設定されていません")}));
    }
  }
  EXPECT_TRUE(openExtextWindows().empty());
}

TEST_F(FrmSettingTest, EscapeDoesNothing) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  test::typeInto(box("txtDbfilename"), "typed.csv");
  for (const QString& name : QStringList{"txtDbfilename", "txtLogfilename", "cmdStart", "cmdEnd", "cmdExtext"}) {
    SCOPED_TRACE(name.toStdString());
    QWidget* target = window->findChild<QWidget*>(name);
    ASSERT_NE(target, nullptr);
    target->setFocus();
    QTest::keyClick(target, Qt::Key_Escape);
    EXPECT_TRUE(window->isVisible());
  }
  EXPECT_TRUE(desktop.events.empty());
  EXPECT_EQ(box("txtDbfilename")->text(), "typed.csv");
}

TEST_F(FrmSettingTest, ControlsSitWhereTheLayoutPutsThem) {
  using Kind = test::Placement::Kind;
  open();
  test::expectPlacements(
      *window,
      {
          {"lblDbfilename", Kind::Label, u"データベースファイル名（CSV）"_s, 120, 240, 2895, 255},
          {"txtDbfilename", Kind::TextBox, {}, 120, 480, 4575, 270},
          {"lblDbfieldnum", Kind::Label, u"データベースファイルの項目数（最大100）"_s, 120, 960, 3615, 255},
          {"txtDbfieldnum", Kind::TextBox, {}, 120, 1200, 615, 270},
          // In the room to the right of the count box, on its row.
          {"lblEncoding", Kind::Label, u"文字コード"_s, 1200, 1200, 1095, 270},
          {"cboEncoding", Kind::DropDown, u"シフトJIS (CP932)\nUTF-8"_s, 2400, 1200, 2295, 270},
          {"lblTemplatefilename", Kind::Label, u"テンプレートファイル名（HTML、制御タグ使用可能）"_s, 120, 1680, 3855,
           255},
          {"txtTemplatefilename", Kind::TextBox, {}, 120, 1920, 4575, 270},
          {"lblOutfilename", Kind::Label, u"出力ファイル名（HTML、制御タグ使用可能）"_s, 120, 2400, 3495, 255},
          {"txtOutfilename", Kind::TextBox, {}, 120, 2640, 4575, 270},
          {"lblLogfilename", Kind::Label, u"変換ログファイル名（無指定は\"$$$.log\"）"_s, 120, 3120, 3255, 255},
          {"txtLogfilename", Kind::TextBox, {}, 120, 3360, 4575, 270},
          {"cmdStart", Kind::Button, u"変換開始"_s, 120, 3960, 1335, 375},
          {"cmdExtext", Kind::Button, u"置換テキスト設定"_s, 1680, 3960, 1575, 375},
          {"cmdEnd", Kind::Button, u"終了"_s, 3480, 3960, 1215, 375},
          // The credit line's text is free; only its place is fixed.
          {"lblVersion", Kind::Label, {}, 2160, 4560, 2415, 195},
      });
  EXPECT_FALSE(control<QLabel>(*window, "lblVersion")->text().isEmpty());
  EXPECT_TRUE(button("cmdStart")->isDefault());
}

// The list shows the stored 文字コード; a value it does not know leaves it without a choice, and
// 変換開始 then names that value.
TEST_F(FrmSettingTest, EncodingListShowsTheStoredEncoding) {
  const std::pair<std::string, int> cases[] = {
      {"; no encoding line", 0}, {"encoding = CP932", 0}, {"encoding = ", 0},
      {"encoding = UTF-8", 1},   {"encoding = utf-8", 1}, {"encoding = EUC-JP", -1},
  };
  for (const auto& [line, index] : cases) {
    SCOPED_TRACE(line);
    writeFile("folimar.ini", crlf({line}));
    open();
    EXPECT_EQ(list("cboEncoding")->currentIndex(), index);
  }

  writeFile("folimar.ini", settingsFile("list.csv", " 1 ", "tpl.html", "page.html", "") + crlf({"encoding = EUC-JP"}));
  const std::string stored = readFile("folimar.ini");
  open();
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::warningBox(
                u"設定エラー", u"文字コードの設定「EUC-JP」が違います（CP932 か UTF-8 にしてください）")}));
  EXPECT_EQ(readFile("folimar.ini"), stored);
}

// 変換開始 saves the chosen 文字コード with the other entries: UTF-8 makes the settings file
// UTF-8, so that a name code page 932 cannot hold comes back into its box at the next start.
TEST_F(FrmSettingTest, ChosenEncodingIsSavedWithTheEntries) {
  writeFile("folimar.ini", settingsFile("old.csv", " 1 ", "tpl.html", "page.html", ""));
  writeFile(test::kDonnees8 + ".csv", "Name\napple\n");
  writeFile("tpl.html", "<p><%1></p>\n");
  open();
  EXPECT_EQ(list("cboEncoding")->currentText(), u"シフトJIS (CP932)"_s);
  test::typeInto(box("txtDbfilename"), u"donn\u00E9es.csv"_s);
  list("cboEncoding")->setFocus();
  QTest::keyClick(list("cboEncoding"), Qt::Key_Down);
  ASSERT_EQ(list("cboEncoding")->currentText(), "UTF-8");
  ASSERT_TRUE(pressStart());

  EXPECT_EQ(desktop.events,
            std::vector<test::DesktopEvent>({test::messageBox(u"変換終了確認", u"変換出力が終了しました。")}));
  EXPECT_EQ(readFile("page.html"), "<p>apple</p>\n");
  EXPECT_EQ(readFile("folimar.ini"),
            test::kBom + settingsFile(test::kDonnees8 + ".csv", " 1 ", "tpl.html", "page.html", "$$$.log") +
                crlf({"encoding = UTF-8"}));
  open();
  EXPECT_EQ(box("txtDbfilename")->text(), u"donn\u00E9es.csv"_s);
  EXPECT_EQ(list("cboEncoding")->currentText(), "UTF-8");

  // Back to code page 932: the entry stays where it stands and says CP932; the file stays UTF-8,
  // which holds all it held, and its mark says how to read it.
  writeFile("list.csv", crlf({"Name", "apple"}));
  test::typeInto(box("txtDbfilename"), "list.csv");
  QTest::keyClick(list("cboEncoding"), Qt::Key_Up);
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(readFile("folimar.ini"), test::kBom + settingsFile("list.csv", " 1 ", "tpl.html", "page.html", "$$$.log") +
                                         crlf({"encoding = CP932"}));
  open();
  EXPECT_EQ(list("cboEncoding")->currentText(), u"シフトJIS (CP932)"_s);
}

// The escape box sits in room no other control takes, inside the window, below the buttons, and a
// screen reader names it by its caption.
TEST_F(FrmSettingTest, EscapeBoxSitsInFreeRoom) {
  open();
  auto* escape = control<QCheckBox>(*window, "chkEscape");
  EXPECT_EQ(escape->geometry(), test::fromTwips(120, 4500, 1935, 270));
  EXPECT_EQ(escape->text(), u"HTML エスケープ"_s);
  EXPECT_EQ(escape->accessibleName(), escape->text());
  EXPECT_TRUE(window->rect().contains(escape->geometry()));
  for (QWidget* other : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == escape) continue;
    SCOPED_TRACE(other->objectName().toStdString());
    EXPECT_FALSE(other->geometry().intersects(escape->geometry()));
  }
}

// The list page button sits in room no other control takes, inside the window; the controls that
// were there before it keep their places (ControlsSitWhereTheLayoutPutsThem).
TEST_F(FrmSettingTest, ListButtonSitsInFreeRoomAndOpensTheListWindowOnce) {
  writeFile("folimar.ini", crlf({"lstfilename = stored.html"}));
  open();
  auto* list = button("cmdList");
  EXPECT_EQ(list->geometry(), test::fromTwips(3120, 60, 1575, 375));
  EXPECT_EQ(list->text(), u"一覧ページ設定"_s);
  EXPECT_TRUE(window->rect().contains(list->geometry()));
  for (QWidget* other : window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other == list) continue;
    SCOPED_TRACE(other->objectName().toStdString());
    EXPECT_FALSE(other->geometry().intersects(list->geometry()));
  }
  auto openListWindows = [] {
    std::vector<gui::FrmList*> found;
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* l = qobject_cast<gui::FrmList*>(w); l && l->isVisible()) found.push_back(l);
    return found;
  };
  QTest::mouseClick(list, Qt::LeftButton);
  QTest::mouseClick(list, Qt::LeftButton);
  ASSERT_EQ(openListWindows().size(), 1u);
  EXPECT_EQ(control<QLineEdit>(*openListWindows()[0], "txtLstfilename")->text(), "stored.html");
  EXPECT_FALSE(openListWindows()[0]->isModal());
}

// The box shows the stored choice; a file without the entry stays without it while the box stays
// off, and ticking the box escapes the run's values and stores the choice.
TEST_F(FrmSettingTest, EscapeBoxShowsAndStoresTheChoice) {
  const std::pair<std::string, bool> cases[] = {
      {"; no escape line", false}, {"escape = none", false}, {"escape = ", false},
      {"escape = html", true},     {"escape = HTML", true},  {"escape = yes", false},
  };
  for (const auto& [line, ticked] : cases) {
    SCOPED_TRACE(line);
    writeFile("folimar.ini", crlf({line}));
    open();
    EXPECT_EQ(control<QCheckBox>(*window, "chkEscape")->isChecked(), ticked);
  }

  const std::string stored = settingsFile("list.csv", " 1 ", "tpl.html", "page.html", "$$$.log");
  writeFile("folimar.ini", stored);
  writeFile("list.csv", crlf({"Name", "a<b&c"}));
  writeFile("tpl.html", crlf({"<p><%1></p>"}));
  open();
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(readFile("page.html"), crlf({"<p>a<b&c</p>"}));
  EXPECT_EQ(readFile("folimar.ini"), stored);

  open();
  QTest::mouseClick(control<QCheckBox>(*window, "chkEscape"), Qt::LeftButton);
  ASSERT_TRUE(control<QCheckBox>(*window, "chkEscape")->isChecked());
  ASSERT_TRUE(pressStart());
  EXPECT_EQ(readFile("page.html"), crlf({"<p>a&lt;b&amp;c</p>"}));
  EXPECT_EQ(readFile("folimar.ini"), stored + crlf({"escape = html"}));
  open();
  EXPECT_TRUE(control<QCheckBox>(*window, "chkEscape")->isChecked());
}

TEST_F(FrmSettingTest, WindowIsFixedWithCloseBoxOnly) {
  open();
  test::expectFixedWindow(*window, "frmSetting", u"FOLIMAR 設定"_s, 4815, 4860);
}

TEST_F(FrmSettingTest, BoxesHaveNoLengthLimit) {
  open();
  QString longName = QString(40000, 'x') + ".csv";
  box("txtDbfilename")->setText(longName);
  EXPECT_EQ(box("txtDbfilename")->text(), longName);
}

TEST_F(FrmSettingTest, ExtextOpensOnceAndComesBackAsItWas) {
  writeFile("folimar.ini", crlf({"exfilename(2) = stored.txt"}));
  open();
  QTest::mouseClick(button("cmdExtext"), Qt::LeftButton);
  std::vector<FrmExtext*> first = openExtextWindows();
  ASSERT_EQ(first.size(), 1u);
  auto* slot2 = control<QLineEdit>(*first[0], "txtExtextfile1");
  EXPECT_EQ(slot2->text(), "stored.txt");
  test::typeInto(slot2, "edited.txt");
  // Both windows stay usable: the new one is not modal.
  EXPECT_FALSE(first[0]->isModal());
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  writeFile("folimar.ini", crlf({"exfilename(2) = changed.txt"}));
  QTest::mouseClick(button("cmdExtext"), Qt::LeftButton);
  std::vector<FrmExtext*> again = openExtextWindows();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0], first[0]);
  EXPECT_EQ(slot2->text(), "edited.txt");
}

TEST_F(FrmSettingTest, ExtextOpensAfreshOnceClosed) {
  writeFile("folimar.ini", crlf({"exfilename(1) = first.txt"}));
  open();
  QTest::mouseClick(button("cmdExtext"), Qt::LeftButton);
  ASSERT_EQ(openExtextWindows().size(), 1u);
  QPointer<FrmExtext> closed = openExtextWindows()[0];
  closed->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(closed.isNull());

  writeFile("folimar.ini", crlf({"exfilename(1) = second.txt"}));
  QTest::mouseClick(button("cmdExtext"), Qt::LeftButton);
  ASSERT_EQ(openExtextWindows().size(), 1u);
  EXPECT_EQ(control<QLineEdit>(*openExtextWindows()[0], "txtExtextfile0")->text(), "second.txt");
}

TEST_F(FrmSettingTest, SavingReplacementTextsLeavesTheBoxesAndTheNextStartAlone) {
  writeFile("folimar.ini", settingsFile("stored.csv", " 1 ", "tpl.html", "page.html", ""));
  writeFile("typed.csv", crlf({"Name", "apple"}));
  writeFile("tpl.html", crlf({"<%1>"}));
  open();
  test::typeInto(box("txtDbfilename"), "typed.csv");
  QTest::mouseClick(button("cmdExtext"), Qt::LeftButton);
  ASSERT_EQ(openExtextWindows().size(), 1u);
  QTest::mouseClick(control<QPushButton>(*openExtextWindows()[0], "cmdOk"), Qt::LeftButton);

  EXPECT_EQ(readFile("folimar.ini"), settingsFile("stored.csv", " 1 ", "tpl.html", "page.html", ""));
  EXPECT_EQ(boxTexts(), QStringList({"typed.csv", "1", "tpl.html", "page.html", ""}));

  ASSERT_TRUE(pressStart());
  EXPECT_EQ(readFile("page.html"), crlf({"apple"}));
  EXPECT_EQ(readFile("folimar.ini"), settingsFile("typed.csv", " 1 ", "tpl.html", "page.html", "$$$.log"));
}

TEST_F(FrmSettingTest, ProgramEndsWhenItsLastWindowCloses) {
  open();
  ASSERT_TRUE(test::showActive(*window));
  QTest::mouseClick(button("cmdExtext"), Qt::LeftButton);
  ASSERT_EQ(openExtextWindows().size(), 1u);
  QPointer<FrmExtext> extext = openExtextWindows()[0];

  // The settings window closes first; the event loop must still be running afterwards, and
  // end by itself when the replacement-text window closes too.
  bool runningAfterFirstClose = false;
  QTimer::singleShot(0, window.get(), [&] { window->close(); });
  QTimer::singleShot(50, extext.data(), [&] {
    runningAfterFirstClose = true;
    EXPECT_TRUE(extext->isVisible());
    extext->close();
  });
  QTimer giveUp;
  giveUp.setSingleShot(true);
  bool gaveUp = false;
  QObject::connect(&giveUp, &QTimer::timeout, [&] {
    gaveUp = true;
    QCoreApplication::quit();
  });
  giveUp.start(5000);
  QApplication::exec();

  EXPECT_TRUE(runningAfterFirstClose);
  EXPECT_FALSE(gaveUp);
  EXPECT_TRUE(desktop.events.empty());
}

}  // namespace
}  // namespace folimar
