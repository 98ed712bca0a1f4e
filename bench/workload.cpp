/*
 * Generates the three benchmark inputs from one seeded generator. The database is built record by
 * record: fields are drawn from fixed tables of names, places, buildings and notes, and numbers
 * become text through numtextTrimmed and zero padding. The template and the menu are fixed lines.
 * Output encodes each line in the chosen encoding and adds that encoding's line end. Draws are
 * taken in record order only, so one seed and one record count always give the same database.
 */
#include "workload.h"

#include <array>
#include <fstream>
#include <stdexcept>
#include <string_view>

#include "text/encoding.h"
#include "text/number.h"

namespace folimar::bench {
namespace {

// splitmix64: small, and unlike the standard distributions the same everywhere.
class Random {
public:
  // The state advances by a fixed step on every call and is then mixed, so a given seed always
  // yields the same sequence.
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // 0 to bound - 1.
  std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
  // N is the array's own size, so the index from below(N) always lies inside the array.
  template <typename T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[below(N)];
  }

private:
  std::uint64_t state_;
};

struct Name {
  std::u16string_view kanji;
  std::u16string_view kana;
};

// Readings with ソ, and kanji such as 表 and 能, put the trail byte 0x5C ("\") into the data.
constexpr std::array<Name, 14> kFamilyNames = {{
    {u"佐藤", u"サトウ"},
    {u"鈴木", u"スズキ"},
    {u"高橋", u"タカハシ"},
    {u"田中", u"タナカ"},
    {u"伊藤", u"イトウ"},
    {u"渡辺", u"ワタナベ"},
    {u"山本", u"ヤマモト"},
    {u"中村", u"ナカムラ"},
    {u"小林", u"コバヤシ"},
    {u"相馬", u"ソウマ"},
    {u"表", u"オモテ"},
    {u"能登", u"ノト"},
    {u"十河", u"ソゴウ"},
    {u"髙木", u"タカギ"},
}};
constexpr std::array<Name, 10> kGivenNames = {{
    {u"花子", u"ハナコ"},
    {u"太郎", u"タロウ"},
    {u"美咲", u"ミサキ"},
    {u"翔太", u"ショウタ"},
    {u"陽菜", u"ヒナ"},
    {u"蒼", u"ソウ"},
    {u"結衣", u"ユイ"},
    {u"大輝", u"ダイキ"},
    {u"芽依", u"メイ"},
    {u"颯", u"ハヤテ"},
}};
constexpr std::array<std::u16string_view, 8> kPlaces = {
    u"東京都新宿区西新宿",
    u"大阪府大阪市北区梅田",
    u"北海道札幌市中央区北一条西",
    u"福岡県福岡市博多区博多駅前",
    u"愛知県名古屋市中村区名駅",
    u"京都府京都市下京区四条通",
    u"神奈川県横浜市西区みなとみらい",
    u"沖縄県那覇市おもろまち",
};
constexpr std::array<std::u16string_view, 5> kBuildings = {
    u"表参道ビル", u"ソレイユ館", u"グランドメゾン", u"能見台ハイツ", u"",
};
constexpr std::array<std::u16string_view, 6> kNotes = {
    u"電話可", u"メール可", u"郵送不要", u"土日希望", u"要予約", u"①②③",
};

// Width only pads and never cuts: digits(42, 3) gives "042", while digits(12345, 1) gives "12345".
std::u16string digits(std::uint64_t value, int width) {
  std::u16string text = numtextTrimmed(static_cast<double>(value));
  if (text.size() < static_cast<std::size_t>(width)) text.insert(0, width - text.size(), u'0');
  return text;
}

// One record: number, name, reading, postcode, quoted address with commas, price, quantity
// (now and then a fraction or a leading space) and a quoted list of notes with commas.
std::u16string record(std::size_t index, Random& random) {
  const Name& family = random.pick(kFamilyNames);
  const Name& given = random.pick(kGivenNames);
  // The member number is 10000000 + 7·index plus 0 to 6, so numbers rise strictly and never
  // repeat. Index 1 gives 10000007 to 10000013, and index 2 gives 10000014 to 10000020. They stay
  // eight digits up to index 12857141.
  std::u16string line = digits(10000000 + index * 7 + random.below(7), 8);
  line += u',';
  line += family.kanji;
  // The name joins its kanji with a full-width space, while the reading below uses a half-width
  // one.
  line += u'　';
  line += given.kanji;
  line += u',';
  line += family.kana;
  line += u' ';
  line += given.kana;
  // The postcode always has the form ddd-dddd, for example "007-0420", because both parts are
  // zero-padded.
  line += u',' + digits(random.below(1000), 3) + u'-' + digits(random.below(10000), 4);

  line += u",\"";
  line += random.pick(kPlaces);
  // The block numbers are not padded, so the address ends in forms such as "3-17-9".
  line +=
      digits(1 + random.below(9), 1) + u'-' + digits(1 + random.below(30), 1) + u'-' + digits(1 + random.below(20), 1);
  // The last building entry is empty, so one pick in five leaves the address without a building,
  // its comma or its floor.
  std::u16string_view building = random.pick(kBuildings);
  if (!building.empty()) {
    line += u", ";
    line += building;
    line += u' ' + digits(1 + random.below(12), 1) + u'F';
  }
  line += u'"';

  line += u',' + digits(100 + random.below(99900), 1);
  // One quantity in five gets a leading space and one in four gets ".5", so some items are "3", "
  // 12", "7.5" or " 4.5".
  line += random.below(5) == 0 ? u", " : u",";
  line += digits(1 + random.below(20), 1);
  if (random.below(4) == 0) line += u".5";

  line += u",\"";
  // Zero to three notes; with zero the field is the empty quoted item "".
  std::size_t notes = random.below(4);
  for (std::size_t i = 0; i < notes; ++i) {
    if (i > 0) line += u", ";
    line += random.pick(kNotes);
  }
  line += u'"';
  return line;
}

constexpr std::u16string_view kTitles = u"会員番号,氏名,フリガナ,郵便番号,住所,金額,数量,備考";

// Two to four tags a line, padding and arithmetic among them, and the menu's marker in one line.
constexpr std::array<std::u16string_view, 30> kTemplateLines = {
    u"<!DOCTYPE html><!-- <&1> <%0*6> -->",
    u"<html lang=\"ja\"><head><meta charset=\"Shift_JIS\"><title><%2>（<%1*8>）</title>",
    u"<meta name=\"description\" content=\"<&2>：<%2>、<&5>：<%5>\"></head>",
    u"<body id=\"p<%0*6>\" class=\"r<%0-1*2>\">",
    u"<h1><&2>：<%2>　<small><%3></small></h1>",
    u"<p class=\"no\"><&1> <%1*8>（<%0>件目）</p>",
    u"<table summary=\"<&1>・<&2>\">",
    u"<tr><th><&1></th><td><%1></td></tr>",
    u"<tr><th><&2></th><td><%2></td><td><%3></td></tr>",
    u"<tr><th><&3></th><td><%3></td></tr>",
    u"<tr><th><&4></th><td>〒<%4></td></tr>",
    u"<tr><th><&5></th><td><%5></td></tr>",
    u"<tr><th><&6></th><td><%6>円</td><td><%6*7></td></tr>",
    u"<tr><th><&6>＋送料</th><td><%6+800>円</td></tr>",
    u"<tr><th><&6>－割引</th><td><%6-300>円</td></tr>",
    u"<tr><th><&7></th><td><%7></td><td><%7+1></td></tr>",
    u"<tr><th><&7>－１</th><td><%7-1></td></tr>",
    u"<tr><th><&8></th><td><%8></td></tr>",
    u"<tr><th><&1>（前後）</th><td><%1-1*8> ～ <%1+1*8></td></tr>",
    u"</table><!-- <&8>: <%8> -->",
    u"<div class=\"nav\" title=\"<&2> <%2>\"><!--MENU--></div>",
    u"<form action=\"order.cgi\"><input type=\"hidden\" name=\"<&1>\" value=\"<%1>\">",
    u"<input type=\"hidden\" name=\"<&6>\" value=\"<%6+0>\">",
    u"<input type=\"hidden\" name=\"<&7>\" value=\"<%7*3>\">",
    u"<input type=\"submit\" value=\"<%2> 様　注文（<%0*6>）\"></form>",
    u"<p class=\"addr\"><&5>：<%5>（<%4>）</p>",
    u"<p class=\"kana\"><&3>：<%3> / <&2>：<%2></p>",
    u"<address><%2> &lt;m<%1>@example.jp&gt;</address>",
    u"<footer><&1> <%0*6> / <%0+0></footer>",
    u"<!-- <&1> <%0*6> end --></body></html>",
};

// The template names its page's encoding; in UTF-8 it names that.
constexpr std::u16string_view kShiftJisName = u"Shift_JIS";

constexpr std::array<std::u16string_view, 4> kMenuLines = {
    u"<!--MENU-->",
    u"<a href=\"p<%0-1*6>.html\" title=\"<&2>\">前へ</a> |",
    u"<a href=\"index.html\">一覧（<%0>／<&1>）</a> |",
    u"<a href=\"p<%0+1*6>.html\">次へ</a>",
};

// Output reuses one byte buffer for every line. Write errors are checked only in close, after the
// stream is closed, so a failed write surfaces there.
class Output {
public:
  Output(const std::filesystem::path& name, Encoding encoding)
      : name_(name), encoding_(encoding), file_(name, std::ios::binary) {
    if (!file_) throw std::runtime_error("cannot create " + name.string());
  }
  void line(std::u16string_view text) {
    bytes_.clear();
    encodeAppend(encoding_, text, bytes_);
    bytes_ += lineEndOf(encoding_);
    file_.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  void byteOrderMark() { file_.write(utf8::kByteOrderMark.data(), utf8::kByteOrderMark.size()); }
  void close() {
    file_.close();
    if (!file_) throw std::runtime_error("cannot write " + name_.string());
  }

private:
  std::filesystem::path name_;
  Encoding encoding_;
  std::ofstream file_;
  std::string bytes_;
};

}  // namespace

void writeWorkload(const std::filesystem::path& folder, std::size_t records, std::uint64_t seed, Encoding encoding,
                   std::size_t changeEvery) {
  Random random(seed);
  Output database(folder / kDatabase, encoding);
  // Only the UTF-8 database gets a byte-order mark; the template and the menu never do.
  if (encoding == Encoding::Utf8) database.byteOrderMark();
  database.line(kTitles);
  for (std::size_t i = 1; i <= records; ++i) {
    std::u16string line = record(i, random);
    // The 9 is added after record() has drawn its values, so the generator's sequence is
    // unchanged. Every other record keeps its exact bytes. With changeEvery 3, records 3, 6 and 9
    // change; record 3's number, 10000021 to 10000027, becomes 910000021 to 910000027.
    if (changeEvery != 0 && i % changeEvery == 0) line.insert(0, u"9");
    database.line(line);
  }
  database.close();

  Output tpl(folder / kTemplate, encoding);
  for (std::u16string_view line : kTemplateLines) {
    std::u16string text(line);
    // Only the first occurrence on a line is replaced, and only in UTF-8. In the template, only
    // the line with the meta charset holds the name.
    if (std::size_t at = text.find(kShiftJisName); encoding == Encoding::Utf8 && at != std::u16string::npos)
      text.replace(at, kShiftJisName.size(), u"UTF-8");
    tpl.line(text);
  }
  tpl.close();

  Output menu(folder / kMenu, encoding);
  for (std::u16string_view line : kMenuLines) menu.line(line);
  menu.close();
}

}  // namespace folimar::bench
