// Copying the ASCII stretch at the front of a text between bytes and 16-bit units, sixteen or
// eight at a time where the processor can: most of a database, a template and a name is ASCII,
// and both codecs spend most of their time here.
#pragma once

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace folimar::ascii {

// The number of ASCII bytes at the front of p.
inline std::size_t runOf(const unsigned char* p, const unsigned char* end) {
  const unsigned char* start = p;
#if defined(__SSE2__)
  while (end - p >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(chunk) != 0) break;
    p += 16;
  }
#endif
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) break;
    p += 8;
  }
  while (p < end && *p < 0x80) ++p;
  return static_cast<std::size_t>(p - start);
}

// Widens the ASCII bytes at p into units at o, moving both past them; stops at the first byte
// above 0x7F or at end.
inline void widen(const unsigned char*& p, const unsigned char* end, char16_t*& o) {
#if defined(__SSE2__)
  while (end - p >= 16) {
    __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(chunk) != 0) break;
    const __m128i zero = _mm_setzero_si128();
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm_unpacklo_epi8(chunk, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o + 8), _mm_unpackhi_epi8(chunk, zero));
    p += 16;
    o += 16;
  }
#endif
  while (end - p >= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0x8080808080808080ULL) break;
    for (int i = 0; i < 8; ++i) o[i] = p[i];
    p += 8;
    o += 8;
  }
  while (p < end && *p < 0x80) *o++ = *p++;
}

// Narrows the ASCII units at p into bytes at o, moving both past them; stops at the first unit
// above 0x7F or at end.
inline void narrow(const char16_t*& p, const char16_t* end, char*& o) {
#if defined(__SSE2__)
  while (end - p >= 8) {
    __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i high = _mm_and_si128(units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(high, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storel_epi64(reinterpret_cast<__m128i*>(o), _mm_packus_epi16(units, units));
    p += 8;
    o += 8;
  }
#endif
  while (end - p >= 4) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if (word & 0xFF80FF80FF80FF80ULL) break;
    for (int i = 0; i < 4; ++i) o[i] = static_cast<char>(p[i]);
    p += 4;
    o += 4;
  }
  while (p < end && *p < 0x80) *o++ = static_cast<char>(*p++);
}

}  // namespace folimar::ascii
