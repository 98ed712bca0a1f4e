#include "convert/exchangetag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "text/codepage.h"
#include "text/failure.h"
#include "text/number.h"
#include "text/textops.h"

namespace folimar {
namespace {

// Values that bring in tags whose values bring in tags again, this many levels deep, are taken
// to expand to themselves for ever.
constexpr int kMaxDepth = 100;
// Values whose tags bring in several tags each stay within that depth and still grow
// exponentially, so the replacements are bounded as well: this many for each tag of the text.
constexpr std::size_t kMaxReplacementsPerTag = 10000;
// A database value can hold tags too, so a few wide ones must not make a line of gigabytes: the
// expansion may add this many characters to a text at the most, and a width may not exceed it.
constexpr std::size_t kMaxGrowth = std::size_t{1} << 24;
constexpr double kMaxWidth = kMaxGrowth;

[[noreturn]] void throwTooLarge(std::string tag) {
  throw Failure(tag + " の展開結果が大きすぎます（" + std::to_string(kMaxGrowth) + " 文字を超えて増えます）");
}

std::string tagText(std::u16string_view opener, std::u16string_view inner, std::u16string_view closer) {
  constexpr std::size_t kShown = 40;
  std::u16string shown(opener);
  shown += inner.substr(0, kShown);
  if (inner.size() > kShown) shown += u"…";
  shown += closer;
  return "制御タグ「" + codepage::toUtf8(shown) + "」";
}

// valnum for the plain digits that indexes, modifier amounts and most fields are: up to 15
// digits, ending the text or followed by a character that valnum stops at. Anything else goes
// to valnum itself; the value is the same either way.
double quickValnum(std::u16string_view text) {
  constexpr std::size_t kExactDigits = 15;
  double value = 0;
  std::size_t i = 0;
  while (i < text.size() && i < kExactDigits && text[i] >= u'0' && text[i] <= u'9')
    value = value * 10 + (text[i++] - u'0');
  if (i == 0 || i == kExactDigits) return valnum(text);
  if (i < text.size()) {
    // A number goes on through a point or an exponent, and through the spaces valnum drops.
    char16_t next = text[i];
    if (next == u'.' || next == u'E' || next == u'e' || next == u'D' || next == u'd' ||
        next == u' ' || next == u'\t' || next == u'\n')
      return valnum(text);
  }
  return value;
}

// numtextUnsigned of a sum or difference, without allocating for the whole numbers below 1E+15
// that it mostly is: their digits, with "-" in front when negative.
class NumberText {
public:
  explicit NumberText(double value) {
    double magnitude = std::fabs(value);
    if (!(magnitude < 1e15) || magnitude != std::trunc(magnitude)) {
      other_ = numtextUnsigned(value);
      text_ = other_;
      return;
    }
    std::size_t begin = sizeof digits_ / sizeof digits_[0];
    auto whole = static_cast<std::uint64_t>(magnitude);
    do {
      digits_[--begin] = static_cast<char16_t>(u'0' + whole % 10);
      whole /= 10;
    } while (whole != 0);
    if (value < 0) digits_[--begin] = u'-';
    text_ = std::u16string_view(digits_ + begin, sizeof digits_ / sizeof digits_[0] - begin);
  }
  std::u16string_view text() const { return text_; }

private:
  char16_t digits_[17];
  std::u16string other_;
  std::u16string_view text_;
};

// Reads a tag's inner text: the index and the modifiers.
TagPlan::Tag readTag(std::u16string_view inner, std::u16string_view opener, std::u16string_view closer) {
  TagPlan::Tag tag;
  double index = std::trunc(quickValnum(inner));
  if (!(index >= 0 && index <= 100))
    throw Failure(tagText(opener, inner, closer) + " の番号が範囲外です（0～100 が使えます）");
  tag.index = static_cast<std::size_t>(index);

  // Each modifier is looked up on its own: the first of its character counts.
  constexpr std::size_t kNone = std::u16string_view::npos;
  std::size_t plusAt = kNone, minusAt = kNone, widthAt = kNone;
  for (std::size_t i = 0; i < inner.size(); ++i) {
    if (inner[i] == u'+' && plusAt == kNone) plusAt = i;
    else if (inner[i] == u'-' && minusAt == kNone) minusAt = i;
    else if (inner[i] == u'*' && widthAt == kNone) widthAt = i;
  }
  auto amount = [&](std::size_t at) { return at == kNone ? 0.0 : quickValnum(inner.substr(at + 1)); };
  tag.hasPlus = plusAt != kNone;
  tag.hasMinus = minusAt != kNone;
  tag.hasWidth = widthAt != kNone;
  tag.plus = amount(plusAt);
  tag.minus = amount(minusAt);
  if (tag.hasWidth) {
    double w = roundHalfEven(amount(widthAt));
    if (w < 0) throw Failure(tagText(opener, inner, closer) + " の桁数が負です");
    if (!(w <= kMaxWidth)) throw Failure(tagText(opener, inner, closer) + " の桁数が大きすぎます");
    tag.width = static_cast<std::size_t>(w);
  }
  return tag;
}

// Calls put(zeros, text) with the value of a tag for a table: that many zeros of padding in front
// of the text.
template <typename Put>
void withValue(const TagPlan::Tag& tag, const Table& table, Put put) {
  const std::u16string& entry = table[tag.index];
  // The number keeps double precision and its minus sign, so the page shows the real result.
  std::optional<NumberText> number;
  if (tag.hasMinus) number.emplace(quickValnum(entry) - tag.minus);
  else if (tag.hasPlus) number.emplace(quickValnum(entry) + tag.plus);
  std::u16string_view value = number ? number->text() : std::u16string_view(entry);
  if (!tag.hasWidth) return put(0, value);
  if (value.size() >= tag.width) return put(0, value.substr(value.size() - tag.width));
  put(tag.width - value.size(), value);
}

// Appends the value of one tag, from its inner text (index and modifiers).
void appendTagValue(std::u16string& out, std::u16string_view inner, const Table& table,
                    std::u16string_view opener, std::u16string_view closer) {
  withValue(readTag(inner, opener, closer), table, [&](std::size_t zeros, std::u16string_view value) {
    out.append(zeros, u'0');
    out += value;
  });
}

// A planned line whose values add more than this is left to exchangetag, with every limit it has.
constexpr std::size_t kPlannedGrowth = 1 << 16;

bool endsInHighSurrogate(std::u16string_view text) {
  return !text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF;
}

// The first unit c at or after from, or npos; eight units at a time where the processor can.
std::size_t findUnit(std::u16string_view text, std::size_t from, char16_t c) {
#if defined(__SSE2__)
  const __m128i wanted = _mm_set1_epi16(static_cast<short>(c));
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

// text.find(what, from), without the character-by-character search of the standard library. It
// looks for the last character: the "%" or "&" of an opener is rarer in a page than its "<".
std::size_t findText(std::u16string_view text, std::size_t from, std::u16string_view what) {
  if (what.empty() || from > text.size()) return text.find(what, from);
  std::size_t before = what.size() - 1;
  for (std::size_t at = findUnit(text, from + before, what.back()); at != std::u16string_view::npos;
       at = findUnit(text, at + 1, what.back())) {
    std::size_t m = 0;
    while (m < before && text[at - before + m] == what[m]) ++m;
    if (m == before) return at - before;
  }
  return std::u16string_view::npos;
}

[[noreturn]] void throwNoCloser(std::u16string_view opener, std::u16string_view after,
                                std::u16string_view closer) {
  throw Failure(tagText(opener, after, u"") + " に閉じる「" + codepage::toUtf8(closer) + "」がありません");
}

// Where an opener or closer starts in the rest of the text, the rest kept reversed so that
// consuming its front and putting a value in front of it are cheap. npos when not found.
std::size_t findInReversed(const std::u16string& reversed, std::size_t from, std::u16string_view what) {
  std::size_t size = reversed.size();
  if (what.size() > size) return std::u16string::npos;
  for (std::size_t j = from; j + what.size() <= size; ++j) {
    if (reversed[size - 1 - j] != what[0]) continue;
    std::size_t m = 1;
    while (m < what.size() && reversed[size - 1 - j - m] == what[m]) ++m;
    if (m == what.size()) return j;
  }
  return std::u16string::npos;
}

struct Region {
  std::size_t tail;  // characters after the inserted value
  int depth;
};

// The text is out (finished) followed by the reverse of rest; the search position is the front
// of rest, so a value put in front of it is searched again.
void expandReversed(std::u16string& out, std::u16string& rest, std::vector<Region>& regions,
                    std::size_t replacementsLeft, std::size_t sizeLimit, std::u16string_view opener,
                    std::u16string_view closer, const Table& table) {
  std::u16string value;
  while (rest.size() > 1) {
    std::size_t start = findInReversed(rest, 0, opener);
    if (start == std::u16string::npos) break;
    std::size_t close = findInReversed(rest, start + opener.size(), closer);
    if (close == std::u16string::npos) {
      std::u16string after(rest.rbegin() + static_cast<std::ptrdiff_t>(start + opener.size()), rest.rend());
      throwNoCloser(opener, after, closer);
    }
    std::u16string inner(rest.rbegin() + static_cast<std::ptrdiff_t>(start + opener.size()),
                         rest.rbegin() + static_cast<std::ptrdiff_t>(close));

    std::size_t distance = rest.size() - start;
    while (!regions.empty() && regions.back().tail >= distance) regions.pop_back();
    int depth = regions.empty() ? 1 : regions.back().depth + 1;
    if (depth > kMaxDepth || replacementsLeft-- == 0)
      throw Failure(tagText(opener, inner, closer) + " の値が制御タグを含み、展開が終わりません");

    value.clear();
    appendTagValue(value, inner, table, opener, closer);
    if (out.size() + rest.size() + value.size() > sizeLimit) throwTooLarge(tagText(opener, inner, closer));

    out.append(rest.rbegin(), rest.rbegin() + static_cast<std::ptrdiff_t>(start));
    rest.resize(rest.size() - (close + closer.size()));
    std::size_t tail = rest.size();
    while (!regions.empty() && regions.back().tail >= tail) regions.pop_back();
    regions.push_back({tail, depth});
    rest.append(value.rbegin(), value.rend());
  }
  out.append(rest.rbegin(), rest.rend());
}

}  // namespace

std::u16string exchangetag(std::u16string_view text, std::u16string_view opener,
                           std::u16string_view closer, const Table& table) {
  std::size_t start = findText(text, 0, opener);
  if (start == std::u16string_view::npos) return std::u16string(text);

  // Straight through the text while no value holds the opener's first character: then no tag can
  // begin inside a value, and the search goes on after it in the text as it was. These are tags
  // of the text itself, one level deep and fewer than the bound on replacements.
  std::u16string out;
  out.reserve(text.size() + 64);
  std::size_t from = 0;
  std::size_t replaced = 0;
  while (text.size() - from > 1) {
    start = findText(text, from, opener);
    if (start == std::u16string_view::npos) break;
    std::size_t innerStart = start + opener.size();
    std::size_t close = findText(text, innerStart, closer);
    if (close == std::u16string_view::npos) throwNoCloser(opener, text.substr(innerStart), closer);
    ++replaced;

    out += text.substr(from, start - from);
    std::size_t valueStart = out.size();
    appendTagValue(out, text.substr(innerStart, close - innerStart), table, opener, closer);
    from = close + closer.size();
    if (out.size() > from + kMaxGrowth)
      throwTooLarge(tagText(opener, text.substr(innerStart, close - innerStart), closer));
    if (out.find(opener.front(), valueStart) != std::u16string::npos) {
      // The value may bring in a tag: from here on the slow way, searching the value again.
      std::size_t tags = 0;
      for (std::size_t at = findText(text, 0, opener); at != std::u16string_view::npos;
           at = findText(text, at + 1, opener))
        ++tags;
      std::size_t replacementsLeft = tags * kMaxReplacementsPerTag - replaced;
      std::u16string rest(text.rbegin(), text.rbegin() + static_cast<std::ptrdiff_t>(text.size() - from));
      std::vector<Region> regions{{rest.size(), 1}};
      rest.append(out.rbegin(), out.rbegin() + static_cast<std::ptrdiff_t>(out.size() - valueStart));
      out.resize(valueStart);
      expandReversed(out, rest, regions, replacementsLeft, text.size() + kMaxGrowth, opener, closer, table);
      return out;
    }
  }
  out += text.substr(from);
  return out;
}

const EncodedTable::Value& EncodedTable::operator[](std::size_t index) {
  Value& value = values_[index];
  if (value.generation != generation_) {
    const std::u16string& text = table_[index];
    value.bytes.clear();
    codepage::encodeAppend(text, value.bytes);
    value.plain = findUnit(text, 0, members::TAGIN.front()) == std::u16string_view::npos &&
                  !endsInHighSurrogate(text);
    value.generation = generation_;
  }
  return value;
}

// The pieces are the literal texts and tags that the forward pass of exchangetag meets when no
// value brings in the opener's first character. Encoding piece by piece gives the bytes of the
// whole, except where a surrogate pair would be split between pieces.
TagPlan::TagPlan(std::u16string_view text, std::u16string_view opener, std::u16string_view closer)
    : text_(text), opener_(opener), closer_(closer) {
  std::size_t from = 0;
  try {
    while (text.size() - from > 1) {
      std::size_t start = findText(text, from, opener);
      if (start == std::u16string_view::npos) break;
      std::size_t innerStart = start + opener.size();
      std::size_t close = findText(text, innerStart, closer);
      if (close == std::u16string_view::npos) throwNoCloser(opener, text.substr(innerStart), closer);
      std::u16string_view before = text.substr(from, start - from);
      if (endsInHighSurrogate(before)) planned_ = false;
      Piece& piece = pieces_.emplace_back();
      codepage::encodeAppend(before, piece.before);
      piece.tag = readTag(text.substr(innerStart, close - innerStart), opener, closer);
      from = close + closer.size();
    }
  } catch (const Failure&) {
    planned_ = false;
  }
  if (opener.empty()) planned_ = false;
  opensWithTagIn_ = !opener.empty() && opener.front() == members::TAGIN.front();
  codepage::encodeAppend(text.substr(std::min(from, text.size())), tail_);
}

void TagPlan::appendEncoded(const Table& table, std::string& out) const { append(table, nullptr, out); }

void TagPlan::appendEncoded(EncodedTable& values, std::string& out) const {
  append(values.table(), &values, out);
}

void TagPlan::append(const Table& table, EncodedTable* values, std::string& out) const {
  if (planned_) {
    std::size_t start = out.size();
    std::size_t grown = 0;
    bool plain = true;
    for (const Piece& piece : pieces_) {
      out += piece.before;
      const Tag& tag = piece.tag;
      const std::u16string& entry = table[tag.index];
      // The value as it stands, or padded: its bytes are already at hand.
      if (values != nullptr && opensWithTagIn_ && !tag.hasPlus && !tag.hasMinus &&
          (!tag.hasWidth || entry.size() <= tag.width)) {
        const EncodedTable::Value& value = (*values)[tag.index];
        std::size_t zeros = tag.hasWidth ? tag.width - entry.size() : 0;
        grown += zeros + entry.size();
        if (!value.plain || grown > kPlannedGrowth) {
          plain = false;
          break;
        }
        if (zeros > 0) out.append(zeros, '0');
        out += value.bytes;
        continue;
      }
      withValue(tag, table, [&](std::size_t zeros, std::u16string_view value) {
        grown += zeros + value.size();
        if (grown > kPlannedGrowth || findUnit(value, 0, opener_.front()) != std::u16string_view::npos ||
            endsInHighSurrogate(value)) {
          plain = false;
          return;
        }
        out.append(zeros, '0');
        codepage::encodeAppend(value, out);
      });
      if (!plain) break;
    }
    if (plain) {
      out += tail_;
      return;
    }
    out.resize(start);
  }
  codepage::encodeAppend(exchangetag(text_, opener_, closer_, table), out);
}

std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields) {
  return exchangetag(exchangetag(text, members::TITLEOPENER, members::TAGOUT, titles),
                     members::FIELDOPENER, members::TAGOUT, fields);
}

}  // namespace folimar
