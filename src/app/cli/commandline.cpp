/*
 * Turns the program's arguments into a CommandLine through Qt's parser, and later lays that
 * CommandLine over the stored entries. Two tables, one for text entries and one for the list
 * page's entries, drive how options are registered, how a missing value is refused, the help lines
 * and replaceEntries. A row added to a table is therefore parsed, explained and applied with no
 * other change. Parsing stops at the first problem and returns a CommandLine holding only the
 * action Refuse and a message for the user.
 */
#include "app/cli/commandline.h"

#include <QCommandLineParser>
#include <QStringList>

#include <optional>
#include <utility>

#include "app/entrycaptions.h"
#include "app/qtext.h"
#include "convert/listentries.h"
#include "convert/tagtable.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/number.h"
#include "text/shown.h"

namespace folimar::cli {

using app::toQString;
using app::toU16;

namespace {

using namespace Qt::StringLiterals;

// One option that replaces one text entry for the run: its name without dashes, the word shown for
// its value in help, and the entry it writes.
struct EntryOption {
  const char16_t* name;
  const char16_t* valueName;
  // The caption of the entry's box in the settings window.
  std::u16string_view description;
  // A member pointer into Entries: parseCommandLine copies it into a Replacement, and
  // replaceEntries writes the value through it.
  std::u16string Entries::*entry;
};

// The order of these rows sets the order of the help lines and of the replacements.
constexpr EntryOption kEntryOptions[] = {
    {u"db", u"FILE", app::captions::kDbfilename, &Entries::dbfilename},
    {u"count", u"N", app::captions::kDbfieldnum, &Entries::fieldCount},
    {u"template", u"PATTERN", app::captions::kTemplatefilename, &Entries::templatePattern},
    {u"output", u"PATTERN", app::captions::kOutfilename, &Entries::outputPattern},
    {u"log", u"FILE", app::captions::kLogfilename, &Entries::logfilename},
    {u"encoding", u"cp932|utf-8", app::captions::kEncoding, &Entries::encoding},
    {u"escape", u"html|none", app::captions::kEscape, &Entries::escape},
};

// The list page's entries, each replaced for the run like the entries above.
struct ListOption {
  const char16_t* name;
  const char16_t* valueName;
  std::u16string_view description;
  // Optional, so that a list value left unset in CommandLine::list keeps the stored list entry
  // untouched in replaceEntries.
  std::optional<std::u16string> ListEntries::*entry;
};

constexpr ListOption kListOptions[] = {
    {u"list-template", u"FILE", app::captions::kLstfilename, &ListEntries::lstfilename},
    {u"list-output", u"PATTERN", app::captions::kLstoutfilename, &ListEntries::lstoutfilename},
    {u"list-sort", u"N", app::captions::kLstsortnum, &ListEntries::lstsortnum},
    {u"list-order", u"asc|desc", app::captions::kLstsortorder, &ListEntries::lstsortorder},
};

// Why a list option's value is refused, or empty. The names are checked with the run's encoding
// by the conversion, as the other names are.
std::u16string listValueRefusal(std::u16string_view option, std::u16string_view value) {
  // Only the two options with a fixed range of values are checked here; an empty result means the
  // value is accepted.
  if (option == u"list-sort" && !sortColumnNamed(value))
    return u"--list-sort の値は 0～" + numtextTrimmed(kMaxIndex) + u" の列の番号です: " + shownText(value);
  if (option == u"list-order" && !listOrderNamed(value))
    return u"--list-order の値は asc か desc です: " + shownText(value);
  return {};
}

// Option names without dashes; refusalOf compares the switches among them with the text between
// "--" and "=".
constexpr std::u16string_view kConvert = u"convert";
constexpr std::u16string_view kCheck = u"check";
constexpr std::u16string_view kSave = u"save";
constexpr std::u16string_view kStrict = u"strict";
constexpr std::u16string_view kExtext = u"extext";
constexpr std::u16string_view kHelp = u"help";
constexpr std::u16string_view kVersion = u"version";

// The name as it is typed: one dash before a letter, two before a word.
std::u16string dashed(const QString& name) { return (name.size() == 1 ? u"-" : u"--") + shownText(toU16(name)); }

// Qt's parser refuses three things: an unknown option, a value option at the end without its
// value, and a value given to a switch with "=".
std::u16string refusalOf(const QCommandLineParser& parser, const QStringList& arguments) {
  // Checked first, so an unknown option is the one reported even when the arguments hold other
  // faults as well.
  if (!parser.unknownOptionNames().isEmpty())
    return u"不明なオプションです: " + dashed(parser.unknownOptionNames().first());
  for (const EntryOption& option : kEntryOptions) {
    // A value option can only be the last argument when its value is missing. For example,
    // "--convert --db" ends in "--db" and gets this message.
    if (arguments.last() == u"--"_s + toQString(option.name))
      return u"--" + std::u16string(option.name) + u" の後に値がありません";
  }
  for (const ListOption& option : kListOptions) {
    if (arguments.last() == u"--"_s + toQString(option.name))
      return u"--" + std::u16string(option.name) + u" の後に値がありません";
  }
  // --extext takes a value but is in neither table, so it is tested on its own.
  if (arguments.last() == u"--"_s + toQString(kExtext))
    return u"--" + std::u16string(kExtext) + u" の後に値がありません";
  // A switch given a value with "=": the text between "--" and the first "=" is compared with each
  // switch. For example, "--check=1" is refused as taking no value.
  for (const QString& argument : arguments) {
    if (!argument.startsWith(u"--"_s) || !argument.contains(u'=')) continue;
    std::u16string name = toU16(argument.mid(2, argument.indexOf(u'=') - 2));
    if (name == kConvert || name == kCheck || name == kSave || name == kStrict || name == kHelp || name == kVersion)
      return u"--" + name + u" は値を取りません";
  }
  // Any other failure falls back to Qt's own message, shown through shownText.
  return shownText(toU16(parser.errorText()));
}

// Every field other than the action keeps its default value.
CommandLine withAction(CommandLine::Action action) {
  CommandLine command;
  command.action = action;
  return command;
}

CommandLine refused(std::u16string why) {
  CommandLine command = withAction(CommandLine::Action::Refuse);
  command.refusal = std::move(why);
  return command;
}

// "K=FILE" with K a slot from 1 to EXTEXTMAX; none when the value has another form.
std::optional<std::pair<int, std::u16string>> extextSlot(const QString& value) {
  // The "=" must be the second character, so the slot is a single character. "3=a.txt" gives {3,
  // "a.txt"}, "3=" gives {3, ""}, and "x=a" or "=a" give none.
  qsizetype equals = value.indexOf(u'=');
  if (equals != 1) return std::nullopt;
  int slot = value[0].unicode() - u'0';
  if (slot < 1 || slot > keys::EXTEXTMAX) return std::nullopt;
  return std::pair{slot, toU16(value.mid(2))};
}

}  // namespace

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
  // Qt's parser takes the first element as the program's name and skips it, so a name is put in
  // front.
  QStringList list{u"folimar"_s};
  for (const std::string& argument : arguments) list.append(toQString(codepage::fromUtf8(argument)));

