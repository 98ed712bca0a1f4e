// The built program started as a user or a script starts it, without a display: the conversion
// from the command line, its exit statuses and messages, and the windows when no option is given.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "childprocess.h"
#include "support/folders.h"
#include "support/samplekit.h"
#include "support/tempdir.h"

namespace folimar {
namespace {

using test::ChildResult;
using test::readFile;
using test::runChild;

const std::string kProgram = FOLIMAR_PROGRAM;
const std::string kDone = "変換出力が終了しました。\n";

ChildResult run(const std::vector<std::string>& arguments) { return runChild(kProgram, arguments); }

TEST(ProgramTest, ConvertsTheSampleKitWithoutADisplay) {
  test::TempDir dir;
  test::copySampleKit();

  ChildResult result = run({"--convert"});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kDone);
  // Standard error is no terminal here, so no progress line either.
  EXPECT_EQ(result.err, "");
  test::expectSampleKitConverted();
}

// A "CSV UTF-8" export as Linux makes it converts with no preparation, its log readable with cat.
TEST(ProgramTest, ConvertsTheUtf8SampleKit) {
  test::TempDir dir;
  test::copySampleKit(test::SampleKit::Utf8);

  ChildResult result = run({"--convert"});

  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, kDone);
  EXPECT_EQ(result.err, "");
  test::expectSampleKitConverted(test::SampleKit::Utf8);
}

// --encoding chooses for this run, and --save stores it: without the entry in the file, the UTF-8
// kit converts as with it, and the file gets it back where a UTF-8 run appends it.
TEST(ProgramTest, EncodingOptionChoosesAndIsSaved) {
  test::TempDir dir;
  test::copySampleKit(test::SampleKit::Utf8);
  std::string ini = readFile("folimar.ini");
  ini.erase(ini.find("encoding = UTF-8\r\n"));
  test::writeFile("folimar.ini", ini);

  ChildResult result = run({"--convert", "--encoding", "Utf-8", "--save"});

  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(result.err, "");
  test::expectSampleKitConverted(test::SampleKit::Utf8);
}

