/*
 * Text helpers that count positions from 1 over UTF-16 text. mid, right and lastCharacters return
 * views into their argument, so the caller keeps that text alive while using them.
 */
#include "text/textops.h"

#include <ctime>

#include "text/unicode.h"

namespace folimar {

std::u16string trim(std::u16string_view text) {
  std::size_t first = text.find_first_not_of(u' ');
  if (first == std::u16string_view::npos) return {};
  std::size_t last = text.find_last_not_of(u' ');
  return std::u16string(text.substr(first, last - first + 1));
}

std::size_t instr(std::size_t start, std::u16string_view haystack, std::u16string_view needle) {
  // A start of 0 or past the end gives 0, and so does an empty haystack. For example, instr(3,
  // "abcab", "ab") searches from index 2, finds index 3 and returns 4.
  if (start < 1 || haystack.empty() || start > haystack.size()) return 0;
  std::size_t found = haystack.find(needle, start - 1);
  return found == std::u16string_view::npos ? 0 : found + 1;
}

std::u16string_view mid(std::u16string_view text, std::size_t start, std::size_t count) {
  if (start < 1 || start > text.size()) return {};
  return text.substr(start - 1, count);
}

std::u16string_view right(std::u16string_view text, std::size_t count) {
  // A count at or above the length gives the whole text, so substr never sees a negative offset.
  if (count >= text.size()) return text;
  return text.substr(text.size() - count);
}

std::size_t characterCount(std::u16string_view text) {
  std::size_t count = text.size();
  // Takes one off for each high half directly followed by a low half. For example, "a" plus a pair
  // is three units and two characters; a lone escaped byte stays one.
  for (std::size_t i = 0; i + 1 < text.size(); ++i)
    if (unicode::isHighSurrogate(text[i]) && unicode::isLowSurrogate(text[i + 1])) --count;
  return count;
}

std::u16string_view lastCharacters(std::u16string_view text, std::size_t count) {
  std::size_t start = text.size();
  for (; count > 0 && start > 0; --count) {
    --start;
    // Steps back one more unit when it has just passed a low half preceded by its high half, so a
    // pair is taken whole.
    if (start > 0 && unicode::isLowSurrogate(text[start]) && unicode::isHighSurrogate(text[start - 1])) --start;
  }
  return text.substr(start);
}

std::u16string currentTime() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char buffer[16];
  // Sixteen bytes hold "hh:mm:ss" and its terminating NUL.
  std::strftime(buffer, sizeof buffer, "%H:%M:%S", &local);
  return ascii(buffer);
}

bool sameIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  // Only A to Z are folded; every other unit must match exactly.
  auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c; };
  for (std::size_t i = 0; i < a.size(); ++i)
    if (lower(a[i]) != lower(b[i])) return false;
  return true;
}

// Each char becomes one 16-bit unit.
std::u16string ascii(std::string_view text) { return std::u16string(text.begin(), text.end()); }

}  // namespace folimar
