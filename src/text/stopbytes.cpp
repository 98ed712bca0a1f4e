/*
 * Finds the first of the one to three stop bytes in a run of bytes. Where the build has SSE2 it
 * compares sixteen bytes per step against all three bytes at once, then finishes the remaining
 * bytes one at a time.
 */
#include "text/stopbytes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace folimar {

// Fewer than three bytes repeat the first, which costs nothing.
StopBytes::StopBytes(std::string_view bytes)
    : first_(bytes.at(0)), second_(bytes.size() > 1 ? bytes[1] : bytes[0]),
      third_(bytes.size() > 2 ? bytes[2] : bytes[0]) {}

std::size_t StopBytes::find(const char* data, std::size_t size) const {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i first = _mm_set1_epi8(first_);
  const __m128i second = _mm_set1_epi8(second_);
  const __m128i third = _mm_set1_epi8(third_);
  for (; i + 16 <= size; i += 16) {
    __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
    __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, first), _mm_cmpeq_epi8(block, second)),
                                _mm_cmpeq_epi8(block, third));
    // Bit k of the mask is set when byte k of the block matched, so the lowest set bit is the
    // earliest hit: a mask of 0b1000 gives offset i + 3.
    if (int mask = _mm_movemask_epi8(hits))
      return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
  }
#endif
  // Goes over the tail shorter than sixteen bytes, starting where the block loop stopped, or over
  // the whole run when SSE2 is absent.
  for (; i < size; ++i) {
    char c = data[i];
    if (c == first_ || c == second_ || c == third_) return i;
  }
  return size;
}

}  // namespace folimar