// A folder without a settings file gets one that escapes, and so does its first run; --escape
// none holds for its run alone, and --save stores it where the entry stands.
TEST(ProgramTest, NewFolderEscapesAndTheOptionHoldsForItsRun) {
  test::TempDir dir;
  test::writeFile("list.csv", "Name\r\n<i>a</i> & b\r\n");
  test::writeFile("tpl.html", "<p><%1></p><p><%1!></p>\r\n");
  const std::vector<std::string> entries = {"--db",       "list.csv", "--count",  "1",
                                            "--template", "tpl.html", "--output", "page.html"};
  auto convert = [&](std::vector<std::string> extra) {
    std::vector<std::string> arguments = {"--convert"};
    arguments.insert(arguments.end(), entries.begin(), entries.end());
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    ChildResult result = run(arguments);
    EXPECT_EQ(result.status, 0) << result.err;
    return readFile("page.html");
  };

  // Before the folder has a settings file, the check judges the values as the conversion that
  // creates it will write them: escaped, so only the value that looks meant as HTML is named.
  std::vector<std::string> check = {"--check"};
  check.insert(check.end(), entries.begin(), entries.end());
  ChildResult checked = run(check);
  EXPECT_FALSE(test::fileExists("folimar.ini"));
  EXPECT_EQ(checked.status, 3) << checked.out;
  EXPECT_NE(checked.out.find("「!」を付けてください"), std::string::npos) << checked.out;
  EXPECT_EQ(checked.out.find("--escape html"), std::string::npos) << checked.out;

  EXPECT_EQ(convert({}), "<p>&lt;i&gt;a&lt;/i&gt; &amp; b</p><p><i>a</i> & b</p>\r\n");
  const std::string created = readFile("folimar.ini");
  EXPECT_NE(created.find("\r\nescape = html\r\n"), std::string::npos) << created;
  EXPECT_EQ(convert({"--escape", "none"}), "<p><i>a</i> & b</p><p><i>a</i> & b</p>\r\n");
  EXPECT_EQ(readFile("folimar.ini"), created);
  EXPECT_EQ(convert({"--escape", "none", "--save"}), "<p><i>a</i> & b</p><p><i>a</i> & b</p>\r\n");
  EXPECT_NE(readFile("folimar.ini").find("\r\nescape = none\r\n"), std::string::npos) << readFile("folimar.ini");
  ChildResult refused = run({"--convert", "--escape", "xml"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("HTML エスケープの設定「xml」が違います"), std::string::npos) << refused.err;
}

// Code page 932 chosen for UTF-8 files: a byte-order mark fails the run before anything is
// written; a database without one, whose first line is UTF-8, is warned about and converted.
TEST(ProgramTest, Utf8FilesReadAsCodePage932AreRefusedOrWarnedAbout) {
  {
    test::TempDir dir;
    test::copySampleKit(test::SampleKit::Utf8);
    const std::string ini = readFile("folimar.ini");
    ChildResult result = run({"--convert", "--encoding", "cp932"});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_NE(result.err.find("データベース「products.csv」 は UTF-8 の BOM"), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("--encoding utf-8"), std::string::npos) << result.err;
    EXPECT_FALSE(test::fileExists("page001.html"));
    EXPECT_FALSE(test::fileExists("convert.log"));
    EXPECT_EQ(readFile("folimar.ini"), ini);
  }
  {
    test::TempDir dir;
    test::copySampleKit();
    const std::string utf8 = readFile(std::string(FOLIMAR_EXAMPLES_DIR "/kit-utf8/products.csv"));
    test::writeFile("products.csv", utf8.substr(3));  // without its mark
    ChildResult result = run({"--convert"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, kDone);
    EXPECT_TRUE(result.err.starts_with("folimar: 文字コードの確認: データベース「products.csv」 の 1 行目は UTF-8"))
        << result.err;
    EXPECT_NE(result.err.find("--encoding utf-8"), std::string::npos) << result.err;
    EXPECT_TRUE(test::fileExists("page004.html"));
  }
}

// Options replace entries for their run only: the next run, as cron starts it, converts with the
// stored entries again. --save stores them, as 変換開始 does, for the runs after it.
TEST(ProgramTest, OptionsHoldForTheirRunUnlessSaved) {
  for (bool save : {false, true}) {
    SCOPED_TRACE(save ? "--save" : "without --save");
    test::TempDir dir;
    test::copySampleKit();
    const std::string storedIni = readFile("folimar.ini");
    std::vector<std::string> arguments = {"--convert",     "--output", "item<%0*2>.html",
                                          "--log=run.log", "--count",  "4.0"};
    if (save) arguments.push_back("--save");

    ChildResult result = run(arguments);

    ASSERT_EQ(result.status, 0) << result.err;
    std::vector<std::string> items;
    for (const char* number : {"01", "02", "03", "04"}) {
      SCOPED_TRACE(number);
      items.push_back(std::string("item") + number + ".html");
      EXPECT_EQ(readFile(items.back()),
                readFile(std::string(FOLIMAR_EXAMPLES_DIR "/expected/page0") + number + ".html"));
    }
    EXPECT_FALSE(test::fileExists("page001.html"));
    EXPECT_FALSE(test::fileExists("convert.log"));
    EXPECT_NE(readFile("run.log").find("Out file      = item<%0*2>.html\r\n"), std::string::npos);
    std::string expectedIni = storedIni;
    if (save) {
      // Saved as 変換開始 saves them: in place, the count as a number.
      expectedIni.replace(expectedIni.find("page<%0*3>.html"), 15, "item<%0*2>.html");
      expectedIni.replace(expectedIni.find("convert.log\r\nexfilename"), 11, "run.log");
    }
    EXPECT_EQ(readFile("folimar.ini"), expectedIni);

    for (const std::string& name : items) std::filesystem::remove(name);
    std::filesystem::remove("run.log");
    ASSERT_EQ(run({"--convert"}).status, 0);
    if (!save) {
      test::expectSampleKitConverted();
      continue;
    }
    EXPECT_TRUE(test::fileExists("item04.html"));
    EXPECT_TRUE(test::fileExists("run.log"));
    EXPECT_FALSE(test::fileExists("page001.html"));
  }
}

// Each way a command line can end, in a folder holding the sample kit: the exit status, what
// standard output and standard error say, and whether the settings file was rewritten.
TEST(ProgramTest, ExitStatusTellsHowItEnded) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    std::string out;
    // Texts standard error must hold; none means it must be empty.
    std::vector<std::string> err;
    bool settingsRewritten;
  };
  const std::string badCount = "folimar: 設定エラー: フィールド数の設定が違います\n";
  const Case cases[] = {
      {"Success", {"--convert"}, 0, kDone, {}, false},
      {"SuccessSaved", {"--convert", "--save"}, 0, kDone, {}, true},
      {"SettingsError", {"--convert", "--count", "0"}, 2, "", {badCount}, false},
      // Out of range, the count is refused and stored nowhere, --save or not.
      {"CountAbove100", {"--convert", "--count", "101", "--save"}, 2, "", {badCount}, false},
      {"CountInExponentForm", {"--convert", "--count", "1e9", "--save"}, 2, "", {badCount}, false},
      {"CountInHexadecimal", {"--convert", "--count", "&h65", "--save"}, 2, "", {badCount}, false},
      {"EmptyDatabaseName",
       {"--convert", "--db="},
       2,
       "",
       {"folimar: 設定エラー: データベースファイル名が設定されていません\n"},
       false},
      // Found by the look at the database before anything is written, so not saved either.
      {"MissingTemplate",
       {"--convert", "--template", "missing.html", "--save"},
       1,
       "",
       {"folimar: 処理を中止しました。\n", "missing.html", "レコード 1"},
       false},
      {"FailedConversion",
       {"--convert", "--template", "bad.html"},
       1,
       "",
       {"folimar: 処理を中止しました。\n", "<%101>", "レコード 1"},
       false},
      // The settings are saved before the pages are made, so they survive the failure.
      {"FailedConversionSaved",
       {"--convert", "--template", "bad.html", "--save"},
       1,
       "",
       {"folimar: 処理を中止しました。\n", "<%101>", "レコード 1"},
       true},
      {"EntryWithoutConvert",
       {"--db", "other.csv"},
       2,
       "",
       {"folimar: --db は --convert か --check と一緒に使ってください\n", "folimar --help"},
       false},
      {"SaveWithoutConvert", {"--save"}, 2, "", {"folimar: --save は --convert と一緒に使ってください\n"}, false},
      {"UnknownOption",
       {"--convert", "--frobnicate"},
       2,
       "",
       {"不明なオプションです: --frobnicate\n", "folimar --help"},
       false},
      {"MissingValue", {"--convert", "--output"}, 2, "", {"--output の後に値がありません\n"}, false},
      {"ValueOfASwitch", {"--convert=yes"}, 2, "", {"--convert は値を取りません\n"}, false},
      {"ValueOfSave", {"--convert", "--save=no"}, 2, "", {"--save は値を取りません\n"}, false},
      {"ExtraArgument", {"--convert", "products.csv"}, 2, "", {"余分な引数があります: products.csv\n"}, false},
      {"UnknownEncoding",
       {"--convert", "--encoding", "latin1"},
       2,
       "",
       {"folimar: 設定エラー: 文字コードの設定「latin1」が違います（CP932 か UTF-8 にしてください）\n"},
       false},
      // Saved, the name would come back with "?" for its "é".
      {"NameTheSettingsCannotHold",
       {"--convert", "--db", "donn\u00e9es.csv"},
       2,
       "",
       {"folimar: 設定エラー: データベースファイル名「données.csv」の「é」は"},
       false},
      // Read back, the name would lose its space, or be cut at its line end.
      {"NameWithTrailingSpace",
       {"--convert", "--db", "products.csv ", "--save"},
       2,
       "",
       {"folimar: 設定エラー: データベースファイル名「products.csv 」の先頭か末尾に空白があります"},
       false},
      {"NameWithLeadingSpace",
       {"--convert", "--template", " template.html"},
       2,
       "",
       {"folimar: 設定エラー: テンプレートファイル名「 template.html」の先頭か末尾に空白があります"},
       false},
      {"NameWithLf",
       {"--convert", "--output", "page\n<%0*3>.html"},
       2,
       "",
       {"folimar: 設定エラー: 出力ファイル名「page␊<%0*3>.html」に改行"},
       false},
      {"NameWithCr",
       {"--convert", "--log", "convert.log\r"},
       2,
       "",
       {"変換ログファイル名「convert.log␍」に改行"},
       false},
      {"EscapeSequenceInName",
       {"--convert", "--template", "\x1b[2J<%0>.html"},
       1,
       "",
       {"「␛[2J1.html」 がありません"},
       false},
      {"EscapeSequenceInArgument", {"--convert", "\x1b]0;x\x07"}, 2, "", {"余分な引数があります: ␛]0;x␇\n"}, false},
      {"TemplateNameOf16MB",
       {"--convert", "--template", "<%0*16777216>"},
       1,
       "",
       {"「" + std::string(200, '0') + "…」 を開けません（名前が長すぎます）"},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::copySampleKit();
    test::writeFile("bad.html", "<p><%101></p>\r\n");
    // Marked, so that any rewrite shows even when it writes the same values: a rewrite writes the
    // count as a number item, and keeps the line of a key that is not the program's.
    std::string marked = readFile("folimar.ini");
    marked.replace(marked.find("dbfieldnum =  4 "), 16, "dbfieldnum = 4");
    test::writeFile("folimar.ini", marked + "unknown = kept\r\n");
    const std::string ini = readFile("folimar.ini");

    ChildResult result = run(c.arguments);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.out, c.out);
    if (c.err.empty()) {
      EXPECT_EQ(result.err, "");
    }
    for (const std::string& text : c.err) EXPECT_NE(result.err.find(text), std::string::npos) << result.err;
    // Whatever the names held, the messages are short and drive no terminal.
    EXPECT_LT(result.err.size(), 4096u);
    EXPECT_EQ(result.err.find_first_of(std::string("\x00\x07\x0d\x1b\x7f", 5)), std::string::npos) << result.err;
    const std::string after = readFile("folimar.ini");
    EXPECT_EQ(after != ini, c.settingsRewritten);
    EXPECT_TRUE(after.ends_with("\r\nunknown = kept\r\n"));
  }
}