  QCommandLineParser parser;
  QCommandLineOption convert(toQString(kConvert));
  QCommandLineOption check(toQString(kCheck));
  QCommandLineOption save(toQString(kSave));
  QCommandLineOption strict(toQString(kStrict));
  // A value option that may be repeated; parser.values returns every value in the order given.
  QCommandLineOption extext(toQString(kExtext), QString(), u"K=FILE"_s);
  QCommandLineOption help(QStringList{u"h"_s, toQString(kHelp)});
  QCommandLineOption version(QStringList{u"v"_s, toQString(kVersion)});
  parser.addOption(convert);
  parser.addOption(check);
  parser.addOption(save);
  parser.addOption(strict);
  parser.addOption(extext);
  parser.addOption(help);
  parser.addOption(version);
  for (const EntryOption& option : kEntryOptions)
    parser.addOption(QCommandLineOption(toQString(option.name), QString(), toQString(option.valueName)));
  for (const ListOption& option : kListOptions)
    parser.addOption(QCommandLineOption(toQString(option.name), QString(), toQString(option.valueName)));

  // An unknown option also makes parse fail, so its refusal wins over --help.
  if (!parser.parse(list)) return refused(refusalOf(parser, list));
  // Help is tested before version and before any conflict, so "--help --convert --check" still
  // shows the help.
  if (parser.isSet(help)) return withAction(CommandLine::Action::ShowHelp);
  if (parser.isSet(version)) return withAction(CommandLine::Action::ShowVersion);
  if (!parser.positionalArguments().isEmpty())
    return refused(u"余分な引数があります: " + shownText(toU16(parser.positionalArguments().first())));

