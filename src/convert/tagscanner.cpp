/*
 * Finds tags of a given opener and closer in UTF-16 text, reads each into a TagRequest, and builds
 * its value from a table. findTag locates an opener and the closer after it, and throws a Failure
 * naming the tag when no closer follows. readTag parses the inner text into an index and its "+",
 * "-", "*" and "!" modifiers, and TagValue turns that request and a table into text plus a count
 * of leading zeros. findText and findUnit are the searches underneath; the escaping helpers decide
 * how a value is escaped when it stands right after "<".
 */
#include "convert/tagscanner.h"

#include <cmath>
#include <cstdint>
#include <string>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "convert/tagsyntax.h"
#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/shown.h"
#include "text/textops.h"

namespace folimar {
namespace {

// valnum for the plain digits that indexes, modifier amounts and most fields are: up to 15
// digits, ending the text or followed by a character that valnum stops at. Anything else goes
// to valnum itself; the value is the same either way.
double quickValnum(std::u16string_view text) {
  // Fifteen digits stay below 1e15, where a double holds every whole number exactly, so adding
  // digit by digit matches valnum.
  constexpr std::size_t kExactDigits = 15;
  double value = 0;
  std::size_t i = 0;
  while (i < text.size() && i < kExactDigits && text[i] >= u'0' && text[i] <= u'9')
    value = value * 10 + (text[i++] - u'0');
  // No digit, or fifteen digits with a sixteenth possibly following, goes to valnum; "12" gives 12
  // here, while "12.5" goes to valnum through the check below.
  if (i == 0 || i == kExactDigits) return valnum(text);
  if (i < text.size()) {
    // A number goes on through a point or an exponent, and through the spaces valnum drops.
    char16_t next = text[i];
    if (next == u'.' || next == u'E' || next == u'e' || next == u'D' || next == u'd' || next == u' ' || next == u'\t' ||
        next == u'\n')
      return valnum(text);
  }
  return value;
}

}  // namespace

// Shows at most 40 units of the inner text, so a 50-unit inner appears as its first 40 followed by
// "…".
std::string namedTag(std::u16string_view opener, std::u16string_view inner, std::u16string_view closer) {
  constexpr std::size_t kShown = 40;
  std::u16string shown(opener);
  shown += inner.substr(0, kShown);
  if (inner.size() > kShown) shown += u"…";
  shown += closer;
  return "制御タグ" + quotedName(shown);
}

std::optional<TagSpot> findTag(std::u16string_view text, std::size_t from, std::u16string_view opener,
                               std::u16string_view closer) {
  std::size_t start = findText(text, from, opener);
  if (start == std::u16string_view::npos) return std::nullopt;
  std::size_t inner = start + opener.size();
  // The closer is searched only after the opener, so the opener's own units never count as its
  // closer.
  std::size_t close = findText(text, inner, closer);
  if (close == std::u16string_view::npos) {
    throw Failure(namedTag(opener, text.substr(inner), u"") + " に閉じる「" + codepage::toUtf8(closer) +
                  "」がありません");
  }
  // Start of the opener, start of the inner text, start of the closer and one past the closer;
  // callers search on from the last.
  return TagSpot{start, inner, close, close + closer.size()};
}

TagRequest readTag(std::u16string_view inner, std::u16string_view opener, std::u16string_view closer) {
  TagRequest tag;
  double index = std::trunc(quickValnum(inner));
  // Written as a negated range test so that a NaN index fails too.
  if (!(index >= 0 && index <= kMaxIndex)) {
    throw Failure(namedTag(opener, inner, closer) + " の番号が範囲外です（0～" + std::to_string(kMaxIndex) +
                  " が使えます）");
  }
  tag.index = static_cast<std::size_t>(index);

  constexpr std::size_t kNone = std::u16string_view::npos;
  std::size_t plusAt = kNone, minusAt = kNone, widthAt = kNone;
  // Only the first "+", "-" and "*" count; a "!" anywhere sets raw. "3+2*5" reads as index 3, plus
  // 2, width 5.
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'+' && plusAt == kNone) plusAt = i;
    else if (inner[i] == u'-' && minusAt == kNone) minusAt = i;
    else if (inner[i] == u'*' && widthAt == kNone) widthAt = i;
    else if (inner[i] == u'!') tag.raw = true;
  }
  // The amount is the number right after the modifier's character.
  auto amount = [&](std::size_t at) { return at == kNone ? 0.0 : quickValnum(inner.substr(at + 1)); };
  tag.hasPlus = plusAt != kNone;
  tag.hasMinus = minusAt != kNone;
  tag.hasWidth = widthAt != kNone;
  tag.plus = amount(plusAt);
  tag.minus = amount(minusAt);
  if (tag.hasWidth) {
    double w = roundHalfEven(amount(widthAt));
    if (w < 0) throw Failure(namedTag(opener, inner, closer) + " の桁数が負です");
    if (!(w <= static_cast<double>(kMaxTagOutput))) {
      throw Failure(namedTag(opener, inner, closer) + " の桁数が大きすぎます（" + std::to_string(kMaxTagOutput) +
                    " まで）");
    }
    tag.width = static_cast<std::size_t>(w);
  }
  return tag;
}