// Where UTF-8 text holds a byte that is no UTF-8, or a character that drives a terminal or turns
// the text around it unseen: C0 controls but LF, DEL, C1 controls, direction marks, embeddings,
// overrides and isolates, and the line and paragraph separators. npos when it holds none.
std::size_t hiddenControlAt(const std::string& text) {
  for (std::size_t i = 0; i < text.size();) {
    auto byte = [&](std::size_t k) { return i + k < text.size() ? static_cast<unsigned char>(text[i + k]) : 0u; };
    unsigned lead = byte(0);
    std::size_t length = lead < 0x80                    ? 1
                         : lead >= 0xC2 && lead <= 0xDF ? 2
                         : lead >= 0xE0 && lead <= 0xEF ? 3
                         : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                        : 0;
    if (length == 0) return i;
    char32_t c = length == 1 ? lead : lead & (0x7F >> length);
    for (std::size_t k = 1; k < length; ++k) {
      if ((byte(k) & 0xC0) != 0x80) return i;
      c = (c << 6) | (byte(k) & 0x3F);
    }
    bool hidden = (c < 0x20 && c != '\n') || (c >= 0x7F && c <= 0x9F) || c == 0x061C || c == 0x200E || c == 0x200F ||
                  (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069) || c == 0x2028 || c == 0x2029 ||
                  (c >= 0xD800 && c <= 0xDFFF);
    if (hidden) return i;
    i += length;
  }
  return std::string::npos;
}

