// Files in the other encoding than the one chosen: in code page 932 a UTF-8 byte-order mark is
// refused before anything is written, and a database whose first line is UTF-8 is warned about.
#include "convert/encodingcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "convert/checkrun.h"
#include "convert/platform.h"
#include "convert/startconvert.h"
#include "support/cp932.h"
#include "support/failuremessage.h"
#include "support/folders.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
#include "support/tempdir.h"
#include "support/utf8.h"
#include "text/codepage.h"

namespace folimar {
namespace {

using test::crlf;
using test::fileExists;
using test::filesIn;
using test::kBom;
using test::kHyo;
using test::kSo;
using test::readFile;
using test::RecordingPlatform;
using test::TempDir;
using test::WarningBox;
using test::writeFile;

const std::string kShohinCsv8 = "\xE5\x95\x86\xE5\x93\x81,\xE4\xBE\xA1\xE6\xA0\xBC";  // 商品,価格 in UTF-8
const std::string kShohinCsv = "\x8F\xA4\x95\x69,\x89\xBF\x8A\x69";                   // 商品,価格 in code page 932

// A database, a template and a replacement-text file in code page 932, and the settings file that
// names the replacement text.
void writeKit() {
  writeFile("list.csv", crlf({kShohinCsv, kSo + ",120"}));
  writeFile("tpl.html", crlf({"<p>[[m]]<%1></p>"}));
  writeFile("m.txt", crlf({"[[m]]", kHyo}));
  writeFile("folimar.ini", crlf({"exfilename(1) = m.txt"}));
}

TEST(EncodingCheckTest, ByteOrderMarkInCodePage932IsRefusedBeforeAnythingIsWritten) {
  struct Case {
    const char* file;
    std::string named;
  };
  const Case cases[] = {
      {"list.csv", "データベース「list.csv」"},
      {"tpl.html", "テンプレート「tpl.html」"},
      {"m.txt", "置換テキストファイル「m.txt」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    TempDir dir;
    writeKit();
    writeFile(c.file, kBom + readFile(c.file));
    const std::string ini = readFile("folimar.ini");
    std::set<std::string> before = filesIn(dir.path());
    RecordingPlatform platform;

    std::string message = test::failureMessage(
        test::runConversion({u"list.csv", u"2", u"tpl.html", u"p<%0>.html", u"run.log"}, platform));

    EXPECT_NE(message.find(c.named + " は UTF-8 の BOM"), std::string::npos) << message;
    EXPECT_NE(message.find("「UTF-8」を選んで"), std::string::npos) << message;
    // How the choice is made is the faces' to say.
    EXPECT_EQ(message.find("--encoding"), std::string::npos) << message;
    EXPECT_EQ(filesIn(dir.path()), before) << "no log, no page";
    EXPECT_EQ(readFile("folimar.ini"), ini);
    EXPECT_TRUE(platform.warnings.empty());
  }
}

// A template known only once a record names it is refused when that record opens it, before its
// page is made.
TEST(EncodingCheckTest, ByteOrderMarkOfATemplateNamedByARecordStopsAtThatRecord) {
  TempDir dir;
  writeFile("list.csv", crlf({"Tpl", "a.html", "b.html"}));
  writeFile("a.html", crlf({"A"}));
  writeFile("b.html", kBom + crlf({"B"}));
  RecordingPlatform platform;
  std::string message =
      test::failureMessage(test::runConversion({u"list.csv", u"1", u"<%1>", u"p<%0>.html", u""}, platform));
  EXPECT_NE(message.find("テンプレート「b.html」 は UTF-8 の BOM"), std::string::npos) << message;
  EXPECT_EQ(readFile("p1.html"), crlf({"A"}));
  EXPECT_FALSE(fileExists("p2.html"));
}

TEST(EncodingCheckTest, Utf8FirstLineIsWarnedAboutAndTheRunGoesOn) {
  struct Case {
    const char* name;
    std::string firstLine;
    std::u16string encoding;
    bool warned;
  };
  const Case cases[] = {
      {"Utf8", kShohinCsv8, u"", true},
      {"Utf8BeyondU+FFFF", "Name," + test::kSmile8, u"CP932", true},
      {"Ascii", "Name,Price", u"", false},
      // Code page 932 text, trail bytes "\" among them, is no UTF-8.
      {"CodePage932", kShohinCsv + "," + kSo + kHyo, u"", false},
      {"HalfWidthKatakana", "\xB1\xB2\xC3\xDE", u"", false},
      // Only the first line counts.
      {"Utf8OnTheSecondLine", "Name\r\n" + kShohinCsv8, u"", false},
      {"ChosenUtf8", kShohinCsv8, u"UTF-8", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("list.csv", c.firstLine + "\r\napple\r\n");
    writeFile("tpl.html", crlf({"<%1>"}));
    RecordingPlatform platform;
    Entries entries{u"list.csv", u"1", u"tpl.html", u"p<%0>.html", u"", c.encoding};

    Outcome outcome = test::runConversion(entries, platform);

    EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
    std::vector<WarningBox> expected;
    if (c.warned) {
      expected.push_back(
          {u"文字コードの確認",
           u"データベース「list.csv」 の 1 行目は UTF-8 で書かれているようです。シフト JIS（CP932）として"
           u"読むと文字化けします。UTF-8 のファイルなら、文字コードに「UTF-8」を選んでください"});
    }
    EXPECT_EQ(platform.warnings, expected);
    EXPECT_TRUE(fileExists("p1.html"));
  }
}

// Records what the settings file held when each warning came.
class SettingsAtWarning final : public Platform {
public:
  void showWarning(const std::u16string& title, const std::u16string& text) override {
    warnings.push_back({title, text});
    settings.push_back(readFile("folimar.ini"));
  }
  std::vector<WarningBox> warnings;
  std::vector<std::string> settings;
};

// A settings file without a byte-order mark is read as code page 932; when its text reads as UTF-8
// the names come out garbled, and the user is told before a run saves them, and by a check.
TEST(EncodingCheckTest, Utf8SettingsFileWithoutAMarkIsWarnedAboutBeforeItIsSaved) {
  struct Case {
    const char* name;
    std::string settings;
    bool warned;
  };
  const Case cases[] = {
      {"Utf8", crlf({"dbfilename = list.csv", "' " + kShohinCsv8}), true},
      {"Utf8BeyondU+FFFF", crlf({"temfilename = tpl.html", "' " + test::kYoshi8}), true},
      {"Utf8WithAMark", kBom + crlf({"dbfilename = list.csv", "' " + kShohinCsv8}), false},
      {"Ascii", crlf({"dbfilename = list.csv"}), false},
      // Code page 932 text, its trail bytes "\" among them, is no UTF-8.
      {"CodePage932", crlf({"dbfilename = list.csv", "' " + kShohinCsv + kSo + kHyo}), false},
  };
  const std::u16string warning =
      u"設定ファイル「folimar.ini」 には BOM（バイトオーダーマーク）がないため、シフト JIS（CP932）として読みましたが、"
      u"UTF-8 で書かれているようです。名前が文字化けしていないか確かめてください。"
      u"UTF-8 のファイルなら、先頭に BOM を付けて保存してください（BOM があれば UTF-8 として読みます）";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("list.csv", crlf({"Name", "apple"}));
    writeFile("tpl.html", crlf({"<%1>"}));
    writeFile("folimar.ini", c.settings);
    SettingsAtWarning platform;
    Entries entries{u"list.csv", u"1", u"tpl.html", u"p<%0>.html", u""};

    Outcome outcome = test::runConversion(entries, platform, SaveEntries::Yes);

    EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
    std::vector<WarningBox> expected;
    if (c.warned) expected.push_back({u"文字コードの確認", warning});
    EXPECT_EQ(platform.warnings, expected);
    for (const std::string& settings : platform.settings) EXPECT_EQ(settings, c.settings) << "warned before saving";

    std::vector<std::string> lines = test::runCheck(entries).problems.lines();
    bool listed = std::find(lines.begin(), lines.end(), "警告: " + codepage::toUtf8(warning)) != lines.end();
    EXPECT_EQ(listed, c.warned);
  }
}

}  // namespace
}  // namespace folimar
