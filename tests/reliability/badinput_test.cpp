// Bad inputs and faults through a whole conversion: each must end in a Failure that names what
// failed, without a crash or a hang, never reported as done. What a look at the
// database finds refuses the run before anything is written; what only a page finds keeps the
// pages finished before it, the page from before of the one it stopped in, and the settings
// file. No temporary file is ever left.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "convert/startconvert.h"
#include "reliability/isolated.h"
#include "support/cp932.h"
#include "support/recording_platform.h"
#include "support/runrequest.h"
#include "support/tempdir.h"
#include "text/codepage.h"
#include "text/failure.h"

namespace folimar {
namespace {

using test::kSo;
using test::crlf;
using test::fileExists;
using test::readFile;
using test::TempDir;
using test::writeFile;

// Code page 932 bytes, with the text they stand for.
const std::string kA = "\x82\xA0";  // あ
// Bytes that form no character: a lone lead byte, undefined single bytes.
const std::string kLoneLead = "\x81";
const std::string kUndefined = "\xA0\xFD\xFF";
const std::string kNul(1, '\0');

const std::string kDatabase = crlf({"Name,Price", "apple,120", "pear,80"});
const std::string kTemplate = crlf({"<h1><%1></h1>", "<p><&2>: <%2></p>"});
const std::string kPage1 = crlf({"<h1>apple</h1>", "<p>Price: 120</p>"});
const std::string kPage2 = crlf({"<h1>pear</h1>", "<p>Price: 80</p>"});

std::string iniText(const std::string& db, const std::string& count, const std::string& tpl, const std::string& out,
                    const std::string& log, const std::string& slot1) {
  return crlf({"'===== FOLIMAR Initial file =====", "; the user's own note", "dbfilename = " + db,
               "dbfieldnum = " + count, "temfilename = " + tpl, "outfilename = " + out, "logfilename = " + log,
               "exfilename(1) = " + slot1,
               "exfilename(2) = ", "exfilename(3) = ", "exfilename(4) = ", "exfilename(5) = "});
}

Entries entries(std::u16string db = u"list.csv", std::u16string count = u"2", std::u16string tpl = u"tpl.html",
                std::u16string out = u"out<%0*2>.html", std::u16string log = u"") {
  return {std::move(db), std::move(count), std::move(tpl), std::move(out), std::move(log)};
}

enum class Ending { Failed, Warned, Completed };

struct BadInput {
  const char* name;
  Entries entries;
  // The replacement-text file stored for slot 1.
  std::string slot1;
  // Files besides the database, the template and the settings file, written before the run.
  std::function<void()> setup;
  Ending ending;
  // UTF-8 parts that the failure or warning text must hold.
  std::vector<std::string> named;
  // The count as the settings file holds it when the run saved its entries; empty when the run
  // must leave the settings file exactly as it was.
  std::string savedCount;
  // Files and their bytes after the run.
  std::vector<std::pair<std::string, std::string>> files;
  std::vector<std::string> absent;
};

void makeFolder(const char* name) { std::filesystem::create_directory(name); }

std::string titleRecordOf(int items) {
  std::string record;
  for (int i = 1; i <= items; ++i) record += (i > 1 ? "," : "") + std::string("t") + std::to_string(i);
  return record;
}

const std::string kLongRun(10 * 1024 * 1024, 'x');
const std::string kEarlierLog = crlf({"DB file       = old.csv", "End   time = 10:15:00"});

const BadInput kCases[] = {
    {"MissingDatabase", entries(u"nothere.csv"), "", nullptr, Ending::Failed,
     {"「nothere.csv」", "ありません"}, "", {}, {"out01.html"}},
    {"DatabaseIsFolder", entries(u"dbdir"), "", [] { makeFolder("dbdir"); }, Ending::Failed,
     {"「dbdir」", "フォルダーです"}, "", {}, {"out01.html"}},
    // Tests run as root, whom permission bits do not stop: a file used as a folder fails at
    // open, and /proc/self/mem opens but fails at the first read, for root as well.
    {"DatabaseBehindFile", entries(u"list.csv/db.csv"), "", nullptr, Ending::Failed,
     {"「list.csv/db.csv」", "フォルダーではありません"}, "", {}, {"out01.html"}},
    {"UnreadableDatabase", entries(u"/proc/self/mem"), "", nullptr, Ending::Failed,
     {"「/proc/self/mem」", "読めません"}, "", {}, {"out01.html"}},
    {"DatabaseEndsInRecord", entries(), "",
     [] { writeFile("list.csv", crlf({"Name,Price", "apple,120", "pear"})); }, Ending::Failed,
     {"「list.csv」", "レコード 2", "終わり"}, "", {}, {"out01.html", "out02.html"}},
    // Stored, such a count would fail every later run until the settings file is mended by hand.
    {"CountAbove100", entries(u"list.csv", u"101"), "",
     [] { writeFile("list.csv", crlf({titleRecordOf(101), "a"})); }, Ending::Warned,
     {"フィールド数の設定が違います"}, "", {}, {"out01.html"}},
    {"CountInExponentForm", entries(u"list.csv", u"1e9"), "", nullptr, Ending::Warned,
     {"フィールド数の設定が違います"}, "", {}, {"out01.html"}},
    {"CountInHexadecimal", entries(u"list.csv", u"&h65"), "", nullptr, Ending::Warned,
     {"フィールド数の設定が違います"}, "", {}, {"out01.html"}},

    {"MissingTemplate", entries(u"list.csv", u"2", u"none.html"), "", nullptr, Ending::Failed,
     {"「none.html」", "ありません", "レコード 1"}, "", {}, {"out01.html"}},
    {"TemplateIsFolder", entries(u"list.csv", u"2", u"tpldir"), "", [] { makeFolder("tpldir"); },
     Ending::Failed, {"「tpldir」", "フォルダーです", "レコード 1"}, "", {}, {"out01.html"}},
    // The template is read whole before its page is made: no empty page is left behind.
    {"UnreadableTemplate", entries(u"list.csv", u"2", u"/proc/self/mem"), "", nullptr,
     Ending::Failed, {"「/proc/self/mem」", "読めません"}, " 2 ", {}, {"out01.html"}},
    // A page is put in place whole or not at all: the one from an earlier run stays as it was.
    {"TagWithoutCloser", entries(), "",
     [] {
       writeFile("tpl.html", crlf({"<h1>", "<p><%1"}));
       writeFile("out01.html", crlf({"from before"}));
     },
     Ending::Failed, {"<%1", "閉じる", "「tpl.html」 の 2 行目"}, " 2 ", {{"out01.html", crlf({"from before"})}},
     {}},
    {"IndexAbove100", entries(), "", [] { writeFile("tpl.html", crlf({"<p><%101></p>"})); },
     Ending::Failed, {"<%101>", "範囲外"}, " 2 ", {}, {"out01.html"}},
    {"NegativeIndexInOutputName", entries(u"list.csv", u"2", u"tpl.html", u"out<%-1>.html"), "",
     nullptr, Ending::Failed, {"<%-1>", "範囲外"}, "", {}, {"out.html", "out-1.html"}},
    {"NegativeWidth", entries(), "", [] { writeFile("tpl.html", crlf({"<p><%1*-2></p>"})); },
     Ending::Failed, {"<%1*-2>", "負"}, " 2 ", {}, {"out01.html"}},
    {"SelfExpandingTag", entries(), "", [] { writeFile("list.csv", crlf({"Name,Price", "<%1>,1"})); },
     Ending::Failed, {"<%1>", "展開が終わりません"}, " 2 ", {}, {"out01.html"}},

    {"MissingReplacementFile", entries(), "menu.txt", nullptr, Ending::Failed,
     {"「menu.txt」", "ありません"}, "", {}, {"out01.html"}},
    {"ReplacementIsFolder", entries(), "menudir", [] { makeFolder("menudir"); }, Ending::Failed,
     {"「menudir」", "フォルダーです"}, "", {}, {"out01.html"}},
    {"UnreadableReplacement", entries(), "/proc/self/mem", nullptr, Ending::Failed,
     {"「/proc/self/mem」", "読めません"}, "", {}, {"out01.html"}},
    {"ReplacementEmpty", entries(), "menu.txt", [] { writeFile("menu.txt", ""); }, Ending::Failed,
     {"「menu.txt」", "空です"}, "", {}, {"out01.html"}},
    // An empty marker would match no line, and the template's marker text would reach the pages.
    {"ReplacementFirstLineEmpty", entries(), "menu.txt", [] { writeFile("menu.txt", crlf({"", "<li>m</li>"})); },
     Ending::Failed, {"「menu.txt」", "1 行目が空です", "目印"}, "", {}, {"out01.html"}},
    {"ReplacementOnlyMarker", entries(), "menu.txt",
     [] {
       writeFile("menu.txt", crlf({"[[menu]]"}));
       writeFile("tpl.html", crlf({"<h1><%1></h1>", "<ul>[[menu]]</ul>"}));
     },
     Ending::Failed, {"「menu.txt」", "ブロックがありません"}, " 2 ", {}, {"out01.html"}},

    {"LogInMissingFolder", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"nodir/run.log"),
     "", nullptr, Ending::Failed, {"「nodir/run.log」", "作成できません"}, "", {}, {"out01.html"}},
    // /dev/full takes the file open and refuses every write.
    {"LogCannotBeWritten", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"/dev/full"),
     "", nullptr, Ending::Failed, {"「/dev/full」", "書き込めません"}, " 2 ",
     {{"out01.html", kPage1}, {"out02.html", kPage2}}, {}},
    {"PageCannotBeWritten", entries(u"list.csv", u"2", u"tpl.html", u"/dev/full"), "", nullptr,
     Ending::Failed, {"「/dev/full」", "書き込めません", "レコード 1"}, " 2 ", {}, {}},
    {"PageIsFolder", entries(u"list.csv", u"2", u"tpl.html", u"outdir"), "", [] { makeFolder("outdir"); },
     Ending::Failed, {"「outdir」", "作成できません"}, " 2 ", {}, {}},
    {"ReadOnlySettings", entries(), "", [] { ::chmod("folimar.ini", 0444); }, Ending::Failed,
     {"「folimar.ini」", "読み取り専用"}, "", {}, {"out01.html"}},
    // Under the run's lock no rewrite can be under way: the file, without any permission as a
    // rewrite makes it, is what a killed one left.
    {"StaleTempSettingsRemoved", entries(), "",
     [] {
       writeFile("$$$.ini", "dbfilename = half\r\n");
       ::chmod("$$$.ini", 0);
     },
     Ending::Completed, {}, " 2 ", {{"out01.html", kPage1}, {"out02.html", kPage2}}, {"$$$.ini"}},
    // Anything else of that name is kept, and the entries are not saved over it.
    {"UsersTempSettingsKept", entries(), "", [] { writeFile("$$$.ini", "the user's\r\n"); }, Ending::Failed,
     {"「$$$.ini」", "既にある", "消さずに残しました"}, "", {{"$$$.ini", "the user's\r\n"}}, {"out01.html"}},
    {"DatabaseNamedLikeTempSettingsKept", entries(u"$$$.ini"), "",
     [] {
       writeFile("$$$.ini", kDatabase);
       ::chmod("$$$.ini", 0);
     },
     Ending::Failed, {"「$$$.ini」", "既にある"}, "", {{"$$$.ini", kDatabase}}, {"out01.html"}},
    {"LogNamedLikeTempSettingsKept", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"$$$.ini"), "",
     [] {
       writeFile("$$$.ini", "an earlier log\r\n");
       ::chmod("$$$.ini", 0);
     },
     Ending::Failed, {"「$$$.ini」", "既にある"}, "", {{"$$$.ini", "an earlier log\r\n"}}, {"out01.html"}},
    // Refused at its page, before a folder on its way is made for it.
    {"NameTooLongMakesNoFolder", entries(u"list.csv", u"2", u"tpl.html", u"made/<%1>/x.html"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", std::string(256, 'n') + ",1"})); }, Ending::Failed,
     {"作成できません", "名前が長すぎます"}, "", {}, {"made"}},
    {"CountBelowOne", entries(u"list.csv", u"0.5"), "", nullptr, Ending::Warned,
     {"フィールド数の設定が違います"}, "", {}, {"out01.html"}},

    // Database values may name subfolders, never leave the folder the pattern names.
    {"DatabaseValueLeavesFolder", entries(u"list.csv", u"2", u"tpl.html", u"site/<%1>.html"), "",
     [] {
       makeFolder("site");
       writeFile("list.csv", crlf({"Name,Price", "apple,120", "../escape,80"}));
     },
     Ending::Failed, {"パターン「site/<%1>.html」", "「site/../escape.html」", "外", "レコード 2"}, "", {},
     {"site/apple.html", "escape.html"}},
    {"DatabaseValueMakesTemplateAbsolute", entries(u"list.csv", u"2", u"<%1>"), "",
     [] {
       writeFile("apple", kTemplate);
       writeFile("list.csv", crlf({"Name,Price", "apple,120", "/proc/self/mem,80"}));
     },
     Ending::Failed, {"パターン「<%1>」", "「/proc/self/mem」", "外"}, "", {}, {"out01.html", "out02.html"}},
    // A value from the database must not drive the terminal that shows the message.
    {"EscapeSequenceInValue", entries(u"list.csv", u"2", u"<%1>.html"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", "\x1b[2J\x1b]0;x\x07" "apple,120"})); }, Ending::Failed,
     {"「␛[2J␛]0;x␇apple.html」", "ありません"}, "", {}, {"out01.html"}},
    // The record number padded to 16777216 digits names a template; the message shows its start.
    {"TemplateNameOf16MB", entries(u"list.csv", u"2", u"<%0*16777216>"), "", nullptr, Ending::Failed,
     {"「" + std::string(200, '0') + "…」", "名前が長すぎます"}, "", {}, {"out01.html"}},
    {"NulInExpandedName", entries(u"list.csv", u"2", u"tpl.html", u"<%1>.html"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", "apple,120", "a" + kNul + "b,80"})); },
     Ending::Failed, {"NUL", "「a␀b.html」"}, "", {}, {"apple.html", "a"}},

    // "." and empty parts go nowhere, so they cannot pay for a ".." of the pattern.
    {"DotValueLeavesFolder", entries(u"list.csv", u"2", u"tpl.html", u"<%1>/../<%2>.html"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", ".,escaped"})); }, Ending::Failed,
     {"「./../escaped.html」", "外"}, "", {}, {"../escaped.html"}},
    {"DotValueReadsTemplateOutside", entries(u"list.csv", u"2", u"tpl/<%1>/../<%2>.txt"), "",
     [] {
       makeFolder("tpl");
       writeFile("escaped.txt", kTemplate);
       writeFile("list.csv", crlf({"Name,Price", ".,escaped"}));
     },
     Ending::Failed, {"「tpl/./../escaped.txt」", "外"}, "", {}, {"out01.html"}},
    // The value "<%3" opens a tag that the pattern's next ">" closes, swallowing its "/../".
    {"ValueSwallowsThePatternsParts", entries(u"list.csv", u"3", u"tpl.html", u"<%1>/../<%2>.html"), "",
     [] { writeFile("list.csv", crlf({"A,B,C", "<%3,x,../escaped"})); }, Ending::Failed,
     {"「../escaped.html」", "外"}, "", {}, {"../escaped.html"}},
    {"ValueSwallowsTheTemplatePatternsParts", entries(u"list.csv", u"3", u"tpl/<%1>/../<%2>.txt"), "",
     [] {
       makeFolder("tpl");
       writeFile("escaped.txt", kTemplate);
       writeFile("list.csv", crlf({"A,B,C", "<%3,x,../escaped"}));
     },
     Ending::Failed, {"「tpl/../escaped.txt」", "外"}, "", {}, {"out01.html"}},

    // A link inside the pattern's folder leads no value out of it: the name is spelled inside, but
    // the link's target is not.
    {"PageThroughALinkOut", entries(u"list.csv", u"2", u"tpl.html", u"pages/<%1>.html"), "",
     [] {
       std::filesystem::create_directories("pages");
       std::filesystem::create_directories("outside/deep");
       std::filesystem::create_directory_symlink("../outside/deep", "pages/link");
       writeFile("list.csv", crlf({"Name,Price", "apple,120", "link/../escaped,80"}));
     },
     Ending::Failed,
     {"パターン「pages/<%1>.html」", "「pages/link/../escaped.html」", "外", "レコード 2"}, "", {},
     {"pages/apple.html", "outside/escaped.html", "outside/deep/escaped.html"}},
    {"TemplateThroughALinkOut", entries(u"list.csv", u"2", u"tpl/<%1>"), "",
     [] {
       std::filesystem::create_directories("tpl");
       std::filesystem::create_directories("outside/deep");
       writeFile("outside/secret.html", kTemplate);
       std::filesystem::create_directory_symlink("../outside/deep", "tpl/link");
       writeFile("list.csv", crlf({"Name,Price", "link/../secret.html,1"}));
     },
     Ending::Failed, {"パターン「tpl/<%1>」", "「tpl/link/../secret.html」", "外", "レコード 1"}, "", {},
     {"out01.html"}},
    {"FoldersMadeThroughALinkOut", entries(u"list.csv", u"2", u"tpl.html", u"pages/<%1>.html"), "",
     [] {
       std::filesystem::create_directories("pages");
       std::filesystem::create_directories("outside");
       std::filesystem::create_directory_symlink("../outside", "pages/ol");
       writeFile("list.csv", crlf({"Name,Price", "ol/sub/x,1"}));
     },
     Ending::Failed, {"パターン「pages/<%1>.html」", "「pages/ol/sub/x.html」", "外"}, "", {},
     {"outside/sub", "outside/sub/x.html"}},
    // Links that stay inside work as before, a ".." after one going up from where it leads.
    {"LinksThatStayInside", entries(u"list.csv", u"3", u"tpl/<%3>", u"pages/<%1>.html"), "",
     [] {
       std::filesystem::create_directories("pages/sub/deep");
       std::filesystem::create_directory_symlink("sub", "pages/in");
       std::filesystem::create_directory_symlink("sub/deep", "pages/l");
       std::filesystem::create_directories("tpl/v2");
       writeFile("tpl/v2/t.html", kTemplate);
       std::filesystem::create_directory_symlink("v2", "tpl/cur");
       writeFile("list.csv", crlf({"Name,Price,Tpl", "in/apple,120,cur/t.html", "l/../pear,80,cur/../v2/t.html"}));
     },
     Ending::Completed, {}, " 3 ",
     {{"pages/sub/apple.html", crlf({"<h1>in/apple</h1>", "<p>Price: 120</p>"})},
      {"pages/sub/pear.html", crlf({"<h1>l/../pear</h1>", "<p>Price: 80</p>"})}},
     {"pages/pear.html", "pages/sub/deep/pear.html"}},

    // No page and no log is written over a file the run reads: the run is refused before its
    // first page, and every file stays as it was.
    {"PageOverTemplate", entries(u"list.csv", u"2", u"index.html", u"<%1>.html"), "",
     [] {
       writeFile("index.html", kTemplate);
       writeFile("list.csv", crlf({"Name,Price", "alpha,1", "index,2", "gamma,3"}));
     },
     Ending::Failed, {"出力ファイル「index.html」", "テンプレート「index.html」", "レコード 2"}, "",
     {{"index.html", kTemplate}}, {"alpha.html", "gamma.html"}},
    // A template that a later record reads counts as much as one read before.
    {"PageOverLaterTemplate", entries(u"list.csv", u"2", u"<%2>", u"<%1>"), "",
     [] {
       writeFile("a.html", crlf({"A <%1>"}));
       writeFile("b.html", crlf({"B <%1>"}));
       writeFile("list.csv", crlf({"out,tpl", "b.html,a.html", "c.html,b.html"}));
     },
     Ending::Failed, {"出力ファイル「b.html」", "テンプレート「b.html」", "レコード 1"}, "",
     {{"a.html", crlf({"A <%1>"})}, {"b.html", crlf({"B <%1>"})}}, {"c.html"}},
    // Found among the pages there before the run by the inode their folder's listing gives: the
    // first record that names the file, under its own spelling, is the one told.
    {"HardLinkedPageOverLaterTemplate", entries(u"list.csv", u"2", u"<%2>", u"<%1>"), "",
     [] {
       writeFile("a.html", crlf({"A <%1>"}));
       writeFile("b.html", crlf({"B <%1>"}));
       std::filesystem::create_directories("p");
       writeFile("p/x.html", "x");
       std::filesystem::create_hard_link("b.html", "p/y.html");
       writeFile("list.csv", crlf({"out,tpl", "p/x.html,a.html", "./p/y.html,a.html", "p/y.html,a.html", "c.html,b.html"}));
     },
     Ending::Failed, {"出力ファイル「./p/y.html」", "テンプレート「b.html」", "レコード 2"}, "",
     {{"a.html", crlf({"A <%1>"})}, {"b.html", crlf({"B <%1>"})}, {"p/x.html", "x"}}, {"c.html"}},
    {"PageOverDatabase", entries(u"list.csv", u"2", u"tpl.html", u"<%1>.csv"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", "apple,120", "list,1", "pear,80"})); },
     Ending::Failed, {"出力ファイル「list.csv」", "データベース「list.csv」"}, "",
     {{"list.csv", crlf({"Name,Price", "apple,120", "list,1", "pear,80"})}}, {"apple.csv", "pear.csv"}},
    {"PageOverSettings", entries(u"list.csv", u"2", u"tpl.html", u"<%1>.ini"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", "apple,120", "folimar,1"})); }, Ending::Failed,
     {"出力ファイル「folimar.ini」", "設定ファイル「folimar.ini」"}, "", {}, {"apple.ini"}},
    {"PageOverLog", entries(u"list.csv", u"2", u"tpl.html", u"<%1>.log"), "",
     [] { writeFile("list.csv", crlf({"Name,Price", "apple,120", "$$$,1"})); }, Ending::Failed,
     {"出力ファイル「$$$.log」", "変換ログ「$$$.log」"}, "", {}, {"apple.log"}},
    {"PageOverReplacementFile", entries(u"list.csv", u"2", u"tpl.html", u"<%1>.txt"), "menu.txt",
     [] {
       writeFile("menu.txt", crlf({"[[menu]]", "<li>m</li>"}));
       writeFile("list.csv", crlf({"Name,Price", "menu,1"}));
     },
     Ending::Failed, {"出力ファイル「menu.txt」", "置換テキストファイル「menu.txt」"}, "",
     {{"menu.txt", crlf({"[[menu]]", "<li>m</li>"})}}, {}},
    // Every name of a file is that file.
    {"PageIsAHardLinkToTheDatabase", entries(u"list.csv", u"2", u"tpl.html", u"copy.csv"), "",
     [] { std::filesystem::create_hard_link("list.csv", "copy.csv"); }, Ending::Failed,
     {"出力ファイル「copy.csv」", "データベース「list.csv」"}, "", {{"copy.csv", kDatabase}}, {}},
    {"LogOverSettings", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"folimar.ini"), "",
     nullptr, Ending::Failed, {"変換ログ「folimar.ini」", "設定ファイル「folimar.ini」"}, "", {},
     {"out01.html"}},
    {"LogOverTemplate", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"tpl.html"), "",
     nullptr, Ending::Failed, {"変換ログ「tpl.html」", "テンプレート「tpl.html」"}, "",
     {{"tpl.html", kTemplate}}, {"out01.html"}},
    {"LogOverDatabase", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"./list.csv"), "",
     nullptr, Ending::Failed, {"変換ログ「./list.csv」", "データベース「list.csv」"}, "",
     {{"list.csv", kDatabase}}, {"out01.html"}},
    {"LogOverReplacementFile", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"menu.txt"),
     "menu.txt", [] { writeFile("menu.txt", crlf({"[[menu]]", "x"})); }, Ending::Failed,
     {"変換ログ「menu.txt」", "置換テキストファイル「menu.txt」"}, "", {{"menu.txt", crlf({"[[menu]]", "x"})}},
     {"out01.html"}},
    // Read as a template, the log would grow as fast as it is read.
    {"TemplateIsTheLog", entries(u"list.csv", u"2", u"<%1>.html", u"out<%0*2>.html", u"apple.html"), "",
     nullptr, Ending::Failed, {"テンプレート「apple.html」", "変換ログ「apple.html」"}, "", {},
     {"out01.html", "apple.html"}},
    // The log is emptied only once every template is known: this one stays as it was.
    {"LogOverTagNamedTemplate", entries(u"list.csv", u"2", u"t<%1>.html", u"out<%0*2>.html", u"tA.html"), "",
     [] {
       writeFile("tA.html", kTemplate);
       writeFile("list.csv", crlf({"Name,Price", "A,1"}));
     },
     Ending::Failed, {"テンプレート「tA.html」", "変換ログ「tA.html」"}, "", {{"tA.html", kTemplate}},
     {"out01.html"}},

    // What a name reaches through its last part's link is written in place; the link stays.
    {"PageIsALinkToADevice", entries(u"list.csv", u"2", u"tpl.html", u"nul.html"), "",
     [] { std::filesystem::create_symlink("/dev/null", "nul.html"); }, Ending::Completed, {}, " 2 ",
     {{"nul.html", ""}}, {}},
    // Folders that a page's name asks for are made, inside the folder of the pattern.
    {"MissingPageFoldersAreMade", entries(u"list.csv", u"2", u"tpl.html", u"site/<%2>/<%1>.html"), "",
     nullptr, Ending::Completed, {}, " 2 ", {{"site/120/apple.html", kPage1}, {"site/80/pear.html", kPage2}},
     {}},
    // A marker read from a file saved with LF line ends holds the whole file and never matches.
    {"MarkerWithLf", entries(), "menu.txt", [] { writeFile("menu.txt", "[[menu]]\n<li>m</li>\n"); },
     Ending::Failed, {"「menu.txt」", "LF", "CR LF"}, "", {}, {"out01.html"}},
    // The settings file would store "?" for it, and give back a name that does not exist.
    {"NameTheSettingsCannotHold", entries(u"donn\u00e9es.csv"), "", nullptr, Ending::Warned,
     {"データベースファイル名", "「données.csv」", "「é」"}, "", {}, {"out01.html"}},
    {"LogNameTheSettingsCannotHold", entries(u"list.csv", u"2", u"tpl.html", u"out.html", u"\U0001F600.log"), "",
     nullptr, Ending::Warned, {"変換ログファイル名", "「\U0001F600」"}, "", {}, {"out.html"}},
    // The settings file reader trims values and ends lines at CR and LF: such a name would come
    // back as another one.
    {"NameWithLeadingSpace", entries(u" list.csv"), "", nullptr, Ending::Warned,
     {"データベースファイル名「 list.csv」", "空白"}, "", {}, {"out01.html"}},
    {"NameWithTrailingSpace", entries(u"list.csv", u"2", u"tpl.html "), "", nullptr, Ending::Warned,
     {"テンプレートファイル名「tpl.html 」", "空白"}, "", {}, {"out01.html"}},
    {"NameWithLf", entries(u"list.csv", u"2", u"tpl.html", u"out\n<%0*2>.html"), "", nullptr, Ending::Warned,
     {"出力ファイル名「out␊<%0*2>.html」", "改行"}, "", {}, {"out01.html", "out\n01.html"}},
    {"NameWithCr", entries(u"list.csv", u"2", u"tpl.html", u"out<%0*2>.html", u"run\r.log"), "", nullptr,
     Ending::Warned, {"変換ログファイル名「run␍.log」", "改行"}, "", {}, {"out01.html", "run\r.log"}},

    // Bytes that form no character, and NUL bytes, reach the page as they were.
    {"InvalidBytesCarriedThrough", entries(), "",
     [] {
       writeFile("list.csv", crlf({"Name,Price", kSo + kUndefined + kLoneLead + ",a" + kNul + "b"}));
       writeFile("tpl.html", crlf({"<p>" + kA + kUndefined + kNul + "<%1>|<%2>" + kLoneLead + "</p>"}));
     },
     Ending::Completed, {}, " 2 ",
     {{"out01.html", crlf({"<p>" + kA + kUndefined + kNul + kSo + kUndefined + kLoneLead + "|a" + kNul +
                           "b" + kLoneLead + "</p>"})}},
     {}},
    {"TemplateLineOf10MB", entries(), "", [] { writeFile("tpl.html", crlf({kLongRun + "<%1>"})); },
     Ending::Completed, {}, " 2 ",
     {{"out01.html", crlf({kLongRun + "apple"})}, {"out02.html", crlf({kLongRun + "pear"})}}, {}},
};

// What the child saw: the Failure's text, or another fault's, the settings error, whether the run
// ended as done, and every warning.
struct Seen {
  bool failed = false;
  std::string failure;
  std::string otherFault;
  std::string settingsError;
  bool done = false;
  std::vector<test::WarningBox> warnings;
};

void putField(std::string& out, char kind, const std::string& text) {
  out += kind + std::to_string(text.size()) + ":" + text;
}

std::string runConversion(const Entries& e) {
  // What failureText puts before a Failure's own message.
  constexpr std::string_view kStopped = "処理を中止しました。\n";
  test::RecordingPlatform platform;
  std::string report;
  Outcome outcome = test::runConversion(e, platform);
  std::string message = codepage::toUtf8(outcome.message);
  switch (outcome.kind) {
    case Outcome::Kind::Failed:
      if (message.starts_with(kStopped)) putField(report, 'F', message.substr(kStopped.size()));
      else putField(report, 'X', message);
      break;
    case Outcome::Kind::SettingsError: putField(report, 'S', message); break;
    case Outcome::Kind::Done: putField(report, 'D', ""); break;
    case Outcome::Kind::Busy:
    case Outcome::Kind::Stopped: putField(report, 'X', "ended as busy or stopped: " + message); break;
  }
  for (const test::WarningBox& box : platform.warnings)
    putField(report, 'W', codepage::toUtf8(box.title) + '\n' + codepage::toUtf8(box.text));
  return report;
}

Seen parseSeen(const std::string& report) {
  Seen seen;
  std::size_t at = 0;
  while (at < report.size()) {
    char kind = report[at];
    std::size_t colon = report.find(':', at);
    std::size_t size = std::stoul(report.substr(at + 1, colon - at - 1));
    std::string text = report.substr(colon + 1, size);
    at = colon + 1 + size;
    if (kind == 'F') {
      seen.failed = true;
      seen.failure = text;
    }
    if (kind == 'X') seen.otherFault = text;
    if (kind == 'S') seen.settingsError = text;
    if (kind == 'D') seen.done = true;
    if (kind != 'W') continue;
    std::size_t newline = text.find('\n');
    seen.warnings.push_back(
        {codepage::fromUtf8(text.substr(0, newline)), codepage::fromUtf8(text.substr(newline + 1))});
  }
  return seen;
}

// Byte comparison that names the first difference instead of printing megabytes.
testing::AssertionResult sameBytes(const std::string& actual, const std::string& expected) {
  if (actual == expected) return testing::AssertionSuccess();
  std::size_t at = 0;
  while (at < actual.size() && at < expected.size() && actual[at] == expected[at]) ++at;
  auto shown = [&](const std::string& s) { return testing::PrintToString(s.substr(at, 40)); };
  return testing::AssertionFailure() << "sizes " << actual.size() << " and " << expected.size()
                                     << ", first difference at byte " << at << ": " << shown(actual) << " instead of "
                                     << shown(expected);
}

void PrintTo(const BadInput& c, std::ostream* out) { *out << c.name; }

class BadInputTest : public testing::TestWithParam<BadInput> {};

TEST_P(BadInputTest, EndsAsExpected) {
  const BadInput& c = GetParam();
  TempDir dir;
  const std::string initialIni = iniText("old.csv", " 1 ", "old.html", "old.html", "old.log", c.slot1);
  writeFile("list.csv", kDatabase);
  writeFile("tpl.html", kTemplate);
  writeFile("folimar.ini", initialIni);
  writeFile("$$$.log", kEarlierLog);
  if (c.setup) c.setup();

  test::IsolatedResult run = test::runIsolated([&] { return runConversion(c.entries); }, std::chrono::seconds(120));
  ASSERT_TRUE(run.exitedNormally) << "the conversion did not come back: " << run.ending;
  Seen seen = parseSeen(run.report);
  EXPECT_EQ(seen.otherFault, "");

  // Whatever the data held, what reaches a box or a terminal is short and holds no control
  // character but the line breaks of the message itself.
  std::string shown = seen.failure + seen.settingsError;
  for (const test::WarningBox& box : seen.warnings) shown += codepage::toUtf8(box.title + box.text);
  EXPECT_LT(shown.size(), 4096u);
  auto control = std::find_if(shown.begin(), shown.end(), [](char byte) {
    return byte != '\n' && (static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F);
  });
  EXPECT_EQ(control, shown.end()) << "control byte at " << control - shown.begin() << ": " << shown.substr(0, 400);

  switch (c.ending) {
    case Ending::Failed:
      ASSERT_TRUE(seen.failed) << "no Failure";
      for (const std::string& part : c.named) {
        EXPECT_NE(seen.failure.find(part), std::string::npos) << "the message lacks " << part << ": " << seen.failure;
      }
      EXPECT_FALSE(seen.done);
      break;
    case Ending::Warned: {
      EXPECT_FALSE(seen.failed) << seen.failure;
      ASSERT_NE(seen.settingsError, "") << "no settings error";
      for (const std::string& part : c.named) EXPECT_NE(seen.settingsError.find(part), std::string::npos) << part;
      EXPECT_FALSE(seen.done);
      break;
    }
    case Ending::Completed:
      EXPECT_FALSE(seen.failed) << seen.failure;
      EXPECT_TRUE(seen.done);
      break;
  }
  EXPECT_EQ(seen.warnings, std::vector<test::WarningBox>{});

  std::string expectedIni = initialIni;
  if (!c.savedCount.empty()) {
    std::string log = c.entries.logfilename.empty() ? "$$$.log" : codepage::toUtf8(c.entries.logfilename);
    expectedIni =
        iniText(codepage::toUtf8(c.entries.dbfilename), c.savedCount, codepage::toUtf8(c.entries.templatePattern),
                codepage::toUtf8(c.entries.outputPattern), log, c.slot1);
  }
  EXPECT_TRUE(sameBytes(readFile("folimar.ini"), expectedIni)) << "folimar.ini";
  bool tempExpected = false;
  for (const auto& [name, bytes] : c.files) {
    SCOPED_TRACE(name);
    tempExpected = tempExpected || name == "$$$.ini";
    ASSERT_TRUE(fileExists(name));
    EXPECT_TRUE(sameBytes(readFile(name), bytes));
  }
  if (!tempExpected) {
    EXPECT_FALSE(fileExists("$$$.ini"));
  }
  for (const std::string& name : c.absent) EXPECT_FALSE(fileExists(name)) << name;
  // A run that saved nothing wrote nothing: the last run's log is still there for the user.
  if (c.savedCount.empty() && c.entries.logfilename.empty()) {
    EXPECT_TRUE(sameBytes(readFile("$$$.log"), kEarlierLog)) << "$$$.log";
  }
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path())) {
    EXPECT_FALSE(entry.path().filename().string().starts_with(".folimar-")) << "temporary file left: " << entry.path();
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, BadInputTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<BadInput>& info) { return info.param.name; });

}  // namespace
}  // namespace folimar