// Names with hidden controls, from the command line or expanded from the data, in the messages of
// a conversion and of a check: each is shown by its symbol or code, and nothing either command
// writes holds one.
TEST(ProgramTest, MessagesShowHiddenControlsByTheirCodes) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    std::string shown;
  };
  const Case cases[] = {
      {"OverrideInAName", {"--convert", "--db", "\u202Egpj.csv"}, "「<U+202E>gpj.csv」"},
      {"C1ControlInAName", {"--convert", "--db", "a\u009b2J.csv"}, "「a<U+009B>2J.csv」"},
      {"RawByteInAName",
       {"--convert", "--db",
        "a\x9b"
        "2J.csv"},
       "「a<0x9B>2J.csv」 を開けません"},
      {"SeparatorInAName",
       {"--convert", "--encoding", "utf-8", "--db", "a\u2028.csv"},
       "「a<U+2028>.csv」 を開けません"},
      // The folder of the pattern, named in the guard's message.
      {"EscapeInThePatternsFolder",
       {"--convert", "--output", "pg\x1b[41m/<%5>/x.html"},
       "（「pg␛[41m/」の直後が「/」）"},
      {"IsolateInACheck", {"--check", "--encoding", "utf-8", "--template", "\u2066x<%0>.html"}, "「<U+2066>x1.html」"},
      {"RawByteInACheck", {"--check", "--template", "t\x9b<%0>.html"}, "「t<0x9B>1.html」"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::copySampleKit();
    ChildResult result = run(c.arguments);
    EXPECT_NE(result.status, 0);
    EXPECT_NE((result.err + result.out).find(c.shown), std::string::npos) << result.err << result.out;
    EXPECT_EQ(hiddenControlAt(result.err), std::string::npos) << result.err;
    EXPECT_EQ(hiddenControlAt(result.out), std::string::npos) << result.out;
  }
}