TagValue::TagValue(const TagRequest& tag, const Table& table) {
  const std::u16string& entry = table[tag.index];
  text_ = entry;
  if (tag.hasPlus || tag.hasMinus) {
    // "-" wins when both modifiers are present.
    double number = tag.hasMinus ? quickValnum(entry) - tag.minus : quickValnum(entry) + tag.plus;
    double magnitude = std::fabs(number);
    // A whole result below 1e15 is written into digits_ from the right, with no allocation; an
    // entry "7" with "-10" gives "-3". Any other number goes through numtextTrimmed.
    if (magnitude < 1e15 && magnitude == std::trunc(magnitude)) {
      constexpr std::size_t kSize = sizeof digits_ / sizeof digits_[0];
      std::size_t begin = kSize;
      auto whole = static_cast<std::uint64_t>(magnitude);
      do {
        digits_[--begin] = static_cast<char16_t>(u'0' + whole % 10);
        whole /= 10;
      } while (whole != 0);
      if (number < 0) digits_[--begin] = u'-';
      text_ = std::u16string_view(digits_ + begin, kSize - begin);
    } else {
      other_ = numtextTrimmed(number);
      text_ = other_;
    }
  }
  if (!tag.hasWidth) return;
  // The width counts characters, so a character of two units is neither cut in half nor
  // padded as two. A number's text is ASCII, a unit a character.
  bool number = tag.hasPlus || tag.hasMinus;
  std::size_t characters = number ? text_.size() : characterCount(text_);
  // "123" with width 5 gets 2 zeros; a longer value keeps its last width characters, so the number
  // "-1234" with width 3 becomes "234".
  if (characters <= tag.width) zeros_ = tag.width - characters;
  else if (number) text_.remove_prefix(text_.size() - tag.width);
  else text_ = lastCharacters(text_, tag.width);
}

void appendEscapedValue(std::u16string_view value, bool afterTagIn, std::u16string& out) {
  // After "<", a leading first unit of TAGFIELD is written as "&#37;", and the rest goes through
  // appendEscaped.
  if (afterTagIn && !value.empty() && value.front() == tags::TAGFIELD.front()) {
    out += u"&#37;";
    value.remove_prefix(1);
  }
  appendEscaped(value, out);
}

bool needsEscaping(std::u16string_view value, bool afterTagIn) {
  if (afterTagIn && !value.empty() && value.front() == tags::TAGFIELD.front()) return true;
  return firstEscaped(value) != std::u16string_view::npos;
}

std::size_t findUnit(std::u16string_view text, std::size_t from, char16_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
  // Eight units per step; movemask sets two bits for each matching 16-bit unit, so the
  // trailing-zero count halved is the unit's offset. The units left over are checked one by one
  // below.
  for (; from + 8 <= text.size(); from += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    int found = _mm_movemask_epi8(_mm_cmpeq_epi16(units, wanted));
    if (found != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)) / 2);
  }
#endif
  for (; from < text.size(); ++from)
    if (text[from] == c) return from;
  return std::u16string_view::npos;
}

// Looks for the last character of what: the "%" or "&" of an opener is rarer in a page than its "<".
std::size_t findText(std::u16string_view text, std::size_t from, std::u16string_view what) {
  if (what.empty()) return text.find(what, from);
  std::size_t before = what.size() - 1;
  // The search for the last unit starts at from + before, so no match begins before from. For a
  // two-unit what, a hit at 10 checks text[9] and returns 9.
  for (std::size_t at = findUnit(text, from + before, what.back()); at != std::u16string_view::npos;
       at = findUnit(text, at + 1, what.back())) {
    std::size_t m = 0;
    while (m < before && text[at - before + m] == what[m]) ++m;
    if (m == before) return at - before;
  }
  return std::u16string_view::npos;
}

}  // namespace folimar
