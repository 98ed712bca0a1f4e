#include "convert/checkrun.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "support/folders.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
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

// あ in code page 932.
const std::string kA = "\x82\xa0";

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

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
      {"guard-empty",
       {{"db.csv", "id,cat\r\nA7,\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"item/<%2>/<%1>.html", u""},
       {"エラー: パターン「item/<%2>/<%1>.html」 から展開したファイル名「item//A7.html」 が、パターンの示すフォルダー「item/」の外を指しています：名前の部分が空です（「item/」の直後が「/」）。フォルダー名になるデータベースの項目が空でないか確かめてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"guard-climbs",
       {{"db.csv", "id,cat\r\nA7,..\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"item/<%2>/../../<%1>.html", u""},
       {"エラー: パターン「item/<%2>/../../<%1>.html」 から展開したファイル名「item/../../../A7.html」 が、パターンの示すフォルダー「item/」の外を指しています：「..」でフォルダーの上に出ます。データベースの値で「..」は使えません（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"guard-absolute",
       {{"db.csv", "id,cat\r\n/tmp/A7,x\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: パターン「<%1>.html」 から展開したファイル名「/tmp/A7.html」 が、パターンの示す作業フォルダーの外を指しています：「/」で始まる絶対パスです。データベースの値で絶対パスは使えません（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-over-input",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"d<%1*0>b.csv", u""},
       {"エラー: 出力ファイル「db.csv」 は、この変換が読むデータベース「db.csv」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-is-folder",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}, {"A1.html/kept.txt", "x"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 出力ファイル「A1.html」 を作成できません（フォルダーです）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-name-empty",
       {{"db.csv", "id,name\r\n,apple\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>", u""},
       {"エラー: 出力ファイル名が空のため、ファイルを作成できません（パターン「<%1>」）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"log-over-input",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u"t.html"},
       {"エラー: 変換ログ「t.html」 は、この変換が読むテンプレート「t.html」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）",
        "エラー: テンプレート「t.html」 は変換ログ「t.html」 と同じファイルです（テンプレートとして読めません）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"log-folder-missing",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u"nodir/run.log"},
       {"エラー: 「nodir/run.log」 を作成できません（ファイルまたはフォルダーがありません）（変換ログファイル名）"}},
      {"log-is-folder",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}, {"logs/kept.txt", "x"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u"logs"},
       {"エラー: 「logs」 を作成できません（フォルダーです）（変換ログファイル名）"}},
      {"log-under-file",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}, {"afile", "x"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u"afile/run.log"},
       {"エラー: 「afile/run.log」 を作成できません（途中の名前がフォルダーではありません）（変換ログファイル名）"}},
      {"page-over-log-not-made",
       {{"db.csv", "id,name\r\nA1,apple\r\nrun.log,pear\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>", u"run.log"},
       {"エラー: 出力ファイル「run.log」 は、この変換が読む変換ログ「run.log」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）（データベース「db.csv」 のレコード 2、ログの DB Line: 3）"}},
      {"page-over-log-through-folder",
       {{"db.csv", "id,name\r\nA1,../run.log\r\n"}, {"t.html", "x\r\n"}, {"sub/A1/kept.txt", "x"}},
       {u"db.csv", u"2", u"t.html", u"sub/<%1>/<%2>", u"sub/run.log"},
       {"エラー: 出力ファイル「sub/A1/../run.log」 は、この変換が読む変換ログ「sub/run.log」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-under-file",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}, {"afile", "x"}},
       {u"db.csv", u"2", u"t.html", u"afile/<%1>.html", u""},
       {"エラー: 「afile/A1.html」 を作成できません（途中の名前がフォルダーではありません）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-under-file-deeper",
       {{"db.csv", twoItems}, {"t.html", "x\r\n"}, {"out/A1", "x"}},
       {u"db.csv", u"2", u"t.html", u"out/<%1>/p.html", u""},
       {"エラー: 「out/A1/p.html」 を作成できません（途中の名前がフォルダーではありません）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      // A name's length is counted in the bytes the file system is given: three for each あ.
      {"page-part-too-long",
       {{"db.csv", "id,name\r\nA1," + repeated(kA, 84) + "\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"out/<%2>.html/p", u""},
       {"エラー: 「out/" + repeated("あ", 84) +
        ".html/p」 を作成できません（名前が長すぎます）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-part-at-limit",
       {{"db.csv", "id,name\r\nA1," + repeated(kA, 85) + "\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%2>", u""},
       {}},
      {"template-part-too-long",
       {{"db.csv", "id,name\r\nA1," + repeated(kA, 86) + "\r\n"}},
       {u"db.csv", u"2", u"<%2>", u"<%1>.html", u""},
       {"エラー: 「" + repeated("あ", 86) +
        "」 を開けません（名前が長すぎます）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"page-names-a-folder",
       {{"db.csv", "id,name\r\n,apple\r\n.,pear\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"o/<%1>", u""},
       {"エラー: 「o/」 を作成できません（フォルダーです）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）",
        "エラー: 「o/.」 を作成できません（フォルダーです）（データベース「db.csv」 のレコード 2、ログの DB Line: 3）"}},
      // Two records' pages, one where the other needs a folder: the conversion stops at the second.
      {"page-is-earlier-pages-folder", {{"db.csv", "id\r\nA1/x.html\r\nA1\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"1", u"t.html", u"o/<%1>", u""}, {"エラー: 「o/A1」 を作成できません（フォルダーです）：レコード 1 のページがこの名前のフォルダーに入ります。出力ファイル名のパターンを直してください（データベース「db.csv」 のレコード 2、ログの DB Line: 3）"}},
      {"page-inside-earlier-page",
       {{"db.csv", "id\r\nA1\r\nB2\r\nA1/x.html\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"1", u"t.html", u"o/<%1>", u""},
       {"エラー: 「o/A1/x.html」 を作成できません（途中の名前がフォルダーではありません）：途中の「o/A1」 はレコード 1 のページです。出力ファイル名のパターンを直してください（データベース「db.csv」 のレコード 3、ログの DB Line: 4）"}},
      {"template-missing",
       {{"db.csv", twoItems}},
       {u"db.csv", u"2", u"<%1>.tpl", u"<%1>.html", u""},
       {"エラー: テンプレート「A1.tpl」 がありません（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"block-file-missing",
       {{"folimar.ini", kIniWithBlock}, {"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 「m.txt」 を開けません（ファイルまたはフォルダーがありません）（folimar.ini の exfilename(1)）"}},
      {"marker-empty",
       {{"folimar.ini", kIniWithBlock}, {"m.txt", "\r\nblock\r\n"}, {"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 置換テキストファイル「m.txt」 の 1 行目が空です（1 行目は目印です。テンプレートに書いた目印をその行に書いてください）（folimar.ini の exfilename(1)）"}},
      {"marker-lf",
       {{"folimar.ini", kIniWithBlock}, {"m.txt", "@@M\nblock\n"}, {"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 置換テキストファイル「m.txt」 の目印に LF があるため、目印が見つかりません（改行を CR LF にして保存してください）（folimar.ini の exfilename(1)）"}},
      {"tag-index",
       {{"db.csv", twoItems}, {"t.html", "a\r\n<%101>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 制御タグ「<%101>」 の番号が範囲外です（0～100 が使えます）（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 2 行目）"}},
      {"tag-unclosed",
       {{"db.csv", twoItems + "B2,pear\r\n"}, {"t.html", "<h1><%2\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 制御タグ「<%2」 に閉じる「>」がありません（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"expansion-bound",
       {{"db.csv", "id,name\r\nA1,<%2>\r\n"}, {"t.html", "<%2>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"エラー: 制御タグ「<%2>」 の値が制御タグを含み、展開が終わりません。制御タグを含むデータベースの値を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"database-ends",
       {{"db.csv", "a,b\r\n1\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"p<%0>.html", u""},
       {"警告: レコードの最後の項目が行末と揃いません（この行の項目は 1 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）",
        "エラー: 「db.csv」 の終わりを越えて項目を読もうとしました（レコードの途中でファイルが終わっています）（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      // Warnings: what the conversion would carry out without a word.
      {"count-more",
       {{"db.csv", "a,b,c\r\n1,2,3\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"p<%0>.html", u""},
       {"警告: 見出しの行の項目は 3 個ですが、フィールド数は 2 です：フィールド数を 3 にしてください（データベース「db.csv」 の見出しレコード）",
        "警告: レコードの最後の項目が行末と揃いません（この行の項目は 3 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"count-fewer",
       {{"db.csv", "a,b\r\n1,2\r\n3\r\n4,5\r\n6,7\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"p<%0>.html", u""},
       {"警告: レコードの最後の項目が行末と揃いません（この行の項目は 1 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 2、ログの DB Line: 3）",
        "警告: レコードの最後の項目が行末と揃いません（この行の項目は 2 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 3、ログの DB Line: 4）",
        "警告: レコードの最後の項目が行末と揃いません（この行の項目は 2 個、フィールド数は 2）：行の項目数かフィールド数を直してください（データベース「db.csv」 のレコード 4、ログの DB Line: 5）",
        "エラー: 「db.csv」 の終わりを越えて項目を読もうとしました（レコードの途中でファイルが終わっています）（データベース「db.csv」 のレコード 4、ログの DB Line: 5）"}},
      {"duplicate-page",
       {{"db.csv", twoItems + "B2,pear\r\n"}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1*0>same.html", u""},
       {"警告: 出力ファイル「same.html」 はレコード 1 とレコード 2 が書きます（後のレコードが上書きします）。出力ファイル名のパターンを直してください（データベース「db.csv」 のレコード 2、ログの DB Line: 3）"}},
      {"empty-part", {{"db.csv", "id,cat\r\nA7,\r\n"}, {"t.html", "x\r\n"}}, {u"db.csv", u"2", u"t.html", u"item/<%1>/<%2>/p.html", u""}, {"警告: パターン「item/<%1>/<%2>/p.html」 から展開した名前「item/A7//p.html」 に空の部分があります：名前になるデータベースの項目が空でないか確かめてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2）"}},
      {"width-cuts",
       {{"db.csv", "id,price\r\nA1,1650\r\n"}, {"t.html", "<%2*3>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%2*3>」 が値「1650」 を 3 桁に切ります：桁数を 4 以上にしてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"not-a-number",
       {{"db.csv", "id,price\r\nA1,\"1,200\"\r\n"}, {"t.html", "<%2+100>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%2+100>」 の値「1,200」 は数として読み切れません（1 として計算します）。半角の数字だけにしてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      {"tag-holds-open",
       {{"db.csv", twoItems}, {"t.html", "<h1><%2</h1>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%2</h1>」 の「>」の前に「<」があります（「>」が抜けていると、次の「>」までがタグになり、ページから消えます）：タグを「>」で閉じてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      // A tag past the count reads an item the record does not have: always empty.
      {"tag-past-count",
       {{"db.csv", twoItems + "B2,pear\r\n"}, {"t.html", "<h1><%2></h1>\r\n<p><%9*3></p>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%9*3>」 の番号 9 はフィールド数 2 を超えるため、値はいつも空です：番号かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 2 行目）"}},
      {"title-past-count",
       {{"db.csv", twoItems}, {"t.html", "<th><&2></th><th><&3></th>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<&3>」 の番号 3 はフィールド数 2 を超えるため、値はいつも空です：番号かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      // The forgotten ">" makes a tag of the text up to "</td>", and its number is past the count.
      {"tag-eats-line",
       {{"db.csv", twoItems}, {"t.html", "<td><%66 \x8C\xC2</td>\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 制御タグ「<%66 個</td>」 の「>」の前に「<」があります（「>」が抜けていると、次の「>」までがタグになり、ページから消えます）：タグを「>」で閉じてください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）",
        "警告: 制御タグ「<%66 個</td>」 の番号 66 はフィールド数 2 を超えるため、値はいつも空です：番号かフィールド数を直してください（データベース「db.csv」 のレコード 1、ログの DB Line: 2、テンプレート「t.html」 の 1 行目）"}},
      // The last run's log names a page no record of this run writes.
      {"page-left",
       {{"db.csv", twoItems},
        {"t.html", "x\r\n"},
        {"A1.html", "x\r\n"},
        {"Z9.html", "x\r\n"},
        {"$$$.log", "Field( 0) = 1\r\nOut file (after exchange) = A1.html\r\nOut file (after exchange) = Z9.html\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 前回の変換が書いた出力ファイル「Z9.html」 は、この変換では書かれません（レコードが消えたか、名前が変わりました）。要らなければ削除してください（変換ログ「$$$.log」）"}},
      {"marker-unused",
       {{"folimar.ini", kIniWithBlock}, {"m.txt", "@@M\r\nblock\r\n"}, {"db.csv", twoItems}, {"t.html", "x\r\n"}},
       {u"db.csv", u"2", u"t.html", u"<%1>.html", u""},
       {"警告: 置換テキストファイル「m.txt」 の目印「@@M」 を含むテンプレートの行がありません：目印かテンプレートを直してください"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFiles(c.files);
    CheckReport report = test::runCheck(c.entries);
    EXPECT_EQ(joined(report.problems.lines()), joined(c.lines));
  }
}

// The pages the last run's log names that this run does not write: listed while their files are
// there, once each, and never a file this run reads, whatever the log says.
TEST(CheckrunTest, PagesTheLastRunWroteThatThisRunLeaves) {
  const std::string db = "id,name\r\nA1,apple\r\nB2,pear\r\n";
  auto logOf = [](std::vector<std::string> names, const std::string& end) {
    std::string log = "Field( 0) = 1" + end;
    for (const std::string& name : names)
      log += "Out file (after exchange) = " + name + end + "Template file (after exchange) = t.html" + end;
    return log;
  };
  auto left = [](const std::string& name) {
    return "警告: 前回の変換が書いた出力ファイル「" + name +
           "」 は、この変換では書かれません（レコードが消えたか、名前が変わりました）。要らなければ削除してください（変換ログ「$$$.log」）";
  };
  struct LeftCase {
    const char* name;
    std::map<std::string, std::string> files;
    std::u16string outputPattern;
    std::vector<std::string> lines;
  };
  const LeftCase cases[] = {
      {"names changed",
       {{"$$$.log", logOf({"A1.html", "B2.html"}, "\r\n")}, {"A1.html", "x"}, {"B2.html", "x"}},
       u"p<%1>.html",
       {left("A1.html"), left("B2.html")}},
      {"one record gone",
       {{"$$$.log", logOf({"A1.html", "B2.html", "C3.html"}, "\r\n")},
        {"A1.html", "x"},
        {"B2.html", "x"},
        {"C3.html", "x"}},
       u"<%1>.html",
       {left("C3.html")}},
      {"in a folder",
       {{"$$$.log", logOf({"site/C3.html"}, "\r\n")}, {"site/C3.html", "x"}},
       u"site/<%1>.html",
       {left("site/C3.html")}},
      {"removed already", {{"$$$.log", logOf({"C3.html"}, "\r\n")}}, u"<%1>.html", {}},
      {"named twice",
       {{"$$$.log", logOf({"C3.html", "C3.html"}, "\r\n")}, {"C3.html", "x"}},
       u"<%1>.html",
       {left("C3.html")}},
      // The last run was in UTF-8, whose log ends its lines in LF alone.
      {"log with LF",
       {{"$$$.log", logOf({"C3.html", "D4.html"}, "\n")}, {"C3.html", "x"}, {"D4.html", "x"}},
       u"<%1>.html",
       {left("C3.html"), left("D4.html")}},
      {"a folder", {{"$$$.log", logOf({"C3.html"}, "\r\n")}, {"C3.html/x", "x"}}, u"<%1>.html", {}},
      // A database value with a line break puts what it likes in the log.
      {"files the run reads",
       {{"$$$.log", logOf({"db.csv", "./t.html", "folimar.ini", "m.txt", "$$$.log"}, "\r\n")},
        {"folimar.ini", kIniWithBlock},
        {"m.txt", "@@M\r\nx\r\n"}},
       u"<%1>.html",
       {"警告: 置換テキストファイル「m.txt」 の目印「@@M」 を含むテンプレートの行がありません：目印かテンプレートを直してください"}},
      {"no log", {{"C3.html", "x"}}, u"<%1>.html", {}},
  };
  const std::string absolute = (std::filesystem::temp_directory_path() / "folimar-left-absolute.html").string();
  for (const LeftCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("db.csv", db);
    writeFile("t.html", "x\r\n");
    writeFiles(c.files);
    CheckReport report = test::runCheck({u"db.csv", u"2", u"t.html", c.outputPattern, u""});
    EXPECT_EQ(joined(report.problems.lines()), joined(c.lines));
  }
  {
    SCOPED_TRACE("outside the folder");
    TempDir dir;
    writeFile("db.csv", db);
    writeFile("t.html", "x\r\n");
    writeFiles({{"sub/x.html", "x"}});
    writeFile(absolute, "x");
    writeFile("$$$.log", logOf({absolute, "sub/../db.csv",
                                "../" + std::filesystem::current_path().filename().string() + "/sub/x.html"},
                               "\r\n"));
    CheckReport report = test::runCheck({u"db.csv", u"2", u"t.html", u"<%1>.html", u""});
    std::filesystem::remove(absolute);
    EXPECT_EQ(joined(report.problems.lines()), "");
  }
}

// What cannot tell which pages this run writes lists none: a database read only in part, and a
// log that is a pipe, which is not waited on.
TEST(CheckrunTest, NoPageIsListedWhereTheRunCannotBeKnown) {
  TempDir dir;
  writeFile("t.html", "x\r\n");
  writeFile("C3.html", "x");
  writeFile("$$$.log", "Out file (after exchange) = C3.html\r\n");
  CheckReport missingDatabase = test::runCheck({u"db.csv", u"2", u"t.html", u"<%1>.html", u""});
  ASSERT_EQ(missingDatabase.problems.lines().size(), 1u);
  EXPECT_TRUE(missingDatabase.problems.lines()[0].starts_with("エラー: ")) << missingDatabase.problems.lines()[0];

  writeFile("db.csv", "id,name\r\nA1,apple\r\n");
  std::filesystem::remove("$$$.log");
  ASSERT_EQ(::mkfifo("$$$.log", 0600), 0);
  CheckReport pipeLog = test::runCheck({u"db.csv", u"2", u"t.html", u"<%1>.html", u""});
  EXPECT_EQ(joined(pipeLog.problems.lines()), "");
}

TEST(CheckrunTest, CleanRunGivesNoLineAndItsSummary) {
  TempDir dir;
  writeFiles({{"folimar.ini", kIniWithBlock},
              {"m.txt", "@@M\r\n<ul><li><%2></li></ul>\r\n"},
              {"db.csv", "id,name,price\r\nA1,apple,120\r\n\"B2\",\"pear, ripe\",-5\r\n"},
              {"t.html", "<h1><&2>: <%2></h1>\r\n<p>@@M</p>\r\n<%3+10> <%1*2>\r\n"}});
  CheckReport report = test::runCheck({u"db.csv", u"3", u"t.html", u"p<%0*3>.html", u""});
  EXPECT_EQ(joined(report.problems.lines()), "");
  EXPECT_EQ(checkSummary(report), "レコード 2、書き出すページ 2、エラー 0、警告 0");
}

// Values a browser would read as HTML are told once per column, with how many records hold them
// and the first: unescaped, any "<" or "&"; escaped, what looks meant as HTML, where "!" would help.
// Entries the conversion would refuse end the check as they end the conversion, with the same
// message and nothing looked at; a check that looked at everything is done, whatever it found.
TEST(CheckrunTest, EndsAsTheConversionWouldForRefusedEntries) {
  struct Case {
    const char* name;
    Entries entries;
    Outcome::Kind kind;
  } const cases[] = {
      {"BadEncoding", {u"db.csv", u"1", u"t.html", u"<%1>.html", u"", u"latin1"}, Outcome::Kind::SettingsError},
      {"NoDatabase", {u"", u"1", u"t.html", u"<%1>.html", u""}, Outcome::Kind::SettingsError},
      {"MissingDatabase", {u"none.csv", u"1", u"t.html", u"<%1>.html", u""}, Outcome::Kind::Done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFile("db.csv", "Name\r\nTea\r\n");
    writeFile("t.html", "<%1>\r\n");
    CheckReport report = test::runCheck(c.entries);
    test::RecordingPlatform platform;
    Outcome converted = test::runConversion(c.entries, platform, SaveEntries::No);
    EXPECT_EQ(report.outcome.kind, c.kind);
    if (c.kind == Outcome::Kind::SettingsError) {
      EXPECT_EQ(report.outcome.message, converted.message);
      EXPECT_EQ(converted.kind, Outcome::Kind::SettingsError);
      EXPECT_EQ(report.problems.lines(), std::vector<std::string>{});
    } else {
      EXPECT_EQ(report.outcome.message, u"");
      EXPECT_EQ(report.problems.errors(), 1u);
    }
  }
}

TEST(CheckrunTest, ValuesReadAsHtmlAreToldOncePerColumn) {
  const std::string db =
      "Name,Note,Plain,Price\r\n"
      "<b>bold</b> cup,&copy; 5 < 10 & 3 > 2,a,500\r\n"
      "<script>alert('xss')</script>,off <%4-100> yen,b,300\r\n"
      "mug,&amp;,c<,100\r\n";
  const std::string where = "（最初はデータベース「db.csv」 のレコード ";
  const std::string unescaped =
      "に、ブラウザーが HTML として読む文字（<、&）か、展開される制御タグがあります：値を文字のまま見せるには HTML エスケープを html にしてください";
  const std::string escaped =
      "が HTML のように見えます（<b>、<br>、&amp; など）が、エスケープされて文字のまま表示されます：HTML として入れるなら、その列のタグの番号の後に「!」を付けてください";
  const struct {
    const char* name;
    std::string templ;
    std::u16string escape;
    std::vector<std::string> lines;
  } cases[] = {
      {"unescaped",
       "<%1><%1> <%2>\r\n<%2> <%4+1> <%4>\r\n",
       u"none",
       {"警告: 列 1 の値 2 件" + unescaped + where + "1、ログの DB Line: 2）",
        "警告: 列 2 の値 3 件" + unescaped + where + "1、ログの DB Line: 2）"}},
      {"unescaped-marked-alike",
       "<%1!> <%2!> <%3!>\r\n",
       u"",
       {"警告: 列 1 の値 2 件" + unescaped + where + "1、ログの DB Line: 2）",
        "警告: 列 2 の値 3 件" + unescaped + where + "1、ログの DB Line: 2）",
        "警告: 列 3 の値 1 件" + unescaped + where + "3、ログの DB Line: 4）"}},
      {"escaped",
       "<%1> <%2> <%3> <%4-1>\r\n",
       u"html",
       {"警告: 列 1 の値 2 件" + escaped + "（<%1!>）" + where + "1、ログの DB Line: 2）",
        "警告: 列 2 の値 2 件" + escaped + "（<%2!>）" + where + "1、ログの DB Line: 2）"}},
      {"escaped-marked",
       "<%1!> <%2> <%2!>\r\n",
       u"html",
       {"警告: 列 2 の値 2 件" + escaped + "（<%2!>）" + where + "1、ログの DB Line: 2）"}},
      {"escaped-nothing-meant", "<%3> <%4>\r\n", u"html", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    writeFiles({{"db.csv", db}, {"t.html", c.templ}});
    Entries entries{u"db.csv", u"4", u"t.html", u"p<%0>.html", u""};
    entries.escape = c.escape;
    CheckReport report = test::runCheck(entries);
    EXPECT_EQ(joined(report.problems.lines()), joined(c.lines));
  }
}

// The project's golden case converts without a problem, so its check finds none.
TEST(CheckrunTest, GoldenCaseHasNoProblem) {
  TempDir dir;
  const std::filesystem::path data = test::dataDir("convert") / "pagegen" / "two-records";
  std::filesystem::copy_file(data / "goods.csv", "goods.csv");
  std::filesystem::copy_file(data / "page.tpl", "page.tpl");
  CheckReport report = test::runCheck({u"goods.csv", u"3", u"page.tpl", u"page<%0*3>.html", u"run.log"});
  EXPECT_EQ(joined(report.problems.lines()), "");
  EXPECT_EQ(checkSummary(report), "レコード 2、書き出すページ 2、エラー 0、警告 0");
}

// Past the first lines of a kind only a count is kept; the bound on page names is told once.
TEST(CheckrunTest, ManyProblemsOfAKindAreSummedUp) {
  TempDir dir;
  std::string db = "id\r\n";
  for (std::size_t i = 0; i < Problems::kShownPerKind + 6; ++i) db += "x\r\n";
  writeFiles({{"db.csv", db}, {"t.html", "x\r\n"}});

  CheckReport report = test::runCheck({u"db.csv", u"1", u"t.html", u"<%1>.html", u""});
  std::vector<std::string> lines = report.problems.lines();
  ASSERT_EQ(lines.size(), Problems::kShownPerKind + 1);
  EXPECT_EQ(lines.back(), "  …ほか 5 件");
  EXPECT_EQ(report.problems.warnings(), Problems::kShownPerKind + 5);

  // Failures of the run are counted by their message, so one kind does not hide another.
  std::string refused = "id,cat\r\n";
  for (std::size_t i = 0; i < Problems::kShownPerKind + 2; ++i) refused += "A" + std::to_string(i) + ",\r\n";
  writeFiles({{"refused.csv", refused + "B,x\r\n"}, {"A.tpl", "x\r\n"}});
  CheckReport mixed = test::runCheck({u"refused.csv", u"2", u"<%1*1>.tpl", u"item/<%2>/<%1>.html", u""});
  std::vector<std::string> mixedLines = mixed.problems.lines();
  ASSERT_EQ(mixedLines.size(), Problems::kShownPerKind + 2);
  EXPECT_EQ(mixedLines[Problems::kShownPerKind], "  …ほか 2 件");
  EXPECT_EQ(
      mixedLines.back(),
      "エラー: テンプレート「B.tpl」 がありません（データベース「refused.csv」 のレコード 23、ログの DB Line: 24）");

  CheckReport bounded = test::runCheck({u"db.csv", u"1", u"t.html", u"<%0>.html", u""}, 3);
  EXPECT_EQ(joined(bounded.problems.lines()),
            "警告: 出力ファイル名が 3 を超えたため、これより後のレコードのページ名の重複は確かめていません"
            "（データベース「db.csv」 のレコード 4、ログの DB Line: 5）\n");
}

// The conversion's failure as the check words it: the cause, with its place on the same line.
std::string causeOf(const Outcome& outcome) {
  std::string said = codepage::toUtf8(outcome.message);
  std::size_t cause = said.find('\n');
  said = cause == std::string::npos ? said : said.substr(cause + 1);
  if (std::size_t at = said.find("\n（"); at != std::string::npos) said.erase(at, 1);
  return said;
}

// A folder or a file that refuses writing even where its mode would allow it: the write bits are
// taken off, and for root, whom the bits do not stop, the immutable attribute is set where the
// file system has one. Both are given back at its end, so the temporary folder can go.
class Refusing {
public:
  explicit Refusing(const std::filesystem::path& path) : path_(path) {
    if (::geteuid() != 0) {
      std::filesystem::permissions(path,
                                   std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                       std::filesystem::perms::others_write,
                                   std::filesystem::perm_options::remove);
      held_ = true;
      return;
    }
    held_ = setImmutable(true);
  }
  ~Refusing() {
    if (!held_) return;
    if (::geteuid() != 0)
      std::filesystem::permissions(path_, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    else setImmutable(false);
  }
  Refusing(const Refusing&) = delete;
  Refusing& operator=(const Refusing&) = delete;

  // False where nothing stops this user, such as root on a file system without the attribute.
  bool held() const { return held_; }

private:
  bool setImmutable(bool on) const {
    int fd = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool done = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? flags | FS_IMMUTABLE_FL : flags & ~FS_IMMUTABLE_FL;
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return done;
  }

  std::filesystem::path path_;
  bool held_ = false;
};

// A folder that forbids new files: pages there are written in place, told once for the folder;
// a new page or folder in it, or a page that forbids writing, is an error. The conversion stops
// at the same words before it writes a page.
TEST(CheckrunTest, FolderThatForbidsNewFilesIsToldByName) {
  TempDir dir;
  writeFiles({{"db.csv", "id,name\r\nA1,apple\r\nB2,pear\r\nN9,plum\r\n"},
              {"t.html", "x\r\n"},
              {"locked/A1.html", "old\r\n"},
              {"locked/B2.html", "old\r\n"},
              {"open/A1.html", "old\r\n"}});
  Refusing folder("locked");
  Refusing page("open/A1.html");
  if (!folder.held() || !page.held()) GTEST_SKIP() << "nothing stops this user from writing here";
  const std::string place[] = {"", "（データベース「db.csv」 のレコード 1、ログの DB Line: 2）",
                               "（データベース「db.csv」 のレコード 2、ログの DB Line: 3）",
                               "（データベース「db.csv」 のレコード 3、ログの DB Line: 4）"};
  const struct {
    const char16_t* pattern;
    std::vector<std::string> lines;
  } cases[] = {
      {u"locked/<%1>.html",
       {"警告: フォルダー「locked」 には新しいファイルを作成できないため、そこにある出力ファイル（「locked/A1.html」 など）はその場で書き換えます（書き込みの途中に読むと、書きかけのページが見えます）：ページを丸ごと置き換えるには、フォルダーへの書き込みを許可してください" +
            place[1],
        "エラー: フォルダー「locked」 に新しいファイルを作成できないため、出力ファイル「locked/N9.html」 を書き出せません（アクセスが許可されていません）：フォルダーへの書き込みを許可するか、出力ファイル名のパターンを直してください" +
            place[3]}},
      {u"locked/<%1>/p.html",
       {"エラー: フォルダー「locked/A1」 を作成できません（アクセスが許可されていません）" + place[1],
        "エラー: フォルダー「locked/B2」 を作成できません（アクセスが許可されていません）" + place[2],
        "エラー: フォルダー「locked/N9」 を作成できません（アクセスが許可されていません）" + place[3]}},
      {u"open/<%1>.html", {"エラー: 「open/A1.html」 を作成できません（アクセスが許可されていません）" + place[1]}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(codepage::toUtf8(c.pattern));
    Entries entries{u"db.csv", u"2", u"t.html", c.pattern, u""};
    CheckReport report = test::runCheck(entries);
    EXPECT_EQ(joined(report.problems.lines()), joined(c.lines));
    if (c.pattern == std::u16string_view(u"open/<%1>.html")) continue;
    test::RecordingPlatform platform;
    Outcome outcome = test::runConversion(entries, platform, SaveEntries::No);
    EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
    EXPECT_EQ(outcome.pagesWritten, 0u);
    // The conversion stops at the first error the check lists.
    auto firstError = std::find_if(c.lines.begin(), c.lines.end(),
                                   [](const std::string& line) { return line.starts_with("エラー: "); });
    ASSERT_NE(firstError, c.lines.end());
    EXPECT_EQ("エラー: " + causeOf(outcome), *firstError);
  }
  EXPECT_EQ(readFile("locked/A1.html"), "old\r\n");
}

// The lines of a check run as another user than root, in a child process, since a user cannot be
// given up and taken back; empty when the child could not become that user.
std::string checkedAs(uid_t user, gid_t group, const Entries& entries) {
  int out[2];
  if (::pipe(out) != 0) return {};
  pid_t child = ::fork();
  if (child == 0) {
    ::close(out[0]);
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(user) != 0) ::_exit(1);
    std::string lines = joined(test::runCheck(entries).problems.lines());
    ::_exit(::write(out[1], lines.data(), lines.size()) == static_cast<ssize_t>(lines.size()) ? 0 : 1);
  }
  ::close(out[1]);
  std::string lines;
  char buffer[4096];
  for (ssize_t got; (got = ::read(out[0], buffer, sizeof buffer)) > 0;)
    lines.append(buffer, static_cast<std::size_t>(got));
  ::close(out[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? lines : std::string();
}

// In a sticky folder, another user's page cannot be replaced by a rename: it is written in place,
// and the check says so once for the folder. The user's own pages and new pages are replaced.
TEST(CheckrunTest, OtherUsersPageInStickyFolderIsWrittenInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "making another user's file takes root";
  TempDir dir;
  writeFiles({{"db.csv", "id,name\r\nA1,apple\r\nB2,pear\r\nN9,plum\r\n"},
              {"t.html", "x\r\n"},
              {"web/A1.html", "old\r\n"},
              {"web/B2.html", "old\r\n"}});
  namespace fs = std::filesystem;
  fs::permissions(".", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                           fs::perms::others_exec);
  fs::permissions("web", fs::perms::all | fs::perms::sticky_bit);
  fs::permissions("web/A1.html",
                  fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  fs::permissions("web/B2.html",
                  fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec));
  constexpr uid_t kNobody = 65534;
  ASSERT_EQ(::chown("web/A1.html", kNobody, kNobody), 0);
  EXPECT_EQ(
      checkedAs(kNobody, kNobody, {u"db.csv", u"2", u"t.html", u"web/<%1>.html", u"web/run.log"}),
      "警告: フォルダー「web」 では他のユーザーのファイルを置き換えられないため（スティッキービット）、他のユーザーの出力ファイル（「web/B2.html」 など）はその場で書き換えます（書き込みの途中に読むと、書きかけのページが見えます）：ページを丸ごと置き換えるには、ページをこのユーザーのファイルにしてください"
      "（データベース「db.csv」 のレコード 2、ログの DB Line: 3）\n");
  // Root replaces any file.
  EXPECT_EQ(joined(test::runCheck({u"db.csv", u"2", u"t.html", u"web/<%1>.html", u"web/run.log"}).problems.lines()),
            "");
}

// A page whose name is a link to nothing, where the log is to be made: the conversion makes the
// log first and refuses the page, so the check must follow the link to find it.
TEST(CheckrunTest, PageThroughLinkToLogNotMadeYetIsAnError) {
  TempDir dir;
  writeFiles({{"db.csv", "id,name\r\nA1,apple\r\nB2,pear\r\n"}, {"t.html", "x\r\n"}, {"logs/kept.txt", "x"}});
  std::filesystem::create_symlink("logs/run.log", "B2");
  Entries entries{u"db.csv", u"2", u"t.html", u"<%1>", u"logs/run.log"};
  const std::string line =
      "エラー: 出力ファイル「B2」 は、この変換が読む変換ログ「logs/run.log」 と同じファイルです（上書きすると元の内容が失われるため、書き込みませんでした）"
      "（データベース「db.csv」 のレコード 2、ログの DB Line: 3）";
  CheckReport report = test::runCheck(entries);
  EXPECT_EQ(joined(report.problems.lines()), line + "\n");

  test::RecordingPlatform platform;
  Outcome outcome = test::runConversion(entries, platform, SaveEntries::No);
  EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
  EXPECT_EQ(outcome.pagesWritten, 0u);
  EXPECT_EQ("エラー: " + causeOf(outcome), line);
  EXPECT_FALSE(test::fileExists("logs/run.log"));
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

  CheckReport report = test::runCheck({u"db.csv", u"2", u"t.html", u"out/<%1>/<%2>/p.html", u""});

  EXPECT_GT(report.problems.errors(), 0u);
  EXPECT_GT(report.problems.warnings(), 0u);
  EXPECT_EQ(snapshot(), before);
  EXPECT_FALSE(test::fileExists("folimar.ini"));
}

// The check finds an error exactly where the conversion fails: over many small runs made of the
// values, tags, names and folders that cause problems, a run the check passes converts every page
// it counted, and one it does not fails. Where every error is of the names, the folders or the
// log, which are there before the run, the conversion fails before it writes anything, at the
// check's first words; an error of a template line, or of two records' pages, may come after
// pages are written.
TEST(CheckrunTest, CheckFindsAnErrorWhereAndOnlyWhereTheConversionFails) {
  const std::vector<std::string> values = {"A1", "", "..", "/tmp", "1,200", "<%1>", "a<b", "12", "t.html", "db.csv"};
  const std::vector<std::string> patterns = {"<%1>.html", "p<%0>.html", "o/<%2>/<%1>.html", "<%2>", "same.html"};
  const std::vector<std::string> lines = {"<%1>", "<%2*2>", "<%3+1>", "<%2</b>", "<%101>", "<&1>", "<%1", "@@M"};
  // What a run draws besides its values and tags, each the names, folders or log of one problem
  // that is there before the run; a drawn value lands in a record only every other time, so that
  // the kind is met both where it fails and where it does not.
  struct Kind {
    std::vector<std::string> patterns;
    std::string log;
    std::string value;  // put in the first item of one record
  };
  const std::string tooLong = repeated(kA, 86);  // 258 bytes as a name
  const Kind kinds[] = {
      {patterns, "", ""},
      {patterns, "", ""},
      {patterns, "nodir/run.log", ""},                       // the log's folder is missing
      {patterns, "logs", ""},                                // the log names a folder
      {{"<%1>", "<%1>.log"}, "run.log", "run"},              // a page over the log not made yet
      {{"afile/<%1>.html", "o/<%1>/x.html"}, "", "afile"},   // a file where a folder must be
      {{"<%1>.html", "o/<%1>/x.html"}, "", tooLong},         // a part of a name too long
      {{"locked/<%1>.html", "locked/o/<%1>.html"}, "", ""},  // a folder that forbids new files
      {{"o/<%1>"}, "", "A1/x.html"},                         // a page where another needs a folder
  };
  std::mt19937 random(18);
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  int passed = 0;
  int refusedBeforeWriting = 0;
  bool lockedHeld = true;
  for (int run = 0; run < 400; ++run) {
    SCOPED_TRACE(run);
    TempDir dir;
    const Kind& kind = kinds[random() % std::size(kinds)];
    int placed = kind.value.empty() || random() % 2 ? -1 : static_cast<int>(random() % 4);
    std::string db;
    for (int record = 0; record < 4; ++record) {
      int items = 1 + static_cast<int>(random() % 3);
      for (int i = 0; i < items; ++i) db += (i ? "," : "") + (i == 0 && record == placed ? kind.value : pick(values));
      db += "\r\n";
    }
    std::string tpl = pick(lines) + "\r\n" + pick(lines) + "\r\n";
    // A file where a page's folder must be, a folder named as the log, and a folder that forbids
    // new files (not even root may add one where the immutable attribute holds).
    writeFiles({{"db.csv", db}, {"t.html", tpl}, {"afile", "x\r\n"}, {"logs/kept.txt", "x"}, {"locked/kept.txt", "x"}});
    if (random() % 2) writeFiles({{"folimar.ini", kIniWithBlock}, {"m.txt", "@@M\r\n<%1>\r\n"}});
    Refusing locked("locked");
    lockedHeld = lockedHeld && locked.held();
    Entries entries{u"db.csv", codepage::fromUtf8(std::to_string(1 + random() % 3)), u"t.html",
                    codepage::fromUtf8(pick(kind.patterns)), codepage::fromUtf8(kind.log)};
    bool hadSettings = test::fileExists("folimar.ini");
    Snapshot before = snapshot();
    CheckReport report = test::runCheck(entries);
    std::vector<std::string> found = report.problems.lines();
    SCOPED_TRACE(db + "|" + tpl + "|" + codepage::toUtf8(entries.outputPattern) + "|" +
                 codepage::toUtf8(entries.logfilename) + "|" + joined(found));

    test::RecordingPlatform platform;
    Outcome outcome = test::runConversion(entries, platform, SaveEntries::No);
    if (report.problems.errors() == 0) {
      ++passed;
      EXPECT_EQ(outcome.kind, Outcome::Kind::Done) << codepage::toUtf8(outcome.message);
      EXPECT_EQ(outcome.pagesWritten, report.pages);
      continue;
    }
    EXPECT_EQ(outcome.kind, Outcome::Kind::Failed);
    // A template line's error, or two records' pages where one needs the other's name as a
    // folder, stop the conversion at the record, after the pages before it.
    bool errorOfARecord = std::any_of(found.begin(), found.end(), [](const std::string& line) {
      return line.starts_with("エラー: ") &&
             (line.find(" 行目）") != std::string::npos || line.find(" のページ") != std::string::npos);
    });
    if (errorOfARecord) continue;
    ++refusedBeforeWriting;
    EXPECT_EQ(outcome.pagesWritten, 0u);
    // A missing settings file is made by every conversion, as it always was.
    Snapshot after = snapshot();
    if (!hadSettings) after.erase("./folimar.ini");
    EXPECT_EQ(after, before);
    std::string cause = "エラー: " + causeOf(outcome);
    EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const std::string& line) {
      return line.starts_with(cause);
    })) << cause;
  }
  // The runs must reach both sides often enough to say something.
  EXPECT_GT(passed, 20);
  EXPECT_GT(refusedBeforeWriting, 20);
  if (!lockedHeld)
    std::cout << "[   NOTE   ] a folder could not be made to forbid new files: that kind was not drawn\n";
}

}  // namespace
}  // namespace folimar
