// The order of a list's records by one column's value: values that read wholly as numbers come
// first, by value, and the others after them, by code point; records of equal values keep the
// order they came in, whichever way the list runs.
#pragma once

#include <algorithm>
#include <string_view>

namespace folimar {

enum class ListOrder { Ascending, Descending };

// A value as the order compares it. Holds a view of the value's text: the text must outlive it.
struct SortValue {
  bool numeric = false;
  double number = 0;
  std::u16string_view text;
};

// Numeric when valnum reads the whole value to a number ("12", " 1.5E3 ", "&H1F"); an empty value,
// "1,200" or "１２" are texts. NaN, which has no place among numbers, is a text too.
SortValue sortValueOf(std::u16string_view value);

// Below zero when a comes before b ascending, zero when they are equal, above zero otherwise.
// Texts compare by code point, so a character beyond U+FFFF comes after U+FFFF, where its
// surrogates alone would put it before U+E000.
int compareSortValues(const SortValue& a, const SortValue& b);

// Sorts first to last, keeping the order of equal values; valueOf gives an element's SortValue.
template <typename It, typename ValueOf>
void sortStable(It first, It last, ListOrder order, ValueOf valueOf) {
  if (order == ListOrder::Ascending)
    std::stable_sort(first, last,
                     [&](const auto& a, const auto& b) { return compareSortValues(valueOf(a), valueOf(b)) < 0; });
  else
    std::stable_sort(first, last,
                     [&](const auto& a, const auto& b) { return compareSortValues(valueOf(b), valueOf(a)) < 0; });
}

// Whether a record of value a goes before one of value b that came earlier: only when strictly
// before, as a stable order puts them.
inline bool goesBefore(const SortValue& a, const SortValue& b, ListOrder order) {
  int compared = compareSortValues(a, b);
  return order == ListOrder::Ascending ? compared < 0 : compared > 0;
}

}  // namespace folimar
