/*
 * Escapes the five HTML-special characters in 16-bit text. firstEscaped finds the next one, eight
 * code units at a time with SSE2 where the build has it, then one unit at a time. appendEscaped
 * copies the runs between hits and puts each character's reference from referenceOf in its place.
 */
#include "text/htmlescape.h"

#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folimar {
namespace {

// The reference for one of the five, or empty for any other character.
std::u16string_view referenceOf(char16_t c) {
  switch (c) {
    case u'&': return u"&amp;";
    case u'<': return u"&lt;";
    case u'>': return u"&gt;";
    case u'"': return u"&quot;";
    // &apos; is not known to HTML 4, whose pages many templates still are.
    case u'\'': return u"&#39;";
    default: return {};
  }
}

}  // namespace

std::size_t firstEscaped(std::u16string_view text, std::size_t from) {
#if defined(__SSE2__)
  const __m128i amp = _mm_set1_epi16(u'&'), lt = _mm_set1_epi16(u'<'), gt = _mm_set1_epi16(u'>'),
                quot = _mm_set1_epi16(u'"'), apos = _mm_set1_epi16(u'\'');
  // This loop runs only while a whole block of eight remains; the shorter tail falls to the loop
  // below.
  for (; from + 8 <= text.size(); from += 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + from));
    __m128i hit = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, amp), _mm_cmpeq_epi16(units, lt)),
                               _mm_or_si128(_mm_cmpeq_epi16(units, gt),
                                            _mm_or_si128(_mm_cmpeq_epi16(units, quot), _mm_cmpeq_epi16(units, apos))));
    int found = _mm_movemask_epi8(hit);
    // movemask gives two bits per 16-bit unit, so the lowest set bit halved is the unit's offset:
    // a '<' at unit 3 sets bits 6 and 7, giving 6 / 2 = 3.
    if (found != 0) return from + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(found)) / 2);
  }
#endif
  // The five lie below 64: one bit each of a mask.
  constexpr std::uint64_t kFive = std::uint64_t{1} << u'&' | std::uint64_t{1} << u'<' | std::uint64_t{1} << u'>' |
                                  std::uint64_t{1} << u'"' | std::uint64_t{1} << u'\'';
  // The test below 64 keeps the shift within the mask's 64 bits.
  for (; from < text.size(); ++from)
    if (text[from] < 64 && (kFive >> text[from] & 1) != 0) return from;
  return std::u16string_view::npos;
}

void appendEscaped(std::u16string_view text, std::u16string& out) {
  std::size_t from = 0;
  for (std::size_t at = firstEscaped(text); at != std::u16string_view::npos; at = firstEscaped(text, from)) {
    out += text.substr(from, at - from);
    out += referenceOf(text[at]);
    from = at + 1;
  }
  out += text.substr(from);
}

}  // namespace folimar
