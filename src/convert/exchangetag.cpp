#include "convert/exchangetag.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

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
constexpr double kMaxWidth = 1e9;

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

// Appends the value of one tag, from its inner text (index and modifiers).
void appendTagValue(std::u16string& out, std::u16string_view inner, const Table& table,
                    std::u16string_view opener, std::u16string_view closer) {
  double index = std::trunc(quickValnum(inner));
  if (!(index >= 0 && index <= 100))
    throw Failure(tagText(opener, inner, closer) + " の番号が範囲外です（0～100 が使えます）");
  const std::u16string& entry = table[static_cast<std::size_t>(index)];

  auto modifier = [&](char16_t c, double& amount) {
    std::size_t k = inner.find(c);
    if (k == std::u16string_view::npos) return false;
    amount = quickValnum(inner.substr(k + 1));
    return true;
  };
  double plus = 0, minus = 0, width = 0;
  bool hasPlus = modifier(u'+', plus);
  bool hasMinus = modifier(u'-', minus);
  bool hasWidth = modifier(u'*', width);

  // The number keeps double precision and its minus sign, so the page shows the real result.
  std::optional<NumberText> number;
  if (hasMinus) number.emplace(quickValnum(entry) - minus);
  else if (hasPlus) number.emplace(quickValnum(entry) + plus);
  std::u16string_view value = number ? number->text() : std::u16string_view(entry);
  if (!hasWidth) {
    out += value;
    return;
  }
  double w = roundHalfEven(width);
  if (w < 0) throw Failure(tagText(opener, inner, closer) + " の桁数が負です");
  if (!(w <= kMaxWidth)) throw Failure(tagText(opener, inner, closer) + " の桁数が大きすぎます");
  auto size = static_cast<std::size_t>(w);
  if (value.size() >= size) {
    out += value.substr(value.size() - size);
  } else {
    out.append(size - value.size(), u'0');
    out += value;
  }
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
                    std::size_t replacementsLeft, std::u16string_view opener,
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
  std::size_t start = text.find(opener);
  if (start == std::u16string_view::npos) return std::u16string(text);

  std::size_t tags = 0;
  for (std::size_t at = start; at != std::u16string_view::npos; at = text.find(opener, at + 1)) ++tags;
  std::size_t replacementsLeft = tags * kMaxReplacementsPerTag;

  // Straight through the text while no value holds the opener's first character: then no tag can
  // begin inside a value, and the search goes on after it in the text as it was. These are tags
  // of the text itself, one level deep and fewer than the bound on replacements.
  std::u16string out;
  out.reserve(text.size() + 64);
  std::size_t from = 0;
  while (text.size() - from > 1) {
    start = text.find(opener, from);
    if (start == std::u16string_view::npos) break;
    std::size_t innerStart = start + opener.size();
    std::size_t close = text.find(closer, innerStart);
    if (close == std::u16string_view::npos) throwNoCloser(opener, text.substr(innerStart), closer);
    --replacementsLeft;

    out += text.substr(from, start - from);
    std::size_t valueStart = out.size();
    appendTagValue(out, text.substr(innerStart, close - innerStart), table, opener, closer);
    from = close + closer.size();
    if (out.find(opener.front(), valueStart) != std::u16string::npos) {
      // The value may bring in a tag: from here on the slow way, searching the value again.
      std::u16string rest(text.rbegin(), text.rbegin() + static_cast<std::ptrdiff_t>(text.size() - from));
      std::vector<Region> regions{{rest.size(), 1}};
      rest.append(out.rbegin(), out.rbegin() + static_cast<std::ptrdiff_t>(out.size() - valueStart));
      out.resize(valueStart);
      expandReversed(out, rest, regions, replacementsLeft, opener, closer, table);
      return out;
    }
  }
  out += text.substr(from);
  return out;
}

std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields) {
  return exchangetag(exchangetag(text, members::TITLEOPENER, members::TAGOUT, titles),
                     members::FIELDOPENER, members::TAGOUT, fields);
}

}  // namespace folimar
