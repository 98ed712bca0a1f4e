#include "convert/exchangetag.h"

#include <algorithm>
#include <cmath>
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

// The value of one tag, from its inner text (index and modifiers).
std::u16string tagValue(std::u16string_view inner, const Table& table, std::u16string_view opener,
                        std::u16string_view closer) {
  double index = std::trunc(valnum(inner));
  if (!(index >= 0 && index <= 100))
    throw Failure(tagText(opener, inner, closer) + " の番号が範囲外です（0～100 が使えます）");
  const std::u16string& entry = table[static_cast<std::size_t>(index)];

  auto modifier = [&](char16_t c, double& amount) {
    std::size_t k = instr(1, inner, std::u16string_view(&c, 1));
    if (k == 0) return false;
    amount = valnum(mid(inner, k + 1));
    return true;
  };
  double plus = 0, minus = 0, width = 0;
  bool hasPlus = modifier(u'+', plus);
  bool hasMinus = modifier(u'-', minus);
  bool hasWidth = modifier(u'*', width);

  std::u16string value = entry;
  // The number keeps double precision and its minus sign, so the page shows the real result.
  if (hasMinus) value = numtextUnsigned(valnum(entry) - minus);
  else if (hasPlus) value = numtextUnsigned(valnum(entry) + plus);
  if (hasWidth) {
    double w = roundHalfEven(width);
    if (w < 0) throw Failure(tagText(opener, inner, closer) + " の桁数が負です");
    if (!(w <= kMaxWidth)) throw Failure(tagText(opener, inner, closer) + " の桁数が大きすぎます");
    auto size = static_cast<std::size_t>(w);
    if (value.size() >= size) value.erase(0, value.size() - size);
    else value.insert(0, size - value.size(), u'0');
  }
  return value;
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

}  // namespace

std::u16string exchangetag(std::u16string_view text, std::u16string_view opener,
                           std::u16string_view closer, const Table& table) {
  if (text.find(opener) == std::u16string_view::npos) return std::u16string(text);

  // The text is out (finished) followed by the reverse of rest; the search position is the
  // front of rest, so a value put in front of it is searched again.
  std::u16string out;
  std::u16string rest(text.rbegin(), text.rend());
  std::vector<Region> regions;
  std::size_t tags = 0;
  for (std::size_t at = text.find(opener); at != std::u16string_view::npos; at = text.find(opener, at + 1))
    ++tags;
  std::size_t replacementsLeft = tags * kMaxReplacementsPerTag;
  out.reserve(text.size());

  while (rest.size() > 1) {
    std::size_t start = findInReversed(rest, 0, opener);
    if (start == std::u16string::npos) break;
    std::size_t close = findInReversed(rest, start + opener.size(), closer);
    if (close == std::u16string::npos) {
      std::u16string after(rest.rbegin() + static_cast<std::ptrdiff_t>(start + opener.size()), rest.rend());
      throw Failure(tagText(opener, after, u"") + " に閉じる「" + codepage::toUtf8(closer) + "」がありません");
    }
    std::u16string inner(rest.rbegin() + static_cast<std::ptrdiff_t>(start + opener.size()),
                         rest.rbegin() + static_cast<std::ptrdiff_t>(close));

    std::size_t distance = rest.size() - start;
    while (!regions.empty() && regions.back().tail >= distance) regions.pop_back();
    int depth = regions.empty() ? 1 : regions.back().depth + 1;
    if (depth > kMaxDepth || replacementsLeft-- == 0)
      throw Failure(tagText(opener, inner, closer) + " の値が制御タグを含み、展開が終わりません");

    std::u16string value = tagValue(inner, table, opener, closer);

    out.append(rest.rbegin(), rest.rbegin() + static_cast<std::ptrdiff_t>(start));
    rest.resize(rest.size() - (close + closer.size()));
    std::size_t tail = rest.size();
    while (!regions.empty() && regions.back().tail >= tail) regions.pop_back();
    regions.push_back({tail, depth});
    rest.append(value.rbegin(), value.rend());
  }
  out.append(rest.rbegin(), rest.rend());
  return out;
}

std::u16string expandLine(std::u16string_view text, const Table& titles, const Table& fields) {
  return exchangetag(exchangetag(text, members::TITLEOPENER, members::TAGOUT, titles),
                     members::FIELDOPENER, members::TAGOUT, fields);
}

}  // namespace folimar
