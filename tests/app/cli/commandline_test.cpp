// Reading the command line: which work it asks for, the entries its options replace, and why a
// command line is refused.
#include <gtest/gtest.h>

#include <array>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/commandline.h"
#include "settings/keys.h"
#include "text/codepage.h"

namespace folimar {
namespace {

using cli::CommandLine;
using cli::parseCommandLine;
using Action = CommandLine::Action;

const Entries kStored{u"stored.csv", u"3", u"tpl.html", u"p<%0>.html", u""};

std::vector<std::u16string> fieldsOf(const Entries& e) {
  return {e.dbfilename, e.fieldCount, e.templatePattern, e.outputPattern, e.logfilename};
}

TEST(CommandLineTest, ActionAndReplacedEntries) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    Entries entries;
  };
  const Case cases[] = {
      {{}, Action::OpenWindows, kStored},
      {{"--convert"}, Action::Convert, kStored},
      {{"--check", "--db", "a.csv"}, Action::Check, {u"a.csv", u"3", u"tpl.html", u"p<%0>.html", u""}},
      {{"--convert", "--db", "a.csv"}, Action::Convert, {u"a.csv", u"3", u"tpl.html", u"p<%0>.html", u""}},
      {{"--db=a.csv", "--convert"}, Action::Convert, {u"a.csv", u"3", u"tpl.html", u"p<%0>.html", u""}},
      {{"--convert", "--count", "12", "--template", "t<%2>.html", "--output", "site/<%1>.html", "--log", "x.log"},
       Action::Convert,
       {u"stored.csv", u"12", u"t<%2>.html", u"site/<%1>.html", u"x.log"}},
      // The last of two for the same entry counts.
      {{"--convert", "--db", "a.csv", "--db", "b.csv"},
       Action::Convert,
       {u"b.csv", u"3", u"tpl.html", u"p<%0>.html", u""}},
      // An empty value empties the entry; the checks of the conversion then see it.
      {{"--convert", "--template", ""}, Action::Convert, {u"stored.csv", u"3", u"", u"p<%0>.html", u""}},
      // A value that looks like an option is still the value.
      {{"--convert", "--log", "--db"}, Action::Convert, {u"stored.csv", u"3", u"tpl.html", u"p<%0>.html", u"--db"}},
      {{"--convert", "--db", "\xe9\xa3\x9f\xe5\x93\x81.csv"},
       Action::Convert,
       {u"\u98df\u54c1.csv", u"3", u"tpl.html", u"p<%0>.html", u""}},
      // Bytes that are no UTF-8 reach the entry as they came, so the file of that name is found.
      {{"--convert", "--db", "\x83\x5c.csv"},
       Action::Convert,
       {u"\xdc83\\.csv", u"3", u"tpl.html", u"p<%0>.html", u""}},
      {{"--help"}, Action::ShowHelp, kStored},
      {{"-h", "--convert", "--db", "a.csv"}, Action::ShowHelp, kStored},
      {{"--version"}, Action::ShowVersion, kStored},
      {{"-v"}, Action::ShowVersion, kStored},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(codepage::toUtf8(command.refusal), "");
    Entries entries = kStored;
    cli::replaceEntries(command, entries);
    EXPECT_EQ(fieldsOf(entries), fieldsOf(c.entries));
  }
}

// The entries of a run are stored only when --save asks for it, wherever it stands.
TEST(CommandLineTest, SaveIsAskedForExplicitly) {
  const std::pair<std::vector<std::string>, bool> cases[] = {
      {{"--convert"}, false},
      {{"--convert", "--db", "a.csv"}, false},
      {{"--convert", "--save"}, true},
      {{"--save", "--db", "a.csv", "--convert"}, true},
      // A value that looks like the option is the value.
      {{"--convert", "--log", "--save"}, false},
  };
  for (const auto& [arguments, save] : cases) {
    SCOPED_TRACE(::testing::PrintToString(arguments));
    CommandLine command = parseCommandLine(arguments);
    EXPECT_EQ(command.action, Action::Convert);
    EXPECT_EQ(command.save, save);
  }
}

