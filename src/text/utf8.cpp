#include "text/utf8.h"

#include "text/asciicopy.h"
#include "text/unicode.h"

namespace folimar::utf8 {
namespace {

using unicode::isByteEscape;
using unicode::isHighSurrogate;
using unicode::isLowSurrogate;
using unicode::isSurrogate;
using unicode::kByteEscape;

// The length of the valid sequence at p, or 0 when the byte at p begins none; c is its code point.
int sequenceAt(const unsigned char* p, const unsigned char* end, char32_t& c) {
  unsigned char b = *p;
  int length = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
  if (length == 0 || end - p < length) return 0;
  c = length == 2 ? b & 0x1F : length == 3 ? b & 0x0F : b & 0x07;
  for (int k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
    c = c << 6 | (p[k] & 0x3F);
  }
  static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMinimum[length] || c > 0x10FFFF || isSurrogate(c)) return 0;
  return length;
}

}  // namespace

void decodeAppend(std::string_view bytes, std::u16string& out) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  // Each byte gives at most one unit; the text is written through a pointer and cut to size.
  std::size_t start = out.size();
  out.resize(start + bytes.size());
  char16_t* o = out.data() + start;
  while (p < end) {
    ascii::widen(p, end, o);
    // A stretch of other bytes, up to the next ASCII one.
    while (p < end && *p >= 0x80) {
      // Three bytes, as kana and kanji are, first.
      if ((*p & 0xF0) == 0xE0 && end - p >= 3 && (p[1] & 0xC0) == 0x80 && (p[2] & 0xC0) == 0x80) {
        char32_t three = (*p & 0x0Fu) << 12 | (p[1] & 0x3Fu) << 6 | (p[2] & 0x3Fu);
        if (three >= 0x800 && !isSurrogate(three)) {
          *o++ = static_cast<char16_t>(three);
          p += 3;
          continue;
        }
      }
      char32_t c = 0;
      int length = sequenceAt(p, end, c);
      if (length == 0) {
        *o++ = static_cast<char16_t>(kByteEscape + *p++);
      } else if (c >= 0x10000) {
        *o++ = unicode::highSurrogateOf(c);
        *o++ = unicode::lowSurrogateOf(c);
        p += length;
      } else {
        *o++ = static_cast<char16_t>(c);
        p += length;
      }
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::u16string decode(std::string_view bytes) {
  std::u16string out;
  decodeAppend(bytes, out);
  return out;
}

void encodeAppend(std::u16string_view text, std::string& out) {
  const char16_t* p = text.data();
  const char16_t* end = p + text.size();
  // Each unit gives at most three bytes; the bytes are written through a pointer and cut to size.
  std::size_t start = out.size();
  out.resize(start + 3 * text.size());
  char* o = out.data() + start;
  while (p < end) {
    ascii::narrow(p, end, o);
    while (p < end && *p >= 0x80) {
      char32_t c = *p++;
      if (c < 0x800) {
        *o++ = static_cast<char>(0xC0 | c >> 6);
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
        continue;
      }
      if (isHighSurrogate(c) && p < end && isLowSurrogate(*p)) {
        c = unicode::fromSurrogates(static_cast<char16_t>(c), *p++);
        *o++ = static_cast<char>(0xF0 | c >> 18);
        *o++ = static_cast<char>(0x80 | (c >> 12 & 0x3F));
        *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
        *o++ = static_cast<char>(0x80 | (c & 0x3F));
        continue;
      }
      if (isByteEscape(c)) {
        *o++ = static_cast<char>(c - kByteEscape);
        continue;
      }
      if (isSurrogate(c)) c = 0xFFFD;
      *o++ = static_cast<char>(0xE0 | c >> 12);
      *o++ = static_cast<char>(0x80 | (c >> 6 & 0x3F));
      *o++ = static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  out.resize(static_cast<std::size_t>(o - out.data()));
}

std::string encode(std::u16string_view text) {
  std::string out;
  encodeAppend(text, out);
  return out;
}

bool isNonAsciiUtf8(std::string_view bytes) {
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const auto* end = p + bytes.size();
  bool nonAscii = false;
  while (p < end) {
    p += ascii::runOf(p, end);
    if (p == end) break;
    char32_t c = 0;
    int length = sequenceAt(p, end, c);
    if (length == 0) return false;
    nonAscii = true;
    p += length;
  }
  return nonAscii;
}

}  // namespace folimar::utf8