// --check on the sample kit: each outcome's exit status and lines, and the folder as it was,
// byte for byte, a missing settings file included.
TEST(ProgramTest, CheckListsProblemsAndWritesNothing) {
  struct Case {
    const char* name;
    std::vector<std::string> arguments;
    int status;
    // The lines standard output must begin with, the summary last.
    std::vector<std::string> out;
    std::string err;
  };
  const std::string cut = "警告: 制御タグ「<%3*2>」 が値「";
  const Case cases[] = {
      {"NoProblem", {"--check"}, 0, {"レコード 4、書き出すページ 4、エラー 0、警告 0"}, ""},
      {"WarningsOnly",
       {"--check", "--template", "cut.html"},
       3,
       {cut + "120」 を 2 桁に切ります", cut + "250」 を 2 桁に切ります", cut + "1500」 を 2 桁に切ります",
        "警告: 置換テキストファイル「menu.txt」 の目印「[[menu]]」 を含むテンプレートの行がありません",
        "レコード 4、書き出すページ 4、エラー 0、警告 4"},
       ""},
      {"Errors",
       {"--check", "--template", "bad.html"},
       1,
       {"エラー: 制御タグ「<%101>」 の番号が範囲外です", "警告: 置換テキストファイル「menu.txt」",
        "レコード 4、書き出すページ 4、エラー 1、警告 1"},
       ""},
      {"SettingsError", {"--check", "--count", "0"}, 2, {}, "folimar: 設定エラー: フィールド数の設定が違います\n"},
      {"WithoutSettingsFile",
       {"--check", "--db", "products.csv", "--count", "4", "--template", "template.html", "--output", "p<%0>.html"},
       0,
       {},
       ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::copySampleKit();
    test::writeFile("bad.html", "<p><%101></p>\r\n");
    test::writeFile("cut.html", "<p><%3*2></p>\r\n");
    if (c.out.empty() && c.err.empty()) std::filesystem::remove("folimar.ini");
    std::map<std::string, std::string> before;
    for (const std::string& name : test::filesIn(".")) before[name] = readFile(name);

    ChildResult result = run(c.arguments);

    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = result.out.find('\n', at)) != std::string::npos; at = end + 1)
      lines.push_back(result.out.substr(at, end - at));
    if (!c.out.empty()) {
      ASSERT_EQ(lines.size(), c.out.size()) << result.out;
      for (std::size_t i = 0; i < lines.size(); ++i) EXPECT_TRUE(lines[i].starts_with(c.out[i])) << lines[i];
    }
    std::map<std::string, std::string> after;
    for (const std::string& name : test::filesIn(".")) after[name] = readFile(name);
    EXPECT_EQ(after, before);
  }
}

