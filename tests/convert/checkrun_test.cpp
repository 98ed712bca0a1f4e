#include "convert/checkrun.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <vector>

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

}  // namespace
}  // namespace folimar
