#include "convert/checkrun.h"

#include <functional>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "convert/databasepass.h"
#include "convert/encodingcheck.h"
#include "convert/lastrunpages.h"
#include "convert/pagefolders.h"
#include "convert/pathguard.h"
#include "convert/place.h"
#include "convert/recordwalk.h"
#include "convert/replacementmarker.h"
#include "convert/runlog.h"
#include "convert/tagscanner.h"
#include "convert/tagsyntax.h"
#include "convert/templateline.h"
#include "convert/writeplaces.h"
#include "files/folder.h"
#include "settings/encodingkey.h"
#include "settings/escapekey.h"
#include "settings/keys.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"
#include "text/textops.h"

namespace folimar {
namespace {

using Severity = Problems::Severity;

std::string numberText(std::uint64_t n) { return std::to_string(n); }

// Whether the whole value reads as a number. Plain digits, as most values that tags count with
// are, need not go through valnum, which copies the text.
bool readsWhollyAsNumber(std::u16string_view value) {
  std::size_t i = !value.empty() && (value[0] == u'-' || value[0] == u'+') ? 1 : 0;
  std::size_t digits = i;
  while (digits < value.size() && value[digits] >= u'0' && value[digits] <= u'9') ++digits;
  if (digits > i && digits == value.size()) return true;
  bool whole = false;
  valnum(value, whole);
  return whole;
}

// The kind of a failure for the count per kind: its message without the names and numbers in it,
// so that a missing template and a refused name are counted apart, and each refused name alike.
std::string kindOf(std::string_view message) {
  constexpr std::string_view kOpen = "「", kClose = "」";
  std::string kind;
  int depth = 0;
  for (std::size_t i = 0; i < message.size(); ++i) {
    if (message.substr(i, kOpen.size()) == kOpen) ++depth;
    if (message.substr(i, kClose.size()) == kClose && depth > 0) --depth;
    char c = message[i];
    if (depth == 0 && !(c >= '0' && c <= '9')) kind += c;
  }
  return kind;
}

bool isAsciiLetter(char16_t c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Whether a value reads as HTML written on purpose: an element such as «<b>», «</p>» or «<br>»,
// or a reference such as «&amp;» or «&#169;».
bool looksLikeHtml(std::u16string_view value) {
  for (std::size_t at = firstEscaped(value); at != std::u16string_view::npos; at = firstEscaped(value, at + 1)) {
    std::size_t i = at + 1;
    if (value[at] == u'<') {
      if (i < value.size() && value[i] == u'/') ++i;
      if (i < value.size() && isAsciiLetter(value[i]) && value.find(u'>', i) != std::u16string_view::npos) return true;
    } else if (value[at] == u'&') {
      bool numeric = i < value.size() && value[i] == u'#';
      if (numeric) ++i;
      std::size_t name = i;
      while (i < value.size() && (isAsciiLetter(value[i]) || (value[i] >= u'0' && value[i] <= u'9'))) ++i;
      if (i > name && i < value.size() && value[i] == u';') return true;
    }
  }
  return false;
}

// Where a problem of a record is, put into words only when there is one to tell.
struct Where {
  const std::u16string& dbfilename;
  const std::u16string& record;
  const std::u16string& recordLine;
  const std::u16string* templateName = nullptr;
  std::size_t templateLine = 0;

  std::string text() const {
    std::string place = recordPlace(dbfilename, record, recordLine);
    if (templateName)
      place += "、テンプレート" + quotedName(*templateName) + " の " + std::to_string(templateLine) + " 行目";
    return place;
  }
};

// A template line as the check keeps it while its file is unchanged: as the conversion expands
// it, with its field tags as the scanner reads them and whether it could be planned at all.
struct CheckedLine {
  bool ready = false;
  // A tag of the line itself fails: reported once, not for every record.
  bool broken = false;
  TemplateLine line;
  std::vector<TagRequest> tags;
  std::vector<std::u16string> tagTexts;
};

class Check final : public PassChecks {
public:
  Check(const RunFiles& run, CheckReport& report, std::size_t pageNames, const std::u16string& logName)
      : run_(run), report_(report), pageNames_(pageNames), logName_(logName), lastRunPages_(logName, run.encoding),
        templateFolder_(patternFolder(run.templatePattern)), templateLines_(watch_, run.encoding),
        expander_(run.replacements, watch_, run.encoding, run.escape), page_(u"/dev/null"), log_(u"/dev/null") {
    page_.setEncoding(run.encoding);
    log_.setEncoding(run.encoding);
  }

  void failed(const Failure& failure, const std::string& place) override {
    error(kindOf(failure.what()), std::string(failure.what()) + "（" + place + "）");
  }

  void warned(const std::string& kind, const std::string& text, const std::string& place) override {
    warning(kind, text + "（" + place + "）");
  }

  void itemsRead(RecordWalk& walk) override {
    for (int item = 1; item <= walk.itemsRead(); ++item) itemRead(item, walk.itemEnd(item));
  }

  void record(RecordWalk& walk) override {
    const Table& fields = walk.fields();
    const std::u16string& outputName = walk.pageName();
    const std::u16string& templateName = walk.templateName();
    Where where{run_.dbfilename, fields[0], walk.line()};
    emptyPartWarning(run_.outputPattern, outputName, where);
    emptyPartWarning(run_.templatePattern, templateName, where);
    std::string clash =
        pageFolders_.clash(outputName, [this](std::u16string_view name) -> std::optional<std::uint64_t> {
          auto found = pages_.find(std::hash<std::u16string_view>{}(name));
          if (found == pages_.end()) return std::nullopt;
          return found->second;
        });
    if (!clash.empty()) error("page-folder-clash", clash + "（" + where.text() + "）");
    pageFolders_.note(outputName, static_cast<std::uint64_t>(recordIndex_));
    duplicateWarning(outputName, fields[0], where);
    lastRunPages_.written(outputName);
    if (clash.empty()) ++report_.pages;
    checkTemplate(walk.titles(), fields, templateName, where);
  }

  // The pass is over, the database read: a page of the last run that no record named is one this
  // run leaves behind.
  void end(RecordWalk& walk) override {
    flushCountWarning();
    for (const std::u16string& name : lastRunPages_.left(walk.reads()))
      warning(
          "page-left",
          "前回の変換が書いた出力ファイル" + quotedName(name) +
              " は、この変換では書かれません（レコードが消えたか、名前が変わりました）。要らなければ削除してください（変換ログ" +
              quotedName(logName_) + "）");
  }

  void finish() {
    flushCountWarning();
    columnWarnings();
    for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
      if (run_.replacements.extextsrc[k].empty() || markerSeen_[static_cast<std::size_t>(k)]) continue;
      warning("marker-unused", "置換テキストファイル" + quotedName(run_.replacements.extextfile[k]) + " の目印" +
                                   quotedName(run_.replacements.extextsrc[k]) +
                                   " を含むテンプレートの行がありません：目印かテンプレートを直してください");
    }
    report_.records = recordIndex_ > 0 ? static_cast<std::uint64_t>(recordIndex_) : 0;
  }

private:
  void error(const std::string& kind, const std::string& text) { report_.problems.add(Severity::Error, kind, text); }
  void warning(const std::string& kind, const std::string& text) {
    report_.problems.add(Severity::Warning, kind, text);
  }

  // Each item as it is read, titles first: its number in its record (1 up) and what ended it.
  void itemRead(int item, ItemEnd end) {
    if (item == 1) ++recordIndex_;
    ++lineItems_;
    bool last = item >= static_cast<int>(run_.fieldCount);
    if (end == ItemEnd::LineEnd) {
      if (pending_) countWarning(*pending_, lineItems_);
      pending_.reset();
      if (!last && !flagged_) {
        flagged_ = true;
        countWarning(recordIndex_, lineItems_);
      }
      lineItems_ = 0;
    } else if (last && !flagged_) {
      pending_ = recordIndex_;
    }
    if (last) flagged_ = false;
  }

  // A last record whose items did not end with its line is told at the end.
  void flushCountWarning() {
    if (pending_) countWarning(*pending_, lineItems_);
    pending_.reset();
  }

  void countWarning(long record, long items) {
    std::string count = codepage::toUtf8(numtextTrimmed(run_.fieldCount));
    std::string place = record == 0 ? titlePlace(run_.dbfilename)
                                    : recordPlace(run_.dbfilename, numtextTrimmed(static_cast<double>(record)),
                                                  numtextTrimmed(static_cast<double>(record + 1)));
    if (record == 0) {
      warning("count-titles", "見出しの行の項目は " + std::to_string(items) + " 個ですが、フィールド数は " + count +
                                  " です：フィールド数を " + std::to_string(items) + " にしてください（" + place +
                                  "）");
      return;
    }
    warning("count-record", "レコードの最後の項目が行末と揃いません（この行の項目は " + std::to_string(items) +
                                " 個、フィールド数は " + count + "）：行の項目数かフィールド数を直してください（" +
                                place + "）");
  }

  void emptyPartWarning(const std::u16string& pattern, const std::u16string& name, const Where& where) {
    if (!hasEmptyPart(pattern, name)) return;
    warning("empty-part", "パターン" + quotedName(pattern) + " から展開した名前" + quotedName(name) +
                              " に空の部分があります：名前になるデータベースの項目が空でないか確かめてください（" +
                              where.text() + "）");
  }

  void duplicateWarning(const std::u16string& name, const std::u16string& record, const Where& where) {
    // Kept by a 64-bit hash of the name, not the name: twice as many fit in the same memory, and
    // two names of a run that share a hash are too rare to count.
    std::uint64_t key = std::hash<std::u16string>{}(name);
    auto found = pages_.find(key);
    if (found != pages_.end()) {
      warning("duplicate-page",
              "出力ファイル" + quotedName(name) + " はレコード " +
                  codepage::toUtf8(numtextTrimmed(static_cast<double>(found->second))) + " とレコード " +
                  codepage::toUtf8(record) +
                  " が書きます（後のレコードが上書きします）。出力ファイル名のパターンを直してください（" +
                  where.text() + "）");
      return;
    }
    if (pages_.size() < pageNames_) {
      pages_.emplace(key, static_cast<std::uint64_t>(recordIndex_));
      return;
    }
    if (boundNoted_) return;
    boundNoted_ = true;
    warning("duplicate-bound", "出力ファイル名が " + numberText(pageNames_) +
                                   " を超えたため、これより後のレコードのページ名の重複は確かめていません（" +
                                   where.text() + "）");
  }

  void checkTemplate(const Table& titles, const Table& fields, const std::u16string& templateName,
                     const Where& recordAt) {
    try {
      auto noByteOrderMark = [](TextReader& file, const FileStamp&) { refuseByteOrderMark(file, "テンプレート"); };
      templateLines_.read(templateFolder_, templateName, noByteOrderMark);
    } catch (const Failure& failure) {
      error("template", std::string(failure.what()) + "（" + recordAt.text() + "）");
      return;
    }
    const std::vector<std::u16string>& lines = templateLines_.lines();
    std::vector<CheckedLine>& checkedLines = checked_.of(templateLines_);
    for (std::size_t index = 0; index < lines.size(); ++index) {
      Where where{recordAt.dbfilename, recordAt.record, recordAt.recordLine, &templateName, index + 1};
      CheckedLine& line = checkedLines[index];
      if (!line.ready) prepare(line, lines[index], titles, templateName, index, where);
      if (line.broken) continue;
      try {
        if (expander_.expand(line.line, lines[index], titles, fields, scratch_, page_, log_)) continue;
      } catch (const Failure& failure) {
        error(kindOf(failure.what()), std::string(failure.what()) + "（" + where.text() + "）");
        continue;
      }
      valueWarnings(line, fields, where);
    }
  }

  // What stays the same for a line from record to record, with the problems of the line itself.
  void prepare(CheckedLine& line, const std::u16string& text, const Table& titles, const std::u16string& templateName,
               std::size_t index, const Where& where) {
    // A template read again, as one is until it is kept, has its lines' own problems told once.
    // Only the last template's lines are remembered, so that a template per record costs no memory.
    if (templateName != lookedAtTemplate_) {
      lookedAt_.clear();
      lookedAtTemplate_ = templateName;
    }
    bool firstLook = lookedAt_.insert(index).second;
    line.ready = true;
    line.line = expander_.meet(text);
    for (std::size_t k = 1; k < markerSeen_.size(); ++k)
      if (line.line.markers.at[k] != 0) markerSeen_[k] = true;
    try {
      std::u16string titled = expander_.withTitles(text, titles);
      // The exchange read every title tag without a failure.
      for (std::optional<TagSpot> spot = findTag(text, 0, tags::kTitleOpener, tags::TAGOUT); spot && firstLook;
           spot = findTag(text, spot->end, tags::kTitleOpener, tags::TAGOUT)) {
        std::u16string_view inner = std::u16string_view(text).substr(spot->inner, spot->close - spot->inner);
        pastCountWarning(tags::kTitleOpener, inner, readTag(inner, tags::kTitleOpener, tags::TAGOUT), where);
      }
      for (std::optional<TagSpot> spot = findTag(titled, 0, tags::kFieldOpener, tags::TAGOUT); spot;
           spot = findTag(titled, spot->end, tags::kFieldOpener, tags::TAGOUT)) {
        std::u16string_view inner = std::u16string_view(titled).substr(spot->inner, spot->close - spot->inner);
        line.tags.push_back(readTag(inner, tags::kFieldOpener, tags::TAGOUT));
        line.tagTexts.push_back(titled.substr(spot->start, spot->end - spot->start));
        if (firstLook && findUnit(inner, 0, tags::TAGIN.front()) != std::u16string_view::npos)
          warning(
              "tag-holds-open",
              namedTag(tags::kFieldOpener, inner, tags::TAGOUT) +
                  " の「>」の前に「<」があります（「>」が抜けていると、次の「>」までがタグになり、ページから消えます）：タグを「>」で閉じてください（" +
                  where.text() + "）");
        if (firstLook) pastCountWarning(tags::kFieldOpener, inner, line.tags.back(), where);
      }
      expander_.plan(line.line, titled);
    } catch (const Failure& failure) {
      line.broken = true;
      if (firstLook) error("tag", std::string(failure.what()) + "（" + where.text() + "）");
    }
  }

  // The tables hold as many items as the field count: a tag past it is always empty.
  void pastCountWarning(std::u16string_view opener, std::u16string_view inner, const TagRequest& tag,
                        const Where& where) {
    if (static_cast<double>(tag.index) <= run_.fieldCount) return;
    std::string count = codepage::toUtf8(numtextTrimmed(run_.fieldCount));
    warning("tag-past-count",
            namedTag(opener, inner, tags::TAGOUT) + " の番号 " + std::to_string(tag.index) + " はフィールド数 " +
                count + " を超えるため、値はいつも空です：番号かフィールド数を直してください（" + where.text() + "）");
  }

  // A column whose values a browser would read as HTML: counted once per record, told once at the end.
  struct ColumnLook {
    std::uint64_t values = 0;
    long lastRecord = -1;
    std::u16string firstRecord, firstLine;
  };

  void lookAtColumn(const TagRequest& tag, const std::u16string& value, const Where& where) {
    if (tag.hasPlus || tag.hasMinus) return;
    bool escaped = escapes(tag, run_.escape);
    // Escaped, only what looks meant as HTML is worth a word; unescaped, every "<" and "&" is.
    if (run_.escape == Escape::Html && !escaped) return;
    ColumnLook& look = columns_[tag.index];
    if (look.lastRecord == recordIndex_) return;
    bool found = escaped ? looksLikeHtml(value) : value.find_first_of(u"<&") != std::u16string::npos;
    if (!found) return;
    look.lastRecord = recordIndex_;
    if (look.values++ == 0) {
      look.firstRecord = where.record;
      look.firstLine = where.recordLine;
    }
  }

  void columnWarnings() {
    for (std::size_t n = 0; n < columns_.size(); ++n) {
      const ColumnLook& look = columns_[n];
      if (look.values == 0) continue;
      std::string column = "列 " + std::to_string(n) + " の値 " + numberText(look.values) + " 件";
      std::string first = "最初はデータベース" + quotedName(run_.dbfilename) + " のレコード " +
                          codepage::toUtf8(look.firstRecord) + "、ログの DB Line: " + codepage::toUtf8(look.firstLine);
      if (run_.escape == Escape::Html) {
        warning("html-escaped",
                column + "が HTML のように見えます（<b>、<br>、&amp; など）が、エスケープされて文字のまま" +
                    "表示されます：HTML として入れるなら、その列のタグの番号の後に「!」を付けてください（<%" +
                    std::to_string(n) + "!>）（" + first + "）");
      } else {
        warning("html-unescaped",
                column + "に、ブラウザーが HTML として読む文字（<、&）か、展開される制御タグがあります：" +
                    "値を文字のまま見せるには " + std::string(kChooseHtmlEscape) + "（" + first + "）");
      }
    }
  }

  void valueWarnings(const CheckedLine& line, const Table& fields, const Where& where) {
    for (std::size_t t = 0; t < line.tags.size(); ++t) {
      const TagRequest& tag = line.tags[t];
      const std::u16string& value = fields[tag.index];
      lookAtColumn(tag, value, where);
      bool arithmetic = tag.hasPlus || tag.hasMinus;
      if (!arithmetic && !(tag.hasWidth && value.size() > tag.width)) continue;
      bool whole = readsWhollyAsNumber(value);
      if (arithmetic && !whole) {
        warning("not-a-number", "制御タグ" + quotedName(line.tagTexts[t]) + " の値" + quotedName(value) +
                                    " は数として読み切れません（" + codepage::toUtf8(numtextTrimmed(valnum(value))) +
                                    " として計算します）。半角の数字だけにしてください（" + where.text() + "）");
      }
      // Only a number that loses its leading digits is taken for a mistake: cutting a text to
      // its last characters can be meant.
      if (!arithmetic && whole) {
        warning("width-cuts", "制御タグ" + quotedName(line.tagTexts[t]) + " が値" + quotedName(value) + " を " +
                                  std::to_string(tag.width) + " 桁に切ります：桁数を " + std::to_string(value.size()) +
                                  " 以上にしてください（" + where.text() + "）");
      }
    }
  }

  const RunFiles& run_;
  CheckReport& report_;
  std::size_t pageNames_;
  const std::u16string& logName_;
  LastRunPages lastRunPages_;
  // Templates are read as the conversion reads them: inside the pattern's folder.
  Folder templateFolder_;
  FileWatch watch_;
  // One round for the whole check: a kept file is read as it is when first met, and a read per
  // record to hear of changes would cost more than the rest of the record.
  FileWatch::Round oneRound_{watch_};
  KeptLines templateLines_;
  LineExpander expander_;
  // The blocks are expanded as the conversion writes them, into nothing.
  TextWriter page_, log_;
  PerLine<CheckedLine> checked_;
  // The lines of the last template whose own problems were told.
  std::u16string lookedAtTemplate_;
  std::set<std::size_t> lookedAt_;
  std::string scratch_;
  std::unordered_map<std::uint64_t, std::uint64_t> pages_;
  PageFolders pageFolders_{pageNames_};
  bool boundNoted_ = false;
  std::array<bool, keys::EXTEXTMAX + 1> markerSeen_{};
  std::array<ColumnLook, kMaxIndex + 1> columns_;
  long recordIndex_ = -1;  // 0 for the titles
  long lineItems_ = 0;
  bool flagged_ = false;
  std::optional<long> pending_;
};

}  // namespace

namespace {

CheckReport checkEntries(const RunRequest& request, std::size_t pageNames) {
  const Entries& entries = request.entries;
  CheckReport report;
  if (std::u16string refusal = entriesRefusal(entries); !refusal.empty()) {
    report.outcome = {Outcome::Kind::SettingsError, refusal, 0};
    return report;
  }

  // The encoding's name passed the checks.
  Encoding encoding = *encodingNamed(entries.encoding);
  RunFiles run{entries.dbfilename, valnum(entries.fieldCount),  entries.templatePattern, entries.outputPattern, {},
               encoding,           *escapeNamed(entries.escape)};
  run.replacements.extextfile = extextNames(entries, request.stored.values);
  ListSettings list = listSettingsOf(entries.list, request.stored.values.list);
  std::u16string listProblem = listRefusal(list, encoding);
  if (listProblem.empty()) listProblem = sortColumnRefusal(list, run.fieldCount);
  if (!listProblem.empty()) report.problems.add(Severity::Error, "list-settings", codepage::toUtf8(listProblem));
  else if (!list.lstfilename.empty())
    run.list = ListRun{list.lstfilename, list.lstoutfilename, *sortColumnNamed(list.lstsortnum),
                       listOrderNamed(list.lstsortorder) == ListOrder::Descending};
  std::u16string settingsWarning = settingsEncodingWarning();
  if (!settingsWarning.empty())
    report.problems.add(Severity::Warning, "settings-encoding", codepage::toUtf8(settingsWarning));
  for (int k = 1; k <= keys::EXTEXTMAX; ++k) {
    if (run.replacements.extextfile[k].empty()) continue;
    try {
      run.replacements.extextsrc[k] = readMarker(run.replacements.extextfile[k], encoding);
    } catch (const Failure& failure) {
      std::string slot = entries.extextfile[k]
                             ? "置換テキストファイル" + std::to_string(k)
                             : codepage::toUtf8(keys::INIFILENAME) + " の " + codepage::toUtf8(keys::TK_EXTEXTFILE) +
                                   "(" + std::to_string(k) + ")";
      report.problems.add(Severity::Error, "marker", std::string(failure.what()) + "（" + slot + "）");
    }
  }

  std::u16string logName = logNameOf(entries);
  try {
    refuseLogOverInput(entries, logName, request.stored);
  } catch (const Failure& failure) {
    report.problems.add(Severity::Error, "log", failure.what());
  }
  // The conversion opens the log before it reads the database, and stops there when it cannot.
  if (std::string refusal = logRefusal(logName); !refusal.empty())
    report.problems.add(Severity::Error, "log-unwritable", refusal + "（変換ログファイル名）");
  LogFile log{logName, {}};
  if (std::optional<FileStamp> stamp = stampOfName(logName)) log.stamp = *stamp;
  else log.missing = placeOfMissing(logName);

  Check check(run, report, pageNames, logName);
  try {
    passOverDatabase(run, log, check);
  } catch (const Failure& failure) {
    // The database cannot be opened or read at all.
    report.problems.add(Severity::Error, "database", failure.what());
  }
  check.finish();
  return report;
}

}  // namespace

CheckReport checkrun(const RunRequest& request, std::size_t pageNames) {
  try {
    return checkEntries(request, pageNames);
  } catch (...) {
    CheckReport report;
    report.outcome = {Outcome::Kind::Failed, failureText(), 0};
    return report;
  }
}

std::string checkSummary(const CheckReport& report) {
  return "レコード " + numberText(report.records) + "、書き出すページ " + numberText(report.pages) + "、エラー " +
         numberText(report.problems.errors()) + "、警告 " + numberText(report.problems.warnings());
}

}  // namespace folimar