// Output that is lost fails the command (a full disk, here /dev/full), and standard error says
// so when it can; a command that failed already keeps the status that tells why.
TEST(ProgramTest, OutputThatCannotBeWrittenFailsTheCommand) {
  struct Case {
    const char* name;
    std::string shell;
    int status;
    std::string err;
  };
  const Case cases[] = {
      {"Convert", "exec \"$0\" --convert >/dev/full", 1, "folimar: 標準出力に書き込めません\n"},
      {"Help", "exec \"$0\" --help >/dev/full", 1, "folimar: 標準出力に書き込めません\n"},
      {"Version", "exec \"$0\" --version >/dev/full", 1, "folimar: 標準出力に書き込めません\n"},
      // Neither output can take the report: nothing to say it on, but the status still fails.
      {"ConvertWithBothFull", "exec \"$0\" --convert >/dev/full 2>/dev/full", 1, ""},
      {"SettingsErrorWithStandardErrorFull", "exec \"$0\" --convert --count 0 2>/dev/full", 2, ""},
      // Standard error that nothing is written to fails nothing.
      {"ConvertWithStandardErrorFull", "exec \"$0\" --convert 2>/dev/full >/dev/null", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    test::copySampleKit();
    ChildResult result = runChild("/bin/sh", {"-c", c.shell, kProgram});
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, c.err);
  }
}

// Standard output whose reader is gone (| head -0) is lost output like a full disk: the command
// fails with the message, instead of the pipe's signal ending it without a word.
TEST(ProgramTest, StandardOutputWithoutAReaderFailsTheCommand) {
  struct Case {
    std::vector<std::string> arguments;
    int status;
    bool converted;
  };
  const Case cases[] = {
      // Every page is written, and the report of it is lost.
      {{"--convert"}, 1, true},
      {{"--check"}, 1, false},
      {{"--version"}, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    test::TempDir dir;
    test::copySampleKit();
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ::close(ends[0]);
    std::string shell = "exec \"$0\" \"$@\" >&" + std::to_string(ends[1]);
    std::vector<std::string> arguments{"-c", shell, kProgram};
    arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
    ChildResult result = runChild("/bin/sh", arguments);
    ::close(ends[1]);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "folimar: 標準出力に書き込めません\n");
    if (c.converted) test::expectSampleKitConverted();
  }
}

