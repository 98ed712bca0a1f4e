#include "convert/checkrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/folders.h"
#include "support/recording_platform.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::readFile;
using test::TempDir;
using test::writeFile;

// A settings file that names m.txt as the first replacement-text file.
const std::string kIniWithBlock = "exfilename(1) = m.txt\r\n";

struct Case {
  const char* name;
  std::map<std::string, std::string> files;
  Entries entries;
  std::vector<std::string> lines;
};

std::string joined(const std::vector<std::string>& lines) {
  std::string out;
  for (const std::string& line : lines) out += line + "\n";
  return out;
}

void writeFiles(const std::map<std::string, std::string>& files) {
  for (const auto& [name, bytes] : files) {
    std::filesystem::path path(name);
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path());
    writeFile(path, bytes);
  }
}

// Each kind of problem once, with the line that names it: where, and what to change.
TEST(CheckrunTest, EachProblemKindGivesItsLine) {
  const std::string twoItems = "id,name\r\nA1,apple\r\n";
  const Case cases[] = {
      // Errors: what would make the conversion fail.
      {"guard-empty", {{"db.csv", "id,cat\r\nA7,\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"item/<%2>/<%1>.html", u""},
       {"エラー: パターン「item/<%2>/<%1>.html」 から展開したファイル名「item//A7.html」 が、パターンの示すフォルダー「item/」の外を指しています：名前の部分が空です（「item/」の直後が「/」）。フォルダー名になるデータベースの項目が空でないか確かめてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"guard-climbs", {{"db.csv", "id,cat\r\nA7,..\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"item/<%2>/../../<%1>.html", u""},
       {"エラー: パターン「item/<%2>/../../<%1>.html」 から展開したファイル名「item/../../../A7.html」 が、パターンの示すフォルダー「item/」の外を指しています：「..」でフォルダーの上に出ます。データベースの値で「..」は使えません（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"guard-absolute", {{"db.csv", "id,cat\r\n/tmp/A7,x\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: パターン「<%1>.html」 から展開したファイル名「/tmp/A7.html」 が、パターンの示す作業フォルダーの外を指しています：「/」で始まる絶対パスです。データベースの値で絶対パスは使えません（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-over-input", {{"db.csv", twoItems}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"d<%1*0>b.csv", u""},
       {"エラー: 出力ファイル「db.csv」 は、この変換が読むデータベース「db.csv」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-is-folder", {{"db.csv", twoItems}, {"t.html", "x\r\n"}, {"A1.html/kept.txt", "x"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 出力ファイル「A1.html」 を作成できません（フォルダーです）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-name-empty", {{"db.csv", "id,name\r\n,apple\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>", u""},
       {"エラー: 出力ファイル名が空のため、ファイルを作成できません（パターン「<%1>」）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"log-over-input", {{"db.csv", twoItems}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u"t.html"},
       {"エラー: 変換ログ「t.html」 は、この変換が読むテンプレート「t.html」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）",
        "エラー: テンプレート「t.html」 は変換ログ「t.html」 と同じファイルです（テンプレートとして読めません）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"template-missing", {{"db.csv", twoItems}}, {u"db.csv", u"2", u"<%1>.tpl", u"<%1>.html", u""},
       {"エラー: テンプレート「A1.tpl」 がありません（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"block-file-missing", {{"folimar.ini", kIniWithBlock}, {"db.csv", twoItems}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 「m.txt」 を開けません（ファイルまたはフォルダーがありません）（folimar.ini の exfilename(1)）"}},
      {"marker-empty", {{"folimar.ini", kIniWithBlock}, {"m.txt", "\r\nblock\r\n"}, {"db.csv", twoItems}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 置換テキストファイル「m.txt」 の 1 行目が空です（1 行目は目印です。テンプレートに書いた目印をその行に書いてください）（folimar.ini の exfilename(1)）"}},
      {"marker-lf", {{"folimar.ini", kIniWithBlock}, {"m.txt", "@@M\nblock\n"}, {"db.csv", twoItems}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 置換テキストファイル「m.txt」 の目印に LF があるため、目印が見つかりません（改行を CR LF にして保存してください）（folimar.ini の exfilename(1)）"}},
      {"tag-index", {{"db.csv", twoItems}, {"t.html", "a\r\n<%101>\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 制御タグ「<%101>」 の番号が範囲外です（0～100 が使えます）（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 2 行目）"}},
      {"tag-unclosed", {{"db.csv", twoItems + "B2,pear\r\n"}, {"t.html", "<h1><%2\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 制御タグ「<%2」 に閉じる「>」がありません（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"expansion-bound", {{"db.csv", "id,name\r\nA1,<%2>\r\n"}, {"t.html", "<%2>\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 制御タグ「<%2>」 の値が制御タグを含み、展開が終わりません。制御タグを含むデータベースの値を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"database-ends", {{"db.csv", "a,b\r\n1\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"p<%0>.html", u""},
       {"警告: レコードの最後の項目が行末と揃いません（この行の項目は 1 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）",
        "エラー: 「db.csv」 の終わりを越えて項目を読もうとしました（レコードの途中でファイルが終わっています）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      // Warnings: what the conversion would carry out without a word.
      {"count-more", {{"db.csv", "a,b,c\r\n1,2,3\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"p<%0>.html", u""},
       {"警告: 見出しの行の項目は 3 個ですが、フィールド数は 2 です：フィールド数を 3 にしてください（データベース「db.csv」 の見出しレコード）",
        "警告: レコードの最後の項目が行末と揃いません（この行の項目は 3 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"count-fewer", {{"db.csv", "a,b\r\n1,2\r\n3\r\n4,5\r\n6,7\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"p<%0>.html", u""},
       {"警告: レコードの最後の項目が行末と揃いません（この行の項目は 1 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 2、ログの DB Line: 3）",
        "警告: レコードの最後の項目が行末と揃いません（この行の項目は 2 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 3、ログの DB Line: 4）",
        "警告: レコードの最後の項目が行末と揃いません（この行の項目は 2 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 4、ログの DB Line: 5）",
        "エラー: 「db.csv」 の終わりを越えて項目を読もうとしました（レコードの途中でファイルが終わっています）（データベース「db.csv」 のレコード 4、ログの DB Line: 5）"}},
      {"duplicate-page", {{"db.csv", twoItems + "B2,pear\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1*0>same.html", u""},
       {"警告: 出力ファイル「same.html」 はレコード 1 とレコード 2 が書きます（後のレコードが上書きします）。出力ファイル名のパターンを直してください（データベース「db.csv」 のレコード 2、ログの DB Line: 3）"}},
      {"empty-part", {{"db.csv", "id,cat\r\nA7,\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"item/<%1>/<%2>/p.html", u""},
       {"警告: パターン「item/<%1>/<%2>/p.html」 から展開した名前「item/A7//p.html」 に空の部分があります：名前になるデータベースの項目が空でないか確かめてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"width-cuts", {{"db.csv", "id,price\r\nA1,1650\r\n"}, {"t.html", "<%2*3>\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%2*3>」 が値「1650」 を 3 桁に切ります：桁数を 4 以上にしてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"not-a-number", {{"db.csv", "id,price\r\nA1,\"1,200\"\r\n"}, {"t.html", "<%2+100>\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%2+100>」 の値「1,200」 は数として読み切れません（1 として計算します）。半角の数字だけにしてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"tag-holds-open", {{"db.csv", twoItems}, {"t.html", "<h1><%2</h1>\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%2</h1>」 の「>」の前に「<」があります：タグを「>」で閉じてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"marker-unused", {{"folimar.ini", kIniWithBlock}, {"m.txt", "@@M\r\nblock\r\n"}, {"db.csv", twoItems}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 置換テキストファイル「m.txt」 の目印「@@M」 を含むテンプレートの行がありません：目印かテンプレートを直してください"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFiles(c.files);
    CheckReport report = checkrun(c.entries);
    EXPECT_EQ(joined(report.problems.lines()), joined(c.lines));
  }
}


TEST(CheckrunTest, CleanRunGivesNoLineAndItsSummary) {
  TempDir dir;
  writeFiles({{"folimar.ini", kIniWithBlock},
              {"m.txt", "@@M\r\n<ul><li><%2></li></ul>\r\n"},
              {"db.csv", "id,name,price\r\nA1,apple,120\r\n\"B2\",\"pear, ripe\",-5\r\n"},
              {"t.html", "<h1><&2>: <%2></h1>\r\n<p>@@M</p>\r\n<%3+10> <%1*2>\r\n"}});
  CheckReport report = checkrun({u"db.csv", u"3", u"t.html", u"p<%0*3>.html", u""});
  EXPECT_EQ(joined(report.problems.lines()), "");
  EXPECT_EQ(checkSummary(report), "レコード 2、書き出すページ 2、エラー 0、警告 0");
}

// Values a browser would read as HTML are told once per column, with how many records hold them
// and the first: unescaped, any "<" or "&"; escaped, what looks meant as HTML, where "!" would help.
TEST(CheckrunTest, ValuesReadAsHtmlAreToldOncePerColumn) {
  const std::string db = "Name,Note,Plain,Price\r\n"
                         "<b>bold</b> cup,&copy; 5 < 10 & 3 > 2,a,500\r\n"
                         "<script>alert('xss')</script>,off <%4-100> yen,b,300\r\n"
                         "mug,&amp;,c<,100\r\n";
  const std::string where = "（最初はデータベース「db.csv」 のレコード ";
  const std::string unescaped = "に、ブラウザーが HTML として読む文字（<、&）か、展開される制御タグがあります：値を文字のまま見せるには HTML エスケープを html にしてください（--escape html）";
  const std::string escaped = "が HTML のように見えます（<b>、<br>、&amp; など）が、エスケープされて文字のまま表示されます：HTML として入れるなら、その列のタグの番号の後に「!」を付けてください";
  const struct {
    const char* name;
    std::string templ;
    std::u16string escape;
    std::vector<std::string> lines;
  } cases[] = {
      {"unescaped", "<%1><%1> <%2>\r\n<%2> <%4+1> <%4>\r\n", u"none",
       {"警告: 列 1 の値 2 件" + unescaped + where + "1、ログの DB Line: 2）",
        "警告: 列 2 の値 3 件" + unescaped + where + "1、ログの DB Line: 2）"}},
      {"unescaped-marked-alike", "<%1!> <%2!> <%3!>\r\n", u"",
       {"警告: 列 1 の値 2 件" + unescaped + where + "1、ログの DB Line: 2）",
        "警告: 列 2 の値 3 件" + unescaped + where + "1、ログの DB Line: 2）",
        "警告: 列 3 の値 1 件" + unescaped + where + "3、ログの DB Line: 4）"}},
      {"escaped", "<%1> <%2> <%3> <%4-1>\r\n", u"html",
       {"警告: 列 1 の値 2 件" + escaped + "（<%1!>）" + where + "1、ログの DB Line: 2）",
        "警告: 列 2 の値 2 件" + escaped + "（<%2!>）" + where + "1、ログの DB Line: 2）"}},
      {"escaped-marked", "<%1!> <%2> <%2!>\r\n", u"html",
       {"警告: 列 2 の値 2 件" + escaped + "（<%2!>）" + where + "1、ログの DB Line: 2）"}},
      {"escaped-nothing-meant", "<%3> <%4>\r\n", u"html", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFiles({{"db.csv", db}, {"t.html", c.templ}});
    Entries entries{u"db.csv", u"4", u"t.html", u"p<%0>.html", u""};
    entries.escape = c.escape;
    CheckReport report = checkrun(entries);
    EXPECT_EQ(joined(report.problems.lines()), joined(c.lines));
  }
}

// The project's golden case converts without a problem, so its check finds none.
TEST(CheckrunTest, GoldenCaseHasNoProblem) {
  TempDir dir;
  const std::filesystem::path data = test::dataDir("convert") / "pagegen" / "two-records";
  std::filesystem::copy_file(data / "goods.csv", "goods.csv");
  std::filesystem::copy_file(data / "page.tpl", "page.tpl");
  CheckReport report = checkrun({u"goods.csv", u"3", u"page.tpl", u"page<%0*3>.html", u"run.log"});
  EXPECT_EQ(joined(report.problems.lines()), "");
  EXPECT_EQ(checkSummary(report), "レコード 2、書き出すページ 2、エラー 0、警告 0");
}

// Past the first lines of a kind only a count is kept; the bound on page names is told once.
TEST(CheckrunTest, ManyProblemsOfAKindAreSummedUp) {
  TempDir dir;
  std::string db = "id\r\n";
  for (std::size_t i = 0; i < Problems::kShownPerKind + 6; ++i) db += "x\r\n";
  writeFiles({{"db.csv", db}, {"t.html", "x\r\n"}});

  CheckReport report = checkrun({u"db.csv", u"1", u"t.html", u"<%1>.html", u""});
  std::vector<std::string> lines = report.problems.lines();
  ASSERT_EQ(lines.size(), Problems::kShownPerKind + 1);
  EXPECT_EQ(lines.back(), "  …ほか 5 件");
  EXPECT_EQ(report.problems.warnings(), Problems::kShownPerKind + 5);

  // Failures of the run are counted by their message, so one kind does not hide another.
  std::string refused = "id,cat\r\n";
  for (std::size_t i = 0; i < Problems::kShownPerKind + 2; ++i) refused += "A" + std::to_string(i) + ",\r\n";
  writeFiles({{"refused.csv", refused + "B,x\r\n"}, {"A.tpl", "x\r\n"}});
  CheckReport mixed = checkrun({u"refused.csv", u"2", u"<%1*1>.tpl", u"item/<%2>/<%1>.html", u""});
  std::vector<std::string> mixedLines = mixed.problems.lines();
  ASSERT_EQ(mixedLines.size(), Problems::kShownPerKind + 2);
  EXPECT_EQ(mixedLines[Problems::kShownPerKind], "  …ほか 2 件");
  EXPECT_EQ(mixedLines.back(),
            "エラー: テンプレート「B.tpl」 がありません（データベース「refused.csv」 のレコード 23、ログの DB Line: 24）");

  CheckReport bounded = checkrun({u"db.csv", u"1", u"t.html", u"<%0>.html", u""}, 3);
  EXPECT_EQ(joined(bounded.problems.lines()),
            "警告: 出力ファイル名が 3 を超えたため、これより後のレコードのページ名の重複は確かめていません"
            "（データベース「db.csv」 のレコード 4、ログの DB Line: 5）\n");
}

using Snapshot = std::map<std::string, std::pair<std::string, std::filesystem::file_time_type>>;

Snapshot snapshot() {
  Snapshot files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
    std::string name = entry.path().string();
    if (entry.is_directory()) files[name] = {"(folder)", entry.last_write_time()};
    else files[name] = {readFile(entry.path()), entry.last_write_time()};
  }
  return files;
}

// Errors and warnings alike, with pages and a log of an earlier run in place: the folder is as it
// was, and a missing settings file stays missing.
TEST(CheckrunTest, WritesNothing) {
  TempDir dir;
  writeFiles({{"db.csv", "id,cat\r\nA1,\r\nA2,x\r\nA2,y\r\n"},
              {"t.html", "<%2*0>\r\n<%9+1>\r\n<%1\r\n"},
              {"out/A2/p.html", "old page\r\n"},
              {"$$$.log", "old log\r\n"}});
  Snapshot before = snapshot();

  CheckReport report = checkrun({u"db.csv", u"2", u"t.html", u"out/<%1>/<%2>/p.html", u""});

  EXPECT_GT(report.problems.errors(), 0u);
  EXPECT_GT(report.problems.warnings(), 0u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(test::fileExists("folimar.ini"));
}

// Whatever a check without errors lets through, the conversion carries out: over many small
// runs made of the values and tags that cause problems, none that the check passed fails.
TEST(CheckrunTest, ConversionNeverFailsWhereTheCheckFoundNoError) {
  const std::vector<std::string> values = {"A1", "", "..", "/tmp", "1,200", "<%1>", "a<b", "12", "t.html", "db.csv"};
  const std::vector<std::string> patterns = {"<%1>.html", "p<%0>.html", "o/<%2>/<%1>.html", "<%2>", "same.html"};
  const std::vector<std::string> lines = {"<%1>", "<%2*2>", "<%3+1>", "<%2</b>", "<%101>", "<&1>", "<%1", "@@M"};
  std::mt19937 random(18);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  int passed = 0;
  for (int run = 0; run < 150; ++run) {
    SCOPED_TRACE(run);
    TempDir dir;
    std::string db;
    for (int record = 0; record < 4; ++record) {
      int items = 1 + static_cast<int>(random() % 3);
      for (int i = 0; i < items; ++i) db += (i ? "," : "") + pick(values);
      db += "\r\n";
    }
    std::string tpl = pick(lines) + "\r\n" + pick(lines) + "\r\n";
    writeFiles({{"db.csv", db}, {"t.html", tpl}});
    if (random() % 2) writeFiles({{"folimar.ini", kIniWithBlock}, {"m.txt", "@@M\r\n<%1>\r\n"}});
    Entries entries{u"db.csv", codepage::fromUtf8(std::to_string(1 + random() % 3)), u"t.html",
                    codepage::fromUtf8(pick(patterns)), u""};
    CheckReport report = checkrun(entries);
    SCOPED_TRACE(db + "|" + tpl + "|" + joined(report.problems.lines()));
    if (report.problems.errors() > 0) continue;
    ++passed;
    test::RecordingPlatform platform;
    EXPECT_NO_THROW({
      Outcome outcome = startconvert(entries, platform, SaveEntries::No);
      EXPECT_EQ(outcome.kind, Outcome::Kind::Done);
      EXPECT_EQ(outcome.pagesWritten, report.pages);
    });
  }
  // The cases must reach the conversion often enough to say something.
  EXPECT_GT(passed, 20);
}

}  // namespace
}  // namespace folimar
