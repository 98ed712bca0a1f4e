#include "convert/listorder.h"

#include <cmath>

#include "text/number.h"

namespace folimar {
namespace {

// UTF-16 units rearranged so that comparing them compares code points: surrogates, which stand
// for U+10000 and beyond, go above U+E000 to U+FFFF.
unsigned codePointRank(char16_t unit) {
  if (unit >= 0xE000) return unit - 0x800u;
  if (unit >= 0xD800) return unit + 0x2000u;
  return unit;
}

}  // namespace

SortValue sortValueOf(std::u16string_view value) {
  bool whole = false;
  double number = valnum(value, whole);
  if (whole && !std::isnan(number)) return {true, number, value};
  return {false, 0, value};
}

int compareSortValues(const SortValue& a, const SortValue& b) {
  if (a.numeric != b.numeric) return a.numeric ? -1 : 1;
  if (a.numeric) return a.number < b.number ? -1 : b.number < a.number ? 1 : 0;
  std::size_t common = std::min(a.text.size(), b.text.size());
  for (std::size_t i = 0; i < common; ++i) {
    if (a.text[i] == b.text[i]) continue;
    return codePointRank(a.text[i]) < codePointRank(b.text[i]) ? -1 : 1;
  }
  return a.text.size() < b.text.size() ? -1 : a.text.size() > b.text.size() ? 1 : 0;
}

}  // namespace folimar