// Past the file-size limit a write fails and is reported, instead of the limit's signal ending
// the program without a word.
TEST(ProgramTest, FileSizeLimitIsAReportedFailure) {
  test::TempDir dir;
  test::copySampleKit();
  // Two blocks, of 512 or 1024 bytes as the shell counts them: the pages fit, the log does not.
  ChildResult result = runChild("/bin/sh", {"-c", "ulimit -f 2 && exec \"$0\" --convert", kProgram});
  EXPECT_EQ(result.status, 1);
  EXPECT_NE(result.err.find("「convert.log」 に書き込めません（ファイルの大きさの上限を超えます）"), std::string::npos)
      << result.err;
}

TEST(ProgramTest, HelpAndVersionWriteNothingInTheWorkingFolder) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<std::string> out;
  };
  const Case cases[] = {
      {{"--help"},
       {"--convert", "--db FILE", "--count N", "--template PATTERN", "--output PATTERN", "--log FILE",
        "--encoding cp932|utf-8", "--save", "この変換に限って", "--version"}},
      {{"-h"}, {"--convert"}},
      // --help wins over the options beside it, also over those that need --convert.
      {{"--db", "x.csv", "--help"}, {"--convert"}},
      {{"--version"}, {"folimar (FOLIMAR for Linux) " FOLIMAR_VERSION "\n"}},
      {{"-v"}, {"folimar (FOLIMAR for Linux) " FOLIMAR_VERSION "\n"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.front());
    test::TempDir dir;

    ChildResult result = run(c.arguments);

    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    for (const std::string& text : c.out) EXPECT_NE(result.out.find(text), std::string::npos) << result.out;
    EXPECT_FALSE(test::fileExists("folimar.ini"));
  }
}

// A kit with a header and a footer in replacement-text files converts from the command line
// alone: --extext names them for its run, and only --save stores them; an empty name empties a
// stored slot for the run.
TEST(ProgramTest, ExtextOptionNamesReplacementFilesForItsRun) {
  test::TempDir dir;
  test::writeFile("list.csv", "code,name\r\nA1,apple\r\nB2,pear\r\n");
  test::writeFile("header.txt", "[[header]]\r\n<header><&2> list</header>\r\n");
  test::writeFile("footer.txt", "[[footer]]\r\n<footer>No.<%0></footer>\r\n");
  test::writeFile("page.tpl", "[[header]]\r\n<p><%2></p>\r\n[[footer]]\r\n");
  auto settings = [](const std::string& header, const std::string& footer) {
    return "dbfilename = list.csv\r\ndbfieldnum =  2 \r\ntemfilename = page.tpl\r\noutfilename = <%1>.html\r\n"
           "logfilename = run.log\r\nexfilename(1) = " +
           header + "\r\nexfilename(2) = " + footer +
           "\r\nexfilename(3) = \r\nexfilename(4) = \r\nexfilename(5) = \r\n";
  };
  test::writeFile("folimar.ini", settings("", ""));
  const std::string whole = "<header>name list</header>\r\n<p>apple</p>\r\n<footer>No.1</footer>\r\n";
  const std::vector<std::string> both = {"--extext", "1=header.txt", "--extext=2=footer.txt"};
  auto with = [](std::vector<std::string> first, const std::vector<std::string>& more) {
    first.insert(first.end(), more.begin(), more.end());
    return first;
  };

  ChildResult check = run(with({"--check", "--strict"}, both));
  EXPECT_EQ(check.status, 0) << check.out;
  EXPECT_EQ(check.out, "レコード 2、書き出すページ 2、エラー 0、警告 0\n");

  ChildResult once = run(with({"--convert"}, both));
  ASSERT_EQ(once.status, 0) << once.err;
  EXPECT_EQ(readFile("A1.html"), whole);
  EXPECT_EQ(readFile("B2.html"), "<header>name list</header>\r\n<p>pear</p>\r\n<footer>No.2</footer>\r\n");
  EXPECT_EQ(readFile("folimar.ini"), settings("", ""));
  EXPECT_NE(readFile("run.log").find("EXtext file(1)= header.txt\r\nEXtext src (1)= [[header]]\r\n"),
            std::string::npos);

  ASSERT_EQ(run({"--convert"}).status, 0);
  EXPECT_EQ(readFile("A1.html"), "[[header]]\r\n<p>apple</p>\r\n[[footer]]\r\n");

  ASSERT_EQ(run(with({"--convert", "--save"}, both)).status, 0);
  EXPECT_EQ(readFile("A1.html"), whole);
  EXPECT_EQ(readFile("folimar.ini"), settings("header.txt", "footer.txt"));

  ASSERT_EQ(run({"--convert", "--extext", "2="}).status, 0);
  EXPECT_EQ(readFile("A1.html"), "<header>name list</header>\r\n<p>apple</p>\r\n[[footer]]\r\n");
  EXPECT_EQ(readFile("folimar.ini"), settings("header.txt", "footer.txt"));

  // A name the settings file could not hold is refused before anything is written, as for the
  // other entries.
  ChildResult refused = run({"--convert", "--extext", "1=h\u00e9.txt"});
  EXPECT_EQ(refused.status, 2);
  EXPECT_NE(refused.err.find("folimar: 設定エラー: 置換テキストファイル1「hé.txt」の「é」は"), std::string::npos)
      << refused.err;
}