  // Conflicting actions are refused before any option value is read.
  if (parser.isSet(convert) && parser.isSet(check)) return refused(u"--convert と --check は一緒に使えません");
  if (parser.isSet(check) && parser.isSet(save)) return refused(u"--save は --check と一緒に使えません");
  CommandLine command;
  for (const EntryOption& option : kEntryOptions) {
    if (!parser.isSet(toQString(option.name))) continue;
    // Every option that replaces an entry needs an action to apply to.
    if (!parser.isSet(convert) && !parser.isSet(check))
      return refused(u"--" + std::u16string(option.name) + u" は --convert か --check と一緒に使ってください");
    // Given twice, the last one counts.
    command.replacements.push_back({option.entry, toU16(parser.value(toQString(option.name)))});
  }
  for (const ListOption& option : kListOptions) {
    if (!parser.isSet(toQString(option.name))) continue;
    if (!parser.isSet(convert) && !parser.isSet(check))
      return refused(u"--" + std::u16string(option.name) + u" は --convert か --check と一緒に使ってください");
    std::u16string value = toU16(parser.value(toQString(option.name)));
    // Values are checked before they are stored, so command.list holds only accepted values.
    if (std::u16string why = listValueRefusal(option.name, value); !why.empty()) return refused(why);
    command.list.*option.entry = std::move(value);
  }
  // Each --extext is kept in order, so in replaceEntries a later one for the same slot overwrites
  // an earlier one.
  for (const QString& value : parser.values(extext)) {
    if (!parser.isSet(convert) && !parser.isSet(check))
      return refused(u"--" + std::u16string(kExtext) + u" は --convert か --check と一緒に使ってください");
    std::optional<std::pair<int, std::u16string>> slot = extextSlot(value);
    if (!slot)
      return refused(u"--" + std::u16string(kExtext) + u" の値は「番号=ファイル名」で、番号は 1～" +
                     numtextTrimmed(keys::EXTEXTMAX) + u" です: " + shownText(toU16(value)));
    command.extexts.push_back(std::move(*slot));
  }
  if (parser.isSet(strict)) {
    if (!parser.isSet(check)) return refused(u"--" + std::u16string(kStrict) + u" は --check と一緒に使ってください");
    command.strict = true;
  }
  if (parser.isSet(save)) {
    if (!parser.isSet(convert)) return refused(u"--" + std::u16string(kSave) + u" は --convert と一緒に使ってください");
    command.save = true;
  }
  // Both can no longer be set here. With neither, every other option would have been refused
  // above, so the action stays OpenWindows only when no option was given.
  if (parser.isSet(convert)) command.action = CommandLine::Action::Convert;
  if (parser.isSet(check)) command.action = CommandLine::Action::Check;
  return command;
}