// --encoding takes the 文字コード as typed; the conversion reads it in either case and names a
// value it does not know as a settings error.
TEST(CommandLineTest, EncodingOptionReplacesTheStoredEncoding) {
  struct Case {
    std::vector<std::string> arguments;
    std::u16string encoding;
    std::string refusal;
  };
  const Case cases[] = {
      {{"--convert"}, u"UTF-8", ""},
      {{"--convert", "--encoding", "cp932"}, u"cp932", ""},
      {{"--convert", "--encoding=UTF-8"}, u"UTF-8", ""},
      {{"--encoding", "utf-8", "--convert", "--encoding", "CP932"}, u"CP932", ""},
      {{"--convert", "--encoding", "latin1"}, u"latin1", ""},
      {{"--encoding", "utf-8"}, u"UTF-8", "--encoding は --convert か --check と一緒に使ってください"},
      {{"--convert", "--encoding"}, u"UTF-8", "--encoding の後に値がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.refusal.empty() ? Action::Convert : Action::Refuse);
    EXPECT_EQ(codepage::toUtf8(command.refusal), c.refusal);
    Entries entries = kStored;
    entries.encoding = u"UTF-8";
    cli::replaceEntries(command, entries);
    EXPECT_EQ(entries.encoding, c.encoding);
    EXPECT_EQ(fieldsOf(entries), fieldsOf(kStored));
  }
  EXPECT_NE(cli::helpText().find("--encoding cp932|utf-8"), std::string::npos) << cli::helpText();
}

// --extext names a replacement-text file by its slot for the run; the slots it leaves keep the
// stored names, and an empty name empties its slot.
TEST(CommandLineTest, ExtextOptionReplacesSlotsForTheRun) {
  using Slots = std::array<std::optional<std::u16string>, keys::EXTEXTMAX + 1>;
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    Slots slots;
  };
  const Case cases[] = {
      {{"--convert"}, Action::Convert, {}},
      {{"--convert", "--extext", "1=header.txt"}, Action::Convert, {std::nullopt, u"header.txt"}},
      {{"--check", "--extext=5=f.txt", "--extext", "2=h.txt"},
       Action::Check,
       {std::nullopt, std::nullopt, u"h.txt", std::nullopt, std::nullopt, u"f.txt"}},
      // Emptied for the run, not left as stored.
      {{"--convert", "--extext", "3="}, Action::Convert, {std::nullopt, std::nullopt, std::nullopt, u""}},
      // The last for a slot counts; the name may hold "=" itself.
      {{"--convert", "--extext", "1=a.txt", "--extext", "1=b=c.txt"}, Action::Convert, {std::nullopt, u"b=c.txt"}},
      {{"--convert", "--extext", "4=\xe9\xa3\x9f.txt"},
       Action::Convert,
       {std::nullopt, std::nullopt, std::nullopt, std::nullopt, u"\u98df.txt"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(codepage::toUtf8(command.refusal), "");
    EXPECT_EQ(command.action, c.action);
    Entries entries = kStored;
    entries.extextfile[2] = u"stored elsewhere";
    Slots expected = c.slots;
    if (!expected[2]) expected[2] = u"stored elsewhere";
    cli::replaceEntries(command, entries);
    EXPECT_EQ(entries.extextfile, expected);
    EXPECT_EQ(fieldsOf(entries), fieldsOf(kStored));
  }
}

// --strict belongs to --check, and only changes what its warnings make of the exit status.
TEST(CommandLineTest, StrictGoesWithCheck) {
  EXPECT_FALSE(parseCommandLine({"--check"}).strict);
  CommandLine strict = parseCommandLine({"--strict", "--check"});
  EXPECT_EQ(strict.action, Action::Check);
  EXPECT_TRUE(strict.strict);
  EXPECT_NE(cli::helpText().find("--strict"), std::string::npos);
  EXPECT_NE(cli::helpText().find("--extext K=FILE"), std::string::npos);
  // The last line says where the English manual is.
  EXPECT_TRUE(cli::helpText().ends_with("英語の詳しい説明書は man folimar で読めます。\n")) << cli::helpText();
}

// --escape takes the choice as typed, for --convert and --check alike; the conversion names a
// value it does not know.
TEST(CommandLineTest, EscapeOptionReplacesTheStoredChoice) {
  struct Case {
    std::vector<std::string> arguments;
    Action action;
    std::u16string escape;
    std::string refusal;
  };
  const Case cases[] = {
      {{"--convert"}, Action::Convert, u"html", ""},
      {{"--convert", "--escape", "none"}, Action::Convert, u"none", ""},
      {{"--check", "--escape=none"}, Action::Check, u"none", ""},
      {{"--escape", "none", "--convert", "--escape", "HTML"}, Action::Convert, u"HTML", ""},
      {{"--escape", "none"}, Action::Refuse, u"html", "--escape は --convert か --check と一緒に使ってください"},
      {{"--convert", "--escape"}, Action::Refuse, u"html", "--escape の後に値がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.action, c.action);
    EXPECT_EQ(codepage::toUtf8(command.refusal), c.refusal);
    Entries entries = kStored;
    entries.escape = u"html";
    cli::replaceEntries(command, entries);
    EXPECT_EQ(entries.escape, c.escape);
    EXPECT_EQ(fieldsOf(entries), fieldsOf(kStored));
  }
  EXPECT_NE(cli::helpText().find("--escape html|none"), std::string::npos) << cli::helpText();
}

// The list page's options replace the stored entries for the run, each on its own; the sort
// column and the order are refused at once when they name none.
TEST(CommandLineTest, ListOptionsReplaceTheListEntries) {
  using Values = std::vector<std::optional<std::u16string>>;
  struct Case {
    std::vector<std::string> arguments;
    Values list;  // template, output, sort column, order; none: as stored
    std::string refusal;
  };
  const Case cases[] = {
      {{"--convert"}, {std::nullopt, std::nullopt, std::nullopt, std::nullopt}, ""},
      {{"--convert", "--list-template", "list.html", "--list-output", "<%2>.html"},
       {u"list.html", u"<%2>.html", std::nullopt, std::nullopt},
       ""},
      {{"--check", "--list-sort=3", "--list-order", "DESC"}, {std::nullopt, std::nullopt, u"3", u"DESC"}, ""},
      // Emptied for the run: no list, or database order.
      {{"--convert", "--list-output", "", "--list-sort", ""}, {std::nullopt, u"", u"", std::nullopt}, ""},
      {{"--convert", "--list-sort", "0", "--list-sort", "100"}, {std::nullopt, std::nullopt, u"100", std::nullopt}, ""},
      {{"--convert", "--list-sort", "101"}, {}, "--list-sort の値は 0～100 の列の番号です: 101"},
      {{"--convert", "--list-sort", "1.5"}, {}, "--list-sort の値は 0～100 の列の番号です: 1.5"},
      {{"--convert", "--list-sort", "-1"}, {}, "--list-sort の値は 0～100 の列の番号です: -1"},
      {{"--convert", "--list-sort", "price"}, {}, "--list-sort の値は 0～100 の列の番号です: price"},
      {{"--convert", "--list-order", "down"}, {}, "--list-order の値は asc か desc です: down"},
      {{"--convert", "--list-order", "\x1b[2J"}, {}, "--list-order の値は asc か desc です: ␛[2J"},
      {{"--list-template", "l.html"}, {}, "--list-template は --convert か --check と一緒に使ってください"},
      {{"--convert", "--list-order"}, {}, "--list-order の後に値がありません"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(codepage::toUtf8(command.refusal), c.refusal);
    if (!c.refusal.empty()) {
      EXPECT_EQ(command.action, Action::Refuse);
      continue;
    }
    Entries entries = kStored;
    entries.list.lstsortorder = u"stored order";
    cli::replaceEntries(command, entries);
    Values expected = c.list;
    if (!expected[3]) expected[3] = u"stored order";
    EXPECT_EQ(Values({entries.list.lstfilename, entries.list.lstoutfilename, entries.list.lstsortnum,
                      entries.list.lstsortorder}),
              expected);
    EXPECT_EQ(fieldsOf(entries), fieldsOf(kStored));
  }
  for (const char* option : {"--list-template FILE", "--list-output PATTERN", "--list-sort N", "--list-order asc|desc"})
    EXPECT_NE(cli::helpText().find(option), std::string::npos) << option;
}

TEST(CommandLineTest, RefusalsNameWhatIsWrong) {
  struct Case {
    std::vector<std::string> arguments;
    std::string refusal;
  };
  const Case cases[] = {
      {{"--db", "a.csv"}, "--db は --convert か --check と一緒に使ってください"},
      {{"--log="}, "--log は --convert か --check と一緒に使ってください"},
      {{"--convert", "--frobnicate"}, "不明なオプションです: --frobnicate"},
      {{"-x"}, "不明なオプションです: -x"},
      // Long options need two dashes.
      {{"-convert"}, "不明なオプションです: -c"},
      {{"--convert", "--count"}, "--count の後に値がありません"},
      {{"--convert=yes"}, "--convert は値を取りません"},
      {{"--version=2"}, "--version は値を取りません"},
      {{"--convert", "products.csv"}, "余分な引数があります: products.csv"},
      {{"--", "--convert"}, "余分な引数があります: --convert"},
      {{"--save"}, "--save は --convert と一緒に使ってください"},
      {{"--convert", "--save=yes"}, "--save は値を取りません"},
      {{"--check=yes"}, "--check は値を取りません"},
      {{"--convert", "--check"}, "--convert と --check は一緒に使えません"},
      {{"--check", "--save"}, "--save は --check と一緒に使えません"},
      {{"--extext", "1=a.txt"}, "--extext は --convert か --check と一緒に使ってください"},
      {{"--convert", "--extext"}, "--extext の後に値がありません"},
      {{"--convert", "--extext", "a.txt"}, "--extext の値は「番号=ファイル名」で、番号は 1～5 です: a.txt"},
      {{"--convert", "--extext", "0=a.txt"}, "--extext の値は「番号=ファイル名」で、番号は 1～5 です: 0=a.txt"},
      {{"--convert", "--extext", "6=a.txt"}, "--extext の値は「番号=ファイル名」で、番号は 1～5 です: 6=a.txt"},
      {{"--convert", "--extext", "10=a.txt"}, "--extext の値は「番号=ファイル名」で、番号は 1～5 です: 10=a.txt"},
      {{"--convert", "--extext", "=a.txt"}, "--extext の値は「番号=ファイル名」で、番号は 1～5 です: =a.txt"},
      {{"--convert", "--extext", "\xef\xbc\x91=a.txt"},
       "--extext の値は「番号=ファイル名」で、番号は 1～5 です: １=a.txt"},
      {{"--convert", "--strict"}, "--strict は --check と一緒に使ってください"},
      {{"--strict"}, "--strict は --check と一緒に使ってください"},
      {{"--check", "--strict=yes"}, "--strict は値を取りません"},
      // Shown, not sent: an argument must not drive the terminal that reads the refusal.
      {{"--convert", "--\x1b[2J"}, "不明なオプションです: --␛[2J"},
      {{"--convert", "a\x1b]0;x\x07"}, "余分な引数があります: a␛]0;x␇"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.arguments));
    CommandLine command = parseCommandLine(c.arguments);
    EXPECT_EQ(command.action, Action::Refuse);
    EXPECT_EQ(codepage::toUtf8(command.refusal), c.refusal);
    EXPECT_TRUE(command.replacements.empty());
  }
}

}  // namespace
}  // namespace folimar