// --check warns of a tag past the count, whose value is always empty, and of the page of a record
// removed since the last run; --strict makes either fail the check, as cron must see it.
TEST(ProgramTest, CheckWarnsOfTagsPastTheCountAndPagesLeftBehind) {
  test::TempDir dir;
  test::copySampleKit();
  ASSERT_EQ(run({"--convert"}).status, 0);
  std::string db = readFile("products.csv");
  std::size_t lastRecord = db.rfind("\r\n", db.size() - 3) + 2;
  test::writeFile("products.csv", db.substr(0, lastRecord));
  test::writeFile("nine.html", "<p><%1></p>\r\n<p><%9></p>\r\n[[menu]]\r\n");

  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::vector<std::string> out;
  };
  const std::string pageLeft =
      "警告: 前回の変換が書いた出力ファイル「page004.html」 は、この変換では書かれません（レコードが消えたか、名前が変わりました）。"
      "要らなければ削除してください（変換ログ「convert.log」）";
  const std::string pastCount =
      "警告: 制御タグ「<%9>」 の番号 9 はフィールド数 4 を超えるため、値はいつも空です：番号かフィールド数を直してください"
      "（データベース「products.csv」 のレコード 1、ログの DB Line: 2、テンプレート「nine.html」 の 2 行目）";
  const Case cases[] = {
      {{"--check"}, 3, {pageLeft, "レコード 3、書き出すページ 3、エラー 0、警告 1"}},
      {{"--check", "--strict"}, 1, {pageLeft, "レコード 3、書き出すページ 3、エラー 0、警告 1"}},
      {{"--check", "--strict", "--template", "nine.html"},
       1,
       {pastCount, pageLeft, "レコード 3、書き出すページ 3、エラー 0、警告 2"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    ChildResult result = run(c.arguments);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(result.err, "");
    std::string expected;
    for (const std::string& line : c.out) expected += line + "\n";
    EXPECT_EQ(result.out, expected);
  }
  // Nothing is removed: the user decides.
  EXPECT_TRUE(test::fileExists("page004.html"));
}

// Without options the program opens its settings window, which creates the settings file as it
// loads, and then waits for the user.
TEST(ProgramTest, WithoutOptionsOpensTheSettingsWindow) {
  test::TempDir dir;
  test::ChildProcess child(kProgram, {}, {"QT_QPA_PLATFORM=offscreen"});
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!test::fileExists("folimar.ini") && child.running() && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));

  EXPECT_TRUE(test::fileExists("folimar.ini"));
  EXPECT_TRUE(child.running()) << child.wait().err;
}

}  // namespace
}  // namespace folimar