// Writes through the member pointers. The extext slots are applied in the order given, and list
// entries are copied only when the option was given.
void replaceEntries(const CommandLine& command, Entries& entries) {
  for (const CommandLine::Replacement& replacement : command.replacements)
    entries.*replacement.entry = replacement.value;
  for (const auto& [slot, name] : command.extexts) entries.extextfile[slot] = name;
  for (const ListOption& option : kListOptions)
    if (command.list.*option.entry) entries.list.*option.entry = command.list.*option.entry;
}

// Fixed text plus one line for each table row, so every table option is listed with its
// settings-window caption.
std::string helpText() {
  std::u16string help =
      u"使い方: folimar [--convert|--check [オプション]]\n"
      u"オプションなしで起動すると「FOLIMAR 設定」ウィンドウを開きます。\n"
      u"--convert を付けると、ウィンドウを開かずに、作業フォルダーの folimar.ini の設定で\n"
      u"「変換開始」と同じ変換をします。次のオプションはその設定の一つを、この変換に限って\n"
      u"置き換えます。folimar.ini は --save を付けたときだけ書き換えられます。\n\n"
      u"--check は同じ設定での変換が読むものをすべて読み、何も書かずに問題を 1 行ずつ\n"
      u"標準出力に挙げます（エラー: 変換が失敗する原因、警告: 変換はするが意図と違うおそれ）。\n"
      u"最後の行はレコード数、書き出すページ数、エラー数、警告数です。\n\n"
      u"HTML エスケープ（--escape html）では、制御タグが入れる値の & < > \" ' を文字参照にして書くので、\n"
      u"ブラウザーは値を入力どおりの文字として表示し、値の中の制御タグも展開されません。\n"
      u"新しいフォルダーに作る folimar.ini は escape = html で始まります。HTML を入れる列のタグには\n"
      u"番号の後に「!」を付けます（<%3!>、<&2!>）。escape の行がない folimar.ini は none です。\n\n"
      u"  --convert            ウィンドウなしで変換する\n"
      u"  --check              何も書かずに、変換の問題をすべて挙げる\n";
  auto optionLine = [&](std::u16string_view name, std::u16string_view valueName, std::u16string_view description) {
    std::u16string left = u"  --" + std::u16string(name) + u" " + std::u16string(valueName);
    // Pads so that descriptions start at column 23, or leaves one space when the left side is
    // longer. For example, "  --db FILE" is 11 units long, so 12 spaces follow it.
    help += left + std::u16string(left.size() < 23 ? 23 - left.size() : 1, u' ');
    help += description;
    help += u"\n";
  };
  for (const EntryOption& option : kEntryOptions) optionLine(option.name, option.valueName, option.description);
  for (const ListOption& option : kListOptions) optionLine(option.name, option.valueName, option.description);
  // Fixed lines for the options outside the tables, then the exit statuses.
  help +=
      u"  --extext K=FILE      置換テキストファイル K（1～5）。FILE が空ならその欄を空にする\n"
      u"  --save               変換に使った設定を「変換開始」と同じように folimar.ini に保存する\n"
      u"  --strict             --check で警告もエラーと同じに終了状態 1 にする\n"
      u"  -h, --help           この説明を表示して終了する\n"
      u"  -v, --version        版を表示して終了する\n\n"
      u"終了状態: 0 成功（--check では問題なし）、1 変換の失敗（--check ではエラーあり、\n"
      u"          --strict では警告ありも）、2 設定エラーまたはコマンドラインの誤り、\n"
      u"          3 --check で警告だけ（--strict なし）、\n"
      u"          128＋シグナル番号 中止（Ctrl-C で 130、SIGTERM で 143、SIGHUP で 129）\n"
      u"英語の詳しい説明書は man folimar で読めます。\n";
  // Assembled as 16-bit text and turned into UTF-8 for the terminal.
  return codepage::toUtf8(help);
}

// FOLIMAR_VERSION is joined to the literals around it at compile time, so it has to be a string
// literal.
std::string versionText() { return "folimar (FOLIMAR for Linux) " FOLIMAR_VERSION "\n"; }

}  // namespace folimar::cli
